// Files the catalogue did not write: special files listed as fonts, records
// that name another file than their key, caches planted by another user or
// through a link, and a font list that the user may only read.
#include "vx.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/state.hpp"
#include "platform/platform.hpp"
#include "support/catalogue_env.hpp"
#include "support/other_user.hpp"
#include "support/profile_util.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vx::catalogue::kCacheApp;
using vx::catalogue::kRecordSize;
using vx::platform::HINI;
using vx::platform::HINI_USERPROFILE;
using vx::test::CatalogueFace;
using vx::test::CatalogueTest;
using vx::test::file_bytes;
using vx::test::key_of;
using vx::test::ScopedEnv;
using vx::test::Watchdog;
using Faces = std::vector<CatalogueFace>;

void install(const std::string& key, const std::string& value) {
  ASSERT_TRUE(vx::test::put(HINI_USERPROFILE, "PM_Fonts", key, value + '\0'));
}

// A FIFO would block FreeType's open until a writer came, a device may never
// end, a directory is no font: each is skipped at once, in the scan and in
// the query entry point.
TEST_F(CatalogueTest, SpecialFilesListedAsFontsAreSkippedAtOnce) {
  const std::string fifo = env_.dir().str("font.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string dir = env_.dir().str("font-dir.ttf");
  fs::create_directories(dir);
  const std::string font = copy_fixture("family-courier-regular.ttf", "courier.ttf");
  const Watchdog watchdog(30);
  for (const std::string& path : {fifo, std::string("/dev/zero"), dir, font}) install(path, path);
  ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_EQ(vx::test::catalogue_faces(), (Faces{{font, 0, "Courier", "Regular"}}));
  for (const std::string& path : {fifo, std::string("/dev/zero"), dir}) {
    SCOPED_TRACE(path);
    int count = -1;
    EXPECT_EQ(FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count),
              nullptr);
    EXPECT_EQ(count, 0);
  }
}

// Distributions install fonts as symbolic links: a link to a font file is
// that file, to the scan (under the link's path, its record reused by the
// next build) and to the query entry point; a dangling link is skipped.
TEST_F(CatalogueTest, FontsInstalledAsLinksAreTheFilesTheyName) {
  const std::string font = copy_fixture("family-courier-regular.ttf", "courier.ttf");
  const std::string absolute = env_.dir().str("absolute.ttf");
  const std::string relative = env_.dir().str("relative.ttf");
  const std::string chained = env_.dir().str("chained.ttf");
  const std::string dangling = env_.dir().str("dangling.ttf");
  fs::create_symlink(font, absolute);
  fs::create_symlink("courier.ttf", relative);
  fs::create_symlink(absolute, chained);
  fs::create_symlink(env_.dir().str("gone.ttf"), dangling);
  for (const std::string& link : {absolute, relative, chained, dangling}) install(link, link);
  const Faces want = {{absolute, 0, "Courier", "Regular"},
                      {relative, 0, "Courier", "Regular"},
                      {chained, 0, "Courier", "Regular"}};
  for (const char* build : {"fresh", "from the cache"}) {
    SCOPED_TRACE(build);
    ASSERT_EQ(FcInit(), FcTrue);
    EXPECT_EQ(vx::test::catalogue_faces(), want);
  }
  with_cache([&](HINI ini) { EXPECT_EQ(keys_of(ini, kCacheApp).size(), 3u); });
  for (const std::string& link : {absolute, relative, chained}) {
    SCOPED_TRACE(link);
    int count = -1;
    FcPattern* const p =
        FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(link.c_str()), 0, nullptr, &count);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(count, 1);
    FcChar8* family = nullptr;
    EXPECT_EQ(FcPatternGetString(p, FC_FAMILY, 0, &family), FcResultMatch);
    EXPECT_STREQ(reinterpret_cast<const char*>(family), "Courier");
    FcPatternDestroy(p);
  }
}

// Special files where the library looks for profiles are passed over at
// once: the cache goes to the next place, a user profile that is no file
// gives an empty catalogue.
TEST_F(CatalogueTest, SpecialFilesWhereProfilesAreLookedForArePassedOver) {
  const Watchdog watchdog(30);
  const std::string font = copy_fixture("family-courier-regular.ttf", "courier.ttf");
  install("courier", font);
  ASSERT_EQ(::mkfifo(cache_file().c_str(), 0600), 0);    // HOME
  fs::create_directories(env_.temp() + "/fccache.ini");  // TEMP
  const vx::test::ScopedCwd here(env_.dir().path());
  fs::create_symlink("/dev/zero", env_.dir().str("fccache.ini"));  // working directory
  ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_EQ(vx::test::catalogue_faces(), (Faces{{font, 0, "Courier", "Regular"}}));
  FcFini();
  EXPECT_EQ(vx::test::keys(HINI_USERPROFILE, kCacheApp), std::vector<std::string>{key_of(font, 0)});

  const std::string fifo = env_.dir().str("user.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const ScopedEnv user("USER_INI", fifo.c_str());
  ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_EQ(vx::test::catalogue_faces(), Faces{});
}

// The entry takes its path from the stored record, so a record that names
// another file (or face) than its key is not used: the face is read again
// and the record rewritten.
TEST_F(CatalogueTest, RecordNamingAnotherFaceThanItsKeyIsReadAgain) {
  const std::string font = copy_fixture("family-helvetica-regular.ttf", "helvetica.ttf");
  const std::string victim = copy_fixture("family-courier-regular.ttf", "victim.ttf");
  (void)copy_fixture("family-courier-regular.ttf", "helvetica.ttf.bak");
  install("helvetica", font);
  ASSERT_EQ(FcInit(), FcTrue);
  FcFini();
  const struct {
    const char* what;
    std::size_t offset;
    std::string bytes;
  } forgeries[] = {
      {"file", 0, victim + std::string(1, '\0')},
      {"file: the key's path and more", 0, font + ".bak" + std::string(1, '\0')},
      {"index", 624, std::string("\x07\0\0\0", 4)},
  };
  for (const auto& forged : forgeries) {
    SCOPED_TRACE(forged.what);
    with_cache([&](HINI ini) {
      auto record = stored(ini, key_of(font, 0));
      ASSERT_TRUE(record && record->size() == kRecordSize);
      std::copy(forged.bytes.begin(), forged.bytes.end(), record->begin() + forged.offset);
      ASSERT_TRUE(vx::platform::PrfWriteProfileData(ini, kCacheApp, key_of(font, 0).c_str(),
                                                    record->data(), kRecordSize));
    });
    ASSERT_EQ(FcInit(), FcTrue);
    EXPECT_EQ(vx::test::catalogue_faces(), (Faces{{font, 0, "Helvetica", "Regular"}}));
    with_cache([&](HINI ini) {
      const auto record = stored(ini, key_of(font, 0));
      ASSERT_TRUE(record && record->size() == kRecordSize);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->data())), font);
      EXPECT_EQ((*record)[624], 0);
    });
    FcFini();
  }
}

// A link planted where the cache would be created is not followed: the
// file it names is not made, and the cache goes to the next place.
TEST_F(CatalogueTest, CacheIsNeverCreatedThroughALink) {
  const std::string elsewhere = env_.dir().str("elsewhere.ini");
  fs::create_symlink(elsewhere, cache_file());
  const std::string font = copy_fixture("family-courier-regular.ttf", "courier.ttf");
  install("courier", font);
  ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_EQ(vx::test::catalogue_faces(), (Faces{{font, 0, "Courier", "Regular"}}));
  EXPECT_FALSE(fs::exists(elsewhere));
  EXPECT_TRUE(fs::is_symlink(cache_file()));
  EXPECT_TRUE(fs::is_regular_file(env_.temp() + "/fccache.ini"));
}

// Copies of fixtures in a directory that every user may read.
struct SharedFonts {
  vx::test::SharedDir dir;
  std::string copy(const std::string& name) {
    const std::string to = dir.str(name);
    fs::copy_file(vx::test::fixture(name), to);
    ::chmod(to.c_str(), 0644);
    return to;
  }
};

// A cache profile that another user made in TEMP or in the working directory
// (with our application id, writable by all, holding a record that names
// another font) is neither read nor written: the next place is used.
TEST(PlantedCache, AnotherUsersCacheIsNeitherReadNorWritten) {
  if (!vx::test::is_root())
    GTEST_SKIP() << "a file of another user can only be made by root; the suite's root run "
                    "covers this";
  SharedFonts fonts;
  const std::string font = fonts.copy("family-helvetica-regular.ttf");
  const std::string victim = fonts.copy("family-courier-regular.ttf");
  vx::test::SharedDir temp;
  vx::test::SharedDir cwd;
  vx::test::SharedDir user;

  // The forged record: valid for the font's key and status, naming another file.
  std::string record(kRecordSize, '\0');
  record.replace(0, victim.size(), victim);
  std::uint8_t status[vx::platform::kStatusSize];
  ASSERT_TRUE(vx::platform::file_status(font.c_str(), status));
  record.replace(260, sizeof status, reinterpret_cast<const char*>(status), sizeof status);
  record.replace(368, 6, "Forged");
  record.replace(496, 7, "Regular");
  const auto plant = [&](const std::string& where) {
    vx::test::Ini ini(where);
    ASSERT_TRUE(vx::test::put(ini.get(), kCacheApp, key_of(font, 0), record));
    ASSERT_TRUE(ini.close());
    ::chmod(where.c_str(), 0666);
  };
  const std::string in_temp = temp.str("fccache.ini");
  const std::string in_cwd = cwd.str("fccache.ini");
  plant(in_temp);
  const std::string temp_bytes = file_bytes(in_temp);

  for (const bool also_in_cwd : {false, true}) {
    SCOPED_TRACE(also_in_cwd ? "planted in TEMP and the working directory" : "planted in TEMP");
    if (also_in_cwd) plant(in_cwd);
    const std::string cwd_bytes = also_in_cwd ? file_bytes(in_cwd) : std::string();
    vx::test::as_unprivileged([&] {
      ScopedEnv home("HOME", nullptr);
      ScopedEnv tmp("TEMP", temp.str().c_str());
      ScopedEnv ini("USER_INI", user.str("user.ini").c_str());
      vx::test::ScopedCwd here(cwd.str());
      install("helvetica", font);
      ASSERT_EQ(FcInit(), FcTrue);
      EXPECT_EQ(vx::test::catalogue_faces(), (Faces{{font, 0, "Helvetica", "Regular"}}));
      FcFini();
      if (also_in_cwd) {
        // No file could be ours: the records went to the user profile.
        EXPECT_EQ(vx::test::keys(HINI_USERPROFILE, kCacheApp),
                  std::vector<std::string>{key_of(font, 0)});
      } else {
        EXPECT_TRUE(fs::is_regular_file(in_cwd));
        struct stat st {};
        ASSERT_EQ(::stat(in_cwd.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, ::geteuid());
      }
    });
    EXPECT_EQ(file_bytes(in_temp), temp_bytes);
    if (also_in_cwd) {
      EXPECT_EQ(file_bytes(in_cwd), cwd_bytes);
    }
    std::error_code ec;
    fs::remove(in_cwd, ec);
  }
}

// An administrator's font list in a directory that users may not write: the
// catalogue lists its fonts, and nothing is created beside it.
TEST(ReadOnlyFontList, CatalogueListsTheFontsOfAReadOnlyUserProfile) {
  SharedFonts fonts;
  const std::string font = fonts.copy("family-courier-regular.ttf");
  vx::test::as_unprivileged([&] {
    vx::test::TestEnv env;
    const std::string etc = env.dir().str("etc");
    fs::create_directories(etc);
    const std::string list = etc + "/fonts.ini";
    {
      vx::test::Ini ini(list);
      ASSERT_TRUE(vx::test::put(ini.get(), "PM_Fonts", "courier", font + '\0'));
    }
    ::chmod(etc.c_str(), 0555);
    ScopedEnv user("USER_INI", list.c_str());
    ASSERT_EQ(FcInit(), FcTrue);
    EXPECT_EQ(vx::test::catalogue_faces(), (Faces{{font, 0, "Courier", "Regular"}}));
    FcFini();
    EXPECT_EQ(std::distance(fs::directory_iterator(etc), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_regular_file(env.home() + "/fccache.ini"));
    ::chmod(etc.c_str(), 0755);
  });
}

}  // namespace
