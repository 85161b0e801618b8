// What selection and the tool may ask of the current catalogue: a walk of its
// entries in catalogue order, their count, whether the library is
// initialised, and where a build keeps its cache. Only the catalogue changes
// its state.
#pragma once

#include "vx.hpp"

#include "catalogue/state.hpp"

#include <cstddef>
#include <iterator>

namespace vx::catalogue {

// Walks the list from the first entry along `next`.
class EntryIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = FontEntry;
  using difference_type = std::ptrdiff_t;
  using pointer = const FontEntry*;
  using reference = const FontEntry&;

  constexpr EntryIterator() noexcept = default;
  constexpr explicit EntryIterator(const FontEntry* e) noexcept : e_(e) {}
  reference operator*() const noexcept { return *e_; }
  pointer operator->() const noexcept { return e_; }
  EntryIterator& operator++() noexcept {
    e_ = e_->next;
    return *this;
  }
  EntryIterator operator++(int) noexcept {
    EntryIterator before = *this;
    e_ = e_->next;
    return before;
  }
  friend bool operator==(EntryIterator, EntryIterator) noexcept = default;

 private:
  const FontEntry* e_ = nullptr;
};

struct EntryRange {
  const FontEntry* first;
  EntryIterator begin() const noexcept { return EntryIterator(first); }
  EntryIterator end() const noexcept { return EntryIterator(); }
};

// The entries of the current catalogue, borrowed: valid until the next init,
// fini or rebuild (longer for an entry that a pattern holds).
[[nodiscard]] EntryRange entries() noexcept;
[[nodiscard]] std::size_t entry_count() noexcept;
// True between a complete init and fini (the init marker is set).
[[nodiscard]] bool initialised() noexcept;

// Where the next build keeps its cache records: an existing cache profile, a
// file that it would create, or the user profile. Found without creating or
// changing any file.
enum class CacheKind { kExisting, kToBeCreated, kUserProfile };
struct CacheLocation {
  CacheKind kind;
  char name[kPathSize];  // the profile name as the build opens it; "" for the user profile
};
[[nodiscard]] CacheLocation cache_location() noexcept;

}  // namespace vx::catalogue
