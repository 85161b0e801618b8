// TrueType fonts and collections whose character maps the test chooses: the
// tests' tiny font (tiny_ttf.hpp) with its cmap replaced by one format 12
// subtable that maps the given ranges to inked glyphs and the given code
// points to the missing glyph.
#pragma once

#include "support/tiny_ttf.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

using Tables = std::vector<std::pair<std::string, std::string>>;  // tag, bytes; tag order

// The tables of a single-face SFNT file.
inline Tables sfnt_tables(const std::string& font) {
  const auto u16 = [&](std::size_t at) {
    return (static_cast<unsigned char>(font[at]) << 8) | static_cast<unsigned char>(font[at + 1]);
  };
  const auto u32 = [&](std::size_t at) {
    return (static_cast<std::uint32_t>(u16(at)) << 16) | static_cast<std::uint32_t>(u16(at + 2));
  };
  Tables out;
  const unsigned n = static_cast<unsigned>(u16(4));
  for (unsigned i = 0; i < n; ++i) {
    const std::size_t rec = 12 + 16 * i;
    out.emplace_back(font.substr(rec, 4), font.substr(u32(rec + 8), u32(rec + 12)));
  }
  return out;
}

// A format 12 cmap (platform 3, encoding 10). Glyph numbers stay within the
// tiny font's 96 glyphs: long ranges are cut into groups that each start
// again at glyph 2.
inline std::string cmap12(const std::vector<std::pair<char32_t, char32_t>>& ranges,
                          const std::vector<char32_t>& to_missing = {}) {
  struct Group {
    char32_t first, last;
    std::uint32_t glyph;
  };
  std::vector<Group> groups;
  for (auto [first, last] : ranges)
    for (char32_t c = first; c <= last; c += 90)
      groups.push_back({c, std::min<char32_t>(last, c + 89), 2});
  for (char32_t c : to_missing) groups.push_back({c, c, 0});
  std::sort(groups.begin(), groups.end(),
            [](const Group& a, const Group& b) { return a.first < b.first; });
  tiny_ttf_detail::Bytes b;
  b.u16(0), b.u16(1), b.u16(3), b.u16(10), b.u32(12);
  b.u16(12), b.u16(0), b.u32(static_cast<std::uint32_t>(16 + 12 * groups.size())), b.u32(0);
  b.u32(static_cast<std::uint32_t>(groups.size()));
  for (const Group& g : groups) b.u32(g.first), b.u32(g.last), b.u32(g.glyph);
  return b.str();
}

// The tiny font of family and style with its cmap replaced.
inline Tables cmap_font_tables(const std::string& family, const std::string& style,
                               const std::string& cmap) {
  Tables t = sfnt_tables(tiny_ttf(family, style, GlyphShape::kBlock));
  for (auto& [tag, data] : t)
    if (tag == "cmap") data = cmap;
  return t;
}

// A file of one face (faces.size() == 1) or a collection of several.
inline std::string sfnt_file(const std::vector<Tables>& faces) {
  using tiny_ttf_detail::Bytes;
  const bool collection = faces.size() != 1;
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
    dirs.u32(0x00010000), dirs.u16(static_cast<unsigned>(t.size()));
    dirs.u16(128), dirs.u16(3), dirs.u16(static_cast<unsigned>(16 * t.size() - 128));
    for (const auto& [tag, bytes] : t) {
      dirs.bytes(tag);
      dirs.u32(tiny_ttf_detail::checksum(bytes));
      dirs.u32(static_cast<std::uint32_t>(at + data.size()));
      dirs.u32(static_cast<std::uint32_t>(bytes.size()));
      data.bytes(bytes);
      data.pad4();
    }
  }
  return head.str() + dirs.str() + data.str();
}

}  // namespace vx::test
