// Coverage inside the test's process: reading it from font files whose
// character maps the test writes, its stored record, and the index that
// keeps it in the cache profile across builds and reads a changed file again.
// The fonts are registered with the real executable; the catalogue is this
// process's own (the tool's code is linked in).
#include "facts/coverage.hpp"

#include "base/cli.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/freetype.hpp"
#include "facts/profile_io.hpp"
#include "platform/platform.hpp"
#include "support/files.hpp"
#include "support/io_faults.hpp"
#include "support/test_env.hpp"
#include "support/tiny_ttf.hpp"
#include "support/tool_run.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vx::cli::CodeRange;
using vx::cli::Coverage;
using vx::cli::CoverageIndex;
using vx::test::write_file_bytes;
using Ranges = vx::test::CharRanges;

std::vector<CodeRange> ranges_of(const Ranges& r) {
  std::vector<CodeRange> out;
  for (auto [a, b] : r) out.push_back({a, b});
  return out;
}

// A face of family whose format 12 map gives the ranges and sends to_missing
// to the missing glyph.
vx::test::TtfFace cmap12_face(const char* family, const Ranges& ranges,
                              const vx::test::CharSet& to_missing = {}) {
  return {.family = family,
          .chars = vx::test::chars_in(ranges),
          .to_missing = to_missing,
          .cmap = vx::test::CmapFormat::k12};
}

std::string font(const char* family, const Ranges& ranges,
                 const vx::test::CharSet& to_missing = {}) {
  return vx::test::ttf_file(cmap12_face(family, ranges, to_missing));
}

TEST(Coverage, SetOperations) {
  const Coverage c = Coverage::from_ranges(
      {{0x61, 0x7A}, {0x41, 0x5A}, {0x5B, 0x5B}, {0x4E00, 0x4E10}, {0x4E05, 0x4E20}, {9, 3}});
  EXPECT_EQ(c.ranges(), (std::vector<CodeRange>{{0x41, 0x5B}, {0x61, 0x7A}, {0x4E00, 0x4E20}}));
  EXPECT_EQ(c.size(), 27u + 26u + 33u);
  const struct {
    char32_t cp;
    bool has;
  } cases[] = {{0x40, false}, {0x41, true},  {0x5B, true},   {0x5C, false},
               {0x7A, true},  {0x7B, false}, {0x4E20, true}, {0x10FFFF, false}};
  for (const auto& k : cases)
    EXPECT_EQ(c.has(k.cp), k.has) << std::hex << static_cast<unsigned>(k.cp);
  const std::vector<char32_t> cps = {0x41, 0x42, 0x3000, 0x4E00};
  EXPECT_EQ(c.count_of(cps), 3u);
  EXPECT_FALSE(c.has_all(cps));
  EXPECT_EQ(c.count_in(0x50, 0x65), (0x5B - 0x50 + 1u) + (0x65 - 0x61 + 1u));
  EXPECT_TRUE(Coverage().empty());
  EXPECT_TRUE(Coverage().has_all({}));
}

class CoverageFiles : public ::testing::Test {
 protected:
  vx::test::TestEnv env_;
  std::string fonts_ = env_.dir().str("fonts");
  vx::catalogue::LibraryPtr library_ = vx::catalogue::make_library();

  void SetUp() override { fs::create_directories(fonts_); }
  void TearDown() override { FcFini(); }
  std::string path(const char* name) const { return fonts_ + "/" + name; }
  vx::test::Outcome run(const std::vector<std::string>& args) {
    return vx::test::run_tool(args, env_);
  }
};

// The character map decides, glyph 0 excepted; a collection's faces each
// have their own; what is no font gives nothing.
TEST_F(CoverageFiles, ReadFromTheCharacterMap) {
  const Ranges latin = {{0x20, 0x7E}, {0xA0, 0x17F}};
  const Ranges cjk = {{0x20, 0x7E}, {0x3000, 0x3003}, {0x4E00, 0x4FFF}, {0x1F600, 0x1F64F}};
  write_file_bytes(path("latin.ttf"), font("Latin", latin, {0x2022}));
  write_file_bytes(path("two.ttc"),
                   vx::test::ttc_file({cmap12_face("One", latin), cmap12_face("Two", cjk)}));
  write_file_bytes(path("not-a-font.ttf"), std::string(4096, 'x'));
  write_file_bytes(path("format4.ttf"),  // the maker's default map: format 4, ASCII
                   vx::test::ttf_file({.family = "Four"}));

  const auto latin_cov = vx::cli::face_coverage(library_.get(), path("latin.ttf").c_str(), 0);
  ASSERT_TRUE(latin_cov);
  EXPECT_EQ(latin_cov->ranges(), ranges_of(latin));
  EXPECT_FALSE(latin_cov->has(0x2022));  // mapped, but to the missing glyph

  const auto one = vx::cli::face_coverage(library_.get(), path("two.ttc").c_str(), 0);
  const auto two = vx::cli::face_coverage(library_.get(), path("two.ttc").c_str(), 1);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->ranges(), ranges_of(latin));
  EXPECT_EQ(two->ranges(), ranges_of(cjk));

  const auto four = vx::cli::face_coverage(library_.get(), path("format4.ttf").c_str(), 0);
  ASSERT_TRUE(four);
  EXPECT_EQ(four->ranges(), (std::vector<CodeRange>{{0x20, 0x7E}}));

  EXPECT_FALSE(vx::cli::face_coverage(library_.get(), path("not-a-font.ttf").c_str(), 0));
  EXPECT_FALSE(vx::cli::face_coverage(library_.get(), path("absent.ttf").c_str(), 0));
  EXPECT_FALSE(vx::cli::face_coverage(library_.get(), fonts_.c_str(), 0));  // a directory
}

TEST(CoverageRecord, ValidWhileTheFileIsUnchanged) {
  std::uint8_t status[vx::platform::kStatusSize] = {};
  status[vx::platform::kStatusMtimeOffset] = 7;
  vx::cli::FaceFacts c{Coverage::from_ranges({{0x20, 0x7E}, {0x4E2D, 0x4E2D}}), {}};
  c.language.name_languages = {"en", "ja"};
  c.language.has_os2 = true;
  c.language.code_pages[0] = vx::cli::kCodePageJapan;
  c.language.family_tags = vx::cli::kTagJP;
  c.language.color = true;
  const std::string value = vx::cli::coverage_record_encode(c, status);
  ASSERT_EQ(vx::cli::coverage_record_decode(value, status), c);

  std::uint8_t touched[vx::platform::kStatusSize];
  std::memcpy(touched, status, sizeof status);
  touched[vx::platform::kStatusMtimeOffset] = 8;
  EXPECT_FALSE(vx::cli::coverage_record_decode(value, touched));
  std::memcpy(touched, status, sizeof status);
  touched[vx::platform::kStatusIdentityOffset] = 1;  // another file, or a new size
  EXPECT_FALSE(vx::cli::coverage_record_decode(value, touched));

  // Values that are not whole records of code points are not taken either:
  // cut, with bytes left over, with a range past U+10FFFF, of the first
  // layout (without the language), or with a language block that is cut.
  const std::string empty = vx::cli::coverage_record_encode(vx::cli::FaceFacts{}, status);
  const std::string head = empty.substr(0, 116), language = empty.substr(116);
  std::string one_range = head;
  one_range[112] = 1;
  const std::string past_unicode = one_range + std::string("\x80\x80\x44\x00", 4) + language;
  const std::string last_one = one_range + std::string("\xFF\xFF\x43\x00", 4) + language;
  EXPECT_EQ(vx::cli::coverage_record_decode(last_one, status),
            (vx::cli::FaceFacts{Coverage::from_ranges({{0x10FFFF, 0x10FFFF}}), {}}));
  std::string first_layout = head;
  first_layout[3] = '1';
  std::string bad_tag = value;
  bad_tag[bad_tag.size() - 3] = 9;  // the length byte of "ja" says more than is there
  for (const std::string& bad :
       {value.substr(0, value.size() - 1), value.substr(0, 50), value + '\0',
        "VXC0" + value.substr(4), past_unicode, first_layout, bad_tag, head, std::string()})
    EXPECT_FALSE(vx::cli::coverage_record_decode(bad, status));
}

// Coverage read once is kept: a second build reads no font file, a changed
// file is read again, and records of faces no longer installed are pruned.
TEST_F(CoverageFiles, KeptAcrossBuildsAndReadAgainWhenChanged) {
  write_file_bytes(path("a.ttf"), font("Alpha", {{0x20, 0x7E}}));
  write_file_bytes(path("b.ttf"), font("Beta", {{0x20, 0x7E}, {0x4E2D, 0x4E2D}}));
  ASSERT_EQ(run({"fonts", "add", fonts_}).status, 0);
  const std::vector<char32_t> zhong = {0x4E2D};

  ASSERT_EQ(FcInit(), FcTrue);
  {
    CoverageIndex index(false);
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index.having_all(zhong), std::vector<std::size_t>{1});
    EXPECT_EQ(index.computed(), 2u);
    EXPECT_TRUE(index.save());
  }
  FcFini();
  ASSERT_EQ(FcInit(), FcTrue);
  {
    CoverageIndex index(false);
    EXPECT_EQ(index.having_all(zhong), std::vector<std::size_t>{1});
    EXPECT_EQ(index.computed(), 0u);
  }
  FcFini();

  // Rewritten with another map (and another modification time).
  write_file_bytes(path("a.ttf"), font("Alpha", {{0x20, 0x7E}, {0x4E00, 0x4E2D}}));
  fs::last_write_time(path("a.ttf"), fs::last_write_time(path("a.ttf")) + std::chrono::seconds(5));
  ASSERT_EQ(FcInit(), FcTrue);
  {
    CoverageIndex index(false);
    EXPECT_EQ(index.having_all(zhong), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(index.computed(), 1u);
  }
  FcFini();

  ASSERT_EQ(run({"fonts", "remove", path("b.ttf")}).status, 0);
  ASSERT_EQ(FcInit(), FcTrue);
  {
    CoverageIndex index(false);
    (void)index.missing_counts(zhong);
  }
  FcFini();
  vx::cli::OpenProfile cache(std::string(vx::cli::kCacheProfileName), false);
  ASSERT_TRUE(cache.ok()) << cache.problem();
  const std::vector<std::string> keys =
      vx::cli::profile_keys(cache.handle(), vx::cli::kCoverageApp);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].rfind(path("a.ttf"), 0), 0u) << keys[0];
}

// A pass whose coverage cannot be kept (the disk is full when its batch is
// committed) says so once on standard error, with the cause.
TEST_F(CoverageFiles, PassThatCannotKeepItsCoverageSaysSoOnce) {
  write_file_bytes(path("a.ttf"), font("Alpha", {{0x20, 0x7E}}));
  ASSERT_EQ(run({"fonts", "add", fonts_}).status, 0);
  ASSERT_EQ(FcInit(), FcTrue);
  vx::test::IoFaults io;
  ::testing::internal::CaptureStderr();
  {
    CoverageIndex index(false);
    (void)index.missing_counts(std::vector<char32_t>{0x41});
    io.arm(0, vx::test::Fault::kFull);
    EXPECT_FALSE(index.save());
    io.disarm();
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  FcFini();
  const std::string said = "could not be kept (no space left on the device)";
  ASSERT_NE(err.find(said), std::string::npos) << err;
  EXPECT_EQ(err.find(said, err.find(said) + 1), std::string::npos) << err;
}

}  // namespace

namespace {

// What FreeType itself reports for a face: its Unicode map walked character
// by character, else (a symbol font) its first map.
std::optional<std::vector<CodeRange>> freetype_walk(FT_Library library, const std::string& file,
                                                    long index, long& faces) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), index, &face) != 0) return std::nullopt;
  faces = face->num_faces;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    const bool sfnt = FT_IS_SFNT(face);
    if (!sfnt || face->num_charmaps == 0 || FT_Set_Charmap(face, face->charmaps[0]) != 0) {
      FT_Done_Face(face);
      return std::vector<CodeRange>{};
    }
  }
  std::vector<CodeRange> ranges;
  FT_UInt glyph = 0;
  for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0;
       c = FT_Get_Next_Char(face, c, &glyph)) {
    const auto cp = static_cast<char32_t>(c);
    if (!ranges.empty() && ranges.back().last + 1 == cp)
      ranges.back().last = cp;
    else
      ranges.push_back({cp, cp});
  }
  FT_Done_Face(face);
  return ranges;
}

// The installed Latin, CJK and symbol faces (TrueType, collections, Type 1)
// against FreeType's own answer. Skips where none is installed.
TEST(CoverageSystemFonts, AgreesWithFreeType) {
  const char* dirs[] = {"/usr/share/fonts/truetype", "/usr/share/fonts/opentype",
                        "/usr/share/fonts/type1"};
  std::vector<std::string> files;
  for (const char* d : dirs) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(d, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string ext = it->path().extension();
      if (it->is_regular_file() &&
          (ext == ".ttf" || ext == ".ttc" || ext == ".otf" || ext == ".t1" || ext == ".pfb"))
        files.push_back(it->path());
    }
  }
  if (files.empty()) GTEST_SKIP() << "no TrueType or Type 1 fonts under /usr/share/fonts";
  std::sort(files.begin(), files.end());
  FT_Library plain = nullptr;  // every module: the reference reads what it can
  ASSERT_EQ(FT_Init_FreeType(&plain), 0);
  const vx::catalogue::LibraryPtr ours = vx::catalogue::make_library();
  int compared = 0;
  bool cjk = false;
  for (const std::string& file : files) {
    long faces = 1;
    for (long index = 0; index < faces; ++index) {
      SCOPED_TRACE(file + " #" + std::to_string(index));
      const auto expected = freetype_walk(plain, file, index, faces);
      if (!expected) break;
      const auto got = vx::cli::face_coverage(ours.get(), file.c_str(), index);
      ASSERT_TRUE(got);
      EXPECT_EQ(got->ranges(), *expected);
      cjk = cjk || got->has(0x4E2D);
      ++compared;
    }
  }
  FT_Done_FreeType(plain);
  EXPECT_GT(compared, 0);
  RecordProperty("faces", compared);
  if (!cjk) std::printf("note: no installed TrueType face has U+4E2D\n");
}

}  // namespace
