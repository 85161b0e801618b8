// The user profile: which file stands for it, and what it does when that
// file cannot be opened.
#include "vx.hpp"

#include "platform/platform.hpp"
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

using namespace vx::platform;
using vx::test::file_bytes;
using vx::test::get;
using vx::test::Ini;
using vx::test::keys;
using vx::test::put;
using vx::test::ScopedEnv;
using Names = std::vector<std::string>;

// A fixed handle that needs no open call. The environment decides which file it stands for, so the
// tests below steer it with ScopedEnv.
constexpr HINI kUser = HINI_USERPROFILE;

// The handle stays the same while USER_INI changes, so a file or value remembered from the first
// block would show in the second. The key is the same in both files and only its value differs.
TEST(UserProfile, IsTheFileNamedByUserIniAtEachCall) {
  vx::test::TestEnv env;
  const std::string first = env.dir().str("first.ini");
  const std::string second = env.dir().str("second.ini");
  {
    ScopedEnv user("USER_INI", first.c_str());
    ASSERT_TRUE(put(kUser, "PM_Fonts", "SERIF", "first"));
    EXPECT_EQ(get(kUser, "PM_Fonts", "SERIF"), "first");
  }
  {
    // OS/2 separators in USER_INI as well.
    const std::string os2 = env.dir().str() + "\\second.ini";
    ScopedEnv user("USER_INI", os2.c_str());
    EXPECT_EQ(get(kUser, "PM_Fonts", "SERIF"), std::nullopt);
    ASSERT_TRUE(put(kUser, "PM_Fonts", "SERIF", "second"));
  }
  // Both files are opened by name, past the user profile, to prove that each write landed in its
  // own file.
  Ini a(first);
  Ini b(second);
  EXPECT_EQ(get(a.get(), "PM_Fonts", "SERIF"), "first");
  EXPECT_EQ(get(b.get(), "PM_Fonts", "SERIF"), "second");
}

TEST(UserProfile, DefaultsToTheConfigurationDirectory) {
  vx::test::TestEnv env;
  ScopedEnv no_user_ini("USER_INI", nullptr);
  const std::string under_home = env.home() + "/.config/vornelix/user.ini";
  ASSERT_TRUE(put(kUser, "PM_Fonts", "K", "home"));
  EXPECT_TRUE(std::filesystem::is_regular_file(under_home));

  // The test makes neither "xdg" nor "nested", so the write has to create the directories on the
  // way. A USER_INI in a missing directory is treated differently: there the write fails and
  // creates nothing.
  const std::string config = env.dir().str("xdg/nested");
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", config.c_str());
    ASSERT_TRUE(put(kUser, "PM_Fonts", "K", "xdg"));
    EXPECT_TRUE(std::filesystem::is_regular_file(config + "/vornelix/user.ini"));
  }
  {
    ScopedEnv relative("XDG_CONFIG_HOME", "relative/dir");  // not absolute: ignored
    // The value tells which file answered: "home" was written under HOME and "xdg" under the
    // configuration directory.
    EXPECT_EQ(get(kUser, "PM_Fonts", "K"), "home");
  }
  ScopedEnv empty("USER_INI", "");  // empty counts as unset
  EXPECT_EQ(get(kUser, "PM_Fonts", "K"), "home");
}

TEST(UserProfile, WritesAreCommittedOnReturn) {
  vx::test::TestEnv env;
  ASSERT_TRUE(put(kUser, "PM_Fonts", "SERIF", "\\PSFONTS\\SERIF.PFB"));
  // A second handle on the file while the user profile is still in use: it can see the value only
  // if the write has already been committed.
  Ini same_file(env.user_ini());
  ASSERT_TRUE(same_file.is_open());
  EXPECT_EQ(get(same_file.get(), "PM_Fonts", "SERIF"), "\\PSFONTS\\SERIF.PFB");
  EXPECT_EQ(PrfCloseProfile(kUser), 0);  // never closed
  EXPECT_EQ(get(kUser, "PM_Fonts", "SERIF"), "\\PSFONTS\\SERIF.PFB");
}

// Shared by the failure cases below. Reads must behave as on an empty profile and set no error, so
// a caller that only reads needs no special handling; only writes report the failure.
void expect_reads_as_empty_and_refuses_writes() {
  char list[4] = {'X', 'X', 'X', 'X'};
  // An empty key list is a lone NUL, hence length 1. The 'X' fill shows that this byte was really
  // written.
  EXPECT_EQ(PrfQueryProfileString(kUser, "PM_Fonts", nullptr, nullptr, list, sizeof list), 1u);
  EXPECT_EQ(WinGetLastError(1), NO_ERROR);
  EXPECT_EQ(list[0], '\0');
  char value[16];
  // The default is returned with its terminator counted: 4 characters and a NUL make 5.
  EXPECT_EQ(PrfQueryProfileString(kUser, "PM_Fonts", "SERIF", "none", value, sizeof value), 5u);
  EXPECT_STREQ(value, "none");
  EXPECT_EQ(get(kUser, "PM_Fonts", "SERIF"), std::nullopt);
  EXPECT_FALSE(put(kUser, "PM_Fonts", "SERIF", "x"));
}

TEST(UserProfile, WhenItCannotBeOpenedReadsAreEmptyAndWritesFail) {
  vx::test::TestEnv env;
  {
    SCOPED_TRACE("USER_INI in a missing directory");
    const std::string missing = env.dir().str("missing/user.ini");
    ScopedEnv user("USER_INI", missing.c_str());
    expect_reads_as_empty_and_refuses_writes();
    // The refused write must not have made the directory either.
    EXPECT_FALSE(std::filesystem::exists(env.dir().str("missing")));
  }
  {
    SCOPED_TRACE("no USER_INI and no HOME");
    ScopedEnv user("USER_INI", nullptr);
    ScopedEnv home("HOME", nullptr);
    expect_reads_as_empty_and_refuses_writes();
  }
  // And once the file can be opened, it is.
  ASSERT_TRUE(put(kUser, "PM_Fonts", "SERIF", "x"));
  // The handle failed twice above and works again here, so a failure to open is not held against
  // later calls.
  EXPECT_EQ(keys(kUser, "PM_Fonts"), Names{"SERIF"});
}

TEST(UserProfile, WriteProtectedFileServesReads) {
  // Permission bits do not stop root, so the refusal can only be observed as an ordinary user.
  vx::test::as_unprivileged([] {
    vx::test::TestEnv env;
    // Puts the default user profile to use first, so that the key list below would show SERIF if
    // the handle stayed on that file.
    ASSERT_TRUE(put(kUser, "PM_Fonts", "SERIF", "x"));
    const std::string other = env.dir().str("readonly.ini");
    {
      Ini ini(other);
      ASSERT_TRUE(put(ini.get(), "PM_Fonts", "MONO", "y"));
    }
    ::chmod(other.c_str(), 0400);
    const std::string before = file_bytes(other);
    ScopedEnv user("USER_INI", other.c_str());
    EXPECT_EQ(get(kUser, "PM_Fonts", "MONO"), "y");
    EXPECT_EQ(keys(kUser, "PM_Fonts"), Names{"MONO"});
    // The key exists already: replacing a value is refused just like adding one, and the old bytes
    // remain.
    EXPECT_FALSE(put(kUser, "PM_Fonts", "MONO", "z"));
    EXPECT_EQ(file_bytes(other), before);
  });
}

}  // namespace
