// Which characters an installed face draws: the coverage of one face (the
// characters its character map maps to a glyph other than the missing one,
// as sorted ranges), how it is read from a font file, and an index over the
// catalogue's entries that keeps coverage in the cache profile under its own
// application, so that a face is read again only when its file changed.
// The library never reads or writes these records; only the tool does.
#pragma once

#include "font_entry.hpp"
#include "platform/platform.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace vx::cli {

using platform::kStatusSize;

// Code points first..last, both included.
struct CodeRange {
  char32_t first, last;
  friend bool operator==(const CodeRange&, const CodeRange&) = default;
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

// The cache profile application of the coverage records. Keys are the
// library's record keys ("<path>\<index>"); a value is
//   0    4  "VXC1"
//   4  108  the file's status block when the coverage was read
//   112  4  u32 number of ranges n, little-endian
//   116     n pairs of unsigned LEB128 numbers: the gap from the code point
//           after the previous range's end plus one (from 0 for the first)
//           to the range's first, and last - first
// Ranges are sorted and apart, so most take two bytes. A record counts only while the file's status
// agrees with the stored one as a library record's does.
inline constexpr const char kCoverageApp[] = "PM_Fonts_Vornelix_Coverage_v1";

// The stored value for `coverage` read from a file of status `status`.
[[nodiscard]] std::string coverage_record_encode(const Coverage& coverage,
                                                 const std::uint8_t (&status)[kStatusSize]);
// The coverage a stored value holds while `status` (the file's now) agrees
// with its stored status; nullopt for a stale or malformed value.
[[nodiscard]] std::optional<Coverage> coverage_record_decode(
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
  // For every entry, how many of `cps` it lacks, in catalogue order.
  std::vector<std::size_t> missing_counts(std::span<const char32_t> cps);
  // The same for several sets at once, in one pass that reads each face's
  // coverage once: element s answers sets[s].
  std::vector<std::vector<std::size_t>> missing_counts_each(
      const std::vector<std::vector<char32_t>>& sets);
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
  std::optional<Coverage> read_kept(std::size_t i, const std::uint8_t (&status)[kStatusSize]);
  Coverage load(std::size_t i);
  void pass_begin();
  void progress_tick(std::size_t done, std::size_t total);

  std::vector<const FontEntry*> entries_;
  mutable std::unordered_map<const FontEntry*, std::size_t> positions_;  // made when first asked
  std::vector<std::unique_ptr<Coverage>> held_;  // coverage() answers, per entry
  std::unique_ptr<Store> store_;
  std::size_t computed_ = 0;
  bool progress_ = false, progress_shown_ = false, full_pass_ = false;
  std::int64_t pass_start_ns_ = 0, last_tick_ns_ = 0;
};

}  // namespace vx::cli
