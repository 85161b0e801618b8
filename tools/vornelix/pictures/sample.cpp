// Divisions: the sample texts (emoji, East Asian, other scripts, symbol
// ranges), what a face maps, the choice of lines.
#include "pictures/sample.hpp"

#include "base/characters.hpp"
#include "base/utf8.hpp"
#include "facts/face_language.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <map>
#include <set>

namespace vx::cli {

namespace {

// ---- The sample texts --------------------------------------------------------

// The emoji of a colour face's sample: single emoji, then sequences (a skin
// tone, joiner sequences, flags, keycaps) that a colour face forms into one
// glyph each. An item the face cannot draw is left out.
constexpr const char* kEmojiLines[] = {
    "😀 😂 🥰 😎 🤔 😴 👍 👋 🙏 💪 🔥 ⭐ 🎉 ❤️",
    "🐱 🐶 🦊 🐢 🌍 🌸 🍕 ☕ 🚀 ⚽ 🎸 📚 💡 🏠",
    "👍🏽 👩🏿‍💻 👨‍👩‍👧 🏳️‍🌈 🇯🇵 🇧🇷 🇰🇪 #️⃣ "
    "1️⃣",
};

// The lines of the Chinese, Japanese and Korean scripts, in the order that
// wins a tie. Each holds characters that tell its repertoire from the
// others': simplified forms (伤 体 汉 语) that Japanese and Korean fonts lack,
// kana and Japanese forms (気 楽), Hangul, and the traditional forms (傷 體
// 漢) that a traditional Chinese font has. A face that covers all of them
// (a pan-CJK face) and names no language shows the first.
struct ScriptLine {
  const char* text;
  const char* script;
  const char* language;
  hb_script_t hb;
};
constexpr ScriptLine kCjkLines[] = {
    {"我能吞下玻璃而不伤身体 汉语", "Chinese", "zh-CN", HB_SCRIPT_HAN},
    {"いろはにほへと ちりぬるを カタカナ 気楽な日本語", "Japanese", "ja", HB_SCRIPT_HAN},
    {"다람쥐 헌 쳇바퀴에 타고파", "Korean", "ko", HB_SCRIPT_HANGUL},
    {"我能吞下玻璃而不傷身體 漢語", "Chinese", "zh-TW", HB_SCRIPT_HAN},
};

// The East Asian language a face names, and the line that shows it.
const ScriptLine* cjk_line_for(const std::string& lang) {
  if (lang == "zh-CN") return &kCjkLines[0];
  if (lang == "ja") return &kCjkLines[1];
  if (lang == "ko") return &kCjkLines[2];
  if (lang == "zh-TW" || lang == "zh-HK") return &kCjkLines[3];
  return nullptr;
}

// A line of each other script: pangrams, or the start of the first article
// of the Universal Declaration of Human Rights; words short enough that a
// line breaks between them.
constexpr ScriptLine kScriptLines[] = {
    {"نص حكيم له سر قاطع وذو شأن عظيم مكتوب على ثوب أخضر", "Arabic", "ar", HB_SCRIPT_ARABIC},
    {"דג סקרן שט בים מאוכזב ולפתע מצא חברה", "Hebrew", "he", HB_SCRIPT_HEBREW},
    {"सभी मनुष्यों को गौरव और अधिकारों के मामले में जन्मजात स्वतन्त्रता और समानता प्राप्त है।", "Devanagari", "hi",
     HB_SCRIPT_DEVANAGARI},
    {"সকল মানুষ স্বাধীনভাবে সমান মর্যাদা এবং অধিকার নিয়ে জন্মগ্রহণ করে।", "Bengali", "bn",
     HB_SCRIPT_BENGALI},
    {"ਸਾਰੇ ਮਨੁੱਖ ਆਜ਼ਾਦ ਪੈਦਾ ਹੁੰਦੇ ਹਨ", "Gurmukhi", "pa", HB_SCRIPT_GURMUKHI},
    {"બધા મનુષ્યો સ્વતંત્ર જન્મે છે", "Gujarati", "gu", HB_SCRIPT_GUJARATI},
    {"மனிதப் பிறவியினர் சகலரும் சுதந்திரமாகவே பிறக்கின்றனர்", "Tamil", "ta", HB_SCRIPT_TAMIL},
    {"มนุษย์ทั้งหลาย เกิดมามีอิสระ และเสมอภาคกัน", "Thai", "th", HB_SCRIPT_THAI},
    {"Ξεσκεπάζω την ψυχοφθόρα βδελυγμία", "Greek", "el", HB_SCRIPT_GREEK},
    {"Съешь же ещё этих мягких французских булок, да выпей чаю", "Cyrillic", "ru",
     HB_SCRIPT_CYRILLIC},
    {"Բոլոր մարդիկ ծնվում են ազատ ու հավասար", "Armenian", "hy", HB_SCRIPT_ARMENIAN},
    {"ყველა ადამიანი იბადება თავისუფალი და თანასწორი", "Georgian", "ka", HB_SCRIPT_GEORGIAN},
};

// The ranges that make a symbol or math face what it is, each a line of the
// characters the face has there (at most kRangeChars, all of Greek); the first five are
// a math face's.
struct SymbolRange {
  const char* name;
  char32_t ranges[3][2];
};
constexpr SymbolRange kSymbolRanges[] = {
    {"Greek", {{0x0391, 0x03D6}}},
    {"operators", {{0x2200, 0x22FF}, {0x2A00, 0x2AFF}}},
    {"arrows", {{0x2190, 0x21FF}, {0x27F0, 0x27FF}, {0x2900, 0x297F}}},
    {"math letters", {}},  // letters of each math alphabet, made below
    {"math symbols", {{0x27C0, 0x27EF}, {0x2980, 0x29FF}}},
    {"technical symbols", {{0x2300, 0x23FF}}},
    {"letterlike symbols", {{0x2100, 0x214F}}},
    {"geometric shapes", {{0x25A0, 0x25FF}}},
    {"symbols", {{0x2600, 0x26FF}}},
    {"dingbats", {{0x2700, 0x27BF}}},
    {"box drawing", {{0x2500, 0x259F}}},
};
constexpr std::size_t kGreekChars = 64, kRangeChars = 40;  // Greek whole fits
constexpr std::size_t kRangeMin = 4;                       // fewer make no line
constexpr std::size_t kSymbolLines = 6, kMathLines = 3;

// The first three capitals and small letters of each of the 13 alphabets of
// the Mathematical Alphanumeric Symbols (bold, italic, ..., monospace).
std::vector<std::vector<char32_t>> math_letter_groups() {
  std::vector<std::vector<char32_t>> groups;
  for (char32_t alphabet = 0; alphabet < 13; ++alphabet) {
    const char32_t base = 0x1D400 + alphabet * 52;
    groups.push_back({base, base + 1, base + 2, base + 26, base + 27, base + 28});
  }
  return groups;
}

// ---- What a face maps -------------------------------------------------------

// The share of the distinct characters of `text` other than the blank that
// the face maps, in 1/1000.
int share_mapped(const DrawFace& face, std::string_view text) {
  std::set<char32_t> chars;
  for (const auto& [at, c] : decode_utf8(text))
    if (c != ' ') chars.insert(c);
  if (chars.empty()) return 0;
  std::size_t mapped = 0;
  for (char32_t c : chars) mapped += face.has_char(c) ? 1 : 0;
  return static_cast<int>(mapped * 1000 / chars.size());
}

bool is_control(FT_ULong c) { return c < 0x20 || (c >= 0x7F && c <= 0xA0); }

bool is_mark(FT_ULong c) {
  const auto cat = u_charType(static_cast<UChar32>(c));
  return cat == U_NON_SPACING_MARK || cat == U_COMBINING_SPACING_MARK || cat == U_ENCLOSING_MARK ||
         cat == U_FORMAT_CHAR;
}

// How many characters of each script the face maps.
std::map<hb_script_t, std::size_t> script_counts(const DrawFace& face) {
  std::map<hb_script_t, std::size_t> counts;
  hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
  FT_UInt gid = 0;
  for (FT_ULong c = FT_Get_First_Char(face.ft(), &gid); gid != 0;
       c = FT_Get_Next_Char(face.ft(), c, &gid))
    ++counts[hb_unicode_script(funcs, static_cast<hb_codepoint_t>(c))];
  return counts;
}

std::size_t count_of(const std::map<hb_script_t, std::size_t>& counts, hb_script_t s) {
  const auto it = counts.find(s);
  return it == counts.end() ? 0 : it->second;
}

// Joins characters into a line, separated by blanks where the face has one.
std::string joined(const DrawFace& face, const std::vector<std::vector<char32_t>>& groups) {
  const bool blank = face.has_char(' ');
  std::string out;
  for (const auto& group : groups) {
    if (group.empty()) continue;
    if (!out.empty() && blank) out += ' ';
    for (char32_t c : group) append_utf8(out, c);
  }
  return out;
}

// The line of a symbol range: the characters with ink the face has there,
// one group each (the math letters a group an alphabet). Empty when fewer
// than kRangeMin.
std::string range_line(const DrawFace& face, const SymbolRange& range) {
  std::vector<std::vector<char32_t>> groups;
  std::size_t count = 0;
  const auto has = [&](char32_t c) {
    const FT_UInt gid = FT_Get_Char_Index(face.ft(), c);
    return gid != 0 && glyph_has_ink(face.ft(), gid);
  };
  if (range.ranges[0][0] == 0) {
    for (const auto& letters : math_letter_groups()) {
      std::vector<char32_t> group;
      for (char32_t c : letters)
        if (has(c)) group.push_back(c);
      count += group.size();
      groups.push_back(std::move(group));
    }
  } else {
    const std::size_t most = range.ranges[0][0] == 0x0391 ? kGreekChars : kRangeChars;
    for (const auto& r : range.ranges) {
      if (r[0] == 0) break;
      FT_UInt gid = 0;
      for (FT_ULong c = FT_Get_Next_Char(face.ft(), r[0] - 1, &gid);
           gid != 0 && c <= r[1] && count < most; c = FT_Get_Next_Char(face.ft(), c, &gid))
        if (!is_mark(c) && glyph_has_ink(face.ft(), gid)) {
          groups.push_back({static_cast<char32_t>(c)});
          ++count;
        }
    }
  }
  return count < kRangeMin ? std::string() : joined(face, groups);
}

// The items of an emoji line that the face draws: each of its characters
// mapped, those that need no glyph (joiners, variation selectors) aside.
std::string emoji_line(const DrawFace& face, std::string_view line, std::size_t& items) {
  std::string out;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t blank = std::min(line.find(' ', at), line.size());
    const std::string_view item = line.substr(at, blank - at);
    bool draws = !item.empty();
    for (const auto& [offset, c] : decode_utf8(item)) draws &= face.has_char(c) || !needs_glyph(c);
    if (draws) {
      if (!out.empty()) out += ' ';
      out += item;
      ++items;
    }
    at = blank + 1;
  }
  return out;
}

// A math face: more characters of the math ranges (operators, math symbols,
// math alphabets) than of Latin, and many. A MATH table tells nothing: text
// faces carry one for their formulas, and some math faces none.
bool is_math_face(const DrawFace& face, std::size_t latin) {
  constexpr char32_t kMath[][2] = {
      {0x2200, 0x22FF}, {0x27C0, 0x27EF}, {0x2980, 0x2AFF}, {0x1D400, 0x1D7FF}};
  std::size_t math = 0;
  for (const auto& r : kMath) {
    FT_UInt gid = 0;
    for (FT_ULong c = FT_Get_Next_Char(face.ft(), r[0] - 1, &gid); gid != 0 && c <= r[1];
         c = FT_Get_Next_Char(face.ft(), c, &gid))
      ++math;
  }
  return math > latin && math >= 64;
}

}  // namespace

// ---- The choice of lines ------------------------------------------------------

std::vector<SampleLine> sample_lines(const DrawFace& face) {
  std::vector<SampleLine> lines;
  if (face.color()) {
    std::size_t items = 0;
    for (const char* line : kEmojiLines)
      if (std::string drawn = emoji_line(face, line, items); !drawn.empty())
        lines.push_back({std::move(drawn), "emoji"});
    if (items >= 10) return lines;
    lines.clear();
  }

  std::string letters;
  for (const char* p = kPangram; *p != '\0'; ++p)
    if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) letters += *p;
  if (share_mapped(face, letters) >= 500) lines.push_back({kPangram, "Latin"});

  // East Asian: the face's own language first, else the best covered.
  const ScriptLine* best = cjk_line_for(face_made_for(face_language(face.ft())));
  if (best != nullptr && share_mapped(face, best->text) < 500) best = nullptr;
  if (best == nullptr) {
    int best_share = 499;
    for (const ScriptLine& line : kCjkLines)
      if (const int share = share_mapped(face, line.text); share > best_share)
        best = &line, best_share = share;
  }
  if (best != nullptr) lines.push_back({best->text, best->script, best->language});

  // Another script, when it is what the face is for: the face draws all of
  // its line (a symbol face's Greek letters without accents are not Greek
  // text) and maps more characters of it than of Latin.
  const auto counts = script_counts(face);
  const std::size_t latin = count_of(counts, HB_SCRIPT_LATIN);
  if (best == nullptr) {
    const ScriptLine* own = nullptr;
    for (const ScriptLine& line : kScriptLines) {
      const std::size_t n = count_of(counts, line.hb);
      if (n > latin && share_mapped(face, line.text) == 1000 &&
          (own == nullptr || n > count_of(counts, own->hb)))
        own = &line;
    }
    if (own != nullptr) lines.push_back({own->text, own->script, own->language});
  }

  // A math face's ranges, operators first; a symbol face's, Greek first.
  const bool math = is_math_face(face, latin);
  if (math || lines.empty()) {
    constexpr std::size_t kMathOrder[] = {1, 2, 3, 4, 0};
    const std::size_t most = math ? kMathLines : kSymbolLines;
    std::size_t added = 0;
    for (std::size_t k = 0; k < std::size(kSymbolRanges) && added < most; ++k) {
      if (math && k >= std::size(kMathOrder)) break;
      const SymbolRange& range = kSymbolRanges[math ? kMathOrder[k] : k];
      if (std::string line = range_line(face, range); !line.empty()) {
        lines.push_back({std::move(line), range.name});
        ++added;
      }
    }
  }
  if (lines.empty()) {
    std::string own = own_characters(face, 48);
    if (own.empty()) own = kPangram;  // nothing draws: the boxes say so
    lines.push_back({std::move(own), "the face's own characters"});
  }
  return lines;
}

std::string short_sample(const DrawFace& face) {
  constexpr std::size_t kMost = 24;  // code points
  // The lines that are not the pangram, one after the other (a symbol face's
  // ranges are short each), up to kMost characters.
  std::string text;
  for (const SampleLine& line : sample_lines(face)) {
    if (std::string_view(line.script) == "Latin") continue;
    if (!text.empty()) text += ' ';
    text += line.text;
    if (decode_utf8(text).size() > kMost) break;
  }
  const auto chars = decode_utf8(text);
  if (chars.size() <= kMost) return text;
  // Cut at the last blank within kMost characters, else after kMost.
  std::size_t cut = chars[kMost].first;
  for (std::size_t i = kMost; i > 0; --i)
    if (chars[i].second == ' ') {
      cut = chars[i].first;
      break;
    }
  return text.substr(0, cut);
}

std::string own_characters(const DrawFace& face, std::size_t count) {
  FT_Face ft = face.ft();
  // The letters of the face's own script first (the script other than
  // Latin of which it maps the most), then what lies past U+00A0, then the
  // rest, each in code point order: punctuation that comes before a
  // script's block in code point order would hide the script.
  hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
  std::vector<std::pair<FT_ULong, FT_UInt>> mapped;
  std::map<hb_script_t, std::size_t> counts;
  FT_UInt gid = 0;
  for (FT_ULong c = FT_Get_First_Char(ft, &gid); gid != 0; c = FT_Get_Next_Char(ft, c, &gid)) {
    if (is_control(c) || is_mark(c)) continue;
    mapped.emplace_back(c, gid);
    ++counts[hb_unicode_script(funcs, static_cast<hb_codepoint_t>(c))];
  }
  hb_script_t own = HB_SCRIPT_INVALID;
  std::size_t most = 0;
  for (const auto& [script, n] : counts)
    if (script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED &&
        script != HB_SCRIPT_UNKNOWN && script != HB_SCRIPT_LATIN && n > most)
      own = script, most = n;
  std::vector<char32_t> chars;
  std::vector<bool> taken(mapped.size());
  for (int pass = 0; pass < 3 && chars.size() < count; ++pass)
    for (std::size_t i = 0; i < mapped.size() && chars.size() < count; ++i) {
      const auto [c, g] = mapped[i];
      const bool wanted = pass == 0
                              ? hb_unicode_script(funcs, static_cast<hb_codepoint_t>(c)) == own
                          : pass == 1 ? c > 0xA0
                                      : true;
      if (taken[i] || !wanted) continue;
      taken[i] = true;
      if (glyph_has_ink(ft, g)) chars.push_back(static_cast<char32_t>(c));
    }
  const bool blank = face.has_char(' ');
  std::string out;
  for (char32_t c : chars) {
    if (!out.empty() && blank) out += ' ';
    append_utf8(out, c);
  }
  return out;
}

SpecimenText specimen_text(DrawFace& face, std::vector<std::string> given, std::string language) {
  SpecimenText out;
  out.language = std::move(language);
  if (!given.empty()) {
    out.lines = std::move(given);
  } else {
    for (SampleLine& line : sample_lines(face)) {
      out.lines.push_back(std::move(line.text));
      if (std::find(out.scripts.begin(), out.scripts.end(), line.script) == out.scripts.end())
        out.scripts.emplace_back(line.script);
      if (out.language.empty()) out.language = line.language;
    }
  }
  if (out.language.empty()) out.language = face_made_for(face_language(face.ft()));
  face.set_language(out.language);
  return out;
}

std::vector<int> specimen_sizes(DrawFace& face, std::optional<int> size,
                                std::span<const int> defaults) {
  std::vector<int> strikes = face.color() ? std::vector<int>{} : face.strikes();
  if (!strikes.empty() && size) {
    face.set_size(*size);
    return {face.drawn_px()};
  }
  if (!strikes.empty()) return strikes;
  if (size) return {*size};
  return {defaults.begin(), defaults.end()};
}

std::string sheet_glyphs(DrawFace& face, const std::string& name, std::size_t count) {
  face.set_language(face_made_for(face_language(face.ft())));
  std::string glyphs = short_sample(face);
  if (!glyphs.empty()) return glyphs;
  bool draws_name = true;
  for (const auto& [at, c] : decode_utf8(name)) draws_name &= face.has_char(c);
  if (draws_name) return glyphs;
  glyphs = own_characters(face, count);
  return glyphs.empty() ? "(draws no character)" : glyphs;
}

}  // namespace vx::cli
