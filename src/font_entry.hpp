// The face record: one face of one installed font file, as the catalogue
// builds it and patterns and selection read it, with the keywords of its
// style name. Plain data on the ground floor, below the platform layer, the
// catalogue and selection, so that each of them can stand on it.
#pragma once

#include "vx.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vx {

constexpr std::size_t kPathSize = 260;  // a completed font path and its NUL
constexpr std::size_t kNameSize = 128;  // a family or style name and its NUL

// Bits of a style name's keywords, found once when the entry is made so that
// selection does not search the style text on every request.
enum StyleKey : std::uint8_t {
  kStyleBold = 1u << 0,
  kStyleHeavy = 1u << 1,
  kStyleBlack = 1u << 2,
  kStyleLight = 1u << 3,
  kStyleThin = 1u << 4,
  kStyleHairline = 1u << 5,
  kStyleItalic = 1u << 6,
  kStyleOblique = 1u << 7,
};

// The StyleKey bits of the keywords that a style name contains, ignoring
// ASCII case ("Bold Italic", "ExtraLight", "HeavyOblique").
[[nodiscard]] std::uint8_t style_keys_of(const char* style) noexcept;

// ---- Folded names ----------------------------------------------------------
// Two names are equal ignoring ASCII case exactly when their folded bytes
// (fold_case of each) are equal, and one contains the other exactly when its
// folded bytes contain the other's: folding is a function of each byte that
// maps only NUL to NUL. So selection compares a family once folded, with a
// length and a hash in front, instead of folding both sides at every byte.

// The hash (32-bit FNV-1a) of the folded form of `length` bytes: the same
// for a name and its folded copy, as folding twice changes nothing.
[[nodiscard]] constexpr std::uint32_t folded_hash(const char* s, std::size_t length) noexcept {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < length; ++i) {
    h ^= fold_case(static_cast<unsigned char>(s[i]));
    h *= 16777619u;
  }
  return h;
}

// One face of one installed font file, a node of the catalogue list. Only
// what is read after the scan is kept, compactly: the names sit in the same
// heap block right behind the record, the family first and its folded copy
// right after it, so that a sweep of the list touches the link, the family's
// length and hash and its text together. On disk a face is the 632-byte
// record of the cache profile, with fixed fields.
struct FontEntry {
  // What a sweep reads of every entry comes first.
  FontEntry* next;  // catalogue link, null at the end
  // The entry kAheadStep places further down the list, or null: unknown, or
  // past the end. See sweep_entries.
  FontEntry* ahead;
  std::uint32_t family_length;  // bytes of `family`, its NUL not counted
  std::uint32_t family_hash;    // folded_hash of the family
  std::uint8_t style_keys;      // StyleKey bits of `style`
  std::uint32_t index;          // face index within the file
  const char* family;           // UTF-8 or FreeType's name, at most kNameSize - 1 bytes
  const char* style;            // FreeType's style, or "Regular"
  const char* file;             // completed path, at most kPathSize - 1 bytes
};

constexpr std::size_t kAheadStep = 8;

// Sets every `ahead` of the list that starts at `first`.
void link_ahead(FontEntry* first) noexcept;

// Calls visit(entry) for each entry from `first` along the list, in list
// order, until visit returns false. A sweep along `next` alone waits for
// each link before it can read the next entry; the entries' `ahead` links let
// it follow kAheadStep chains at once, in the same order. Where a link is
// missing the sweep goes on along `next`.
template <class Visit>
void sweep_entries(const FontEntry* first, Visit&& visit) noexcept {
  const FontEntry* e = first;
  while (e != nullptr) {
    // A group of consecutive entries, gathered along `next`.
    const FontEntry* group[kAheadStep];
    std::size_t n = 0;
    for (; e != nullptr && n < kAheadStep; e = e->next) group[n++] = e;
    for (;;) {
      for (std::size_t j = 0; j < n; ++j)
        if (!visit(*group[j])) return;
      if (n < kAheadStep) return;  // the end of the list
      // The next group is the current one's ahead links, loaded side by side
      // and tested together, without a branch per link.
      const FontEntry* const last = group[kAheadStep - 1];
      bool linked = true;
#pragma GCC unroll 8
      for (const FontEntry*& g : group) {
        g = g->ahead;
        linked &= g != nullptr;
      }
      if (!linked) {
        e = last->next;  // gather again from the entry after the group
        break;
      }
    }
  }
}

// The family with every ASCII letter folded to lower case, terminated: it
// follows the family's NUL in the entry's block.
[[nodiscard]] inline const char* folded_family(const FontEntry& e) noexcept {
  return e.family + e.family_length + 1;
}

// A new entry with copies of the three names and the folded family in its
// own block, the family's length and hash, and the style keys of `style`;
// `next` is null. Null when it cannot be allocated or the family is longer
// than a 32-bit length holds. Release with vx::deallocate.
[[nodiscard]] FontEntry* make_font_entry(const char* file, const char* family, const char* style,
                                         std::uint32_t index) noexcept;

// Entries made one after the other into blocks: a build allocates once per
// few dozen faces rather than once per face, and its entries lie
// in list order, so that a sweep of the list reads memory forward. The
// blocks form a chain that the catalogue build owns and releases whole.
struct EntryBlock;
class EntryBlocks {
 public:
  EntryBlocks() noexcept = default;
  ~EntryBlocks() { release_entry_blocks(first_); }
  EntryBlocks(const EntryBlocks&) = delete;
  EntryBlocks& operator=(const EntryBlocks&) = delete;

  // A new entry, as make_font_entry makes one, from names of the given
  // lengths (no NUL among them); null when no block can be allocated or the
  // family is longer than a 32-bit length holds.
  [[nodiscard]] FontEntry* make(std::string_view file, std::string_view family,
                                std::string_view style, std::uint32_t index) noexcept;
  // Hands the chain over to the caller, which releases it with
  // release_entry_blocks; the object is empty afterwards.
  [[nodiscard]] EntryBlock* take() noexcept {
    EntryBlock* const first = first_;
    first_ = last_ = nullptr;
    return first;
  }
  static void release_entry_blocks(EntryBlock* first) noexcept;

 private:
  EntryBlock* first_ = nullptr;
  EntryBlock* last_ = nullptr;
};

// What a pattern holds of the catalogue build that its entry belongs to: how
// many live patterns refer to its entries, and, once the build is no longer
// the current one, the catalogue's own release of it, which the last such
// pattern runs. The pattern record stands below the catalogue, so the
// catalogue hands its release down here rather than the pattern calling up.
struct BuildHold {
  std::size_t holders;
  void (*release_when_unheld)(BuildHold*) noexcept;  // null while current
};

inline void hold(BuildHold* b) noexcept {
  if (b != nullptr) ++b->holders;
}
inline void drop(BuildHold* b) noexcept {
  if (b != nullptr && --b->holders == 0 && b->release_when_unheld != nullptr)
    b->release_when_unheld(b);
}

}  // namespace vx
