// CountedTextDiffers and FindFunctionRow on any bytes, each text in a buffer
// of exactly its count byte and characters.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "addin/function_table.h"

namespace {

unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

bool Equal(const unsigned char* a, const unsigned char* b) {
  if (a[0] != b[0]) return false;
  for (int i = 1; i <= a[0]; ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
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
