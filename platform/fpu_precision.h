// Pins the x87 control word for the length of a scope.
//
// On i686 the C library's exp is an x87 routine whose last bit follows the
// precision control, and hosts run with either 53- or 64-bit precision. The
// scope sets 64-bit precision with round-to-nearest and all exceptions masked,
// and gives the caller back its own word (with the flags our work raised
// cleared, so that an unmasked caller word does not trap on them). Elsewhere
// the arithmetic does not depend on such a setting and the scope is empty.
#pragma once

#if defined(__i386__) || defined(_M_IX86)

class FpuPrecisionScope {
 public:
  FpuPrecisionScope() {
    __asm__ __volatile__("fnstcw %0" : "=m"(saved_));
    const unsigned short pinned = 0x037F;
    __asm__ __volatile__("fldcw %0" : : "m"(pinned));
  }
  ~FpuPrecisionScope() {
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(saved_));
  }
  FpuPrecisionScope(const FpuPrecisionScope&) = delete;
  FpuPrecisionScope& operator=(const FpuPrecisionScope&) = delete;

 private:
  unsigned short saved_;
};

#else

class FpuPrecisionScope {
 public:
  FpuPrecisionScope() {}
  FpuPrecisionScope(const FpuPrecisionScope&) = delete;
  FpuPrecisionScope& operator=(const FpuPrecisionScope&) = delete;
};

#endif
