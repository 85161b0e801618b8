// Private umbrella header: included first by every source file of the library.
#pragma once

#include "vornelix.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace vx {

// The one allocation seam of the library. Every heap block that the library
// hands out or keeps comes from here. It is the global operator new, so a
// test executable that replaces operator new can make any allocation fail.
//
// A test that counts the library's heap sets an observer for its own scope
// (null otherwise): it sees every block the seam hands out and every block
// given back, and changes neither.
using AllocationObserver = void (*)(void* block, bool allocated) noexcept;
extern constinit AllocationObserver g_allocation_observer;

inline void* allocate(std::size_t n) noexcept {
  void* const block = ::operator new(n, std::nothrow);
  if (g_allocation_observer != nullptr && block != nullptr) g_allocation_observer(block, true);
  return block;
}
inline void deallocate(void* p) noexcept {
  if (g_allocation_observer != nullptr && p != nullptr) g_allocation_observer(p, false);
  ::operator delete(p);
}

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

// ---- Case folding ----------------------------------------------------------
// Every case-insensitive comparison of the library folds ASCII letters and
// nothing else, as the "C" locale does: the locale that the host application
// set never changes an answer (in a Turkish one, 'I' would fold to a letter
// outside ASCII and capitals would stop matching).

// The lower-case form of an ASCII letter, every other byte as it is.
constexpr unsigned char fold_case(unsigned char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
// Negative, zero or positive as a sorts before, with or after b once both are
// folded: the answer of strcasecmp in the "C" locale. Neither may be null.
[[nodiscard]] int compare_ignore_case(const char* a, const char* b) noexcept;
[[nodiscard]] bool equal_ignore_case(const char* a, const char* b) noexcept;
// Whether needle occurs in haystack; an empty needle occurs in every
// haystack. Allocates nothing. Neither may be null.
[[nodiscard]] bool contains_ignore_case(const char* haystack, const char* needle) noexcept;
[[nodiscard]] bool starts_with_ignore_case(const char* s, const char* prefix) noexcept;
[[nodiscard]] bool ends_with_ignore_case(const char* s, const char* suffix) noexcept;

// ---- Little-endian fields of stored records --------------------------------
// On a little-endian host a field is the value's own bytes, copied whole;
// elsewhere it is assembled byte by byte.
inline void store_le32(std::uint8_t* at, std::uint32_t v) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &v, sizeof v);
  } else {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}
inline void store_le64(std::uint8_t* at, std::uint64_t v) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &v, sizeof v);
  } else {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}
inline std::uint32_t load_le32(const std::uint8_t* at) noexcept {
  std::uint32_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, at, sizeof v);
  } else {
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  }
  return v;
}

inline const char* as_text(const FcChar8* s) noexcept { return reinterpret_cast<const char*>(s); }

}  // namespace vx
