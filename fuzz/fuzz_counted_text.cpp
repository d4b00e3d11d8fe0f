// CountedTextDiffers and FindFunctionRow on any bytes, each text in a buffer
// of exactly its count byte and characters.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "addin/function_table.h"
#include "common/letter_case.h"

namespace {

// Equal when both, capitals made small, are the same string: the count is
// the string's length.
bool Equal(const unsigned char* a, const unsigned char* b) {
  return SmallLetters(a + 1, a[0]) == SmallLetters(b + 1, b[0]);
}

std::vector<unsigned char> Take(const uint8_t*& data, size_t& size) {
  size_t n = size ? data[0] : 0;
  if (size) ++data, --size;
  if (n > size) n = size;
  std::vector<unsigned char> text(1 + n);
  text[0] = static_cast<unsigned char>(n);
  memcpy(text.data() + 1, data, n);
  data += n;
  size -= n;
  text.shrink_to_fit();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool loaded = DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
  (void)loaded;
  // Exactly sized heap copies, so that a read past the count is caught.
  std::vector<unsigned char> a = Take(data, size);
  std::vector<unsigned char> b = Take(data, size);
  unsigned char* pa = static_cast<unsigned char*>(malloc(a.size()));
  unsigned char* pb = static_cast<unsigned char*>(malloc(b.size()));
  memcpy(pa, a.data(), a.size());
  memcpy(pb, b.data(), b.size());
  const int ab = CountedTextDiffers(pa, pb);
  const int ba = CountedTextDiffers(pb, pa);
  if ((ab != 0 && ab != 1) || ab != ba || (ab == 0) != Equal(pa, pb)) abort();
  const FunctionRow* row = FindFunctionRow(pa);
  const unsigned char* procedure =
      reinterpret_cast<const unsigned char*>(FunctionTable[0].texts[kColumnProcedure]);
  if ((row != nullptr) != Equal(procedure, pa)) abort();
  if (row && row != &FunctionTable[0]) abort();
  free(pa);
  free(pb);
  return 0;
}
