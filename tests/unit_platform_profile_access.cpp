// The typed profile calls: failures as values (the last error untouched),
// keys that stay whole while the application changes, and the Prf* shells
// reporting the same failures.
#include "vx.hpp"

#include "platform/platform.hpp"
#include "platform/profile_access.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vx::platform;

TEST(ProfileAccess, FailuresAreValuesAndTheLastErrorIsLeftAlone) {
  vx::test::TestEnv env;
  const ProfileResult<HINI> ini = profile_open(env.dir().str("p.ini").c_str());
  ASSERT_TRUE(ini);
  // The explicit length keeps the embedded NUL: 3 + 1 + 3 = 7 bytes. Built from the literal alone,
  // the view would end after "one".
  EXPECT_EQ(profile_write(*ini, "App", "a", std::string_view("one\0two", 7)),
            ProfileFailure::kNone);
  // A default string_view has a null data pointer and length 0, and is still accepted as a value.
  EXPECT_EQ(profile_write(*ini, "App", "b", std::string_view()), ProfileFailure::kNone);

  const ProfileResult<std::string> a = profile_value(*ini, "App", "a");
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, std::string("one\0two", 7));
  // The calls run while this array is being built, so the loop below only compares stored results.
  // They need the profile open and key "a" written, or the absent-key and absent-app rows would
  // prove little.
  const struct {
    const char* what;
    ProfileFailure got, want;
  } cases[] = {
      {"absent key", profile_value(*ini, "App", "c").failure(), ProfileFailure::kNotFound},
      {"absent app", profile_value(*ini, "Other", "a").failure(), ProfileFailure::kNotFound},
      {"empty app", profile_keys(*ini, "").failure(), ProfileFailure::kInvalidArgument},
      {"null key", profile_write(*ini, "App", nullptr, "x"), ProfileFailure::kInvalidArgument},
      {"unknown handle", profile_value(12345, "App", "a").failure(),
       ProfileFailure::kInvalidHandle},
      {"close the user profile", profile_close(HINI_USERPROFILE), ProfileFailure::kInvalidHandle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.want);
  }
  EXPECT_EQ(WinGetLastError(0), NO_ERROR);  // no typed call reports through it

  // The shells report the same failures through the last error.
  ULONG length = 0;
  EXPECT_EQ(PrfQueryProfileData(*ini, "App", "c", nullptr, &length), 0);
  EXPECT_EQ(WinGetLastError(0), error_of(ProfileFailure::kNotFound));
  // Key "a" exists, so the failure is now about room: there is no buffer for its 7 bytes.
  EXPECT_EQ(PrfQueryProfileData(*ini, "App", "a", nullptr, &length), 0);
  EXPECT_EQ(WinGetLastError(0), error_of(ProfileFailure::kTooSmall));
  EXPECT_EQ(error_of(ProfileFailure::kTooSmall), PMERR_BUFFER_TOO_SMALL);

  EXPECT_EQ(profile_close(*ini), ProfileFailure::kNone);
  // The first close ends the handle, so a second one is reported as a failure and not ignored.
  EXPECT_EQ(profile_close(*ini), ProfileFailure::kInvalidHandle);
}

TEST(ProfileAccess, KeysAreACopyInKeyListOrder) {
  vx::test::TestEnv env;
  const ProfileResult<HINI> ini = profile_open(env.dir().str("p.ini").c_str());
  ASSERT_TRUE(ini);
  // Sorted order would put "zeta" last, so a match shows that keys come back as written. "Alpha"
  // and "alpha" must stay two keys.
  const std::vector<std::string> written = {"zeta", "Alpha", "alpha", "mid dle"};
  for (const std::string& k : written)
    ASSERT_EQ(profile_write(*ini, "App", k.c_str(), "v"), ProfileFailure::kNone);
  const ProfileResult<ProfileKeys> keys = profile_keys(*ini, "App");
  ASSERT_TRUE(keys);
  // Deleting while walking changes nothing of the walk.
  std::vector<std::string> seen;
  for (const std::string_view k : *keys) {
    seen.emplace_back(k);
    // The view points into the copy held by keys, so it outlives the deleted row. Passing data()
    // without a length relies on each key in that copy ending in a NUL.
    EXPECT_EQ(profile_delete(*ini, "App", k.data()), ProfileFailure::kNone);
  }
  EXPECT_EQ(seen, written);
  const ProfileResult<ProfileKeys> after = profile_keys(*ini, "App");
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->empty());
  // An application never written gives an empty list, not kNotFound as profile_value does; only an
  // empty name is an invalid argument.
  EXPECT_TRUE(profile_keys(*ini, "No Such App")->empty());
  EXPECT_EQ(profile_close(*ini), ProfileFailure::kNone);
}

}  // namespace
