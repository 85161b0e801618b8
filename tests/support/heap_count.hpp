// Bytes of heap in use while a HeapCount lives. Under AddressSanitizer the
// sanitizer's allocator counts every live block exactly, whoever allocated
// it (FreeType and SQLite too). Otherwise the C library's statistics drift
// with its per-thread caches, so the count is of the library's own blocks,
// seen through the allocation seam's observer. Blocks given back during the
// count that were allocated before it make the figure go down, so compare
// figures taken within one count.
#pragma once

#include "vx.hpp"

#include <cstddef>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define VX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_TEST_ASAN 1
#endif
#endif

#ifdef VX_TEST_ASAN
// From the sanitizer runtime's allocator interface (GCC installs no header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace vx::test {

class HeapCount {
 public:
  HeapCount() noexcept {
    bytes_ = 0;
    g_allocation_observer = observe;
  }
  ~HeapCount() { g_allocation_observer = nullptr; }
  HeapCount(const HeapCount&) = delete;
  HeapCount& operator=(const HeapCount&) = delete;

  // Bytes in use: every live block under the sanitizer; otherwise what the
  // seam handed out minus what it was given back since the count began, in
  // the allocator's usable sizes.
  static long long bytes() noexcept {
#ifdef VX_TEST_ASAN
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    return bytes_;
#endif
  }

 private:
  static void observe(void* block, bool allocated) noexcept {
    const auto n = static_cast<long long>(malloc_usable_size(block));
    bytes_ += allocated ? n : -n;
  }
  static inline long long bytes_ = 0;
};

}  // namespace vx::test
