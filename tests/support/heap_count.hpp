// The bytes of the library's heap blocks that are live, counted through the
// allocation seam's observer while a HeapCount lives. Blocks given back
// during the count that were allocated before it make the figure go down,
// so compare figures taken within one count.
#pragma once

#include "vx.hpp"

#include <cstddef>

#include <malloc.h>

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

  // Allocated minus given back since the count began, in the allocator's
  // usable sizes.
  static long long bytes() noexcept { return bytes_; }

 private:
  static void observe(void* block, bool allocated) noexcept {
    const auto n = static_cast<long long>(malloc_usable_size(block));
    bytes_ += allocated ? n : -n;
  }
  static inline long long bytes_ = 0;
};

}  // namespace vx::test
