// The other family names of a face: every family name its name table carries
// (English first), so that a face whose catalogue name was chosen in one
// language still answers to its name in another. Kept beside the cache
// records under an application of their own, and gathered into an index of
// the current catalogue on the first request that needs them: a build that
// finds every record valid never reads them.
//
// Application "PM_Fonts_Vornelix_Names_v1", key as the face's cache record,
// value:
//
//   offset  size  field
//        0     1  version, 1
//        1     1  Language the record's family was chosen under
//        2     4  identity word of the file's status block (offset 48)
//        6     8  modification time of the status block (offset 64)
//       14     -  the names, UTF-8, each NUL-terminated, English first
//
// A value whose status words differ from the file's present ones is not used:
// the file changed since, and the face is read again.
#pragma once

#include "vx.hpp"

#include "catalogue/family_name.hpp"
#include "font_entry.hpp"
#include "platform/platform.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vx::catalogue {

inline constexpr const char kNamesApp[] = "PM_Fonts_Vornelix_Names_v1";
// Room for the names of one face; a face that carries more keeps the first.
inline constexpr std::size_t kFaceNamesRoom = 1024;

// The family names (name id 1) of the Windows records of `face`, converted to
// UTF-8 as the catalogue's own name is, each once (ignoring ASCII case), the
// US English one first and then the rest in table order, each NUL-terminated
// in `out`. The bytes written; 0 for a face without such records.
[[nodiscard]] std::size_t face_other_names(FT_Face face, NameConverters* converters, char* out,
                                           std::size_t room) noexcept;

// Writes the names value of a face read afresh, whose family was chosen
// under `language`, to the open profile `cache` under `key`. The result of
// the write is not examined: a face without a value is read again when its
// names are needed.
void names_store(platform::HINI cache, const char* key, FT_Face face, Language language,
                 const std::uint8_t (&status)[platform::kStatusSize],
                 NameConverters& converters) noexcept;

// The language the cache record of `e` had its family chosen under, as the
// face's names value says; nullopt when the cache holds no valid value.
[[nodiscard]] std::optional<Language> stored_names_language(const FontEntry& e) noexcept;

// ---- The index of the catalogue's names -------------------------------------

// One name of the index: the entries whose own family is that name, and
// those that carry it as another name, each in list order.
struct NameSlot {
  std::uint32_t hash;  // folded_hash
  std::uint32_t length;
  const char* folded;
  std::uint32_t family_head, family_count;
  std::uint32_t other_head, other_count;
  bool probe;         // one of the names the index was asked to know
  std::uint8_t memo;  // kept for selection; 0 until it writes one
};

// Every family name of the current catalogue (own and other) and the probe
// names, folded, each with its entries. Borrowed from the catalogue: valid
// until the next init, fini or change of the catalogue.
class NameIndex {
 public:
  // The slot of a folded name, or null.
  [[nodiscard]] NameSlot* find(const char* folded, std::size_t length,
                               std::uint32_t hash) const noexcept;

  // Calls visit(entry) for the entries of a chain in list order until it
  // returns false. Chains start at NameSlot::family_head or other_head.
  template <class Visit>
  void for_each(std::uint32_t head, Visit&& visit) const noexcept {
    for (std::uint32_t i = head; i != kEnd; i = items_[i].next)
      if (!visit(*items_[i].entry)) return;
  }

  static constexpr std::uint32_t kEnd = UINT32_MAX;

  struct Item {
    const FontEntry* entry;
    std::uint32_t next;
  };
  // Filled by the builder (other_names.cpp).
  NameSlot* slots_ = nullptr;
  std::size_t mask_ = 0;
  Item* items_ = nullptr;
  char* pool_ = nullptr;
};

// The index of the current catalogue, built on the first call after the
// catalogue changed, reading the other names (the cache's values, else the
// font files); `probes` are names the index knows even when no face has
// them. Null when memory is short (the next call tries again).
[[nodiscard]] NameIndex* name_index(std::span<const char* const> probes) noexcept;
// The index when it is built already, else null: never reads anything.
[[nodiscard]] NameIndex* name_index_if_built() noexcept;
// Frees the index; the lifecycle calls it whenever the catalogue changes.
void name_index_forget() noexcept;

// Where the index takes each entry's names from, instead of the cache and
// the font files: for tests and benchmarks of catalogues made in memory.
// Writes the packed names (as face_other_names) and returns their size. Null
// restores the cache and the files.
using NamesSource = std::size_t (*)(const FontEntry& e, char* out, std::size_t room);
void names_source_set_for_testing(NamesSource source) noexcept;

}  // namespace vx::catalogue
