#include "sample.hpp"

#include "utf8.hpp"

#include <set>

namespace vx::cli {

namespace {

// The lines of the Chinese, Japanese and Korean scripts, in the order that
// wins a tie. Each holds characters that tell its repertoire from the
// others': simplified forms (伤 体 汉 语) that Japanese and Korean fonts lack,
// kana and Japanese forms (気 楽), Hangul, and the traditional forms (傷 體
// 漢) that a traditional Chinese font has. A face that covers all of them
// (a pan-CJK face) shows the first.
struct ScriptLine {
  const char* text;
  const char* script;
};
constexpr ScriptLine kCjkLines[] = {
    {"我能吞下玻璃而不伤身体 汉语", "Chinese"},
    {"いろはにほへと ちりぬるを カタカナ 気楽な日本語", "Japanese"},
    {"다람쥐 헌 쳇바퀴에 타고파", "Korean"},
    {"我能吞下玻璃而不傷身體 漢語", "Chinese"},
};

// The share of the distinct characters of `text` other than the blank that
// the face maps, in 1/1000.
int share_mapped(const DrawFace& face, std::string_view text) {
  std::set<std::uint32_t> chars;
  for (const auto& [at, c] : decode_utf8(text))
    if (c != ' ') chars.insert(c);
  if (chars.empty()) return 0;
  std::size_t mapped = 0;
  for (std::uint32_t c : chars) mapped += face.has_char(c) ? 1 : 0;
  return static_cast<int>(mapped * 1000 / chars.size());
}

bool is_control(FT_ULong c) { return c < 0x20 || (c >= 0x7F && c <= 0xA0); }

}  // namespace

std::vector<SampleLine> sample_lines(const DrawFace& face) {
  std::vector<SampleLine> lines;
  std::string letters;
  for (const char* p = kPangram; *p != '\0'; ++p)
    if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) letters += *p;
  if (share_mapped(face, letters) >= 500) lines.push_back({kPangram, "Latin"});
  const ScriptLine* best = nullptr;
  int best_share = 499;
  for (const ScriptLine& line : kCjkLines)
    if (const int share = share_mapped(face, line.text); share > best_share)
      best = &line, best_share = share;
  if (best != nullptr) lines.push_back({best->text, best->script});
  if (lines.empty()) {
    std::string own = own_characters(face, 48);
    if (own.empty()) own = kPangram;  // nothing draws: the boxes say so
    lines.push_back({std::move(own), "the face's own characters"});
  }
  return lines;
}

std::string own_characters(const DrawFace& face, std::size_t count) {
  FT_Face ft = face.ft();
  std::vector<std::uint32_t> chars;
  // Past U+00A0 first, then from the start, each walk in code point order.
  const auto walk = [&](FT_ULong from, FT_ULong below) {
    FT_UInt gid = 0;
    for (FT_ULong c = FT_Get_Next_Char(ft, from, &gid); gid != 0 && chars.size() < count;
         c = FT_Get_Next_Char(ft, c, &gid)) {
      if (c >= below) break;
      if (!is_control(c) && glyph_has_ink(ft, gid)) chars.push_back(static_cast<std::uint32_t>(c));
    }
  };
  walk(0xA0, 0x110000);
  walk(0, 0xA1);
  const bool blank = face.has_char(' ');
  std::string out;
  for (std::uint32_t c : chars) {
    if (!out.empty() && blank) out += ' ';
    append_utf8(out, c);
  }
  return out;
}

}  // namespace vx::cli
