// Writes small TrueType fonts and collections for tests that need a face of
// a known character map and known ink. Every mapped character has a glyph of
// its own, 500 units wide on a 1000-unit em, inked from the baseline to 700
// units and never below it (so a line of text inks one band of rows); the
// space draws nothing. The missing glyph (glyph 0) is a hollow box of the
// same extent, or a glyph with no ink at all (as some symbol faces have).
// Characters may also be mapped to the missing glyph on purpose.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

using CharSet = std::set<char32_t>;
using CharRanges = std::vector<std::pair<char32_t, char32_t>>;  // first, last

// The code points of UTF-8 text, in order.
inline std::vector<char32_t> code_points(const std::string& utf8) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < len && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

inline CharSet chars_of(const std::string& utf8) {
  const std::vector<char32_t> cps = code_points(utf8);
  return {cps.begin(), cps.end()};
}

inline CharSet chars_in(const CharRanges& ranges) {
  CharSet out;
  for (auto [first, last] : ranges)
    for (char32_t c = first; c <= last; ++c) out.insert(c);
  return out;
}

// Printable ASCII, U+0020 to U+007E.
inline CharSet ascii_chars() { return chars_in({{0x20, 0x7E}}); }

enum class GlyphShape {
  kBlock,  // a filled rectangle, x 50..450
  kWedge,  // a triangle standing on the baseline, x 50..450
};

enum class CmapFormat {
  k4,   // one format 4 subtable (platform 3, encoding 1): the Basic Multilingual Plane
  k12,  // one format 12 subtable (platform 3, encoding 10): any character
};

// One face. family and style are UTF-8 and go to the Windows Unicode name
// records 1 and 2 (4 gets "family style", 6 "family-style").
struct TtfFace {
  std::string family;
  std::string style = "Regular";
  CharSet chars = ascii_chars();  // each to a glyph of its own, in code point order
  CharSet to_missing = {};        // mapped to glyph 0; none of them in chars
  GlyphShape shape = GlyphShape::kBlock;
  bool blank_missing = false;  // glyph 0 has no ink
  CmapFormat cmap = CmapFormat::k4;
  bool fixed_pitch = false;  // a 'post' table that says so (FreeType's fixed-width faces)
};

namespace ttf_detail {

class Bytes {
 public:
  void u8(unsigned v) { data_.push_back(static_cast<char>(v & 0xFF)); }
  void u16(unsigned v) { u8(v >> 8), u8(v); }
  void i16(int v) { u16(static_cast<unsigned>(v) & 0xFFFF); }
  void u32(std::uint32_t v) { u16(v >> 16), u16(v & 0xFFFF); }
  void bytes(const std::string& s) { data_ += s; }
  void pad4() {
    while (data_.size() % 4 != 0) u8(0);
  }
  std::size_t size() const { return data_.size(); }
  const std::string& str() const { return data_; }

 private:
  std::string data_;
};

using Contour = std::vector<std::pair<int, int>>;

struct Glyph {
  std::string data;  // empty: no outline
  int x_min = 0;     // the left side bearing
};

// A simple glyph of straight lines: every point on the curve.
inline Glyph glyph(const std::vector<Contour>& contours) {
  if (contours.empty()) return {};
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -x0, y1 = -y0;
  for (const auto& c : contours)
    for (auto [x, y] : c)
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  Bytes b;
  b.i16(static_cast<int>(contours.size()));
  b.i16(x0), b.i16(y0), b.i16(x1), b.i16(y1);
  unsigned points = 0;
  for (const auto& c : contours) b.u16((points += static_cast<unsigned>(c.size())) - 1);
  b.u16(0);                                       // no instructions
  for (unsigned i = 0; i < points; ++i) b.u8(1);  // on the curve, 16-bit deltas
  for (int axis = 0; axis < 2; ++axis) {
    int last = 0;
    for (const auto& c : contours)
      for (auto [x, y] : c) {
        const int v = axis == 0 ? x : y;
        b.i16(v - last);
        last = v;
      }
  }
  b.pad4();
  return {b.str(), x0};
}

inline std::uint32_t checksum(const std::string& t) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < t.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k)
      word = (word << 8) | (i + k < t.size() ? static_cast<unsigned char>(t[i + k]) : 0u);
    sum += word;
  }
  return sum;
}

inline std::string utf16be(const std::string& utf8) {
  Bytes out;
  for (char32_t c : code_points(utf8))
    if (c < 0x10000) {
      out.u16(c);
    } else {
      out.u16(0xD800 + ((c - 0x10000) >> 10));
      out.u16(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  return out.str();
}

// A run of characters mapped to consecutive glyphs from glyph.
struct Segment {
  char32_t first, last;
  unsigned glyph;
};

// The character map as runs: chars to glyphs 1, 2, ... in order, to_missing
// to glyph 0 each on its own.
inline std::vector<Segment> segments_of(const TtfFace& face) {
  std::map<char32_t, unsigned> glyph_of;
  unsigned next = 1;
  for (char32_t c : face.chars) glyph_of[c] = next++;
  for (char32_t c : face.to_missing) glyph_of.emplace(c, 0);
  std::vector<Segment> out;
  for (auto [c, g] : glyph_of) {
    Segment* last = out.empty() ? nullptr : &out.back();
    if (last != nullptr && g != 0 && last->glyph != 0 && last->last + 1 == c &&
        last->glyph + (c - last->first) == g)
      last->last = c;
    else
      out.push_back({c, c, g});
  }
  return out;
}

// Format 4: a segment per run, then the closing 0xFFFF one.
inline std::string cmap4(std::vector<Segment> segments) {
  if (!segments.empty() && segments.back().last > 0xFFFE)
    throw std::invalid_argument("a format 4 map holds the Basic Multilingual Plane only");
  segments.push_back({0xFFFF, 0xFFFF, 0});
  const unsigned n = static_cast<unsigned>(segments.size());
  unsigned search = 1, selector = 0;
  while (search * 2 <= n) search *= 2, ++selector;
  Bytes b;
  b.u16(0), b.u16(1), b.u16(3), b.u16(1), b.u32(12);
  b.u16(4), b.u16(16 + 8 * n), b.u16(0), b.u16(2 * n), b.u16(2 * search);
  b.u16(selector), b.u16(2 * n - 2 * search);
  for (const Segment& s : segments) b.u16(s.last);
  b.u16(0);
  for (const Segment& s : segments) b.u16(s.first);
  for (std::size_t i = 0; i < segments.size(); ++i)  // the closing one maps 0xFFFF to glyph 0
    b.u16(i + 1 == segments.size() ? 1 : (segments[i].glyph - segments[i].first) & 0xFFFF);
  for (std::size_t i = 0; i < segments.size(); ++i) b.u16(0);
  return b.str();
}

inline std::string cmap12(const std::vector<Segment>& segments) {
  Bytes b;
  b.u16(0), b.u16(1), b.u16(3), b.u16(10), b.u32(12);
  b.u16(12), b.u16(0), b.u32(static_cast<std::uint32_t>(16 + 12 * segments.size())), b.u32(0);
  b.u32(static_cast<std::uint32_t>(segments.size()));
  for (const Segment& s : segments) b.u32(s.first), b.u32(s.last), b.u32(s.glyph);
  return b.str();
}

using Tables = std::vector<std::pair<std::string, std::string>>;  // tag, bytes; tag order

inline Tables tables_of(const TtfFace& face) {
  constexpr int kAdvance = 500;
  const Contour box_out = {{0, 0}, {0, 700}, {500, 700}, {500, 0}};         // clockwise: ink
  const Contour box_in = {{100, 100}, {400, 100}, {400, 600}, {100, 600}};  // a hole
  const Contour block = {{50, 0}, {50, 700}, {450, 700}, {450, 0}};
  const Contour wedge = {{50, 0}, {250, 700}, {450, 0}};
  std::vector<Glyph> glyphs = {face.blank_missing ? Glyph{} : glyph({box_out, box_in})};
  for (char32_t c : face.chars)
    glyphs.push_back(c == ' '                           ? Glyph{}
                     : face.shape == GlyphShape::kBlock ? glyph({block})
                                                        : glyph({wedge}));
  const unsigned count = static_cast<unsigned>(glyphs.size());

  Bytes glyf, loca, hmtx;
  for (const Glyph& g : glyphs) {
    loca.u32(static_cast<std::uint32_t>(glyf.size()));
    glyf.bytes(g.data);
    hmtx.u16(kAdvance);
    hmtx.i16(g.x_min);
  }
  loca.u32(static_cast<std::uint32_t>(glyf.size()));

  Bytes head;
  head.u32(0x00010000), head.u32(0x00010000), head.u32(0), head.u32(0x5F0F3CF5);
  head.u16(0x000B), head.u16(1000);
  for (int i = 0; i < 4; ++i) head.u32(0);  // created, modified
  head.i16(0), head.i16(0), head.i16(500), head.i16(700);
  head.u16(0), head.u16(8), head.i16(2), head.i16(1), head.i16(0);  // long offsets

  Bytes hhea;
  hhea.u32(0x00010000), hhea.i16(800), hhea.i16(-200), hhea.i16(0), hhea.u16(kAdvance);
  hhea.i16(0), hhea.i16(0), hhea.i16(500), hhea.i16(1), hhea.i16(0), hhea.i16(0);
  for (int i = 0; i < 5; ++i) hhea.i16(0);  // reserved, metric data format
  hhea.u16(count);

  Bytes maxp;
  maxp.u32(0x00010000), maxp.u16(count), maxp.u16(8), maxp.u16(2), maxp.u16(0), maxp.u16(0);
  maxp.u16(2);
  for (int i = 0; i < 8; ++i) maxp.u16(0);

  const std::vector<Segment> segments = segments_of(face);
  const std::string cmap = face.cmap == CmapFormat::k4 ? cmap4(segments) : cmap12(segments);

  const std::vector<std::pair<unsigned, std::string>> names = {{1, face.family},
                                                               {2, face.style},
                                                               {4, face.family + " " + face.style},
                                                               {6, face.family + "-" + face.style}};
  Bytes name, strings;
  name.u16(0), name.u16(static_cast<unsigned>(names.size()));
  name.u16(static_cast<unsigned>(6 + 12 * names.size()));
  for (const auto& [id, text] : names) {
    const std::string s = utf16be(text);
    name.u16(3), name.u16(1), name.u16(0x409), name.u16(id);
    name.u16(static_cast<unsigned>(s.size())), name.u16(static_cast<unsigned>(strings.size()));
    strings.bytes(s);
  }
  name.bytes(strings.str());

  Tables tables = {{"cmap", cmap},       {"glyf", glyf.str()}, {"head", head.str()},
                   {"hhea", hhea.str()}, {"hmtx", hmtx.str()}, {"loca", loca.str()},
                   {"maxp", maxp.str()}, {"name", name.str()}};
  if (face.fixed_pitch) {
    Bytes post;  // version 3, no glyph names
    post.u32(0x00030000), post.u32(0), post.i16(0), post.i16(0), post.u32(1);  // isFixedPitch
    for (int i = 0; i < 4; ++i) post.u32(0);                                   // memory use
    tables.emplace_back("post", post.str());
  }
  return tables;
}

// A file of one face, or a collection: its header, then every face's table
// directory, then the tables.
inline std::string sfnt_file(const std::vector<Tables>& faces, bool collection) {
  std::uint32_t at = collection ? static_cast<std::uint32_t>(12 + 4 * faces.size()) : 0;
  std::vector<std::uint32_t> dir_at;
  for (const Tables& t : faces) {
    dir_at.push_back(at);
    at += static_cast<std::uint32_t>(12 + 16 * t.size());
  }
  Bytes head, dirs, data;
  if (collection) {
    head.bytes("ttcf"), head.u32(0x00010000), head.u32(static_cast<std::uint32_t>(faces.size()));
    for (std::uint32_t d : dir_at) head.u32(d);
  }
  for (const Tables& t : faces) {
    const unsigned n = static_cast<unsigned>(t.size());
    unsigned search = 1, selector = 0;
    while (search * 2 <= n) search *= 2, ++selector;
    dirs.u32(0x00010000), dirs.u16(n);
    dirs.u16(16 * search), dirs.u16(selector), dirs.u16(16 * (n - search));
    for (const auto& [tag, bytes] : t) {
      dirs.bytes(tag);
      dirs.u32(checksum(bytes));
      dirs.u32(static_cast<std::uint32_t>(at + data.size()));
      dirs.u32(static_cast<std::uint32_t>(bytes.size()));
      data.bytes(bytes);
      data.pad4();
    }
  }
  return head.str() + dirs.str() + data.str();
}

}  // namespace ttf_detail

// The bytes of a font file of one face.
inline std::string ttf_file(const TtfFace& face) {
  return ttf_detail::sfnt_file({ttf_detail::tables_of(face)}, false);
}

// The bytes of a collection of the faces, in order.
inline std::string ttc_file(const std::vector<TtfFace>& faces) {
  std::vector<ttf_detail::Tables> tables;
  for (const TtfFace& f : faces) tables.push_back(ttf_detail::tables_of(f));
  return ttf_detail::sfnt_file(tables, true);
}

}  // namespace vx::test
