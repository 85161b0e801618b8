// Test faces that say what language they are for, and colour faces: the
// faces of tiny_ttf.hpp with family names in more languages (Windows name
// records of other language ids), an OS/2 table with code-page bits, and
// an empty COLR table (what makes FreeType and the tool take a face for a
// colour one).
#pragma once

#include "support/tiny_ttf.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

struct LanguageFace {
  TtfFace face;
  // Windows language id and the family name in that language, beside the
  // face's own (English, 0x0409) names.
  std::vector<std::pair<unsigned, std::string>> families = {};
  std::optional<std::uint32_t> code_pages = {};  // an OS/2 table (version 1) with ulCodePageRange1
  bool colr = false;
};

namespace ttf_detail {

inline std::string name_table(const LanguageFace& f) {
  struct Record {
    unsigned language, id;
    std::string text;
  };
  std::vector<Record> records = {{0x409, 1, f.face.family},
                                 {0x409, 2, f.face.style},
                                 {0x409, 4, f.face.family + " " + f.face.style},
                                 {0x409, 6, f.face.family + "-" + f.face.style}};
  for (const auto& [language, family] : f.families) records.push_back({language, 1, family});
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    return a.language != b.language ? a.language < b.language : a.id < b.id;
  });
  Bytes name, strings;
  name.u16(0), name.u16(static_cast<unsigned>(records.size()));
  name.u16(static_cast<unsigned>(6 + 12 * records.size()));
  for (const Record& r : records) {
    const std::string s = utf16be(r.text);
    name.u16(3), name.u16(1), name.u16(r.language), name.u16(r.id);
    name.u16(static_cast<unsigned>(s.size())), name.u16(static_cast<unsigned>(strings.size()));
    strings.bytes(s);
  }
  name.bytes(strings.str());
  return name.str();
}

// OS/2 version 1: 86 bytes.
inline std::string os2_table(std::uint32_t code_pages) {
  Bytes b;
  b.u16(1), b.i16(500), b.u16(400), b.u16(5), b.u16(0);
  for (int i = 0; i < 10; ++i) b.i16(0);  // sub- and superscript, strikeout
  b.i16(0);                               // family class
  for (int i = 0; i < 10; ++i) b.u8(0);   // PANOSE
  for (int i = 0; i < 4; ++i) b.u32(0);   // Unicode ranges
  b.bytes("TEST");
  b.u16(0x40), b.u16(0x20), b.u16(0xFFFF);  // regular; first and last character
  b.i16(800), b.i16(-200), b.i16(0), b.u16(800), b.u16(200);
  b.u32(code_pages), b.u32(0);
  return b.str();
}

// COLR version 0 with no glyphs.
inline std::string colr_table() {
  Bytes b;
  b.u16(0), b.u16(0), b.u32(14), b.u32(14), b.u16(0);
  return b.str();
}

}  // namespace ttf_detail

inline std::string ttf_file(const LanguageFace& f) {
  ttf_detail::Tables tables = ttf_detail::tables_of(f.face);
  for (auto& [tag, bytes] : tables)
    if (tag == "name") bytes = ttf_detail::name_table(f);
  if (f.code_pages) tables.emplace_back("OS/2", ttf_detail::os2_table(*f.code_pages));
  if (f.colr) tables.emplace_back("COLR", ttf_detail::colr_table());
  std::sort(tables.begin(), tables.end());
  return ttf_detail::sfnt_file({tables}, false);
}

}  // namespace vx::test
