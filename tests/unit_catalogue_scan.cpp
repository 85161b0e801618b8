// The scan of "PM_Fonts": paths, face counting, entry order, and the use of
// stored records.
#include "vx.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/freetype.hpp"
#include "catalogue/scan.hpp"
#include "catalogue/state.hpp"
#include "platform/platform.hpp"
#include "support/catalogue_env.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using vx::catalogue::kCacheApp;
using vx::catalogue::kRecordSize;
using vx::platform::HINI;
using vx::platform::PrfWriteProfileData;
using vx::test::CatalogueFace;
using vx::test::CatalogueTest;
using vx::test::file_bytes;
using vx::test::key_of;

TEST(CompleteFontPath, BootDriveAndOfm) {
  const std::string v257 = "\\" + std::string(256, 'v');
  const struct {
    std::string value;
    const char* path;  // null: skipped
  } cases[] = {
      {"\\FONTS\\SERIF.PFB", "C:\\FONTS\\SERIF.PFB"},
      {"D:\\FONTS\\SERIF.PFB", "D:\\FONTS\\SERIF.PFB"},
      {"/usr/share/fonts/a.ttf", "/usr/share/fonts/a.ttf"},
      {"C:\\PSFONTS\\COUR.OFM", "C:\\PSFONTS\\COUR.PFB"},
      {"C:\\PSFONTS\\cour.ofm", "C:\\PSFONTS\\cour.PfB"},
      {"\\x.OfM", "C:\\x.PfB"},
      {".ofm", ".PfB"},
      {"ofm", "ofm"},
      {"", ""},
      {std::string(259, 'v'), nullptr},  // checked below: fits
      {v257, nullptr},                   // checked below: 259 after completion
      {v257 + "v", nullptr},             // 260 after completion: skipped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    char path[vx::kPathSize];
    const bool ok = vx::catalogue::complete_font_path(c.value.c_str(), 'C', path);
    if (c.path != nullptr) {
      ASSERT_TRUE(ok);
      EXPECT_STREQ(path, c.path);
    } else {
      const std::size_t completed = c.value.size() + (c.value[0] == '\\' ? 2 : 0);
      EXPECT_EQ(ok, completed <= 259);
      if (ok) {
        EXPECT_EQ(std::strlen(path), completed);
      }
    }
  }
}

// Entries follow the "PM_Fonts" keys as the profile lists them, then the
// face index, whether they come from fresh reads or from stored records.
TEST_F(CatalogueTest, EntryOrderFreshAndFromTheCache) {
  const std::string bold = copy_fixture("family-helvetica-bold.ttf", "z-bold.ttf");
  const std::string ttc = copy_fixture("collection-3.ttc", "a-three.ttc");
  const std::string courier = copy_fixture("family-courier-regular.ttf", "m-courier.ttf");
  install("ZZZ", bold);
  install("AAA", ttc);
  install("MMM", courier);
  const std::vector<CatalogueFace> want = {
      {bold, 0, "Helvetica", "Bold"},     {ttc, 0, "Collection One", "Regular"},
      {ttc, 1, "Collection Two", "Bold"}, {ttc, 2, "Collection Three", "Italic"},
      {courier, 0, "Courier", "Regular"},
  };
  ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_EQ(vx::test::catalogue_faces(), want);
  EXPECT_EQ(vx::catalogue::current().last_entry->index, 0u);
  EXPECT_EQ(vx::catalogue::current().last_entry->next, nullptr);
  with_cache([&](HINI ini) {
    EXPECT_EQ(keys_of(ini, kCacheApp),
              (std::vector<std::string>{bold + "\\0000", ttc + "\\0000", ttc + "\\0001",
                                        ttc + "\\0002", courier + "\\0000"}));
  });
  FcFini();
  ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_EQ(vx::test::catalogue_faces(), want);
}

// A value that starts with a backslash names a file on the boot drive; the
// completed name is one file name, so the test makes that file literally.
TEST_F(CatalogueTest, BootDriveCompletion) {
  vx::test::ScopedCwd cwd(env_.dir().path());
  copy_fixture("family-times-new-roman-regular.ttf", "C:\\FONTS\\SERIF.TTF");
  install("Serif", "\\FONTS\\SERIF.TTF");
  ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_EQ(
      vx::test::catalogue_faces(),
      (std::vector<CatalogueFace>{{"C:\\FONTS\\SERIF.TTF", 0, "Times New Roman", "Regular"}}));
  with_cache([&](HINI ini) {
    EXPECT_EQ(keys_of(ini, kCacheApp), std::vector<std::string>{"C:\\FONTS\\SERIF.TTF\\0000"});
  });
}

TEST_F(CatalogueTest, OfmOpensAsPfb) {
  const std::string pfb = copy_fixture("type1.pfb", "type1.PfB");
  install("Type One", env_.dir().str("type1.ofm"));
  ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_EQ(vx::test::catalogue_faces(),
            (std::vector<CatalogueFace>{{pfb, 0, "Type One Test", "Regular"}}));
  with_cache([&](HINI ini) {
    EXPECT_EQ(keys_of(ini, kCacheApp), std::vector<std::string>{pfb + "\\0000"});
  });
}

// Missing and unsupported files and faces without a family are left out,
// and their old records pruned with those of fonts no longer listed.
TEST_F(CatalogueTest, UnusableFilesSkippedAndTheirRecordsPruned) {
  if (vx::catalogue::keeps_all_font_formats()) GTEST_SKIP() << "built with every format";
  const std::string good = copy_fixture("family-helvetica-regular.ttf", "good.ttf");
  const std::string missing = env_.dir().str("missing.ttf");
  const std::string cff = copy_fixture("cff-outlines.otf", "cff.otf");
  const std::string bdf = copy_fixture("bitmap.bdf", "bitmap.bdf");
  const std::string no_family = copy_fixture("names-no-family.ttf", "nofamily.ttf");
  const std::string gone = env_.dir().str("uninstalled.ttf");
  install("missing", missing);
  install("cff", cff);
  install("empty value", "");
  install("good", good);
  install("bdf", bdf);
  install("no family", no_family);
  with_cache([&](HINI ini) {
    const std::vector<std::uint8_t> old(kRecordSize, 1);
    for (const auto& k : {key_of(missing, 0), key_of(cff, 0), key_of(gone, 0), key_of(gone, 1)})
      ASSERT_TRUE(PrfWriteProfileData(ini, kCacheApp, k.c_str(), old.data(), kRecordSize));
  });
  ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_EQ(vx::test::catalogue_faces(),
            (std::vector<CatalogueFace>{{good, 0, "Helvetica", "Regular"}}));
  with_cache([&](HINI ini) {
    EXPECT_EQ(keys_of(ini, kCacheApp), std::vector<std::string>{key_of(good, 0)});
  });
}

// A valid stored record is used as it stands: the face is not read again
// (a family altered in the record comes back), nothing is written, and the
// name chosen under the LANG of the first build stays.
TEST_F(CatalogueTest, ValidRecordReusedWithoutReadingTheFace) {
  vx::test::ScopedEnv lang("LANG", "ja_JP");
  const std::string font = copy_fixture("names-lang.ttf", "lang.ttf");
  install("lang", font);
  ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_STREQ(vx::catalogue::current().first_entry->family, "日本語名");
  FcFini();

  // The profile's files, the database and any write-ahead log, as they are
  // between builds.
  const auto snapshot = [&] {
    return std::vector<std::string>{file_bytes(cache_file()), file_bytes(cache_file() + "-wal")};
  };
  const auto built = snapshot();
  with_cache([&](HINI ini) {
    auto record = stored(ini, key_of(font, 0));
    ASSERT_TRUE(record && record->size() == kRecordSize);
    (*record)[368] = 'X';  // first family byte
    ASSERT_TRUE(
        PrfWriteProfileData(ini, kCacheApp, key_of(font, 0).c_str(), record->data(), kRecordSize));
  });
  const auto altered_on_disk = snapshot();
  ASSERT_NE(altered_on_disk, built);  // the snapshot sees a write

  vx::test::ScopedEnv lang_c("LANG", "C");
  ASSERT_EQ(FcInit(), FcTrue);
  std::string altered = "日本語名";
  altered[0] = 'X';
  EXPECT_EQ(vx::catalogue::current().first_entry->family, altered);
  EXPECT_EQ(snapshot(), altered_on_disk);
}

// A rewritten font file, or a stored value of another length, makes a
// fresh record of 632 bytes.
TEST_F(CatalogueTest, ChangedFileAndWrongLengthRecordReadAgain) {
  const std::string font = copy_fixture("family-helvetica-regular.ttf", "font.ttf");
  const std::string other = copy_fixture("family-courier-regular.ttf", "other.ttf");
  install("font", font);
  install("other", other);
  ASSERT_EQ(FcInit(), FcTrue);
  FcFini();

  copy_fixture("family-times-new-roman-regular.ttf", "font.ttf");
  std::filesystem::last_write_time(
      font, std::filesystem::last_write_time(font) + std::chrono::seconds(5));
  for (const std::size_t length : {kRecordSize - 1, kRecordSize + 1, std::size_t{1}}) {
    SCOPED_TRACE(length);
    with_cache([&](HINI ini) {
      auto record = stored(ini, key_of(other, 0));
      ASSERT_TRUE(record);
      record->resize(length, 0);
      if (length > 0) (*record)[0] = 'X';
      ASSERT_TRUE(PrfWriteProfileData(ini, kCacheApp, key_of(other, 0).c_str(), record->data(),
                                      static_cast<vx::platform::ULONG>(length)));
    });
    ASSERT_EQ(FcInit(), FcTrue);
    EXPECT_EQ(vx::test::catalogue_faces(),
              (std::vector<CatalogueFace>{{font, 0, "Times New Roman", "Regular"},
                                          {other, 0, "Courier", "Regular"}}));
    with_cache([&](HINI ini) {
      const auto record = stored(ini, key_of(other, 0));
      ASSERT_TRUE(record);
      EXPECT_EQ(record->size(), kRecordSize);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->data())), other);
    });
    FcFini();
  }
}

// A stored key that equals an entry's key only ignoring case is kept by the
// pruning.
TEST_F(CatalogueTest, PruneKeepsAKeyDifferingOnlyInCase) {
  const std::string font = copy_fixture("family-courier-regular.ttf", "Courier.ttf");
  std::string upper = key_of(font, 0);
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  ASSERT_NE(upper, key_of(font, 0));
  install("courier", font);
  with_cache([&](HINI ini) {
    ASSERT_TRUE(PrfWriteProfileData(ini, kCacheApp, upper.c_str(), "x", 1));
    ASSERT_TRUE(PrfWriteProfileData(ini, kCacheApp, "unrelated\\0000", "x", 1));
  });
  ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_EQ(vx::test::catalogue_faces().size(), 1u);
  with_cache([&](HINI ini) {
    const auto keys = keys_of(ini, kCacheApp);
    EXPECT_NE(std::find(keys.begin(), keys.end(), upper), keys.end());
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "unrelated\\0000"), keys.end());
  });
}

// A key that would be longer than 127 characters is never stored: the face
// is read afresh on every build. A value too long for the path buffer is
// skipped rather than cut (cut, this one would name the installed file).
TEST_F(CatalogueTest, LongPathsAndValues) {
  const std::string dir = env_.dir().str(std::string(200, 'd'));
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/" + std::string(259 - dir.size() - 5, 'n') + ".ttf";
  ASSERT_EQ(path.size(), 259u);
  std::filesystem::copy_file(vx::test::fixture("family-helvetica-bold.ttf"), path);
  install("fits", path);
  install("one byte too long", path + "x");
  for (int build = 0; build < 2; ++build) {
    ASSERT_EQ(FcInit(), FcTrue);
    EXPECT_EQ(vx::test::catalogue_faces(),
              (std::vector<CatalogueFace>{{path, 0, "Helvetica", "Bold"}}));
    with_cache([&](HINI ini) { EXPECT_TRUE(keys_of(ini, kCacheApp).empty()); });
    FcFini();
  }
}

// Names of 128 bytes or more are cut to their fields, the family at a whole
// UTF-8 character.
TEST_F(CatalogueTest, LongNamesCutToTheirFields) {
  install("long", copy_fixture("names-long.ttf", "long.ttf"));
  ASSERT_EQ(FcInit(), FcTrue);
  const auto faces = vx::test::catalogue_faces();
  ASSERT_EQ(faces.size(), 1u);
  std::string family = "Long ";
  for (int i = 0; i < 40; ++i) family += "名";
  EXPECT_EQ(faces[0].family, family);
  EXPECT_EQ(faces[0].style, "Long Style " + std::string(116, 'x'));
}

}  // namespace
