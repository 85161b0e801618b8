// Which characters an installed face draws: the coverage of one face (the
// characters its character map maps to a glyph other than the missing one,
// as sorted ranges), how it is read from a font file, and an index over the
// catalogue's entries that keeps coverage in the cache profile under its own
// application, so that a face is read again only when its file changed.
// The library never reads or writes these records; only the tool does.
#pragma once

#include "base/progress.hpp"
#include "facts/face_language.hpp"
#include "font_entry.hpp"
#include "platform/platform.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace vx::platform {
class FontFile;
}  // namespace vx::platform

namespace vx::cli {

using platform::kStatusSize;

// Code points first..last, both included.
struct CodeRange {
  char32_t first, last;
  friend bool operator==(const CodeRange&, const CodeRange&) = default;
};

// What a cluster of text asks of a face: any one of its forms (the cluster
// as given, and its composed and decomposed forms when they differ), each
// the code points a face must all have; `kind` groups needs that rank faces
// alike (the caller's numbering, from 0).
struct Need {
  std::vector<std::vector<char32_t>> forms;
  int kind = 0;
  friend bool operator==(const Need&, const Need&) = default;
};

// A set of code points as sorted, disjoint, non-adjacent ranges.
class Coverage {
 public:
  Coverage() = default;
  // From ranges in any order; overlapping and adjacent ones are merged,
  // ranges with first > last dropped.
  static Coverage from_ranges(std::vector<CodeRange> ranges);

  [[nodiscard]] bool has(char32_t cp) const noexcept;
  // How many of `cps` it has (each listed code point counts once per listing).
  [[nodiscard]] std::size_t count_of(std::span<const char32_t> cps) const noexcept;
  [[nodiscard]] bool has_all(std::span<const char32_t> cps) const noexcept {
    return count_of(cps) == cps.size();
  }
  // Whether it has every code point of one of the need's forms.
  [[nodiscard]] bool draws(const Need& need) const noexcept;
  // How many code points of first..last it has.
  [[nodiscard]] std::size_t count_in(char32_t first, char32_t last) const noexcept;
  // The number of code points.
  [[nodiscard]] std::size_t size() const noexcept;
  [[nodiscard]] bool empty() const noexcept { return ranges_.empty(); }
  [[nodiscard]] const std::vector<CodeRange>& ranges() const noexcept { return ranges_; }
  friend bool operator==(const Coverage&, const Coverage&) = default;

 private:
  std::vector<CodeRange> ranges_;
};

// The coverage of face `index` of the font file at `path`, read from its
// character map: HarfBuzz for SFNT files (TrueType, collections), FreeType's
// Unicode character map for the rest (Type 1). Characters mapped to the
// missing glyph (glyph 0) are not covered. nullopt when the file is not a
// regular file or cannot be read as a font with that face.
[[nodiscard]] std::optional<Coverage> face_coverage(FT_Library library, const char* path,
                                                    long index);

// What the tool keeps of a face: its coverage and its language facts.
struct FaceFacts {
  Coverage coverage;
  FaceLanguage language;
  friend bool operator==(const FaceFacts&, const FaceFacts&) = default;
};

// The coverage and language facts of face `index` of the file at `path`;
// nullopt as for face_coverage. The language facts are empty when FreeType
// cannot open the face (`library` null, or a file only HarfBuzz reads).
[[nodiscard]] std::optional<FaceFacts> face_facts(FT_Library library, const char* path, long index);
// As face_facts, for a font file open already: HarfBuzz and FreeType read
// the descriptor that was checked, never the path again.
[[nodiscard]] std::optional<FaceFacts> file_facts(FT_Library library, platform::FontFile& file,
                                                  long index);

// The cache profile application of the coverage records. Keys are the
// library's record keys ("<path>\<index>"); a value is
//   0    4  "VXC2"
//   4  108  the file's status block when the coverage was read
//   112  4  u32 number of ranges n, little-endian
//   116     n pairs of unsigned LEB128 numbers: the gap from the code point
//           after the previous range's end plus one (from 0 for the first)
//           to the range's first, and last - first
//   then    u16 length m, little-endian, and m bytes: the face's language
//           facts (face_language_encode); the value ends there
// Ranges are sorted and apart, so most take two bytes. A record counts only
// while the file's status agrees with the stored one as a library record's
// does. Records of the first layout ("VXC1", without the language) read as
// stale, so each face is read once more and its record rewritten.
inline constexpr const char kCoverageApp[] = "PM_Fonts_Vornelix_Coverage_v1";

// The stored value for `facts` read from a file of status `status`.
[[nodiscard]] std::string coverage_record_encode(const FaceFacts& facts,
                                                 const std::uint8_t (&status)[kStatusSize]);
// The facts a stored value holds while `status` (the file's now) agrees
// with its stored status; nullopt for a stale or malformed value.
[[nodiscard]] std::optional<FaceFacts> coverage_record_decode(
    const std::string& value, const std::uint8_t (&status)[kStatusSize]);

// The coverage of the current catalogue's entries, in catalogue order. Made
// after the library is initialised; borrows the entries, so it must die
// before the next FcFini or rebuild. Kept coverage is read from the cache
// profile that the build used; the rest is read from the font files and
// written there, all in one batch that is committed when the index dies (or
// by save()), together with the deletion of coverage records that no entry
// uses any more. With no usable cache profile, coverage is read and not
// kept.
class CoverageIndex {
 public:
  // `progress`: when standard error is a terminal, a line there counts the
  // faces while a long pass reads coverage from font files.
  explicit CoverageIndex(bool progress = true);
  ~CoverageIndex();
  CoverageIndex(const CoverageIndex&) = delete;
  CoverageIndex& operator=(const CoverageIndex&) = delete;

  [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }
  // Entry i, borrowed from the catalogue.
  [[nodiscard]] const FontEntry& entry(std::size_t i) const noexcept { return *entries_[i]; }
  // The position of a catalogue entry (as a match result points to it).
  [[nodiscard]] std::optional<std::size_t> position_of(const FontEntry* e) const;

  // The coverage of entry i (empty when its file cannot be read now);
  // borrowed until the index dies.
  const Coverage& coverage(std::size_t i);
  // The language facts of entry i, read with its coverage; borrowed as
  // coverage() is.
  const FaceLanguage& language(std::size_t i);
  // For every entry, how many of `cps` it lacks, in catalogue order.
  std::vector<std::size_t> missing_counts(std::span<const char32_t> cps);
  // The same for several sets at once, in one pass that reads each face's
  // coverage once: element s answers sets[s].
  std::vector<std::vector<std::size_t>> missing_counts_each(
      const std::vector<std::vector<char32_t>>& sets);
  // For every entry, how many of `needs` it does not draw, in catalogue order.
  std::vector<std::size_t> missing_needs(const std::vector<Need>& needs);
  // The entries that have every one of `cps`, in catalogue order.
  std::vector<std::size_t> having_all(std::span<const char32_t> cps);
  // The first of `order` (entry positions) whose coverage has every one of
  // `cps`, or nullopt.
  std::optional<std::size_t> first_having(std::span<const std::size_t> order,
                                          std::span<const char32_t> cps);
  // The same for several sets at once, in one walk along `order` that reads
  // each face's coverage once and ends when every set has its face.
  std::vector<std::optional<std::size_t>> first_having_each(
      std::span<const std::size_t> order, const std::vector<std::vector<char32_t>>& sets);
  // How well a face suits a need of `kind`: 0 best (the walk takes it and
  // looks no further for that need), larger worse.
  using Rank = std::function<int(int kind, const FaceLanguage& language)>;
  // For each need, the best-ranked face of `order` that draws it (the
  // earliest among equals), in one walk that reads each face's facts once
  // and ends when every need has a face of rank 0. `kinds`: the number of
  // kinds the needs use.
  std::vector<std::optional<std::size_t>> best_drawing_each(std::span<const std::size_t> order,
                                                            const std::vector<Need>& needs,
                                                            int kinds, const Rank& rank);

  // Commits what was read from font files and prunes records no entry
  // uses. False when the writes could not be committed. Called by the
  // destructor when not called before; what is read from font files after
  // it is not kept.
  bool save();
  // How many entries' coverage was read from font files rather than the
  // profile (for tests and benchmarks).
  [[nodiscard]] std::size_t computed() const noexcept { return computed_; }

 private:
  struct Store;
  std::optional<FaceFacts> read_kept(std::size_t i, const std::uint8_t (&status)[kStatusSize]);
  FaceFacts load(std::size_t i);
  const FaceFacts& facts(std::size_t i);
  void pass_begin();
  void progress_tick(std::size_t done, std::size_t total);
  // One pass over every face in catalogue order: visit(i, facts) for each.
  template <class Visit>
  void full_pass(Visit&& visit);

  std::vector<const FontEntry*> entries_;
  mutable std::unordered_map<const FontEntry*, std::size_t> positions_;  // made when first asked
  std::vector<std::unique_ptr<FaceFacts>> held_;  // coverage() answers, per entry
  std::unique_ptr<Store> store_;
  std::size_t computed_ = 0;
  ProgressLine progress_;
  bool full_pass_ = false;
};

}  // namespace vx::cli
