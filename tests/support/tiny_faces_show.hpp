// Fonts for the tests of pictures, built on tiny_ttf.hpp: a face whose
// glyphs are coloured layers (COLR and CPAL), a face of bitmap strikes only
// (EBLC and EBDT, no outlines), a face of one colour strike of PNG images
// (sbix, no outlines), and a face whose one character map is a symbol map
// (platform 3, encoding 0) rather than a Unicode one.
#pragma once

#include "support/tiny_ttf.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

namespace show_detail {

using ttf_detail::Bytes;
using ttf_detail::Tables;

inline void put(Tables& tables, const std::string& tag, std::string bytes) {
  for (auto& [t, b] : tables)
    if (t == tag) {
      b = std::move(bytes);
      return;
    }
  tables.emplace_back(tag, std::move(bytes));
  std::sort(tables.begin(), tables.end());
}

inline void drop(Tables& tables, const std::string& tag) {
  tables.erase(
      std::remove_if(tables.begin(), tables.end(), [&](const auto& t) { return t.first == tag; }),
      tables.end());
}

}  // namespace show_detail

// An RGB colour, as a CPAL record takes it (with full alpha).
struct Rgb {
  unsigned r, g, b;
};

// A face of `face.chars` (which must hold at least three characters; the
// default is "ABC") whose first character's glyph is drawn in colour as two
// layers: the glyph of the second character (the left half of the block,
// in `left`) and that of the third (the right half, in `right`). Every other
// glyph is the plain block of tiny_ttf.hpp.
inline std::string colr_ttf_file(TtfFace face, Rgb left = {230, 20, 20},
                                 Rgb right = {20, 20, 230}) {
  using namespace show_detail;
  if (face.chars == ascii_chars()) face.chars = chars_of("ABC");
  Tables tables = ttf_detail::tables_of(face);
  // Glyphs: 0 the missing box, then one a character in code point order.
  // Glyphs 2 and 3 become the two halves of the block of glyph 1.
  const unsigned count = static_cast<unsigned>(face.chars.size()) + 1;
  std::vector<ttf_detail::Glyph> glyphs(count);
  glyphs[0] = ttf_detail::glyph(
      {{{0, 0}, {0, 700}, {500, 700}, {500, 0}}, {{100, 100}, {400, 100}, {400, 600}, {100, 600}}});
  for (unsigned g = 1; g < count; ++g)
    glyphs[g] = ttf_detail::glyph({{{50, 0}, {50, 700}, {450, 700}, {450, 0}}});
  glyphs[2] = ttf_detail::glyph({{{50, 0}, {50, 700}, {250, 700}, {250, 0}}});
  glyphs[3] = ttf_detail::glyph({{{250, 0}, {250, 700}, {450, 700}, {450, 0}}});
  Bytes glyf, loca, hmtx;
  for (const auto& g : glyphs) {
    loca.u32(static_cast<std::uint32_t>(glyf.size()));
    glyf.bytes(g.data);
    hmtx.u16(500);
    hmtx.i16(g.x_min);
  }
  loca.u32(static_cast<std::uint32_t>(glyf.size()));
  put(tables, "glyf", glyf.str());
  put(tables, "loca", loca.str());
  put(tables, "hmtx", hmtx.str());

  Bytes colr;  // version 0: one base glyph of two layers
  colr.u16(0), colr.u16(1), colr.u32(14), colr.u32(14 + 6), colr.u16(2);
  colr.u16(1), colr.u16(0), colr.u16(2);  // glyph 1: layers 0 and 1
  colr.u16(2), colr.u16(0);               // glyph 2 in palette entry 0
  colr.u16(3), colr.u16(1);               // glyph 3 in palette entry 1
  put(tables, "COLR", colr.str());

  Bytes cpal;  // version 0: one palette of two entries, BGRA
  cpal.u16(0), cpal.u16(2), cpal.u16(1), cpal.u16(2), cpal.u32(14), cpal.u16(0);
  for (const Rgb& c : {left, right}) cpal.u8(c.b), cpal.u8(c.g), cpal.u8(c.r), cpal.u8(255);
  put(tables, "CPAL", cpal.str());
  return ttf_detail::sfnt_file({tables}, false);
}

// A face of bitmaps only: a strike for each of `ppems` (pixels per em), in
// which every mapped character but the blank is a solid block half an em
// wide and 0.7 em high standing on the baseline (the blank is empty), with
// an advance of half an em. No outlines: FreeType opens it as a face of
// fixed sizes.
inline std::string bitmap_ttf_file(const TtfFace& face, const std::vector<int>& ppems) {
  using namespace show_detail;
  Tables tables = ttf_detail::tables_of(face);
  drop(tables, "glyf");
  drop(tables, "loca");
  const unsigned last = static_cast<unsigned>(face.chars.size());  // glyphs 1..last
  std::vector<bool> blank;
  for (char32_t c : face.chars) blank.push_back(c == ' ');

  Bytes ebdt, eblc, subtables;
  ebdt.u32(0x00020000);
  eblc.u32(0x00020000), eblc.u32(static_cast<std::uint32_t>(ppems.size()));
  const std::uint32_t sizes_end = 8 + 48 * static_cast<std::uint32_t>(ppems.size());
  for (int ppem : ppems) {
    const int width = ppem / 2, height = ppem * 7 / 10, row_bytes = (width + 7) / 8;
    // This strike's index: one array entry, one subtable of format 1
    // (offsets) over images of format 1 (small metrics, byte-aligned rows).
    const std::uint32_t array_at = sizes_end + static_cast<std::uint32_t>(subtables.size());
    Bytes index;
    index.u16(1), index.u16(last), index.u32(8);  // the subtable follows the array
    index.u16(1), index.u16(1), index.u32(static_cast<std::uint32_t>(ebdt.size()));
    std::uint32_t offset = 0;
    for (unsigned g = 1; g <= last; ++g) {
      index.u32(offset);
      const bool empty = blank[g - 1];
      Bytes image;
      image.u8(empty ? 0 : height), image.u8(empty ? 0 : width), image.u8(0);
      image.u8(empty ? 0 : height), image.u8(width);  // bearing y, advance
      if (!empty)
        for (int y = 0; y < height; ++y)
          for (int b = 0; b < row_bytes; ++b) {
            const int bits = std::min(8, width - 8 * b);
            image.u8((0xFF00u >> bits) & 0xFFu);
          }
      ebdt.bytes(image.str());
      offset += static_cast<std::uint32_t>(image.size());
    }
    index.u32(offset);
    const std::uint32_t index_size = static_cast<std::uint32_t>(index.size());
    subtables.bytes(index.str());
    while (subtables.size() % 4 != 0) subtables.u8(0);

    eblc.u32(array_at), eblc.u32(index_size), eblc.u32(1), eblc.u32(0);
    for (int dir = 0; dir < 2; ++dir) {  // horizontal, then vertical line metrics
      eblc.u8(static_cast<unsigned>(ppem * 8 / 10)), eblc.u8(static_cast<unsigned>(-ppem / 5));
      eblc.u8(static_cast<unsigned>(width)), eblc.u8(1), eblc.u8(0), eblc.u8(0);
      eblc.u8(0), eblc.u8(0), eblc.u8(static_cast<unsigned>(height)), eblc.u8(0);
      eblc.u8(0), eblc.u8(0);
    }
    eblc.u16(1), eblc.u16(last), eblc.u8(static_cast<unsigned>(ppem));
    eblc.u8(static_cast<unsigned>(ppem)), eblc.u8(1), eblc.u8(1);  // 1 bit, horizontal
  }
  eblc.bytes(subtables.str());
  put(tables, "EBDT", ebdt.str());
  put(tables, "EBLC", eblc.str());
  return ttf_detail::sfnt_file({tables}, false);
}

// A face without outlines whose one strike (`ppem` pixels per em, in an
// sbix table) draws every glyph but the missing one as the PNG image `png`,
// its origin on the baseline.
inline std::string sbix_ttf_file(const TtfFace& face, int ppem, const std::string& png) {
  using namespace show_detail;
  Tables tables = ttf_detail::tables_of(face);
  drop(tables, "glyf");
  drop(tables, "loca");
  const unsigned glyphs = static_cast<unsigned>(face.chars.size()) + 1;
  Bytes strike, data;
  strike.u16(static_cast<unsigned>(ppem)), strike.u16(72);
  const std::uint32_t start = 4 + 4 * (glyphs + 1);
  for (unsigned g = 0; g <= glyphs; ++g) {
    strike.u32(start + static_cast<std::uint32_t>(data.size()));
    if (g == 0 || g == glyphs) continue;
    data.u16(0), data.u16(0), data.bytes("png ");  // origin, graphic type
    data.bytes(png);
  }
  strike.bytes(data.str());
  Bytes sbix;
  sbix.u16(1), sbix.u16(1), sbix.u32(1), sbix.u32(12);  // one strike, right after
  sbix.bytes(strike.str());
  put(tables, "sbix", sbix.str());
  return ttf_detail::sfnt_file({tables}, false);
}

// A face whose only character map is a symbol map (platform 3, encoding 0)
// of format 4, mapping the characters to glyphs 1, 2, ...: FreeType selects
// no Unicode map for it.
inline std::string symbol_map_ttf_file(const TtfFace& face) {
  using namespace show_detail;
  Tables tables = ttf_detail::tables_of(face);
  std::string cmap = ttf_detail::cmap4(ttf_detail::segments_of(face));
  cmap[7] = 0;  // encoding 1 (Unicode BMP) becomes 0 (symbol)
  put(tables, "cmap", cmap);
  return ttf_detail::sfnt_file({tables}, false);
}

}  // namespace vx::test
