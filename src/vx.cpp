// The allocation seam's observer, and the case folding that every
// case-insensitive comparison of the library uses.
#include "vx.hpp"

namespace vx {

constinit AllocationObserver g_allocation_observer = nullptr;

namespace {

const unsigned char* bytes(const char* s) noexcept {
  return reinterpret_cast<const unsigned char*>(s);
}

}  // namespace

int compare_ignore_case(const char* a, const char* b) noexcept {
  const unsigned char* x = bytes(a);
  const unsigned char* y = bytes(b);
  for (;; ++x, ++y) {
    const int d = fold_case(*x) - fold_case(*y);
    if (d != 0 || *x == 0) return d;
  }
}

bool equal_ignore_case(const char* a, const char* b) noexcept {
  // Names that match mostly agree byte for byte: fold only where they differ.
  const unsigned char* x = bytes(a);
  const unsigned char* y = bytes(b);
  for (;; ++x, ++y) {
    if (*x == *y) {
      if (*x == 0) return true;
    } else if (fold_case(*x) != fold_case(*y)) {
      return false;
    }
  }
}

bool starts_with_ignore_case(const char* s, const char* prefix) noexcept {
  const unsigned char* x = bytes(s);
  for (const unsigned char* p = bytes(prefix); *p != 0; ++x, ++p)
    if (fold_case(*x) != fold_case(*p)) return false;  // also at the end of s
  return true;
}

bool ends_with_ignore_case(const char* s, const char* suffix) noexcept {
  const std::size_t n = std::strlen(s);
  const std::size_t m = std::strlen(suffix);
  return m <= n && equal_ignore_case(s + n - m, suffix);
}

bool contains_ignore_case(const char* haystack, const char* needle) noexcept {
  const unsigned char* h = bytes(haystack);
  const unsigned char* n = bytes(needle);
  if (*n == 0) return true;
  // Most positions fail on the first byte: fold the needle's once.
  const unsigned char first = fold_case(n[0]);
  for (; *h != 0; ++h) {
    if (fold_case(*h) != first) continue;
    std::size_t i = 1;
    while (n[i] != 0 && h[i] != 0 && fold_case(h[i]) == fold_case(n[i])) ++i;
    if (n[i] == 0) return true;
    if (h[i] == 0) return false;  // the rest of the haystack is too short
  }
  return false;
}

}  // namespace vx
