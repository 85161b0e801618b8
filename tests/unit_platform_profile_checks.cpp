// The checks a profile passes before SQLite reads or writes it, as a build
// meets them: special files beside it, side files of the profile's owner,
// the immutable name of a WAL profile, the snapshot of one build, and a key
// index that is damaged while the rows are intact.
#include "vx.hpp"

#include "catalogue/cache_profile.hpp"
#include "platform/platform.hpp"
#include "support/catalogue_env.hpp"
#include "support/other_user.hpp"
#include "support/profile_util.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vx::platform::HINI_USERPROFILE;
using vx::test::CatalogueTest;
using vx::test::file_bytes;
using Names = std::vector<std::string>;

std::vector<std::string> files_of(const std::vector<vx::test::CatalogueFace>& faces) {
  std::vector<std::string> out;
  for (const auto& f : faces) out.push_back(f.file + "#" + std::to_string(f.index));
  return out;
}

// A FIFO where SQLite would look for a hot journal (of the user profile, of
// the cache in HOME) would block SQLite's open of it for ever: the profile is
// passed over and FcInit returns at once.
TEST_F(CatalogueTest, FifoAsAJournalIsPassedOverAtOnce) {
  for (const bool user_profile : {true, false}) {
    SCOPED_TRACE(user_profile ? "journal of the user profile" : "journal of the cache");
    install("helvetica", vx::test::fixture("family-helvetica-regular.ttf"));
    ASSERT_EQ(FcInit(), FcTrue);
    FcFini();
    vx::platform::profiles_release_memory(true);
    const std::string journal = (user_profile ? env_.user_ini() : cache_file()) + "-journal";
    ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::alarm(10);  // a blocked open ends the child by SIGALRM
      const bool ok = FcInit() == FcTrue;
      const bool listed = vx::catalogue::current().first_entry != nullptr;
      ::_exit(ok && listed != user_profile ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status))
        << "FcInit blocked on the FIFO (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fs::remove(journal);
  }
}

// An administrator's user profile, with a journal of its own beside it: both
// belong to another user than this process, and the fonts are read.
TEST_F(CatalogueTest, SideFilesOfTheProfilesOwnerAreRead) {
  if (!vx::test::is_root())
    GTEST_SKIP() << "files of another user can only be made by root; the suite's root run "
                    "covers this";
  install("helvetica", vx::test::fixture("family-helvetica-regular.ttf"));
  vx::platform::profiles_release_memory(true);
  const std::string journal = env_.user_ini() + "-journal";
  vx::test::write_file_bytes(journal, "");  // not hot: an empty journal
  for (const std::string& f : {env_.user_ini(), journal})
    ASSERT_EQ(::chown(f.c_str(), vx::test::kNobody, vx::test::kNobody), 0);
  ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_EQ(vx::test::catalogue_faces().size(), 1u);
}

// Two builds in one process while another process adds a font between them:
// the second build reads the list afresh.
TEST_F(CatalogueTest, SecondBuildSeesAnotherProcessesChangeOfTheFontList) {
  install("helvetica", vx::test::fixture("family-helvetica-regular.ttf"));
  ASSERT_EQ(FcInit(), FcTrue);
  ASSERT_EQ(vx::test::catalogue_faces().size(), 1u);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const std::string path = vx::test::fixture("collection-3.ttc");
    ::_exit(vx::platform::PrfWriteProfileData(HINI_USERPROFILE, "PM_Fonts", "collection",
                                              path.c_str(),
                                              static_cast<vx::platform::ULONG>(path.size() + 1))
                ? 0
                : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(FcInit(), FcTrue);  // no FcFini between: the same connection
  EXPECT_EQ(vx::test::catalogue_faces().size(), 4u);
}

// ---- A damaged key index -----------------------------------------------------

// Changes one byte of `key` in the profile's key index, leaving the rows (and
// every b-tree) sound: the quick check passes, the full check does not.
void damage_key_index(const std::string& profile, const std::string& key) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(profile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::int64_t root = 0, page_size = 0;
  const auto int_of = [&](const char* sql, std::int64_t& out) {
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    out = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
  };
  int_of("SELECT rootpage FROM sqlite_master WHERE type = 'index'", root);
  int_of("PRAGMA page_size", page_size);
  sqlite3_close(db);
  std::string bytes = file_bytes(profile);
  const std::size_t page = static_cast<std::size_t>((root - 1) * page_size);
  const std::size_t at = bytes.find(key, page);
  ASSERT_TRUE(at != std::string::npos && at < page + static_cast<std::size_t>(page_size));
  bytes[at + key.size() - 1] ^= 1;
  vx::test::write_file_bytes(profile, bytes);
}

// A cache whose index is damaged serves the build right (its reads walk the
// table) and takes none of the build's writes; the next build passes it over
// for the next candidate.
TEST_F(CatalogueTest, CacheWithADamagedKeyIndexServesReadsTakesNoWriteAndIsPassedOver) {
  const std::string helvetica = vx::test::fixture("family-helvetica-regular.ttf");
  install("helvetica", helvetica);
  install("collection", vx::test::fixture("collection-3.ttc"));
  ASSERT_EQ(FcInit(), FcTrue);
  FcFini();
  damage_key_index(cache_file(), helvetica + "\\0000");
  const std::string damaged = file_bytes(cache_file());

  install("lang", vx::test::fixture("names-lang.ttf"));  // a record to write
  ASSERT_EQ(FcInit(), FcTrue);
  const auto faces = vx::test::catalogue_faces();
  ASSERT_EQ(faces.size(), 5u);
  FcFini();
  EXPECT_EQ(file_bytes(cache_file()), damaged);

  const std::string next = env_.temp() + "/fccache.ini";
  ASSERT_FALSE(fs::exists(next));
  ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_EQ(files_of(vx::test::catalogue_faces()), files_of(faces));
  FcFini();
  EXPECT_EQ(file_bytes(cache_file()), damaged);
  const auto ini = vx::platform::PrfOpenProfile(1, next.c_str());
  ASSERT_NE(ini, vx::platform::kNoProfile);
  EXPECT_EQ(vx::test::keys(ini, vx::catalogue::kCacheApp).size(), 5u);
  vx::platform::PrfCloseProfile(ini);
}

// The user profile with a damaged index: its list is read whole, and the
// first write fails as damaged, writing nothing.
TEST_F(CatalogueTest, UserProfileWithADamagedKeyIndexRefusesItsFirstWrite) {
  for (const char* k : {"a", "b", "c"}) install(k, std::string("/fonts/") + k + ".ttf");
  vx::platform::profiles_release_memory(true);
  damage_key_index(env_.user_ini(), "PM_Fontsb");
  const std::string damaged = file_bytes(env_.user_ini());
  {
    const vx::platform::ProfileReadScope reads(HINI_USERPROFILE);
    EXPECT_EQ(vx::test::keys(HINI_USERPROFILE, "PM_Fonts"), (Names{"a", "b", "c"}));
    EXPECT_EQ(vx::test::get(HINI_USERPROFILE, "PM_Fonts", "b"), std::string("/fonts/b.ttf") + '\0');
  }
  EXPECT_FALSE(vx::test::put(HINI_USERPROFILE, "PM_Fonts", "d", "/fonts/d.ttf"));
  EXPECT_EQ(vx::platform::WinGetLastError(1), vx::platform::kErrorDamaged);
  EXPECT_EQ(vx::platform::user_profile_state(), vx::platform::kErrorDamaged);
  EXPECT_EQ(file_bytes(env_.user_ini()), damaged);
}

}  // namespace

// A table that SQLite takes for ours, under a name that differs from ours in
// letter case, is ours: with its key index damaged, the profile is read but
// takes no write; sound, it takes writes as any profile.
// Makes a database of our application id with `sql` run in it.
void make_database(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, ("PRAGMA application_id = 1447974961;" + sql).c_str(), nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

constexpr char kCasedTable[] =
    "CREATE TABLE profile_eNtry(app TEXT NOT NULL, key TEXT NOT NULL, value BLOB NOT NULL, "
    "PRIMARY KEY(app, key)); INSERT INTO profile_eNtry VALUES('app', 'a', x'31'), "
    "('app', 'b', x'32'), ('app', 'c', x'33');";

TEST(ProfileChecks, TableNamedInAnotherCaseIsCheckedAsOurs) {
  for (const bool damaged : {true, false}) {
    SCOPED_TRACE(damaged ? "damaged key index" : "sound");
    vx::test::TestEnv env;
    const std::string file = env.dir().str("cased.ini");
    make_database(file, kCasedTable);
    if (damaged) damage_key_index(file, "appb");
    const std::string before = file_bytes(file);
    vx::test::Ini ini(file);
    ASSERT_TRUE(ini.is_open());
    {
      const vx::platform::ProfileReadScope reads(ini.get());
      EXPECT_EQ(vx::test::keys(ini.get(), "app"), (Names{"a", "b", "c"}));
      EXPECT_EQ(vx::test::get(ini.get(), "app", "b"), "2");
    }
    EXPECT_TRUE(vx::test::put(ini.get(), "app", "d", "4"));  // collected
    EXPECT_EQ(ini.close(), !damaged);
    if (damaged) {
      EXPECT_EQ(vx::platform::WinGetLastError(1), vx::platform::kErrorDamaged);
      EXPECT_EQ(file_bytes(file), before);
    } else {
      vx::test::Ini again(file);
      EXPECT_EQ(vx::test::keys(again.get(), "app"), (Names{"a", "b", "c", "d"}));
    }
  }
}

// Such a table is found, not made: a user profile that may not be written,
// whose table is named in another case, serves its list.
TEST(ProfileChecks, ReadOnlyProfileWithItsTableNamedInAnotherCaseIsRead) {
  vx::test::as_unprivileged([] {
    vx::test::TestEnv env;
    const std::string etc = env.dir().str("etc"), file = etc + "/fonts.ini";
    fs::create_directories(etc);
    make_database(file, kCasedTable);
    fs::permissions(etc, fs::perms::owner_read | fs::perms::owner_exec);
    vx::test::ScopedEnv user("USER_INI", file.c_str());
    EXPECT_EQ(vx::test::keys(HINI_USERPROFILE, "app"), (Names{"a", "b", "c"}));
    EXPECT_EQ(vx::platform::user_profile_state(), vx::platform::kErrorReadOnly);
    vx::platform::profiles_release_memory(true);
    fs::permissions(etc, fs::perms::owner_all);
  });
}

// A file of ours that holds something other than our table is not taken as
// one with nothing to check when the table is made in it: damage elsewhere in
// the file (another table's index) keeps the write out.
TEST(ProfileChecks, FileWithOtherContentHasItsFullCheckBeforeTheFirstWrite) {
  vx::test::TestEnv env;
  const std::string file = env.dir().str("other.ini");
  make_database(file,
                "CREATE TABLE other(name TEXT PRIMARY KEY); INSERT INTO other VALUES('alpha'), "
                "('bravo'), ('charlie');");
  damage_key_index(file, "bravo");
  vx::test::Ini ini(file);
  ASSERT_TRUE(ini.is_open());
  EXPECT_TRUE(vx::test::put(ini.get(), "app", "k", "v"));  // collected
  EXPECT_FALSE(ini.close());
  EXPECT_EQ(vx::platform::WinGetLastError(1), vx::platform::kErrorDamaged);
}
