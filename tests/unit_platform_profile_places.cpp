// Profiles where users keep them: one complete file at rest, profiles of an
// earlier version in WAL mode, read-only places, files of other users, and
// links planted where a profile will be made.
#include "vx.hpp"

#include "platform/platform.hpp"
#include "support/other_user.hpp"
#include "support/profile_util.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vx::platform;
using vx::test::file_bytes;
using vx::test::get;
using vx::test::Ini;
using vx::test::keys;
using vx::test::put;
using vx::test::ScopedEnv;
using Names = std::vector<std::string>;

constexpr char kApp[] = "PM_Fonts";
constexpr HINI kUser = HINI_USERPROFILE;

std::vector<std::string> side_files(const std::string& profile) {
  std::vector<std::string> found;
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(profile + suffix, ec))) found.push_back(profile + suffix);
  }
  return found;
}

std::set<std::string> listing(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The keys of app in a copy of the file, opened as a profile of its own.
Names keys_of_copy(const std::string& profile, const std::string& copy) {
  fs::copy_file(profile, copy, fs::copy_options::overwrite_existing);
  Ini ini(copy);
  EXPECT_TRUE(ini.is_open());
  return keys(ini.get(), kApp);
}

// The journal mode that the database header records: 1 rollback, 2 WAL.
int header_journal_mode(const std::string& profile) {
  const std::string bytes = file_bytes(profile);
  return bytes.size() >= 100 ? bytes[18] : -1;
}

Names numbered(int n, const std::string& prefix = "k") {
  Names names;
  for (int i = 0; i < n; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

// Puts the profile into WAL mode as an earlier version did, and has a child
// write one more key in that mode and die without closing, so that the
// write lives only in the -wal file.
void leave_in_wal_mode(const std::string& profile, const std::string& key_in_wal) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(profile.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      ::_exit(1);
    const std::string sql =
        "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
        "INSERT INTO profile_entry(app, key, value) VALUES('PM_Fonts', '" +
        key_in_wal + "', x'00')";
    ::_exit(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(header_journal_mode(profile), 2);
  ASSERT_TRUE(fs::exists(profile + "-wal"));
}

// After every kind of write returns, the profile is the file alone, and a
// copy of that file holds everything written so far.
TEST(ProfileAtRest, EveryCommittedWriteIsInTheFileAlone) {
  vx::test::TestEnv env;
  const std::string user = env.user_ini();
  const std::string copy = env.dir().str("copy.ini");

  ASSERT_TRUE(put(kUser, kApp, "k0", "v"));  // creates the user profile
  EXPECT_EQ(side_files(user), Names{});
  EXPECT_EQ(keys_of_copy(user, copy), numbered(1));
  EXPECT_EQ(header_journal_mode(user), 1);

  {
    ProfileBatch batch(kUser);
    for (int i = 1; i < 300; ++i) ASSERT_TRUE(put(kUser, kApp, "k" + std::to_string(i), "v"));
    // Collected, seen through the handle, not yet in the file.
    EXPECT_EQ(keys(kUser, kApp).size(), 300u);
    EXPECT_EQ(keys_of_copy(user, copy), numbered(1));
    EXPECT_TRUE(batch.commit());
  }
  EXPECT_EQ(side_files(user), Names{});
  EXPECT_EQ(keys_of_copy(user, copy), numbered(300));

  const std::string file = env.dir().str("file.ini");
  {
    Ini ini(file);
    ASSERT_TRUE(ini.is_open());
    for (const std::string& k : numbered(50)) ASSERT_TRUE(put(ini.get(), kApp, k, "v"));
    ASSERT_TRUE(ini.close());
  }
  EXPECT_EQ(side_files(file), Names{});
  EXPECT_EQ(keys_of_copy(file, copy), numbered(50));
  // A profile made by name is readable by its owner alone.
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ProfileAtRest, WalProfileOfAnEarlierVersionIsSwitchedBackWhole) {
  vx::test::TestEnv env;
  const std::string profile = env.dir().str("old.ini");
  {
    Ini ini(profile);
    for (const std::string& k : numbered(3)) ASSERT_TRUE(put(ini.get(), kApp, k, "v"));
  }
  leave_in_wal_mode(profile, "k3");
  {
    Ini ini(profile);
    ASSERT_TRUE(ini.is_open());
    EXPECT_EQ(keys(ini.get(), kApp), numbered(4));
  }
  EXPECT_EQ(header_journal_mode(profile), 1);
  EXPECT_EQ(side_files(profile), Names{});
  EXPECT_EQ(keys_of_copy(profile, env.dir().str("copy.ini")), numbered(4));
}

// An administrator's font list that users may read but not change: reads
// are served, a write fails as read-only, and nothing appears beside it. A
// WAL-mode one is read through a URI, whose name must escape what a URI
// reads as its own ('#', '?', '%').
TEST(ProfileReadOnly, ReadOnlyDirectoryOrFileServesReadsAndRefusesWrites) {
  vx::test::as_unprivileged([] {
    enum Place { kDirectory, kFile, kWalInDirectory, kWalInOddlyNamedDirectory };
    for (const Place place : {kDirectory, kFile, kWalInDirectory, kWalInOddlyNamedDirectory}) {
      SCOPED_TRACE(place);
      vx::test::TestEnv env;
      const std::string dir =
          env.dir().str(place == kWalInOddlyNamedDirectory ? "etc #1?a=b%20" : "etc");
      fs::create_directories(dir);
      const std::string profile = dir + "/user.ini";
      {
        Ini ini(profile);
        ASSERT_TRUE(put(ini.get(), kApp, "a", "/fonts/a.ttf"));
        ASSERT_TRUE(put(ini.get(), kApp, "b", "/fonts/b.ttf"));
      }
      if (place == kWalInDirectory || place == kWalInOddlyNamedDirectory) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(profile.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(header_journal_mode(profile), 2);
      }
      ASSERT_EQ(
          ::chmod(place == kFile ? profile.c_str() : dir.c_str(), place == kFile ? 0444 : 0555), 0);
      const std::string bytes = file_bytes(profile);
      const auto before = listing(dir);

      ScopedEnv user("USER_INI", profile.c_str());
      EXPECT_EQ(user_profile_state(), kErrorReadOnly);
      EXPECT_EQ(keys(kUser, kApp), (Names{"a", "b"}));
      EXPECT_EQ(get(kUser, kApp, "a"), "/fonts/a.ttf");
      EXPECT_FALSE(put(kUser, kApp, "c", "/fonts/c.ttf"));
      EXPECT_EQ(WinGetLastError(1), kErrorReadOnly);
      {
        ProfileBatch batch(kUser);
        EXPECT_FALSE(put(kUser, kApp, "c", "/fonts/c.ttf"));
        EXPECT_TRUE(batch.commit());  // nothing was collected
      }
      // A profile opened by name must take writes: refused here.
      EXPECT_EQ(PrfOpenProfile(1, profile.c_str()), kNoProfile);
      EXPECT_EQ(WinGetLastError(1), kErrorReadOnly);
      EXPECT_EQ(keys(kUser, kApp), (Names{"a", "b"}));
      EXPECT_EQ(file_bytes(profile), bytes);
      EXPECT_EQ(listing(dir), before);
      ::chmod(dir.c_str(), 0755);
      ::chmod(profile.c_str(), 0644);
    }
  });
}

// A profile file that another user made where ours would be (TEMP is shared),
// or a journal of theirs beside ours, is neither read nor written. The user
// profile itself may be someone else's.
TEST(ProfileOwnership, AnotherUsersProfileOrJournalIsNeitherReadNorWritten) {
  if (!vx::test::is_root())
    GTEST_SKIP() << "a file of another user can only be made by root; the suite's root run "
                    "covers this";
  vx::test::SharedDir shared;
  const std::string planted = shared.str("fccache.ini");
  const std::string ours = shared.str("ours.ini");
  const std::string admin = shared.str("admin.ini");
  for (const std::string& p : {planted, ours, admin}) {
    Ini ini(p);
    ASSERT_TRUE(put(ini.get(), kApp, "planted", "x"));
  }
  ::chmod(planted.c_str(), 0666);
  ::chmod(admin.c_str(), 0644);
  ASSERT_EQ(::chown(ours.c_str(), vx::test::kNobody, vx::test::kNobody), 0);
  vx::test::write_file_bytes(ours + "-journal", std::string(512, 'J'));  // root's
  const std::string planted_bytes = file_bytes(planted);
  const std::string ours_bytes = file_bytes(ours);

  vx::test::as_unprivileged([&] {
    EXPECT_EQ(PrfOpenProfile(1, planted.c_str()), kNoProfile);
    EXPECT_EQ(WinGetLastError(1), kErrorNotOwned);
    EXPECT_EQ(PrfOpenProfile(1, ours.c_str()), kNoProfile);
    EXPECT_EQ(WinGetLastError(1), kErrorNotOwned);
    ScopedEnv user("USER_INI", admin.c_str());
    EXPECT_EQ(keys(kUser, kApp), Names{"planted"});
    EXPECT_EQ(user_profile_state(), kErrorReadOnly);
  });
  EXPECT_EQ(file_bytes(planted), planted_bytes);
  EXPECT_EQ(file_bytes(ours), ours_bytes);
  EXPECT_EQ(file_bytes(ours + "-journal"), std::string(512, 'J'));
}

// A link planted where a profile will be made, or beside one as its journal,
// cannot point our writes elsewhere; a profile opened by name is never a link.
TEST(ProfileOpen, NeverThroughASymbolicLink) {
  vx::test::TestEnv env;
  const std::string target = env.dir().str("target.ini");
  const std::string link = env.dir().str("link.ini");
  fs::create_symlink(target, link);
  EXPECT_EQ(PrfOpenProfile(1, link.c_str()), kNoProfile);
  EXPECT_FALSE(fs::exists(target));

  {
    Ini ini(target);
    ASSERT_TRUE(put(ini.get(), kApp, "k", "v"));
  }
  const std::string bytes = file_bytes(target);
  EXPECT_EQ(PrfOpenProfile(1, link.c_str()), kNoProfile);

  const std::string victim = env.dir().str("victim");
  vx::test::write_file_bytes(victim, "precious");
  fs::create_symlink(victim, target + "-journal");
  EXPECT_EQ(PrfOpenProfile(1, target.c_str()), kNoProfile);
  EXPECT_EQ(file_bytes(target), bytes);
  EXPECT_EQ(file_bytes(victim), "precious");
}

}  // namespace
