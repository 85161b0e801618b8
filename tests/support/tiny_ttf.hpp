// Writes small TrueType fonts for tests that need glyphs of a known shape:
// printable ASCII (U+0020..U+007E) where every character but the space is
// the same shape, 500 units wide on a 1000-unit em, ink from the baseline to
// 700 units and never below it (so a line of text inks one band of rows), and
// a .notdef that is a hollow box of the same extent. Anything outside ASCII
// maps to .notdef.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

enum class GlyphShape {
  kBlock,  // a filled rectangle, x 50..450
  kWedge,  // a triangle standing on the baseline, x 50..450
};

namespace tiny_ttf_detail {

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

inline std::string glyph(const std::vector<Contour>& contours) {
  Bytes b;
  if (contours.empty()) return {};
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -x0, y1 = -y0;
  for (const auto& c : contours)
    for (auto [x, y] : c)
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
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
  return b.str();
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

inline std::string utf16be(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += '\0', out += c;
  return out;
}

}  // namespace tiny_ttf_detail

// The font file's bytes; family and style are ASCII and go to the Windows
// Unicode name records 1 and 2 (4 and 6 get "family style").
inline std::string tiny_ttf(const std::string& family, const std::string& style, GlyphShape shape) {
  using namespace tiny_ttf_detail;
  constexpr unsigned kFirst = 0x20, kLast = 0x7E, kGlyphs = 1 + (kLast - kFirst + 1);
  constexpr int kAdvance = 500;

  const Contour box_out = {{0, 0}, {0, 700}, {500, 700}, {500, 0}};         // clockwise: ink
  const Contour box_in = {{100, 100}, {400, 100}, {400, 600}, {100, 600}};  // a hole
  const Contour block = {{50, 0}, {50, 700}, {450, 700}, {450, 0}};
  const Contour wedge = {{50, 0}, {250, 700}, {450, 0}};
  std::vector<std::string> glyphs = {glyph({box_out, box_in}), ""};  // .notdef, space
  for (unsigned c = kFirst + 1; c <= kLast; ++c)
    glyphs.push_back(glyph({shape == GlyphShape::kBlock ? block : wedge}));

  Bytes glyf, loca, hmtx;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    loca.u32(static_cast<std::uint32_t>(glyf.size()));
    glyf.bytes(glyphs[i]);
    hmtx.u16(kAdvance);
    hmtx.i16(i < 2 ? 0 : 50);  // left side bearing: the glyph's xMin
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
  hhea.u16(kGlyphs);

  Bytes maxp;
  maxp.u32(0x00010000), maxp.u16(kGlyphs), maxp.u16(8), maxp.u16(2), maxp.u16(0), maxp.u16(0);
  maxp.u16(2);
  for (int i = 0; i < 8; ++i) maxp.u16(0);

  Bytes cmap;  // one format 4 subtable: U+0020..U+007E to glyphs 1..95
  cmap.u16(0), cmap.u16(1), cmap.u16(3), cmap.u16(1), cmap.u32(12);
  cmap.u16(4), cmap.u16(16 + 2 * 8), cmap.u16(0), cmap.u16(4), cmap.u16(4), cmap.u16(1),
      cmap.u16(0);
  cmap.u16(kLast), cmap.u16(0xFFFF), cmap.u16(0);  // end codes, pad
  cmap.u16(kFirst), cmap.u16(0xFFFF);              // start codes
  cmap.u16((1 - kFirst) & 0xFFFF), cmap.u16(1);    // deltas
  cmap.u16(0), cmap.u16(0);                        // range offsets

  const std::vector<std::pair<unsigned, std::string>> names = {
      {1, family}, {2, style}, {4, family + " " + style}, {6, family + "-" + style}};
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

  // Tables in tag order, as the directory wants them.
  const std::vector<std::pair<const char*, std::string>> tables = {
      {"cmap", cmap.str()}, {"glyf", glyf.str()}, {"head", head.str()}, {"hhea", hhea.str()},
      {"hmtx", hmtx.str()}, {"loca", loca.str()}, {"maxp", maxp.str()}, {"name", name.str()}};
  Bytes font;
  font.u32(0x00010000), font.u16(static_cast<unsigned>(tables.size()));
  font.u16(128), font.u16(3), font.u16(static_cast<unsigned>(16 * tables.size() - 128));
  std::uint32_t offset = static_cast<std::uint32_t>(12 + 16 * tables.size());
  for (const auto& [tag, data] : tables) {
    font.bytes(std::string(tag, 4));
    font.u32(checksum(data)), font.u32(offset), font.u32(static_cast<std::uint32_t>(data.size()));
    offset += static_cast<std::uint32_t>((data.size() + 3) / 4 * 4);
  }
  for (const auto& [tag, data] : tables) {
    font.bytes(data);
    font.pad4();
  }
  return font.str();
}

}  // namespace vx::test
