// `vornelix show` end to end: the real executable draws into PNG files, which
// the tests decode with libpng and read as bands of inked rows. The fonts
// are written by the test (tests/support/tiny_ttf.hpp) so that every glyph's
// ink is known, plus one fixture that holds nothing but "A".
#include "support/files.hpp"
#include "support/test_env.hpp"
#include "support/tiny_faces_show.hpp"
#include "support/tiny_ttf.hpp"
#include "support/tool_run.hpp"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vx::test::GlyphShape;
using vx::test::Outcome;

constexpr int kMargin = 24;  // the tool's blank border
// Where the sample starts: after the size label ("30 px", five glyphs of 6 px
// in the 12 px caption type of these fonts) and a gap of 12 px.
constexpr int kText = kMargin + 30 + 12;

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> gray;
  unsigned char at(int x, int y) const { return gray[static_cast<std::size_t>(y) * width + x]; }
  // Ink: any pixel that differs from the top left corner, which is paper.
  bool ink(int x, int y) const { return at(x, y) != gray[0]; }
};

// Decodes through libpng's simplified reader; an empty image on failure.
Image decode(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  Image img;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return img;
  png.format = PNG_FORMAT_GRAY;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return img;
  img.width = static_cast<int>(png.width);
  img.height = static_cast<int>(png.height);
  img.gray = std::move(pixels);
  return img;
}

// The picture in colour: RGB, 3 bytes a pixel; `color` whether the file
// is a colour PNG at all. Empty on failure.
struct ColorImage {
  int width = 0, height = 0;
  bool color = false;
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
  }
};

ColorImage decode_rgb(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  ColorImage img;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return img;
  img.color = (png.format & PNG_FORMAT_FLAG_COLOR) != 0;
  png.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return {};
  img.width = static_cast<int>(png.width);
  img.height = static_cast<int>(png.height);
  img.rgb = std::move(pixels);
  return img;
}

// A run of rows with ink, and the columns its ink spans.
struct Band {
  int top, bottom;  // rows [top, bottom)
  int left, right;  // columns [left, right)
};

// The bands of inked rows, counting only the ink in columns [from, to).
std::vector<Band> bands(const Image& img, int from = 0, int to = 1 << 30) {
  std::vector<Band> out;
  for (int y = 0; y < img.height; ++y) {
    int left = img.width, right = 0;
    for (int x = from; x < std::min(to, img.width); ++x)
      if (img.ink(x, y)) left = std::min(left, x), right = std::max(right, x + 1);
    const bool inked = right > 0;
    if (inked && (out.empty() || out.back().bottom != y)) out.push_back({y, y, left, right});
    if (inked) {
      Band& b = out.back();
      b.bottom = y + 1, b.left = std::min(b.left, left), b.right = std::max(b.right, right);
    }
  }
  return out;
}

// The pixels of rows [top, bottom).
std::vector<unsigned char> rows(const Image& img, int top, int bottom) {
  return {img.gray.begin() + static_cast<std::ptrdiff_t>(top) * img.width,
          img.gray.begin() + static_cast<std::ptrdiff_t>(bottom) * img.width};
}

class Show : public ::testing::Test {
 protected:
  vx::test::TestEnv env_;
  std::string fonts_ = env_.dir().str("fonts");
  std::string out_ = env_.dir().str("out");  // where the pictures go, nothing else

  void SetUp() override {
    fs::create_directories(fonts_);
    fs::create_directories(out_);
    const struct {
      const char* file;
      const char* family;
      const char* style;
      GlyphShape shape;
    } fonts[] = {
        {"test-sans-bold.ttf", "Test Sans", "Bold", GlyphShape::kBlock},
        {"test-sans-regular.ttf", "Test Sans", "Regular", GlyphShape::kBlock},
        {"test-wedge-regular.ttf", "Test Wedge", "Regular", GlyphShape::kWedge},
    };
    for (const auto& f : fonts)
      vx::test::write_file_bytes(
          fonts_ + "/" + f.file,
          vx::test::ttf_file({.family = f.family, .style = f.style, .shape = f.shape}));
    fs::copy_file(vx::test::fixture("family-courier-regular.ttf"),
                  fonts_ + "/family-courier-regular.ttf");
    // A symbol face whose missing glyph is blank, and a Latin and Japanese one.
    vx::test::write_file_bytes(
        fonts_ + "/dingbat.ttf",
        vx::test::ttf_file({.family = "Dingbat Set",
                            .chars = vx::test::chars_of(" αβγδεζηθικλμνξοπρστυφχψω"),
                            .blank_missing = true}));
    vx::test::CharSet japanese = vx::test::ascii_chars();
    japanese.merge(vx::test::chars_of("いろはにほへとちりぬるをカタカナ気楽な日本語"));
    vx::test::write_file_bytes(fonts_ + "/nihongo.ttf",
                               vx::test::ttf_file({.family = "Nihongo Face", .chars = japanese}));
    // A face named in Hangul that draws its name; the caption face (Test
    // Sans) has no Hangul.
    vx::test::CharSet hangul = vx::test::ascii_chars();
    hangul.merge(vx::test::chars_of("다람"));
    vx::test::write_file_bytes(fonts_ + "/hangul.ttf",
                               vx::test::ttf_file({.family = "다람 Face", .chars = hangul}));
    const Outcome r = run({"fonts", "add", fonts_});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_NE(r.out.find("7 added, 0 skipped"), std::string::npos) << r.out;
  }

  Outcome run(const std::vector<std::string>& args) { return vx::test::run_tool(args, env_); }
  std::string out(const char* name) const { return out_ + "/" + name; }
  std::vector<std::string> out_files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A specimen is four caption lines in the caption face, then the sample at
// each size; every glyph of these fonts inks one band from the baseline to
// 0.7 em, so each line is one band, and the margins stay blank.
TEST_F(Show, SpecimenInksEachLineAndNothingElse) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    std::vector<std::string> args = {"show",  "--family", "Test Sans", "--text",
                                     "AB CD", "--size",   "30",        "--width",
                                     "640",   "-o",       out("s.png")};
    if (dark) args.push_back("--dark");
    const Outcome r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind(out("s.png") + "  640x", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Test Sans / Regular  0 of 5 characters missing"), std::string::npos)
        << r.out;

    const Image img = decode(out("s.png"));
    ASSERT_EQ(img.width, 640);
    EXPECT_EQ(img.gray[0] < 128, dark);
    const std::vector<Band> b = bands(img);
    ASSERT_EQ(b.size(), 5u);  // title, file, pass, missing count; one sample line
    EXPECT_GE(b.front().top, kMargin);
    EXPECT_LE(b.back().bottom, img.height - kMargin);
    for (const Band& band : b) {
      EXPECT_GE(band.left, kMargin);
      EXPECT_LE(band.right, img.width - kMargin);
    }
    // The sample, led by its size label: five advances of 15 px after the
    // label, ink 0.7 em high.
    const Band& sample = b.back();
    EXPECT_NEAR(sample.bottom - sample.top, 21, 1);
    EXPECT_NEAR(sample.left, kMargin + 0.6, 1);
    EXPECT_NEAR(sample.right, kText + 4 * 15 + 13.5, 1);
    // Blank between the label and the text, and between "B" and "C".
    for (int y = sample.top; y < sample.bottom; ++y) {
      for (int x = kMargin + 30; x < kText + 1; ++x) ASSERT_FALSE(img.ink(x, y)) << x << "," << y;
      for (int x = kText + 2 * 15 + 1; x < kText + 3 * 15; ++x)
        ASSERT_FALSE(img.ink(x, y)) << x << "," << y;
    }
    for (std::size_t i = 0; i + 1 < b.size(); ++i) EXPECT_LT(b[i].bottom - b[i].top, 16) << i;
  }
}

// Several sizes by default, and long text breaks at spaces within the width.
// --sort searches as FcFontSort does: the request and the fallback family
// by the first three passes before either by the stand-ins, so a name that
// only a stand-in answers gives the fallback family when it is installed,
// as match --sort does, and the stand-in without --sort.
TEST_F(Show, SortTriesTheFallbackBeforeTheStandIns) {
  for (const char* f : {"family-times-new-roman-regular.ttf", "family-dejavu-sans-book.ttf"}) {
    const std::string file = fonts_ + "/" + f;
    fs::copy_file(vx::test::fixture(f), file);
    ASSERT_EQ(run({"fonts", "add", file}).status, 0);
  }
  // "Arial" is no installed family; DejaVu Sans stands in for it.
  const struct {
    std::vector<std::string> args;
    const char* family;
  } cases[] = {
      {{"show", "--family", "Arial", "-o", out("plain.png")}, "DejaVu Sans /"},
      {{"show", "--family", "Arial", "--sort", "-o", out("sorted.png")}, "Times New Roman /"},
      {{"match", "--family", "Arial", "--sort"}, "Times New Roman"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args[3] == "--sort" ? " --sort" : ""));
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.family), std::string::npos) << r.out;
  }
}

TEST_F(Show, DefaultSizesAndWrapping) {
  Outcome r = run({"show", "--family", "Test Sans", "-o", out("d.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Band> d = bands(decode(out("d.png")));
  ASSERT_EQ(d.size(), 4u + 1 + 1 + 1 + 2 + 2);  // 12 to 24 px on one line; 36 and 48 px wrap
  for (std::size_t i = 5; i < d.size(); ++i)
    EXPECT_GE(d[i].bottom - d[i].top, d[i - 1].bottom - d[i - 1].top - 1) << i;

  r = run({"show", "--family", "Test Sans", "--text", "AAAA AAAA AAAA AAAA AAAA", "--size", "60",
           "--width", "640", "-o", out("w.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Band> w = bands(decode(out("w.png")));
  // 550 px of room after the label hold 18 glyphs of 30 px: three words and
  // their blanks; a line breaks at a blank, never inside a word.
  ASSERT_EQ(w.size(), 4u + 2);
  EXPECT_NEAR(w[4].right, kText + 13 * 30 + 27, 1);
  EXPECT_NEAR(w[5].right, kText + 8 * 30 + 27, 1);
}

TEST_F(Show, FacesDifferAndTheSameCommandGivesTheSameBytes) {
  const auto draw = [&](const char* family, const char* file) {
    const Outcome r =
        run({"show", "--family", family, "--text", "ABCABC", "--size", "40", "-o", out(file)});
    EXPECT_EQ(r.status, 0) << r.err;
    return vx::test::file_bytes(out(file));
  };
  const std::string first = draw("Test Sans", "a.png");
  EXPECT_EQ(draw("Test Sans", "a.png"), first);
  draw("Test Wedge", "b.png");

  const Image a = decode(out("a.png")), b = decode(out("b.png"));
  const std::vector<Band> ba = bands(a), bb = bands(b);
  ASSERT_EQ(ba.size(), 5u);
  ASSERT_EQ(bb.size(), 5u);
  ASSERT_EQ(ba.back().top, bb.back().top);
  ASSERT_EQ(ba.back().bottom, bb.back().bottom);
  EXPECT_NE(rows(a, ba.back().top, ba.back().bottom), rows(b, bb.back().top, bb.back().bottom));
  EXPECT_EQ(out_files(), (std::vector<std::string>{"a.png", "b.png"}));  // no temporary left
}

TEST_F(Show, MissingCharactersAreCountedAndDrawnAsTheFaceBox) {
  // The fixture face holds only "A": the space, "B" and "C" are missing.
  Outcome r = run({"show", "--family", "Courier", "--text", "ABC A", "-o", out("c.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("3 of 4 characters missing: U+0020 U+0042 U+0043"), std::string::npos)
      << r.out;

  // Outside ASCII the test fonts have only their .notdef box, which is drawn.
  r = run({"show", "--family", "Test Sans", "--text", "A\xC3\xA9\xE2\x82\xAC", "--size", "40", "-o",
           out("n.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("2 of 3 characters missing: U+00E9 U+20AC"), std::string::npos) << r.out;
  Image img = decode(out("n.png"));
  Band sample = bands(img).back();
  EXPECT_NEAR(sample.bottom - sample.top, 28, 1);
  EXPECT_NEAR(sample.right, kText + 3 * 20, 1);
  // The box is hollow: its middle is paper.
  EXPECT_FALSE(img.ink(kText + 30, sample.top + 14));
  EXPECT_TRUE(img.ink(kText + 21, sample.top + 14));

  // A face whose missing glyph is blank: the missing "Z" is a plain box one
  // em wide (0.1 to 0.9 em, 0.8 em high), never a blank.
  r = run({"show", "--family", "Dingbat Set", "--text", "\xCE\xB1Z\xCE\xB1", "--size", "40", "-o",
           out("z.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("1 of 2 characters missing: U+005A"), std::string::npos) << r.out;
  img = decode(out("z.png"));
  sample = bands(img).back();
  EXPECT_NEAR(sample.bottom - sample.top, 32, 1);
  EXPECT_NEAR(sample.right, kText + 20 + 40 + 19, 1);
  const int middle = sample.bottom - 16;
  EXPECT_TRUE(img.ink(kText + 20 + 5, middle));
  EXPECT_FALSE(img.ink(kText + 20 + 20, middle));
  EXPECT_TRUE(img.ink(kText + 20 + 35, middle));
}

// The sample follows the character map: a Latin and Japanese face gets both
// lines at each size, a symbol face a row of its own characters (nothing
// missing), which a sheet shows after the name set in caption type.
TEST_F(Show, SamplesAreWhatTheFaceDraws) {
  Outcome r = run({"show", "--family", "Nihongo Face", "--size", "30", "-o", out("j.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(" 0 of "), std::string::npos) << r.out;
  std::vector<Band> b = bands(decode(out("j.png")));
  ASSERT_EQ(b.size(), 4u + 2);
  EXPECT_NEAR(b[5].bottom - b[5].top, 21, 1);  // blocks, not hollow boxes
  EXPECT_GT(b[5].right, kText + 20 * 15);

  r = run({"show", "--family", "Dingbat Set", "--size", "30", "-o", out("d.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("0 of 25 characters missing"), std::string::npos) << r.out;
  b = bands(decode(out("d.png")));
  ASSERT_GE(b.size(), 4u + 1);
  EXPECT_GT(b[4].right, kText + 20 * 15);

  r = run({"show", "--list", "--family", "Dingbat", "-o", out("l.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  b = bands(decode(out("l.png")));
  ASSERT_EQ(b.size(), 4u);  // the heading, the name, the face's characters, the file
  EXPECT_NEAR(b[2].bottom - b[2].top, 17, 1);  // 0.7 of 24 px
}

// One row per face: the name in the face itself and the file below it; more
// faces than --limit go to further files.
TEST_F(Show, ListHasOneRowPerFace) {
  // One column at a given width.
  Outcome r = run({"show", "--list", "--family", "Test", "--width", "600", "-o", out("list.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(out("list.png") + "  600x"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("faces 1 to 3 of 3"), std::string::npos) << r.out;
  std::vector<Band> all = bands(decode(out("list.png")));
  ASSERT_EQ(all.size(), 1u + 2 * 3);  // the header, then name and file of each face
  for (std::size_t i = 1; i < all.size(); i += 2)
    EXPECT_GT(all[i].bottom - all[i].top, all[i + 1].bottom - all[i + 1].top) << i;

  // By default short rows take two columns, and the page is as wide as
  // they need: the third face stands beside the first.
  r = run({"show", "--list", "--family", "Test", "-o", out("two.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const Image two = decode(out("two.png"));
  all = bands(two);
  ASSERT_EQ(all.size(), 1u + 2 * 2);
  EXPECT_LT(two.width, 960);
  EXPECT_GT(all[1].right, two.width / 2);
  EXPECT_LE(all[1].right, two.width - kMargin);

  r = run({"show", "--list", "--family", "Test", "--limit", "2", "-o", out("page.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(out("page-2.png") + "  "), std::string::npos) << r.out;
  EXPECT_EQ(bands(decode(out("page.png"))).size(), 1u + 2);
  EXPECT_EQ(bands(decode(out("page-2.png"))).size(), 1u + 2);
  EXPECT_EQ(out_files(),
            (std::vector<std::string>{"list.png", "page-2.png", "page.png", "two.png"}));
}

// A heading with Hangul in it is set in an installed face that has Hangul
// (all of it in that one face), not in boxes of the caption face: the
// glyph of "다" is a solid block, where the caption face's box is hollow.
TEST_F(Show, CaptionCharactersComeFromAFaceThatHasThem) {
  const Outcome r =
      run({"show", "--list", "--family", "\xEB\x8B\xA4\xEB\x9E\x8C", "-o", out("h.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const Image img = decode(out("h.png"));
  const Band heading = bands(img).front();
  // 'installed face of families containing "' is 41 glyphs of 7.5 px at 15 px.
  const int middle_x = kMargin + 41 * 15 / 2 + 4, middle_y = (heading.top + heading.bottom) / 2;
  EXPECT_TRUE(img.ink(middle_x, middle_y));
  EXPECT_TRUE(img.ink(middle_x + 7, middle_y));  // "람" beside it
}

TEST_F(Show, FailuresLeaveNoFile) {
  const std::string file = out("plain-file");
  vx::test::write_file_bytes(file, "x");
  fs::create_directory(out("dir"));
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--family", "Nothing"}, 1},
      {{"--list", "--family", "Nothing"}, 1},
      {{"--family", "Test Sans", "-o", out("no-such-dir/x.png")}, 2},
      {{"--family", "Test Sans", "-o", file + "/x.png"}, 2},
      {{"--family", "Test Sans", "-o", out("dir")}, 2},
      {{"--list", "-o", out("no-such-dir/x.png")}, 2},
      {{"--family", "Test Sans", "--width", "50"}, 2},
      {{"--family", "Test Sans", "--size", "big"}, 2},
      {{"--list", "--bold"}, 2},
      {{"--family", "Test Sans", "extra"}, 2},
      // A sample with nothing to draw, or that is not UTF-8.
      {{"--family", "Test Sans", "--text", ""}, 2},
      {{"--family", "Test Sans", "--text", " \n  \n"}, 2},
      {{"--family", "Test Sans", "--text", "\xff"}, 2},
      {{"--family", "Test Sans", "--text", "A\xC3"}, 2},
      {{"--family", "Test Sans", "--text", "\xED\xA0\x80"}, 2},  // a surrogate
      // No font registered in that profile: the one line says how to add some.
      {{"--user-profile", env_.dir().str("empty.ini"), "--family", "Test Sans"}, 1},
      {{"--user-profile", env_.dir().str("empty.ini"), "--list"}, 1},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    std::vector<std::string> args = {"show"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const fs::path cwd = fs::current_path();
    fs::current_path(out_);  // where the default specimen.png would go
    const Outcome r = run(args);
    fs::current_path(cwd);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(out_files(), (std::vector<std::string>{"dir", "plain-file"}));
    EXPECT_TRUE(fs::is_empty(out("dir")));
  }
  const Outcome r = run({"show", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("usage: vornelix show"), std::string::npos);
}

TEST_F(Show, TextThatIsNotUtf8IsNamedAsTextNamesIt) {
  const Outcome r = run({"show", "--family", "Test Sans", "--text", "ab\xff", "-o", out("x.png")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "vornelix: --text is not valid UTF-8: byte 0xFF at offset 2 does not begin a valid "
            "character\n");
}

// A right-to-left line ends at the right margin, its first letter rightmost.
TEST_F(Show, RightToLeftTextIsSetAgainstTheRightMargin) {
  vx::test::CharSet hebrew = vx::test::ascii_chars();
  hebrew.merge(vx::test::chars_of("אבגד"));
  vx::test::write_file_bytes(fonts_ + "/hebrew.ttf",
                             vx::test::ttf_file({.family = "Ivrit Face", .chars = hebrew}));
  ASSERT_EQ(run({"fonts", "add", "--quiet", fonts_}).status, 0);
  const Outcome r = run({"show", "--family", "Ivrit Face", "--text", "אבג ד", "--size", "40",
                         "--width", "600", "-o", out("rtl.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const Image img = decode(out("rtl.png"));
  const Band sample = bands(img).back();
  // Four glyphs of 20 px and a blank: 100 px ending at the margin, the last
  // glyph's ink 2.5 px short of its advance.
  EXPECT_NEAR(sample.right, 600 - kMargin - 2.5, 1);
  const Band text = bands(img, kText + 1).back();
  EXPECT_NEAR(text.left, 600 - kMargin - 100 + 2.5, 1);
}

// Pictures of the faces that are not plain outlines: colour layers are drawn
// in their colours (in an RGB file, where a grey page stays grey), a face of
// bitmap strikes shows each strike at its true size, and a face with only a
// symbol map draws its own characters.
class ShowFaces : public Show {
 protected:
  void add(const std::string& file, const std::string& bytes) {
    vx::test::write_file_bytes(fonts_ + "/" + file, bytes);
    const Outcome r = run({"fonts", "add", "--quiet", fonts_ + "/" + file});
    ASSERT_EQ(r.status, 0) << r.err;
  }
};

TEST_F(ShowFaces, ColourLayersInTheirColours) {
  add("colour.ttf",
      vx::test::colr_ttf_file({.family = "Test Colour", .chars = vx::test::chars_of("ABCD")}));
  Outcome r =
      run({"show", "--family", "Test Colour", "--text", "AD", "--size", "40", "-o", out("c.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const ColorImage img = decode_rgb(out("c.png"));
  ASSERT_TRUE(img.color);
  // "A" is red on its left half and blue on its right; "D" (a plain glyph)
  // is ink, grey as the captions are.
  const Band sample = bands(decode(out("c.png"))).back();
  const int y = (sample.top + sample.bottom) / 2;
  const unsigned char* left = img.at(kText + 6, y);
  const unsigned char* right = img.at(kText + 14, y);
  const unsigned char* plain = img.at(kText + 20 + 10, y);
  EXPECT_GT(left[0], 200);
  EXPECT_LT(left[2], 60);
  EXPECT_GT(right[2], 200);
  EXPECT_LT(right[0], 60);
  EXPECT_EQ(plain[0], plain[1]);
  EXPECT_EQ(plain[1], plain[2]);
  EXPECT_LT(plain[0], 60);

  r = run({"show", "--family", "Test Sans", "--text", "AB", "-o", out("g.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(decode_rgb(out("g.png")).color);
}

TEST_F(ShowFaces, BitmapStrikesAtTheirOwnSizes) {
  add("strikes.ttf", vx::test::bitmap_ttf_file({.family = "Test Strikes"}, {10, 20}));
  Outcome r = run({"show", "--family", "Test Strikes", "--text", "AA", "-o", out("b.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("0 of 1 character missing"), std::string::npos) << r.out;
  // One row a strike, not five rows of one: the sample's ink (right of the
  // labels) is 0.7 em high, 7 and 14 px.
  std::vector<Band> b = bands(decode(out("b.png")), kText);
  ASSERT_EQ(b.size(), 4u + 2);  // four caption lines reach past the labels too
  EXPECT_EQ(b[4].bottom - b[4].top, 7);
  EXPECT_EQ(b[5].bottom - b[5].top, 14);
  EXPECT_EQ(b[5].right - b[5].left, 10 + 10);  // two blocks of half an em, no gap

  // --size takes the nearest strike.
  r = run({"show", "--family", "Test Strikes", "--text", "AA", "--size", "18", "-o", out("s.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  b = bands(decode(out("s.png")), kText);
  ASSERT_EQ(b.size(), 4u + 1);
  EXPECT_EQ(b[4].bottom - b[4].top, 14);
}

TEST_F(ShowFaces, AFaceWithoutAUnicodeMapDrawsItsOwnCharacters) {
  add("symbol-map.ttf",
      vx::test::symbol_map_ttf_file(
          {.family = "Test Symbol Map", .chars = vx::test::chars_in({{0xF041, 0xF046}})}));
  const Outcome r =
      run({"show", "--family", "Test Symbol Map", "--size", "30", "-o", out("m.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("0 of 6 characters missing"), std::string::npos) << r.out;
  const std::vector<Band> b = bands(decode(out("m.png")), kText);
  ASSERT_EQ(b.size(), 4u + 1);
  EXPECT_NEAR(b[4].bottom - b[4].top, 21, 1);  // blocks, not boxes
}

// A sheet row of a Japanese face: its name, a short line of Japanese in it,
// its file. Names do not repeat a style word that the family ends with.
TEST_F(Show, SheetRowsShowTheFaceScriptAndNamesOnce) {
  Outcome r = run({"show", "--list", "--family", "Nihongo", "-o", out("j.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<Band> b = bands(decode(out("j.png")));
  ASSERT_EQ(b.size(), 4u);                     // the heading, the name, the Japanese line, the file
  EXPECT_NEAR(b[2].bottom - b[2].top, 17, 1);  // blocks of 0.7 em at 24 px

  vx::test::write_file_bytes(fonts_ + "/bold.ttf",
                             vx::test::ttf_file({.family = "Heavy Bold", .style = "Bold"}));
  ASSERT_EQ(run({"fonts", "add", "--quiet", fonts_}).status, 0);
  r = run({"show", "--list", "--family", "Heavy", "-o", out("h.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  b = bands(decode(out("h.png")));
  ASSERT_EQ(b.size(), 3u);
  // "Heavy Bold": ten glyphs of 12 px with a blank, not fifteen.
  EXPECT_NEAR(b[1].right - b[1].left, 9 * 12 + 10, 1);
}

// Noto Color Emoji, where it is installed: its sample is its emoji, in
// colour, and nothing is cut at the picture's edge.
TEST_F(ShowFaces, SystemColourEmojiFace) {
  const std::string emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  if (!fs::exists(emoji)) GTEST_SKIP() << emoji << " is not installed";
  ASSERT_EQ(run({"fonts", "add", "--quiet", emoji}).status, 0);
  const Outcome r = run({"show", "--family", "Noto Color Emoji", "-o", out("e.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(" 0 of "), std::string::npos) << r.out;
  const ColorImage img = decode_rgb(out("e.png"));
  ASSERT_TRUE(img.color);
  std::size_t colored = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const unsigned char* p = img.at(x, y);
      const bool ink = p[0] != 255 || p[1] != 255 || p[2] != 255;
      if (x < kMargin || x >= img.width - kMargin || y < kMargin || y >= img.height - kMargin) {
        ASSERT_FALSE(ink) << x << "," << y;
      }
      colored += std::abs(p[0] - p[2]) > 60 ? 1 : 0;
    }
  EXPECT_GT(colored, 10000u);
  // Each size's emoji are about as tall as the size: the 12 px row is no
  // taller than 16 px.
  const std::vector<Band> b = bands(decode(out("e.png")), kText);
  ASSERT_GE(b.size(), 3u);
  EXPECT_LE(b[0].bottom - b[0].top, 16);
}

// A colour strike of 2 px per em drawn at 400 px is scaled 200 times: as
// much of it as the page holds is drawn, in its colour, up to the margin.
TEST_F(ShowFaces, ColourStrikeScaledPastThePageEdge) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = 2;
  image.format = PNG_FORMAT_RGB;
  const unsigned char red[12] = {230, 20, 20, 230, 20, 20, 230, 20, 20, 230, 20, 20};
  png_alloc_size_t size = 0;
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, red, 0, nullptr));
  std::string png(size, '\0');
  ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, red, 0, nullptr));
  add("strike.ttf",
      vx::test::sbix_ttf_file({.family = "Test Sbix", .chars = vx::test::chars_of("A")}, 2, png));
  const Outcome r = run({"show", "--family", "Test Sbix", "--text", "A", "--size", "400", "--width",
                         "200", "-o", out("s.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const ColorImage img = decode_rgb(out("s.png"));
  ASSERT_TRUE(img.color);
  const Band sample = bands(decode(out("s.png")), kText).back();
  EXPECT_EQ(sample.right, img.width - kMargin);
  const int y = sample.bottom - 10;
  for (const int x : {(sample.left + img.width - kMargin) / 2, img.width - kMargin - 1}) {
    const unsigned char* p = img.at(x, y);
    EXPECT_GT(p[0], 200) << x;
    EXPECT_LT(p[2], 60) << x;
  }
  const unsigned char* margin = img.at(img.width - kMargin, y);
  EXPECT_EQ(margin[0] + margin[1] + margin[2], 3 * 255);
}

}  // namespace
