// Coverage: the set type, reading it from font files and its stored record
// (the index over the catalogue is coverage_index.cpp).
#include "facts/coverage.hpp"

#include "base/cli.hpp"
#include "facts/profile_io.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/freetype.hpp"
#include "platform/font_file.hpp"

#include <hb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_set>

#include <unistd.h>

namespace vx::cli {

// ---- The set ----------------------------------------------------------------

Coverage Coverage::from_ranges(std::vector<CodeRange> ranges) {
  std::erase_if(ranges, [](const CodeRange& r) { return r.first > r.last; });
  std::sort(ranges.begin(), ranges.end(),
            [](const CodeRange& a, const CodeRange& b) { return a.first < b.first; });
  Coverage c;
  for (const CodeRange& r : ranges) {
    if (!c.ranges_.empty() && r.first <= c.ranges_.back().last + 1)  // overlaps or touches
      c.ranges_.back().last = std::max(c.ranges_.back().last, r.last);
    else
      c.ranges_.push_back(r);
  }
  return c;
}

bool Coverage::has(char32_t cp) const noexcept {
  // The first range that does not end before cp.
  const auto it = std::lower_bound(ranges_.begin(), ranges_.end(), cp,
                                   [](const CodeRange& r, char32_t v) { return r.last < v; });
  return it != ranges_.end() && it->first <= cp;
}

std::size_t Coverage::count_of(std::span<const char32_t> cps) const noexcept {
  std::size_t n = 0;
  for (char32_t cp : cps) n += has(cp) ? 1 : 0;
  return n;
}

bool Coverage::draws(const Need& need) const noexcept {
  return std::any_of(need.forms.begin(), need.forms.end(),
                     [this](const std::vector<char32_t>& form) { return has_all(form); });
}

std::size_t Coverage::count_in(char32_t first, char32_t last) const noexcept {
  std::size_t n = 0;
  for (const CodeRange& r : ranges_) {
    const char32_t a = std::max(r.first, first), b = std::min(r.last, last);
    if (a <= b) n += static_cast<std::size_t>(b - a) + 1;
  }
  return n;
}

std::size_t Coverage::size() const noexcept {
  std::size_t n = 0;
  for (const CodeRange& r : ranges_) n += static_cast<std::size_t>(r.last - r.first) + 1;
  return n;
}

// ---- Reading a face ---------------------------------------------------------

namespace {

struct BlobDone {
  void operator()(hb_blob_t* b) const noexcept { hb_blob_destroy(b); }
};
struct HbFaceDone {
  void operator()(hb_face_t* f) const noexcept { hb_face_destroy(f); }
};
struct SetDone {
  void operator()(hb_set_t* s) const noexcept { hb_set_destroy(s); }
};

// Appends cp to ranges that arrive in ascending order.
void append(std::vector<CodeRange>& ranges, char32_t first, char32_t last) {
  if (!ranges.empty() && first <= ranges.back().last + 1)
    ranges.back().last = std::max(ranges.back().last, last);
  else
    ranges.push_back({first, last});
}

// SFNT: the cmap as HarfBuzz collects it, range by range, from the open
// file's mapping. HarfBuzz leaves out characters that map to glyph 0 or past
// the last glyph. nullopt when the file is no SFNT file (HarfBuzz counts no
// face in it) or cannot be mapped.
std::optional<Coverage> sfnt_coverage(platform::FontFile& file, long index) {
  const unsigned char* bytes = file.mapping();
  if (bytes == nullptr || file.size() > std::numeric_limits<unsigned>::max()) return std::nullopt;
  const std::unique_ptr<hb_blob_t, BlobDone> blob(
      hb_blob_create(reinterpret_cast<const char*>(bytes), static_cast<unsigned>(file.size()),
                     HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  if (blob == nullptr || hb_face_count(blob.get()) == 0) return std::nullopt;
  if (index < 0 || static_cast<unsigned long>(index) >= hb_face_count(blob.get()))
    return Coverage{};
  const std::unique_ptr<hb_face_t, HbFaceDone> face(
      hb_face_create(blob.get(), static_cast<unsigned>(index)));
  const std::unique_ptr<hb_set_t, SetDone> set(hb_set_create());
  hb_face_collect_unicodes(face.get(), set.get());
  std::vector<CodeRange> ranges;
  hb_codepoint_t first = HB_SET_VALUE_INVALID, last = HB_SET_VALUE_INVALID;
  while (hb_set_next_range(set.get(), &first, &last)) ranges.push_back({first, last});
  return Coverage::from_ranges(std::move(ranges));
}

// Other formats (Type 1): FreeType's Unicode character map, which for a
// Type 1 font it makes from the glyph names; a face without one covers
// nothing. FreeType's walk skips characters of glyph 0.
std::optional<Coverage> freetype_coverage(FT_Library library, platform::FontFile& file,
                                          long index) {
  const catalogue::FacePtr face = catalogue::open_file_face(library, file, index);
  if (!face) return std::nullopt;
  if (FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) != 0) return Coverage{};
  std::vector<CodeRange> ranges;
  FT_UInt glyph = 0;
  for (FT_ULong c = FT_Get_First_Char(face.get(), &glyph); glyph != 0;
       c = FT_Get_Next_Char(face.get(), c, &glyph))
    if (c <= 0x10FFFF) append(ranges, static_cast<char32_t>(c), static_cast<char32_t>(c));
  return Coverage::from_ranges(std::move(ranges));
}

// As face_coverage, for a font file open already: HarfBuzz and FreeType
// read the descriptor that was checked, never the path again.
std::optional<Coverage> file_coverage(FT_Library library, platform::FontFile& file, long index) {
  if (std::optional<Coverage> c = sfnt_coverage(file, index)) return c;
  if (library == nullptr) return std::nullopt;
  return freetype_coverage(library, file, index);
}

}  // namespace

std::optional<Coverage> face_coverage(FT_Library library, const char* path, long index) {
  platform::FontFile file;
  if (!file.open(path)) return std::nullopt;
  return file_coverage(library, file, index);
}

std::optional<FaceFacts> file_facts(FT_Library library, platform::FontFile& file, long index) {
  std::optional<Coverage> coverage = file_coverage(library, file, index);
  if (!coverage) return std::nullopt;
  FaceFacts facts{std::move(*coverage), {}};
  if (library != nullptr && index >= 0)
    if (const catalogue::FacePtr face = catalogue::open_file_face(library, file, index))
      facts.language = face_language(face.get());
  return facts;
}

std::optional<FaceFacts> face_facts(FT_Library library, const char* path, long index) {
  platform::FontFile file;
  if (!file.open(path)) return std::nullopt;
  return file_facts(library, file, index);
}

// ---- The stored record ------------------------------------------------------

namespace {

constexpr char kMagic[4] = {'V', 'X', 'C', '2'};
constexpr std::size_t kHeaderSize = 4 + kStatusSize + 4;

// Unsigned LEB128: seven bits a byte, low bits first. Most gaps between
// ranges and most range lengths take one byte.
void put_varint(std::string& out, std::uint32_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}
std::optional<std::uint32_t> get_varint(const std::string& in, std::size_t& at) {
  std::uint32_t v = 0;
  for (int shift = 0; shift < 28; shift += 7) {
    if (at >= in.size()) return std::nullopt;
    const auto byte = static_cast<unsigned char>(in[at++]);
    v |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return v;
  }
  return std::nullopt;  // longer than any code point needs
}

// The bytes of the status block that decide, as for the library's records.
bool same_file(const std::uint8_t* stored, const std::uint8_t (&now)[kStatusSize]) {
  return std::memcmp(stored + platform::kStatusIdentityOffset,
                     now + platform::kStatusIdentityOffset, 4) == 0 &&
         std::memcmp(stored + platform::kStatusMtimeOffset, now + platform::kStatusMtimeOffset,
                     8) == 0;
}

}  // namespace

std::string coverage_record_encode(const FaceFacts& facts,
                                   const std::uint8_t (&status)[kStatusSize]) {
  const Coverage& coverage = facts.coverage;
  std::string out(kMagic, sizeof kMagic);
  out.append(reinterpret_cast<const char*>(status), kStatusSize);
  std::uint8_t count[4];
  store_le32(count, static_cast<std::uint32_t>(coverage.ranges().size()));
  out.append(reinterpret_cast<const char*>(count), sizeof count);
  char32_t next = 0;  // the first code point the next range may start at
  for (const CodeRange& r : coverage.ranges()) {
    put_varint(out, r.first - next);
    put_varint(out, r.last - r.first);
    next = r.last + 2;  // ranges are apart: one code point at least between them
  }
  std::string language = face_language_encode(facts.language);
  if (language.size() > 0xFFFF) language.resize(0);  // no face has that many name languages
  out.push_back(static_cast<char>(language.size() & 0xFF));
  out.push_back(static_cast<char>(language.size() >> 8));
  return out + language;
}

std::optional<FaceFacts> coverage_record_decode(const std::string& value,
                                                const std::uint8_t (&status)[kStatusSize]) {
  if (value.size() < kHeaderSize || std::memcmp(value.data(), kMagic, sizeof kMagic) != 0)
    return std::nullopt;
  if (!same_file(reinterpret_cast<const std::uint8_t*>(value.data()) + 4, status))
    return std::nullopt;
  const std::uint32_t n =
      load_le32(reinterpret_cast<const std::uint8_t*>(value.data()) + 4 + kStatusSize);
  if (n > (value.size() - kHeaderSize) / 2) return std::nullopt;  // two bytes a range at least
  std::vector<CodeRange> ranges;
  ranges.reserve(n);
  std::size_t at = kHeaderSize;
  std::uint64_t next = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::optional<std::uint32_t> gap = get_varint(value, at);
    const std::optional<std::uint32_t> span = gap ? get_varint(value, at) : std::nullopt;
    if (!span) return std::nullopt;
    const std::uint64_t first = next + *gap, last = first + *span;
    if (last > 0x10FFFF) return std::nullopt;  // not one of ours
    ranges.push_back({static_cast<char32_t>(first), static_cast<char32_t>(last)});
    next = last + 2;
  }
  if (value.size() - at < 2) return std::nullopt;
  const std::size_t length = static_cast<unsigned char>(value[at]) |
                             static_cast<std::size_t>(static_cast<unsigned char>(value[at + 1]))
                                 << 8;
  at += 2;
  if (value.size() - at != length) return std::nullopt;
  std::optional<FaceLanguage> language =
      face_language_decode(std::string_view(value).substr(at, length));
  if (!language) return std::nullopt;
  return FaceFacts{Coverage::from_ranges(std::move(ranges)), std::move(*language)};
}

}  // namespace vx::cli
