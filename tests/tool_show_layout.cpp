// The pages of `vornelix show` in-process, without pixels: which lines a
// face's character map gives, which faces set a caption, and where the
// layout puts the runs. The faces are written by the test
// (tests/support/tiny_ttf.hpp): every mapped glyph is half an em wide.
#include "support/files.hpp"
#include "support/test_env.hpp"
#include "support/tiny_ttf.hpp"

#include "page.hpp"
#include "render.hpp"
#include "sample.hpp"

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
        path,
        vx::test::ttf_file({.family = family, .chars = chars, .blank_missing = blank_missing}));
    faces_.push_back(DrawFace::open(library_.get(), path, 0));
    EXPECT_NE(faces_.back(), nullptr) << family;
    return faces_.back().get();
  }

  // A finder over the given faces in order, as the tool's walks the catalogue.
  static vx::cli::FaceFinder finder(std::vector<DrawFace*> faces) {
    return [faces](const std::vector<std::uint32_t>& chars) -> DrawFace* {
      for (DrawFace* f : faces)
        if (std::all_of(chars.begin(), chars.end(),
                        [f](std::uint32_t c) { return f->has_char(c); }))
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
      {"symbols", with(chars_of(" 0123456789+"), kGreek), {"the face's own characters"}},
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
  // A symbol face shows what lies past ASCII first, separated by blanks.
  const auto own = vx::cli::own_characters(*face("Greek", with(chars_of(" 019+"), kGreek)), 5);
  EXPECT_EQ(own, "α β γ δ ε");
}

// The same choice over the faces of a stock Debian with its CJK and symbol
// font packages, where they are installed; skipped where none is.
TEST_F(ShowLayout, SampleLinesOfInstalledSystemFaces) {
  const struct {
    const char* file;
    std::vector<std::string> scripts;
  } cases[] = {
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {"Latin"}},
      {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", {"Latin", "Chinese"}},
      {"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", {"Latin", "Japanese"}},
      {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf", {"Latin", "Korean"}},
      {"/usr/share/fonts/X11/Type1/StandardSymbolsPS.pfb", {"the face's own characters"}},
      {"/usr/share/fonts/X11/Type1/D050000L.pfb", {"the face's own characters"}},
  };
  int seen = 0;
  for (const auto& c : cases) {
    const auto f = DrawFace::open(library_.get(), c.file, 0);
    if (f == nullptr) continue;
    SCOPED_TRACE(c.file);
    ++seen;
    std::vector<std::string> scripts;
    for (const auto& l : vx::cli::sample_lines(*f)) {
      scripts.push_back(l.script);
      for (std::uint32_t ch : chars_of(l.text)) EXPECT_TRUE(f->has_char(ch)) << ch;
    }
    EXPECT_EQ(scripts, c.scripts);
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
