// The pages of `vornelix show` in-process, without pixels: which lines a
// face's character map gives, which faces set a caption, and where the
// layout puts the runs. The faces are written by the test
// (tests/support/tiny_ttf.hpp): every mapped glyph is half an em wide.
#include "support/files.hpp"
#include "support/test_env.hpp"
#include "support/tiny_faces_show.hpp"
#include "support/tiny_ttf.hpp"
#include "support/tiny_ttf_language.hpp"

#include "base/characters.hpp"
#include "facts/face_language.hpp"
#include "pictures/page.hpp"
#include "pictures/render.hpp"
#include "pictures/sample.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

using vx::cli::CaptionFaces;
using vx::cli::DrawFace;
using vx::cli::Page;
using TextRun = vx::cli::Run;
using vx::test::ascii_chars;
using vx::test::chars_of;
using vx::test::CharSet;

// What faces of CJK fonts map: each line's characters as a font of that
// repertoire has them (the simplified forms of the Chinese line, kana and
// Japanese forms, Hangul, traditional forms).
const std::string kHans = "我能吞下玻璃而不伤身体汉语";
const std::string kJapanese = "いろはにほへとちりぬるをカタカナ気楽な日本語";
const std::string kKorean = "다람쥐헌쳇바퀴에타고파";
const std::string kHant = "我能吞下玻璃而不傷身體漢語";
const std::string kGreek = "αβγδεζηθικλμνξοπρστυφχψω";
const std::string kGreekText = "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία";
const std::string kHebrew = "דג סקרן שט בים מאוכזב ולפתע מצא חברה";
// Math operators, and the bold, italic and script letters A to Z and a to z.
const std::string kMath = [] {
  std::string out = "∀∂∃∅∆∇∈∉∋∏∑−∓∔∕∖∗∘∙√∛∜∝∞∟∠∡∢∣∤∥∦∧∨∩∪∫∬∭∮∯∰∱∲∳∴∵∶∷∸∹∺∻∼∽";
  for (char32_t c = 0x1D400; c < 0x1D400 + 52 * 3; ++c) {
    // UTF-8 of a supplementary-plane character.
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}();

CharSet with(CharSet a, const std::string& more) {
  a.merge(chars_of(more));
  return a;
}

class ShowLayout : public ::testing::Test {
 protected:
  vx::test::TestEnv env_;
  vx::catalogue::LibraryPtr library_ = vx::catalogue::make_library();
  std::vector<std::unique_ptr<DrawFace>> faces_;

  DrawFace* face(const std::string& family, const CharSet& chars, bool blank_missing = false) {
    const std::string path = env_.dir().str(std::to_string(faces_.size()) + ".ttf");
    vx::test::write_file_bytes(
        path, vx::test::ttf_file({.family = family,
                                  .chars = chars,
                                  .blank_missing = blank_missing,
                                  .cmap = !chars.empty() && *chars.rbegin() > 0xFFFF
                                              ? vx::test::CmapFormat::k12
                                              : vx::test::CmapFormat::k4}));
    return open(path, family);
  }

  DrawFace* open(const std::string& path, const std::string& what) {
    faces_.push_back(DrawFace::open(library_.get(), path, 0));
    EXPECT_NE(faces_.back(), nullptr) << what;
    return faces_.back().get();
  }

  std::vector<std::string> scripts_of(const DrawFace& f) {
    std::vector<std::string> scripts;
    for (const auto& l : vx::cli::sample_lines(f)) scripts.push_back(l.script);
    return scripts;
  }

  // A finder over the given faces in order, as the tool's walks the catalogue.
  static vx::cli::FaceFinder finder(std::vector<DrawFace*> faces) {
    return [faces](const std::vector<char32_t>& chars) -> DrawFace* {
      for (DrawFace* f : faces)
        if (std::all_of(chars.begin(), chars.end(), [f](char32_t c) { return f->has_char(c); }))
          return f;
      return nullptr;
    };
  }
};

// The lines of the page by baseline, each the runs on it left to right.
std::map<int, std::vector<const TextRun*>> lines_of(const Page& page) {
  std::map<int, std::vector<const TextRun*>> lines;
  for (const TextRun& r : page.runs) lines[r.baseline].push_back(&r);
  for (auto& [baseline, runs] : lines)
    std::sort(runs.begin(), runs.end(),
              [](const TextRun* a, const TextRun* b) { return a->x < b->x; });
  return lines;
}

TEST_F(ShowLayout, SampleLinesFollowTheCharacterMap) {
  const struct {
    const char* what;
    CharSet chars;
    std::vector<std::string> scripts;
  } cases[] = {
      {"Latin", ascii_chars(), {"Latin"}},
      {"Latin and kana with kanji", with(ascii_chars(), kJapanese + kHant), {"Latin", "Japanese"}},
      {"Hangul with some hanja",
       with(with(ascii_chars(), kKorean), "我能吞下玻璃"),
       {"Latin", "Korean"}},
      {"pan-CJK", with(ascii_chars(), kHans + kJapanese + kKorean + kHant), {"Latin", "Chinese"}},
      {"traditional hanzi only", chars_of(kHant), {"Chinese"}},
      // A script of its own, where it has more of it than of Latin; Greek
      // in a Latin face is not what the face is for.
      {"Hebrew", with(chars_of(" ,.0123456789"), kHebrew), {"Hebrew"}},
      {"Latin with Greek", with(ascii_chars(), kGreekText), {"Latin"}},
      // Symbol ranges, Greek whole; too few of a range make no line.
      {"symbols", with(chars_of(" 0123456789+"), kGreek), {"Greek"}},
      {"Greek and arrows", with(with(chars_of(" "), kGreek), "←↑→↓↔"), {"Greek", "arrows"}},
      {"a few signs", chars_of(" +-=αβγ"), {"the face's own characters"}},
      // A math face: more of the math ranges than of Latin.
      {"math",
       with(with(ascii_chars(), kGreek), kMath),
       {"Latin", "operators", "math letters", "Greek"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto lines = vx::cli::sample_lines(*face(c.what, c.chars));
    std::vector<std::string> scripts;
    for (const auto& l : lines) scripts.push_back(l.script);
    EXPECT_EQ(scripts, c.scripts);
    for (const auto& l : lines)
      for (std::uint32_t ch : chars_of(l.text))
        if (ch != ' ' && std::string(l.script) != "Latin") {
          EXPECT_TRUE(c.chars.count(ch)) << ch;
        }
  }
  // A symbol face shows what lies past ASCII first, separated by blanks; a
  // face of a script its letters before the punctuation that precedes them
  // in code point order, and no combining mark alone.
  const auto own = vx::cli::own_characters(*face("Greek", with(chars_of(" 019+"), kGreek)), 5);
  EXPECT_EQ(own, "α β γ δ ε");
  EXPECT_EQ(vx::cli::own_characters(*face("Script", chars_of(" «»\u0301ԱԲԳ")), 4), "Ա Բ Գ «");
}

// Which East Asian line a face shows follows the language it names (here in
// its family name) where it draws that line, whatever else it covers.
TEST_F(ShowLayout, EastAsianSampleIsInTheFaceLanguage) {
  const CharSet han = with(with(ascii_chars(), kHans), kHant + kJapanese);
  const struct {
    const char* family;
    CharSet chars;
    const char* text;  // a character the chosen line has
  } cases[] = {
      {"Han Face", han, "伤"},     // no language named: the first line it draws
      {"Han Face TC", han, "傷"},  // traditional Chinese
      {"Han Face HK", han, "傷"}, {"Han Face JP", han, "気"},
      {"Han Face KR", han, "伤"},  // no Hangul here: the best line it draws
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    const auto lines = vx::cli::sample_lines(*face(c.family, c.chars));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].text.find(c.text), std::string::npos) << lines[1].text;
  }
  // The language of the name table's records, else of the OS/2 code pages.
  const struct {
    const char* what;
    vx::test::LanguageFace face;
    const char* text;
  } told[] = {
      {"a traditional Chinese name", {.face = {}, .families = {{0x0404, "漢字"}}}, "傷"},
      {"a Japanese name", {.face = {}, .families = {{0x0411, "漢字"}}}, "気"},
      {"the Big5 code page",
       {.face = {}, .code_pages = vx::cli::kCodePageTraditionalChinese},
       "傷"},
  };
  for (auto c : told) {
    SCOPED_TRACE(c.what);
    c.face.face.family = "Han Face";
    c.face.face.chars = han;
    const std::string path = env_.dir().str(std::string(c.what) + ".ttf");
    vx::test::write_file_bytes(path, vx::test::ttf_file(c.face));
    const auto lines = vx::cli::sample_lines(*open(path, c.what));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].text.find(c.text), std::string::npos) << lines[1].text;
  }
}

// A colour face that maps the common emoji shows them, and only them; one
// that does not is sampled as any face.
TEST_F(ShowLayout, ColourEmojiFaceShowsItsEmoji) {
  const std::string path = env_.dir().str("emoji.ttf");
  vx::test::write_file_bytes(
      path, vx::test::colr_ttf_file(
                {.family = "Emoji",
                 .chars = chars_of("😀😂🥰😎🤔😴👍👋🙏💪🔥⭐🎉🐱🐶"),
                 .cmap = vx::test::CmapFormat::k12}));
  DrawFace* emoji = open(path, "emoji");
  ASSERT_TRUE(emoji->color());
  const auto lines = vx::cli::sample_lines(*emoji);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(std::string(lines[0].script), "emoji");
  EXPECT_EQ(
      lines[0].text,
      "😀 😂 🥰 😎 🤔 😴 👍 👋 🙏 💪 🔥 ⭐ 🎉");  // ❤️ is not mapped
  EXPECT_EQ(lines[1].text, "🐱 🐶");

  const std::string plain = env_.dir().str("colour-latin.ttf");
  vx::test::write_file_bytes(plain, vx::test::colr_ttf_file({.family = "Colour Latin"}));
  DrawFace* latin = open(plain, "colour Latin");
  EXPECT_EQ(scripts_of(*latin), (std::vector<std::string>{"the face's own characters"}));
}

TEST(FaceTitle, StyleWordsTheFamilyEndsWithAreNotRepeated) {
  const struct {
    const char *family, *style, *title;
  } cases[] = {
      {"NanumSquare Bold", "Bold", "NanumSquare Bold"},
      {"DejaVu Sans Condensed", "Condensed", "DejaVu Sans Condensed"},
      {"DejaVu Sans Condensed", "Condensed Bold Oblique", "DejaVu Sans Condensed Bold Oblique"},
      {"Noto Sans Display", "Condensed Bold", "Noto Sans Display Condensed Bold"},
      {"Test Sans", "Regular", "Test Sans Regular"},
      {"Foo BOLD", "bold", "Foo BOLD"},
      {"Boldface", "Bold", "Boldface Bold"},  // words, not letters
      {"X Light", "Light Italic", "X Light Italic"},
      {"Family", "", "Family"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vx::cli::face_title(c.family, c.style), c.title) << c.family;
}

// The same choice over the faces of a stock Debian with its CJK and symbol
// font packages, where they are installed; skipped where none is.
TEST_F(ShowLayout, SampleLinesOfInstalledSystemFaces) {
  const struct {
    const char* file;
    int index;
    std::vector<std::string> scripts;
    const char* has = "";  // text one of the lines holds
  } cases[] = {
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, {"Latin"}},
      {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0, {"Latin", "Chinese"}},
      {"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 0, {"Latin", "Japanese"}},
      {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf", 0, {"Latin", "Korean"}},
      // AR PL UMing TW (face 2) is made for traditional Chinese.
      {"/usr/share/fonts/truetype/arphic/uming.ttc", 2, {"Latin", "Chinese"}, "體"},
      {"/usr/share/fonts/X11/Type1/StandardSymbolsPS.pfb",
       0,
       {"Greek", "operators", "arrows", "technical symbols", "letterlike symbols", "symbols"},
       "Α Β Γ"},
      {"/usr/share/fonts/X11/Type1/D050000L.pfb", 0, {"geometric shapes", "symbols", "dingbats"}},
      {"/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf",
       0,
       {"Latin", "operators", "arrows", "math letters"},
       "∀"},
      {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", 0, {"Arabic"}},
      {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", 0, {"Devanagari"}},
      {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", 0, {"emoji", "emoji", "emoji"}, "🇯🇵"},
  };
  int seen = 0;
  for (const auto& c : cases) {
    const auto f = DrawFace::open(library_.get(), c.file, c.index);
    if (f == nullptr) continue;
    SCOPED_TRACE(c.file);
    ++seen;
    std::vector<std::string> scripts;
    std::string all;
    for (const auto& l : vx::cli::sample_lines(*f)) {
      scripts.push_back(l.script);
      all += l.text + "\n";
      for (std::uint32_t ch : chars_of(l.text))
        if (vx::cli::needs_glyph(ch)) {
          EXPECT_TRUE(f->has_char(ch)) << ch;
        }
    }
    EXPECT_EQ(scripts, c.scripts);
    EXPECT_NE(all.find(c.has), std::string::npos) << all;
  }
  if (seen == 0) GTEST_SKIP() << "none of the system fonts is installed";
}

TEST_F(ShowLayout, MissingGlyphWithoutInkIsABox) {
  DrawFace* hollow = face("Hollow", chars_of("A"));
  DrawFace* blank = face("Blank", chars_of("A"), true);
  ASSERT_FALSE(hollow->blank_missing_glyph());
  ASSERT_TRUE(blank->blank_missing_glyph());
  // At 40 px: "A" is 20 px; the blank face's missing "Z" takes one em.
  const auto a = vx::cli::shape(*hollow, 40, "AZ"), b = vx::cli::shape(*blank, 40, "AZ");
  ASSERT_EQ(a.glyphs.size(), 2u);
  ASSERT_EQ(b.glyphs.size(), 2u);
  EXPECT_FALSE(a.glyphs[1].box);
  EXPECT_EQ(a.width, 40 * 64);
  EXPECT_TRUE(b.glyphs[1].box);
  EXPECT_EQ(b.glyphs[1].x, 20 * 64);
  EXPECT_EQ(b.width, 60 * 64);
}

TEST_F(ShowLayout, CaptionsFallBackToFacesThatHaveTheCharacters) {
  DrawFace* caption = face("Caption", ascii_chars());
  DrawFace* hangul = face("Hangul", with(ascii_chars(), kKorean));
  DrawFace* han = face("Han", chars_of(kHant));
  DrawFace* own = face("Own", chars_of("漢語 Regular"));
  const CaptionFaces captions(caption, finder({han, hangul}));
  using Pieces = std::vector<std::pair<DrawFace*, std::string>>;
  const struct {
    const char* text;
    std::vector<DrawFace*> prefer;
    Pieces pieces;
  } cases[] = {
      {"Caption Regular", {own}, {{caption, "Caption Regular"}}},
      // One face for the whole line where one can: the preferred one first.
      {"漢語 Regular", {own}, {{own, "漢語 Regular"}}},
      {"12 faces of \"다람쥐\"", {}, {{hangul, "12 faces of \"다람쥐\""}}},
      // Else character by character; a blank stays with the face before it.
      {"漢語 다람쥐 x", {}, {{han, "漢語 "}, {hangul, "다람쥐 "}, {caption, "x"}}},
      // A character no face has stays in the caption face, as its box.
      {"A\xE2\x82\xAC", {}, {{caption, "A\xE2\x82\xAC"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Pieces got;
    for (const auto& p : captions.set(c.text, c.prefer)) got.emplace_back(p.face, p.text);
    EXPECT_EQ(got, c.pieces);
  }
}

TEST_F(ShowLayout, SpecimenLinesBreakAtBlanksWithLabelsAndGapsBetweenSizes) {
  DrawFace* caption = face("Caption", ascii_chars());
  DrawFace* sample = face("Sample", ascii_chars());
  vx::cli::Specimen s;
  s.caption = {{"Sample  Regular", 20, vx::cli::kFullInk}, {"file.ttf, face 0"}};
  s.face = sample;
  s.lines = {"aaaa bbbb cccc dddd eeee ffff", "gg"};
  s.sizes = {20, 40};
  const int width = 400;
  const Page page = vx::cli::layout_specimen(s, CaptionFaces(caption, nullptr), width);
  EXPECT_EQ(page.width, width);

  const auto lines = lines_of(page);
  std::vector<std::pair<int, std::vector<const TextRun*>>> v(lines.begin(), lines.end());
  ASSERT_GE(v.size(), 2u);
  // Single blanks in captions.
  EXPECT_EQ(v[0].second.front()->text, "Sample Regular");
  // Each sample line starts with its size in the caption face; a line it
  // wraps onto does not repeat it.
  std::string words;
  std::vector<int> sizes, baselines;
  int labels = 0;
  for (std::size_t i = 2; i < v.size(); ++i) {
    const auto& runs = v[i].second;
    ASSERT_LE(runs.size(), 2u) << i;
    const TextRun& text = *runs.back();
    if (runs.size() == 2) {
      const TextRun& label = *runs[0];
      ++labels;
      EXPECT_EQ(label.face, caption);
      EXPECT_EQ(label.px, vx::cli::kLabelPx);
      EXPECT_EQ(label.text, std::to_string(text.px) + " px");
      EXPECT_GT(text.x, label.right());
    }
    EXPECT_EQ(text.face, sample);
    EXPECT_LE(text.right(), width - vx::cli::kMargin) << text.text;
    words += (words.empty() ? "" : "|") + text.text;
    sizes.push_back(text.px);
    baselines.push_back(text.baseline);
  }
  EXPECT_EQ(labels, 4);
  // 310 px of room after the labels: 31 glyphs of 10 px or 15 of 20 px;
  // whole words only.
  EXPECT_EQ(words, "aaaa bbbb cccc dddd eeee ffff|gg|aaaa bbbb cccc|dddd eeee ffff|gg");
  EXPECT_EQ(sizes, (std::vector<int>{20, 20, 40, 40, 40}));
  // Blank rows between inked lines (ink is 0.7 em tall): between the sizes
  // clearly more than between two lines of one size.
  const int within_small = baselines[1] - 14 - baselines[0];
  const int between = baselines[2] - 28 - baselines[1];
  const int within_large = baselines[3] - 28 - baselines[2];
  EXPECT_GT(between, 3 * within_small / 2);
  EXPECT_GT(between, 3 * within_large / 2);
}

// Every line of a right-to-left sample ends at the right margin, also one
// that a break starts with a Latin word; a left-to-right sample starts at
// the labels' column.
TEST_F(ShowLayout, RightToLeftLinesEndAtTheRightMargin) {
  DrawFace* f = face("Mixed", with(ascii_chars(), "אבגד"));
  for (const bool rtl : {true, false}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    vx::cli::Specimen s;
    s.face = f;
    s.lines = {std::string(rtl ? "אבג דא " : "") + "abcd efgh ijkl mnop qrst uvwx"};
    s.sizes = {40};
    const Page page = vx::cli::layout_specimen(s, CaptionFaces(f, nullptr), 400);
    std::vector<const TextRun*> texts;
    for (const TextRun& r : page.runs)
      if (r.px == 40) texts.push_back(&r);
    ASSERT_GE(texts.size(), 2u);
    for (const TextRun* r : texts) {
      if (rtl) {
        EXPECT_NEAR(r->right(), 400 - vx::cli::kMargin, 1) << r->text;
      } else {
        EXPECT_EQ(r->x, texts.front()->x) << r->text;
      }
    }
  }
}

TEST_F(ShowLayout, AWordTooWideIsSetSmallerNotSplit) {
  DrawFace* f = face("Sample", ascii_chars());
  vx::cli::Specimen s;
  s.face = f;
  s.lines = {"ab " + std::string(60, 'w') + " cd"};
  s.sizes = {30};
  const Page page = vx::cli::layout_specimen(s, CaptionFaces(f, nullptr), 600);
  std::vector<const TextRun*> texts;
  for (const TextRun& r : page.runs)
    if (r.px != vx::cli::kLabelPx) texts.push_back(&r);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0]->text, "ab");
  EXPECT_EQ(texts[1]->text, std::string(60, 'w'));
  // The largest size at which the 60 half-em glyphs fit the room.
  const int room = 600 - vx::cli::kMargin - texts[1]->x;
  EXPECT_EQ(texts[1]->px, room * 2 / 60);
  EXPECT_LE(texts[1]->right(), 600 - vx::cli::kMargin);
  EXPECT_EQ(texts[2]->text, "cd");
  EXPECT_EQ(texts[2]->px, 30);
}

// The bytes of a face of ASCII whose every advance is `advance` units.
std::string ascii_with_advance(const std::string& family, unsigned advance) {
  std::string bytes = vx::test::ttf_file({.family = family, .chars = ascii_chars()});
  const auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  const std::size_t tables = static_cast<unsigned char>(bytes[5]);
  for (std::size_t t = 0; t < tables; ++t)
    if (bytes.compare(12 + 16 * t, 4, "hmtx") == 0) {
      const std::uint32_t at = u32(12 + 16 * t + 8), end = at + u32(12 + 16 * t + 12);
      for (std::size_t a = at; a + 1 < end; a += 4) {
        bytes[a] = static_cast<char>(advance >> 8);
        bytes[a + 1] = static_cast<char>(advance & 0xFF);
      }
    }
  return bytes;
}

// Size labels in glyphs 65535 units wide are wider than the page, so the
// sample has no room at all; a sample of glyphs without advance is still set,
// at the smallest size, a word a line.
TEST_F(ShowLayout, SamplesWithoutRoomAreSetAtTheSmallestSize) {
  const std::string wide_path = env_.dir().str("wide.ttf"), flat_path = env_.dir().str("flat.ttf");
  vx::test::write_file_bytes(wide_path, ascii_with_advance("Wide", 0xFFFF));
  vx::test::write_file_bytes(flat_path, ascii_with_advance("Flat", 0));
  DrawFace* wide = open(wide_path, "wide");
  DrawFace* flat = open(flat_path, "flat");
  vx::cli::Specimen s;
  s.face = flat;
  s.lines = {"ab cd"};
  s.sizes = {20};
  const Page page = vx::cli::layout_specimen(s, CaptionFaces(wide, nullptr), 300);
  std::vector<const TextRun*> texts;
  for (const TextRun& r : page.runs)
    if (r.face == flat) texts.push_back(&r);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_GT(texts[0]->x, 300);  // right of the labels, off the page
  for (const TextRun* r : texts) EXPECT_EQ(r->px, vx::cli::kMinPx) << r->text;
  EXPECT_GT(texts[1]->baseline, texts[0]->baseline);
}

TEST_F(ShowLayout, SheetUsesTheWidth) {
  DrawFace* caption = face("Caption", ascii_chars());
  DrawFace* latin = face("Latin", ascii_chars());
  DrawFace* symbol = face("Symbol", chars_of(" " + kGreek), true);
  const CaptionFaces captions(caption, nullptr);
  const auto sheet_of = [&](std::size_t rows, const std::string& file) {
    vx::cli::Sheet sheet;
    sheet.heading = {"heading"};
    for (std::size_t i = 0; i < rows; ++i) sheet.rows.push_back({latin, "Latin Regular", "", file});
    sheet.rows.push_back({symbol, "Symbol Regular", "α β γ", file});
    return sheet;
  };
  // Short names: two columns side by side over the width.
  const Page two = vx::cli::layout_sheet(sheet_of(5, "/f/a.ttf, face 0"), captions, 960, false);
  EXPECT_EQ(two.width, 960);
  int right_column = 0;
  for (const TextRun& r : two.runs) right_column += r.x > 960 / 2 ? 1 : 0;
  EXPECT_EQ(right_column, 2 + 2 + 3);  // rows 4 to 6: name and file, the symbol's glyphs too
  // An odd number of rows: the extra row is the left column's.
  const Page odd = vx::cli::layout_sheet(sheet_of(4, "/f/a.ttf, face 0"), captions, 960, false);
  int odd_right = 0;
  for (const TextRun& r : odd.runs) odd_right += r.x > 960 / 2 ? 1 : 0;
  EXPECT_EQ(odd_right, 2 + 3);  // rows 4 and 5 of 5
  // The symbol face's name is in caption type, followed by its own glyphs.
  std::vector<const TextRun*> symbol_runs;
  for (const TextRun& r : two.runs)
    if (r.text.find("Symbol") != std::string::npos || r.face == symbol) symbol_runs.push_back(&r);
  ASSERT_EQ(symbol_runs.size(), 2u);
  EXPECT_EQ(symbol_runs[0]->face, caption);
  EXPECT_EQ(symbol_runs[1]->face, symbol);
  EXPECT_EQ(symbol_runs[1]->text, "α β γ");
  // Files at a legible size and contrast.
  for (const TextRun& r : two.runs)
    if (r.text.rfind("/f/", 0) == 0) {
      EXPECT_GE(r.px, 13);
      EXPECT_GE(r.tone, 200);
    }

  // Long names: one column, and a page no wider than what it holds.
  const std::string longer = "/a/very/long/path/" + std::string(50, 'x') + ".ttf, face 0";
  const Page one = vx::cli::layout_sheet(sheet_of(5, longer), captions, 960, true);
  int widest = 0;
  for (const TextRun& r : one.runs) {
    EXPECT_EQ(r.x, vx::cli::kMargin);
    widest = std::max(widest, r.right());
  }
  EXPECT_LT(one.width, 960);
  EXPECT_GE(one.width, widest + vx::cli::kMargin);
  EXPECT_LE(one.width, widest + vx::cli::kMargin + 2);
}

}  // namespace
