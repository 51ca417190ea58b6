// qsort as a stable merge sort (<cstdlib> is not included: its qsort is
// declared otherwise), for libimagequant: it sorts palettes by how
// common each colour is, and colours equally common come out in the order
// they went in only under a stable sort. glibc's qsort is one; musl's (the
// WebAssembly build's) is not. Natively this definition takes the place of
// the C library's for the whole program; the WebAssembly build compiles
// libimagequant with qsort named firedemo_stable_qsort.
#include <cstddef>
#include <cstring>
#include <new>

namespace {

using Compare = int (*)(const void*, const void*);

// Sorts count elements at base, using scratch of the same size.
void MergeSort(unsigned char* base, unsigned char* scratch, size_t count, size_t size, Compare compare) {
  if (count < 2) return;
  const size_t half = count / 2;
  MergeSort(base, scratch, half, size, compare);
  MergeSort(base + half * size, scratch, count - half, size, compare);
  size_t left = 0, right = half, out = 0;
  while (left < half && right < count) {
    // Ties keep the left run's element first.
    const size_t from = compare(base + right * size, base + left * size) < 0 ? right++ : left++;
    std::memcpy(scratch + out++ * size, base + from * size, size);
  }
  std::memcpy(scratch + out * size, base + left * size, (half - left) * size);
  out += half - left;
  std::memcpy(base, scratch, out * size);  // what is left of the right run is in place
}

}  // namespace

extern "C" void firedemo_stable_qsort(void* base, size_t count, size_t size, Compare compare) {
  if (count < 2 || size == 0) return;
  auto* bytes = static_cast<unsigned char*>(base);
  if (auto* scratch = new (std::nothrow) unsigned char[count * size]) {
    MergeSort(bytes, scratch, count, size, compare);
    delete[] scratch;
    return;
  }
  // No memory for the merge: insertion sort, stable too, in place.
  unsigned char element[256];
  for (size_t i = 1; i < count; ++i) {
    for (size_t j = i; j > 0 && compare(bytes + j * size, bytes + (j - 1) * size) < 0; --j) {
      for (size_t k = 0; k < size; k += sizeof element) {
        const size_t n = size - k < sizeof element ? size - k : sizeof element;
        std::memcpy(element, bytes + j * size + k, n);
        std::memmove(bytes + j * size + k, bytes + (j - 1) * size + k, n);
        std::memcpy(bytes + (j - 1) * size + k, element, n);
      }
    }
  }
}

#ifndef __EMSCRIPTEN__
extern "C" void qsort(void* base, size_t count, size_t size, Compare compare) {
  firedemo_stable_qsort(base, count, size, compare);
}
#endif
