// Private umbrella header: included first by every source file of the library.
#pragma once

#include "vornelix.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace vx {

// Runs body and turns any escaping exception (in practice only
// std::bad_alloc from a standard container) into the failure result, so that
// no exception crosses the C boundary.
template <class R, class F>
R guard(R on_failure, F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return on_failure;
  }
}

template <class F>
void guard_void(F&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

// The one allocation seam of the library. Every heap block that the library
// hands out or keeps comes from here. It is the global operator new, so a
// test executable that replaces operator new can make any allocation fail.
inline void* allocate(std::size_t n) noexcept { return ::operator new(n, std::nothrow); }
inline void deallocate(void* p) noexcept { ::operator delete(p); }

// Heap copy of a NUL-terminated string from the seam; null on failure.
inline char* copy_string(const char* s) noexcept {
  const std::size_t n = std::strlen(s) + 1;
  auto* out = static_cast<char*>(allocate(n));
  if (out != nullptr) std::memcpy(out, s, n);
  return out;
}

// Copies src into a fixed text field, cut to fit, always terminated and
// zero-padded to the end of the field.
template <std::size_t N>
void copy_field(char (&dst)[N], const char* src) noexcept {
  static_assert(N > 0);
  std::size_t n = std::strlen(src);
  if (n > N - 1) n = N - 1;
  std::memcpy(dst, src, n);
  std::memset(dst + n, 0, N - n);
}

// The upper-case form of an ASCII letter, every other byte as it is: the
// folding of toupper in the "C" locale, whatever locale the process set.
constexpr unsigned char ascii_upper(unsigned char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

inline const char* as_text(const FcChar8* s) noexcept { return reinterpret_cast<const char*>(s); }

}  // namespace vx
