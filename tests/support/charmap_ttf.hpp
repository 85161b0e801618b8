// Writes small TrueType fonts whose character map is given: each listed
// character (Basic Multilingual Plane) maps to a glyph of its own, a block
// 500 units wide on a 1000-unit em with ink from the baseline to 700 units
// (the blank draws nothing). The missing glyph is the hollow box of
// tiny_ttf.hpp, or, with blank_missing, a glyph with no ink at all (as some
// symbol faces have).
#pragma once

#include "support/tiny_ttf.hpp"

#include <set>

namespace vx::test {

// The code points of UTF-8 text; chars_of as a set.
inline std::vector<std::uint32_t> code_points(const std::string& utf8) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    std::uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < len && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

inline std::set<std::uint32_t> chars_of(const std::string& utf8) {
  const std::vector<std::uint32_t> cps = code_points(utf8);
  return {cps.begin(), cps.end()};
}

// UTF-16BE of UTF-8 text in the Basic Multilingual Plane.
inline std::string utf16be_of(const std::string& utf8) {
  std::string out;
  for (std::uint32_t c : code_points(utf8))
    out += static_cast<char>((c >> 8) & 0xFF), out += static_cast<char>(c & 0xFF);
  return out;
}

// The font file's bytes; family and style are UTF-8 (any script of the
// Basic Multilingual Plane) and go to the Windows Unicode name records.
inline std::string charmap_ttf(const std::string& family, const std::string& style,
                               const std::set<std::uint32_t>& chars, bool blank_missing = false) {
  using namespace tiny_ttf_detail;
  constexpr int kAdvance = 500;
  const Contour box_out = {{0, 0}, {0, 700}, {500, 700}, {500, 0}};
  const Contour box_in = {{100, 100}, {400, 100}, {400, 600}, {100, 600}};
  const Contour block = {{50, 0}, {50, 700}, {450, 700}, {450, 0}};
  std::vector<std::string> glyphs = {blank_missing ? std::string() : glyph({box_out, box_in})};
  for (std::uint32_t c : chars) glyphs.push_back(c == ' ' ? std::string() : glyph({block}));
  const unsigned count = static_cast<unsigned>(glyphs.size());

  Bytes glyf, loca, hmtx;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    loca.u32(static_cast<std::uint32_t>(glyf.size()));
    glyf.bytes(glyphs[i]);
    hmtx.u16(kAdvance);
    hmtx.i16(glyphs[i].empty() ? 0 : i == 0 ? 0 : 50);
  }
  loca.u32(static_cast<std::uint32_t>(glyf.size()));

  Bytes head;
  head.u32(0x00010000), head.u32(0x00010000), head.u32(0), head.u32(0x5F0F3CF5);
  head.u16(0x000B), head.u16(1000);
  for (int i = 0; i < 4; ++i) head.u32(0);
  head.i16(0), head.i16(0), head.i16(500), head.i16(700);
  head.u16(0), head.u16(8), head.i16(2), head.i16(1), head.i16(0);

  Bytes hhea;
  hhea.u32(0x00010000), hhea.i16(800), hhea.i16(-200), hhea.i16(0), hhea.u16(kAdvance);
  hhea.i16(0), hhea.i16(0), hhea.i16(500), hhea.i16(1), hhea.i16(0), hhea.i16(0);
  for (int i = 0; i < 5; ++i) hhea.i16(0);
  hhea.u16(count);

  Bytes maxp;
  maxp.u32(0x00010000), maxp.u16(count), maxp.u16(8), maxp.u16(2), maxp.u16(0), maxp.u16(0);
  maxp.u16(2);
  for (int i = 0; i < 8; ++i) maxp.u16(0);

  // Format 4: a segment per run of consecutive characters, then 0xFFFF.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> segments;  // first, last
  for (std::uint32_t c : chars)
    if (!segments.empty() && segments.back().second + 1 == c)
      segments.back().second = c;
    else
      segments.push_back({c, c});
  segments.push_back({0xFFFF, 0xFFFF});
  const unsigned n = static_cast<unsigned>(segments.size());
  unsigned search = 1, selector = 0;
  while (search * 2 <= n) search *= 2, ++selector;
  Bytes sub;
  sub.u16(4), sub.u16(16 + 8 * n), sub.u16(0), sub.u16(2 * n), sub.u16(2 * search);
  sub.u16(selector), sub.u16(2 * n - 2 * search);
  for (const auto& s : segments) sub.u16(s.second);
  sub.u16(0);
  for (const auto& s : segments) sub.u16(s.first);
  unsigned gid = 1;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const bool last = i + 1 == segments.size();
    sub.u16(last ? 1 : (gid - segments[i].first) & 0xFFFF);
    if (!last) gid += segments[i].second - segments[i].first + 1;
  }
  for (std::size_t i = 0; i < segments.size(); ++i) sub.u16(0);
  Bytes cmap;
  cmap.u16(0), cmap.u16(1), cmap.u16(3), cmap.u16(1), cmap.u32(12);
  cmap.bytes(sub.str());

  const std::vector<std::pair<unsigned, std::string>> names = {
      {1, family}, {2, style}, {4, family + " " + style}, {6, family + "-" + style}};
  Bytes name, strings;
  name.u16(0), name.u16(static_cast<unsigned>(names.size()));
  name.u16(static_cast<unsigned>(6 + 12 * names.size()));
  for (const auto& [id, text] : names) {
    const std::string s = utf16be_of(text);
    name.u16(3), name.u16(1), name.u16(0x409), name.u16(id);
    name.u16(static_cast<unsigned>(s.size())), name.u16(static_cast<unsigned>(strings.size()));
    strings.bytes(s);
  }
  name.bytes(strings.str());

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

// Printable ASCII, U+0020 to U+007E.
inline std::set<std::uint32_t> ascii_chars() {
  std::set<std::uint32_t> out;
  for (std::uint32_t c = 0x20; c <= 0x7E; ++c) out.insert(c);
  return out;
}

}  // namespace vx::test
