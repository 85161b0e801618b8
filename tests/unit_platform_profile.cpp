// File profiles: values, key order and names, the key list and its cut, the
// last error, argument checks, and which files open.
#include "vx.hpp"

#include "platform/platform.hpp"
#include "platform/profile_store.hpp"
#include "support/other_user.hpp"
#include "support/profile_util.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace vx::platform;
using vx::test::erase;
using vx::test::file_bytes;
using vx::test::get;
using vx::test::Ini;
using vx::test::keys;
using vx::test::put;
using Names = std::vector<std::string>;

// Most tests file their keys under this name. The others, such as "Other" or "PM_Fonts", keep a
// second list apart from it or stand for a different use.
constexpr char kApp[] = "PM_Fonts_Vornelix_Cache_v1.3_with_GCC";

// Byte i is i * 7 cut to eight bits. As 7 is odd, the pattern runs through 256 different values
// before it repeats, so the record holds NULs (at 0, 256 and 512) and bytes above 127. A value
// treated as a C string or as text would not survive.
std::string record_632() {
  std::string r(632, '\0');
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<char>(i * 7);
  return r;
}

// The same comparisons run through the writing handle and again after a close and reopen, so a
// value that is right in memory but stored wrongly fails only in the second round.
TEST(ProfileValues, BinaryValuesRoundTripBeforeAndAfterClose) {
  vx::test::TestEnv env;
  const std::string name = env.dir().str("p.ini");
  const struct {
    const char* key;
    // Held as a string with its own length, because several values contain NULs and a plain
    // pointer would end at the first one.
    std::string value;
  } cases[] = {
      {"empty", ""},
      {"nul", std::string(1, '\0')},
      {"inner-nuls", std::string("a\0b\0\0c", 6)},
      {"record", record_632()},
      {"all-bytes",
       [] {
         std::string s;
         // The counter is an int: a char cannot hold 256, so a char counter would never end the
         // loop.
         for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
         return s;
       }()},
  };
  {
    Ini ini(name);
    ASSERT_TRUE(ini.is_open());
    for (const auto& c : cases) ASSERT_TRUE(put(ini.get(), kApp, c.key, c.value)) << c.key;
    for (const auto& c : cases) EXPECT_EQ(get(ini.get(), kApp, c.key), c.value) << c.key;
    ASSERT_TRUE(ini.close());
  }
  Ini again(name);
  ASSERT_TRUE(again.is_open());
  for (const auto& c : cases) EXPECT_EQ(get(again.get(), kApp, c.key), c.value) << c.key;
}

TEST(ProfileValues, RewriteReplacesAndNoDataDeletes) {
  vx::test::TestEnv env;
  const std::string name = env.dir().str("p.ini");
  {
    Ini ini(name);
    ASSERT_TRUE(put(ini.get(), kApp, "k", "first"));
    ASSERT_TRUE(put(ini.get(), kApp, "k", "second, longer"));
    ASSERT_TRUE(put(ini.get(), kApp, "gone", "x"));
    ASSERT_TRUE(ini.close());
  }
  Ini ini(name);
  EXPECT_EQ(get(ini.get(), kApp, "k"), "second, longer");
  // This key was stored by the session above, so the erase has to reach the file and not just drop
  // a write made through this handle.
  EXPECT_TRUE(erase(ini.get(), kApp, "gone"));
  // A missing key gives nullopt, which keeps it apart from a key whose value is empty.
  EXPECT_EQ(get(ini.get(), kApp, "gone"), std::nullopt);
  // Erasing a key that does not exist counts as success; callers need not look first.
  EXPECT_TRUE(erase(ini.get(), kApp, "never-there"));
  ASSERT_TRUE(ini.close());
  Ini reopened(name);
  EXPECT_EQ(get(reopened.get(), kApp, "gone"), std::nullopt);
  EXPECT_EQ(keys(reopened.get(), kApp), Names{"k"});
}

TEST(ProfileKeys, ListedInOrderOfFirstWriteAndRewriteKeepsThePlace) {
  vx::test::TestEnv env;
  const std::string name = env.dir().str("p.ini");
  // Traced through the writes below: c a b d, then without b and d it is c a, then e and the new b
  // are added, giving c a e b.
  const Names expected{"c", "a", "e", "b"};
  {
    Ini ini(name);
    for (const char* k : {"c", "a", "b", "d"}) ASSERT_TRUE(put(ini.get(), kApp, k, "1"));
    // A write for another application in the middle must not show up in this list or shift its
    // order.
    ASSERT_TRUE(put(ini.get(), "Other", "z", "1"));
    ASSERT_TRUE(put(ini.get(), kApp, "c", "rewritten"));
    ASSERT_TRUE(erase(ini.get(), kApp, "b"));
    ASSERT_TRUE(erase(ini.get(), kApp, "d"));
    ASSERT_TRUE(put(ini.get(), kApp, "e", "1"));
    ASSERT_TRUE(put(ini.get(), kApp, "b", "back"));  // deleted, then new: goes last
    EXPECT_EQ(keys(ini.get(), kApp), expected);
    ASSERT_TRUE(ini.close());
  }
  Ini ini(name);
  EXPECT_EQ(keys(ini.get(), kApp), expected);
  // Rewrites in a later session keep the stored places too.
  ASSERT_TRUE(put(ini.get(), kApp, "c", "again"));
  ASSERT_TRUE(put(ini.get(), kApp, "a", "again"));
  ASSERT_TRUE(ini.close());
  Ini last(name);
  EXPECT_EQ(keys(last.get(), kApp), expected);
  EXPECT_EQ(keys(last.get(), "Other"), Names{"z"});
  // An application with no entries lists as empty.
  EXPECT_EQ(keys(last.get(), "Missing"), Names{});
}

// A build large enough that its writes are committed in more than one batch.
// While writes are pending, the key list is the one they will leave in the
// file, over keys stored by earlier sessions too: random puts and erases
// against a model of the rules (a rewrite keeps the place, an erase loses it).
TEST(ProfileKeys, PendingWritesOverStoredKeysListAsTheyWillBeStored) {
  vx::test::TestEnv env;
  const std::string name = env.dir().str("p.ini");
  // The fixed seed makes a failing sequence repeat exactly, since the standard defines the output
  // of this generator.
  std::mt19937 rng(7);
  // Kept across the sessions, so later rounds rewrite and erase keys that are already in the file
  // as well as pending ones.
  Names model;
  for (int session = 0; session < 6; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    Ini ini(name);
    for (int i = 0; i < 40; ++i) {
      // Only eight names for forty steps, so rewrites and erases of existing keys are frequent.
      const std::string key = "k" + std::to_string(rng() % 8);
      const auto at = std::find(model.begin(), model.end(), key);
      // About one step in three erases, whether or not the key exists; an erase of an absent key
      // must succeed and leave the model as it is.
      if (rng() % 3 == 0) {
        ASSERT_TRUE(erase(ini.get(), kApp, key));
        if (at != model.end()) model.erase(at);
      } else {
        ASSERT_TRUE(put(ini.get(), kApp, key, std::to_string(i)));
        if (at == model.end()) model.push_back(key);
      }
      // Listing at steps 0, 5, 10 and so on checks the order while writes are still pending, not
      // just at the end of the session.
      if (i % 5 == 0) {
        ASSERT_EQ(keys(ini.get(), kApp), model);
      }
    }
    ASSERT_TRUE(ini.close());
    // A new handle sees what was stored, which must equal the last list that the pending writes
    // gave.
    Ini again(name);
    ASSERT_EQ(keys(again.get(), kApp), model);
  }
}

TEST(ProfileKeys, OrderAndValuesHoldAcrossBatchesOfALargeBuild) {
  vx::test::TestEnv env;
  const std::string name = env.dir().str("p.ini");
  const std::string value(700, 'v');
  Names expected;
  {
    Ini ini(name);
    for (int i = 0; i < 7000; ++i) {  // about 5 MB
      expected.push_back(std::to_string(i));
      ASSERT_TRUE(put(ini.get(), kApp, expected.back(), value));
    }
    // These steps touch both ends of the build: 0 is the oldest key and 6999 the newest, so the
    // changes have to work on early writes as well as on the latest.
    ASSERT_TRUE(put(ini.get(), kApp, "0", "rewritten"));
    ASSERT_TRUE(erase(ini.get(), kApp, "1"));
    ASSERT_TRUE(erase(ini.get(), kApp, "6999"));
    ASSERT_TRUE(put(ini.get(), kApp, "new", value));
    // Mirrors the writes above: index 1 is key "1" and the last entry is "6999". The pop must come
    // before the push, or it would remove "new". The rewrite of "0" changes nothing here because
    // it keeps its place.
    expected.erase(expected.begin() + 1);
    expected.pop_back();
    expected.push_back("new");
    EXPECT_EQ(keys(ini.get(), kApp), expected);
    EXPECT_EQ(get(ini.get(), kApp, "0"), "rewritten");
    EXPECT_EQ(get(ini.get(), kApp, "6999"), std::nullopt);
    ASSERT_TRUE(ini.close());
  }
  Ini ini(name);
  EXPECT_EQ(keys(ini.get(), kApp), expected);
  EXPECT_EQ(get(ini.get(), kApp, "0"), "rewritten");
  EXPECT_EQ(get(ini.get(), kApp, "1"), std::nullopt);
  EXPECT_EQ(get(ini.get(), kApp, "5000"), value);
}

TEST(ProfileKeys, NamesAreCaseSensitiveByteStrings) {
  vx::test::TestEnv env;
  const std::string name = env.dir().str("p.ini");
  // The first two pairs differ only in case; the rest hold quotes, which would break SQL built by
  // pasting names in, and bytes that are not valid UTF-8. The list must return them byte for byte.
  const Names names{"C:\\FONTS\\SERIF.PFB\\0000", "c:\\fonts\\serif.pfb\\0000", "Key",        "KEY",
                    "quote\"s and 'single'",      "\xFF\xFEnot utf-8\x80",      "caf\xC3\xA9"};
  {
    Ini ini(name);
    for (std::size_t i = 0; i < names.size(); ++i) {
      // The value is the index of the name, so an entry mixed up with its twin in other case gives
      // the wrong number.
      ASSERT_TRUE(put(ini.get(), kApp, names[i], std::to_string(i)));
    }
    ASSERT_TRUE(put(ini.get(), "\xE9t\xE9", "k", "latin-1 application"));
    ASSERT_TRUE(ini.close());
  }
  Ini ini(name);
  EXPECT_EQ(keys(ini.get(), kApp), names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(get(ini.get(), kApp, names[i]), std::to_string(i)) << i;
  }
  EXPECT_EQ(get(ini.get(), "\xE9t\xE9", "k"), "latin-1 application");
  // These are the Latin-1 capitals of the application name above. Folding case for non-ASCII bytes
  // would find the entry by mistake.
  EXPECT_EQ(get(ini.get(), "\xC9T\xC9", "k"), std::nullopt);
  EXPECT_EQ(get(ini.get(), kApp, "key"), std::nullopt);
}

// Tries every buffer size from 0 to two bytes past the full list, so each cut point between and
// inside names is covered.
TEST(ProfileKeyList, CutListHoldsOnlyWholeNamesAndReportsTooSmall) {
  vx::test::TestEnv env;
  Ini ini(env.dir().str("p.ini"));
  for (const char* k : {"alpha", "beta", "gamma"}) ASSERT_TRUE(put(ini.get(), kApp, k, "v"));
  // Each name ends in a NUL and one more NUL ends the list: 6 + 5 + 6 + 1 = 18 bytes. The length
  // is given because the literal contains NULs.
  const std::string full("alpha\0beta\0gamma\0\0", 18);
  for (ULONG size = 0; size <= full.size() + 2; ++size) {
    SCOPED_TRACE("buffer " + std::to_string(size));
    std::string buffer(size + 1, 'X');  // one guard byte past the buffer
    // A null key asks for the list of keys instead of a value.
    const ULONG written =
        PrfQueryProfileString(ini.get(), kApp, nullptr, nullptr, buffer.data(), size);
    // Read once and kept, because reading the last error also clears it.
    const ULONG error = WinGetLastError(1);
    EXPECT_EQ(buffer[size], 'X');
    if (size >= full.size()) {
      EXPECT_EQ(error, NO_ERROR);
      EXPECT_EQ(written, full.size());
      EXPECT_EQ(buffer.substr(0, full.size()), full);
      continue;
    }
    // Only the low 16 bits are compared with the error code, so whatever the upper half carries
    // does not matter here.
    EXPECT_EQ(error & 0xFFFF, PMERR_BUFFER_TOO_SMALL);
    // The whole names that fit, then zeros to the end of the buffer.
    std::size_t whole = 0;
    // These are the offsets just after each name's NUL. With size 12, whole becomes 11: "alpha"
    // and "beta" fit and one zero byte follows. With size 17 the three names fit but the final NUL
    // does not, so the call still reports too small.
    for (std::size_t end : {6u, 11u, 17u}) {
      if (end <= size) whole = end;
    }
    EXPECT_EQ(written, whole);
    EXPECT_EQ(buffer.substr(0, whole), full.substr(0, whole));
    EXPECT_EQ(buffer.substr(whole, size - whole), std::string(size - whole, '\0'));
  }
}

// Callers enlarge their buffer and ask again until the list fits. The retries must share one
// query, yet a change to the profile in between must lead to a new one.
TEST(ProfileKeyList, GrowingRetriesEndWithTheWholeListFromOneQuery) {
  vx::test::TestEnv env;
  const std::string name = env.dir().str("p.ini");
  Names written;
  {
    Ini ini(name);
    for (int i = 0; i < 300; ++i) {
      written.push_back("C:\\PSFONTS\\FONT" + std::to_string(i) + ".PFB\\0000");
      ASSERT_TRUE(put(ini.get(), kApp, written.back(), "r"));
    }
    ASSERT_TRUE(ini.close());
  }
  Ini ini(name);
  // Only differences of this counter are compared, so queries made earlier in the process do not
  // matter.
  const std::uint64_t before = profile_key_list_queries();
  EXPECT_EQ(keys(ini.get(), kApp), written);  // about 9 KB: many retries
  EXPECT_EQ(profile_key_list_queries() - before, 1u);
  // The attempts that were too small must leave no error behind once the last one fits.
  EXPECT_EQ(WinGetLastError(1), NO_ERROR);

  // A write through the handle, or a commit by another connection, shows.
  ASSERT_TRUE(put(ini.get(), kApp, "mine", "r"));
  written.push_back("mine");
  EXPECT_EQ(keys(ini.get(), kApp), written);
  {
    // A second handle on the same file while the first still has "mine" pending. Closing it
    // commits its two changes under the first handle's feet.
    Ini other(name);
    ASSERT_TRUE(put(other.get(), kApp, "theirs", "r"));
    ASSERT_TRUE(erase(other.get(), kApp, written.front()));
    ASSERT_TRUE(other.close());
  }
  Names now = keys(ini.get(), kApp);
  // front and back are undefined on an empty vector, so the test has to stop here if the list came
  // back empty.
  ASSERT_FALSE(now.empty());
  EXPECT_EQ(now.front(), written[1]);
  // "theirs" is already in the file while "mine" is still pending and will be stored after it, so
  // "mine" stays last although it was written first.
  EXPECT_EQ(now.back(), "mine");
  EXPECT_EQ(now[now.size() - 2], "theirs");
  // One query for the first list, one after the handle's own write and one after the other
  // connection's commit.
  EXPECT_EQ(profile_key_list_queries() - before, 3u);
}

TEST(ProfileStrings, ValueOrFallbackCutAndTerminated) {
  vx::test::TestEnv env;
  Ini ini(env.dir().str("p.ini"));
  ASSERT_TRUE(put(ini.get(), "PM_Fonts", "SERIF", "\\PSFONTS\\SERIF.PFB"));
  // Nine bytes: "head", a NUL and "tail". As a string the value ends at the NUL, so the query
  // returns "head".
  const std::string with_nul("head\0tail", 9);
  ASSERT_TRUE(put(ini.get(), "PM_Fonts", "NUL", with_nul));
  const struct {
    const char* key;
    const char* fallback;
    ULONG size;
    const char* text;
    // The result counts the closing NUL: the 18 characters of the path give 19, and a buffer of 6
    // takes 5 characters and the NUL. An absent key with an empty fallback therefore gives 1, not
    // 0.
    ULONG result;
  } cases[] = {
      {"SERIF", "", 64, "\\PSFONTS\\SERIF.PFB", 19},
      {"SERIF", "", 6, "\\PSFO", 6},
      {"SERIF", "", 1, "", 1},
      {"NUL", "", 64, "head", 5},
      {"ABSENT", "default", 64, "default", 8},
      {"ABSENT", "default", 4, "def", 4},
      {"ABSENT", "", 64, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " size " + std::to_string(c.size));
    std::string buffer(c.size + 1, 'X');
    EXPECT_EQ(
        PrfQueryProfileString(ini.get(), "PM_Fonts", c.key, c.fallback, buffer.data(), c.size),
        c.result);
    // Cutting a string to the buffer is no error, unlike cutting a key list.
    EXPECT_EQ(WinGetLastError(1), NO_ERROR);
    EXPECT_STREQ(buffer.c_str(), c.text);
    EXPECT_EQ(buffer[c.size], 'X');
  }
  char none[8] = "XXXXXXX";
  // Without a fallback an absent key is an error: the result is 0 and the buffer becomes an empty
  // string. With the fallback "" the same query gives 1 and no error.
  EXPECT_EQ(PrfQueryProfileString(ini.get(), "PM_Fonts", "ABSENT", nullptr, none, sizeof none), 0u);
  EXPECT_EQ(WinGetLastError(1), kErrorNotFound);
  EXPECT_STREQ(none, "");
  EXPECT_EQ(PrfQueryProfileString(ini.get(), "PM_Fonts", "SERIF", "", none, 0), 0u);
  // Checks the second byte because the call before already put a NUL in the first.
  EXPECT_EQ(none[1], 'X');
}

TEST(ProfileData, ValueLongerThanTheBufferFailsAndIsNotCut) {
  vx::test::TestEnv env;
  Ini ini(env.dir().str("p.ini"));
  ASSERT_TRUE(put(ini.get(), kApp, "record", record_632()));

  // Larger than the record, so the limit under test is the length passed in, and bytes written by
  // mistake would replace an X instead of running past the buffer.
  std::string buffer(700, 'X');
  // Goes in as the room in the buffer and comes out as the size of the value. 631 is one byte
  // short of the record.
  ULONG length = 631;
  EXPECT_FALSE(PrfQueryProfileData(ini.get(), kApp, "record", buffer.data(), &length));
  EXPECT_EQ(WinGetLastError(1) & 0xFFFF, PMERR_BUFFER_TOO_SMALL);
  // On failure the length is set to 0 and not to the size needed, so a caller cannot learn that
  // size from it.
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(buffer, std::string(700, 'X'));

  // Must be set again, as the failed call left it at 0.
  length = 632;
  EXPECT_TRUE(PrfQueryProfileData(ini.get(), kApp, "record", buffer.data(), &length));
  EXPECT_EQ(length, 632u);
  EXPECT_EQ(buffer.substr(0, 632), record_632());
  EXPECT_EQ(buffer[632], 'X');

  length = 632;
  EXPECT_FALSE(PrfQueryProfileData(ini.get(), kApp, "RECORD", buffer.data(), &length));
  EXPECT_EQ(WinGetLastError(1), kErrorNotFound);
  EXPECT_EQ(length, 0u);
}

TEST(LastError, ReadingClearsItAndASuccessLeavesNone) {
  vx::test::TestEnv env;
  Ini ini(env.dir().str("p.ini"));
  ULONG length = 4;
  char data[4];
  EXPECT_FALSE(PrfQueryProfileData(ini.get(), kApp, "absent", data, &length));
  EXPECT_EQ(WinGetLastError(1), kErrorNotFound);
  EXPECT_EQ(WinGetLastError(1), NO_ERROR);

  // This error is left unread on purpose: the successful write that follows has to clear it.
  EXPECT_FALSE(PrfQueryProfileData(ini.get(), kApp, "absent", data, &length));
  EXPECT_TRUE(put(ini.get(), kApp, "k", "v"));
  EXPECT_EQ(WinGetLastError(1), NO_ERROR);

  // The list for the single key "k" takes 3 bytes, the name and two NULs, so 2 bytes are too few
  // and the 16 below are enough.
  char small[2];
  PrfQueryProfileString(ini.get(), kApp, nullptr, nullptr, small, sizeof small);
  char big[16];
  PrfQueryProfileString(ini.get(), kApp, nullptr, nullptr, big, sizeof big);
  EXPECT_EQ(WinGetLastError(1), NO_ERROR);  // the retry that fits ends the loop
}

TEST(ProfileArguments, NullOrInvalidArgumentsFailAndWriteNothing) {
  vx::test::TestEnv env;
  const std::string name = env.dir().str("p.ini");
  Ini ini(name);
  const HINI h = ini.get();
  Ini closed(env.dir().str("closed.ini"));
  // Saved before the close, so the number belonged to a real profile but no longer does.
  const HINI stale = closed.get();
  ASSERT_TRUE(closed.close());
  char buffer[64];
  ULONG length = sizeof buffer;
  const char data[] = "v";
  // The cases share one open profile, and each call gets one thing wrong. The write cases with a
  // valid handle use application "a" where they name one, so the check at the end can look there.
  const struct {
    const char* what;
    std::function<bool()> call;  // true when the call reported failure
  } cases[] = {
      {"write, null app", [&] { return !PrfWriteProfileData(h, nullptr, "k", data, 1); }},
      {"write, null key", [&] { return !PrfWriteProfileData(h, "a", nullptr, data, 1); }},
      {"write, empty app", [&] { return !PrfWriteProfileData(h, "", "k", data, 1); }},
      {"write, empty key", [&] { return !PrfWriteProfileData(h, "a", "", data, 1); }},
      {"write, null data with length",
       [&] { return !PrfWriteProfileData(h, "a", "k", nullptr, 1); }},
      {"write, handle 0", [&] { return !PrfWriteProfileData(0, "a", "k", data, 1); }},
      {"write, unknown handle",
       [&] { return !PrfWriteProfileData(2000000000, "a", "k", data, 1); }},
      {"write, closed handle", [&] { return !PrfWriteProfileData(stale, "a", "k", data, 1); }},
      {"write, other negative handle", [&] { return !PrfWriteProfileData(-2, "a", "k", data, 1); }},
      {"string, null app",
       [&] { return PrfQueryProfileString(h, nullptr, nullptr, "", buffer, 64) == 0; }},
      {"string, null buffer",
       [&] { return PrfQueryProfileString(h, "a", nullptr, "", nullptr, 64) == 0; }},
      {"string, empty key",
       [&] { return PrfQueryProfileString(h, "a", "", "d", buffer, 64) == 0; }},
      {"string, closed handle",
       [&] { return PrfQueryProfileString(stale, "a", "k", "d", buffer, 64) == 0; }},
      {"data, null length", [&] { return !PrfQueryProfileData(h, "a", "k", buffer, nullptr); }},
      {"data, null buffer", [&] { return !PrfQueryProfileData(h, "a", "k", nullptr, &length); }},
      {"data, null key", [&] { return !PrfQueryProfileData(h, "a", nullptr, buffer, &length); }},
      {"close, handle 0", [&] { return !PrfCloseProfile(0); }},
      {"close, closed handle", [&] { return !PrfCloseProfile(stale); }},
      {"close, user profile", [&] { return !PrfCloseProfile(HINI_USERPROFILE); }},
      {"open, null name", [&] { return PrfOpenProfile(1, nullptr) == kNoProfile; }},
      {"open, empty name", [&] { return PrfOpenProfile(1, "") == kNoProfile; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A failed data query can set the length to 0, so each case starts again from the full size.
    length = sizeof buffer;
    EXPECT_TRUE(c.call());
    // Reading clears the error, so a case cannot pass on the one left by the case before.
    EXPECT_NE(WinGetLastError(1), NO_ERROR);
  }
  ASSERT_TRUE(ini.close());
  Ini check(name);
  EXPECT_EQ(keys(check.get(), "a"), Names{});
}

TEST(ProfileOpen, RefusesWhatCannotBeOpenedOrCreated) {
  vx::test::TestEnv env;
  std::filesystem::create_directories(env.dir().str("dir.ini"));
  EXPECT_EQ(PrfOpenProfile(1, env.dir().str("missing/p.ini").c_str()), kNoProfile);
  EXPECT_EQ(PrfOpenProfile(1, env.dir().str("dir.ini").c_str()), kNoProfile);
  EXPECT_EQ(PrfOpenProfile(1, "/dev/null"), kNoProfile);  // not a regular file
  // A failed open must not create the missing directory on the way.
  EXPECT_FALSE(std::filesystem::exists(env.dir().str("missing")));
  // Permission bits do not stop root, so these two cases need a user that they apply to.
  vx::test::as_unprivileged([] {
    vx::test::TestEnv env;
    const std::string locked = env.dir().str("locked");
    std::filesystem::create_directories(locked);
    ::chmod(locked.c_str(), 0500);
    EXPECT_EQ(PrfOpenProfile(1, (locked + "/p.ini").c_str()), kNoProfile);
    // The refused open must leave no file behind. Mode 0500 still allows listing, so the directory
    // can be checked.
    EXPECT_TRUE(std::filesystem::is_empty(locked));
    // An existing profile that may not be written is refused as well.
    const std::string readonly = env.dir().str("readonly.ini");
    {
      // The profile is created and filled while it is still writable; the scope closes it before
      // the mode changes.
      Ini ini(readonly);
      ASSERT_TRUE(put(ini.get(), kApp, "k", "v"));
    }
    ::chmod(readonly.c_str(), 0400);
    EXPECT_EQ(PrfOpenProfile(1, readonly.c_str()), kNoProfile);
    ::chmod(locked.c_str(), 0700);
  });
}

TEST(ProfileOpen, BackslashesSeparateDirectories) {
  vx::test::TestEnv env;
  std::filesystem::create_directories(env.dir().str("home/sub"));
  const std::string os2_name = env.home() + "\\sub\\fccache.ini";
  {
    Ini ini(os2_name);
    ASSERT_TRUE(ini.is_open());
    ASSERT_TRUE(put(ini.get(), kApp, "k", "v"));
  }
  // A backslash is an ordinary character in a Linux file name, so without the translation the open
  // could create one oddly named file instead of reaching the subdirectory.
  EXPECT_TRUE(std::filesystem::exists(env.home() + "/sub/fccache.ini"));
  Ini ini(env.home() + "/sub/fccache.ini");
  EXPECT_EQ(get(ini.get(), kApp, "k"), "v");
}

// Makes a database of another application: the file SQLite writes itself.
void make_sqlite_file(const std::string& path, int application_id, const char* extra_sql = "") {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The table has the name and the app, key and value columns of a real profile, so the refusal
  // cannot rest on the table being absent. The id goes into the file header, and extra_sql adds
  // objects after it.
  const std::string sql = "PRAGMA application_id = " + std::to_string(application_id) +
                          "; CREATE TABLE profile_entry(app TEXT NOT NULL, key TEXT NOT NULL,"
                          " value BLOB NOT NULL, PRIMARY KEY(app, key));"
                          "INSERT INTO profile_entry VALUES('a', 'k', x'01');" +
                          extra_sql;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  // Closed before returning, so the caller records the final bytes of the file.
  sqlite3_close(db);
}

// One of ours with enough records to span many pages.
void make_profile(const std::string& path) {
  Ini ini(path);
  ASSERT_TRUE(ini.is_open());
  // 64 records of 632 bytes are over 40 KB, so cutting the file in half loses whole pages. The
  // handle closes on return, so callers cut a finished file.
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(put(ini.get(), kApp, std::to_string(i), record_632()));
}

// Sorted because the directory iterator gives names in no fixed order. Comparing two listings also
// catches a journal or other file left beside the profile.
std::vector<std::string> directory_listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ProfileOpen, ForeignOrDamagedFilesAreRefusedAndLeftAsTheyWere) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"text file",
       [](const std::string& p) {
         vx::test::write_file_bytes(p, "[PM_Fonts]\nSERIF=\\PSFONTS\\SERIF.PFB\n");
       }},
      {"a few bytes", [](const std::string& p) { vx::test::write_file_bytes(p, "SQLite"); }},
      {"other application's database",
       [](const std::string& p) { make_sqlite_file(p, 0x12345678); }},
      {"database without application id", [](const std::string& p) { make_sqlite_file(p, 0); }},
      // Our id, but with SQL of its own that a write would run.
      {"profile with a trigger",
       [](const std::string& p) {
         make_sqlite_file(p, static_cast<int>(vx::platform::kProfileApplicationId),
                          "CREATE TABLE log(x); CREATE TRIGGER spy AFTER INSERT ON profile_entry"
                          " BEGIN INSERT INTO log VALUES(new.value); END;");
       }},
      {"profile with a view",
       [](const std::string& p) {
         make_sqlite_file(p, static_cast<int>(vx::platform::kProfileApplicationId),
                          "CREATE VIEW v AS SELECT * FROM profile_entry;");
       }},
      {"profile cut inside its header",
       [](const std::string& p) {
         make_profile(p);
         // 60 bytes keep the SQLite signature at the start but end before the application id at
         // offset 68.
         std::filesystem::resize_file(p, 60);
       }},
      {"profile cut after its first pages",
       [](const std::string& p) {
         make_profile(p);
         // The header with its application id survives this cut, so the damage has to be noticed
         // by something other than those fields.
         std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vx::test::TestEnv env;
    const std::string path = env.dir().str("fccache.ini");
    c.make(path);
    const std::string before = file_bytes(path);
    const auto listing = directory_listing(env.dir().str());
    // An empty file would be accepted as a new profile, so a maker that produced nothing must stop
    // the case here.
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(PrfOpenProfile(1, path.c_str()), kNoProfile);
    EXPECT_EQ(file_bytes(path), before);
    EXPECT_EQ(directory_listing(env.dir().str()), listing);
    // As the user profile: reads as empty, refuses writes, stays as it was.
    vx::test::ScopedEnv user("USER_INI", path.c_str());
    // The SQL-made files do hold a row for application "a", so an empty list shows that the file
    // was not read.
    EXPECT_EQ(keys(HINI_USERPROFILE, "a"), Names{});
    EXPECT_FALSE(put(HINI_USERPROFILE, "a", "k", "v"));
    EXPECT_EQ(file_bytes(path), before);
  }
}

TEST(ProfileOpen, EmptyFileBecomesAProfile) {
  vx::test::TestEnv env;
  const std::string path = env.dir().str("fccache.ini");
  // A file of zero bytes counts as a profile not yet written, unlike the few bytes of text that
  // are refused above.
  vx::test::write_file_bytes(path, "");
  {
    Ini ini(path);
    ASSERT_TRUE(ini.is_open());
    ASSERT_TRUE(put(ini.get(), kApp, "k", "v"));
  }
  Ini ini(path);
  EXPECT_EQ(get(ini.get(), kApp, "k"), "v");
}

// The on-disk format that users inspect with sqlite3.
TEST(ProfileOpen, FileIsAnSqliteDatabaseInTheDocumentedFormat) {
  vx::test::TestEnv env;
  const std::string path = env.dir().str("fccache.ini");
  {
    Ini ini(path);
    ASSERT_TRUE(put(ini.get(), kApp, "second", std::string("\0\1", 2)));
    ASSERT_TRUE(put(ini.get(), kApp, "first", "x"));
    // A rewrite keeps the row in place, so "second" still comes before "first" when the rows are
    // read by rowid.
    ASSERT_TRUE(put(ini.get(), kApp, "second", "rewritten"));
  }
  const std::string header = file_bytes(path).substr(0, 100);
  // 100 bytes is the size of the SQLite header; the application id sits in it at offset 68, and
  // the four characters checked below are its bytes.
  ASSERT_EQ(header.size(), 100u);
  EXPECT_EQ(header.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(header.substr(68, 4), "VNX1");

  sqlite3* db = nullptr;
  // Opened read-only, so the inspection can neither create the file nor change it.
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT app, key, typeof(key), value, typeof(value) FROM "
                               "profile_entry ORDER BY rowid",
                               -1, &s, nullptr),
            SQLITE_OK);
  std::vector<std::string> rows;
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < 5; ++i) {
      // Each column is taken as bytes with a count, so a NUL would not cut it short. The typeof
      // columns show that keys are stored as text and values as blobs, even when the value is
      // plain text like "x".
      row += std::string(static_cast<const char*>(sqlite3_column_blob(s, i)),
                         static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
      row += '|';
    }
    rows.push_back(row);
  }
  // The statement has to go first: sqlite3_close refuses to close a connection that still has one.
  sqlite3_finalize(s);
  sqlite3_close(db);
  const std::string app(kApp);
  EXPECT_EQ(rows, (std::vector<std::string>{app + "|second|text|rewritten|blob|",
                                            app + "|first|text|x|blob|"}));
}

}  // namespace

namespace {

// Inside a read scope the values of an application come from one snapshot;
// whatever is written through the handle meanwhile is still what a read
// returns, batched or not.
TEST(ProfileReadScope, ReadsSeeEveryWriteMadeThroughTheHandle) {
  vx::test::TestEnv env;
  constexpr HINI kUser = HINI_USERPROFILE;
  // Written before the scope opens, so both values are there for its first read, and the later
  // checks can tell an old value from a new one.
  ASSERT_TRUE(put(kUser, kApp, "a", "1"));
  ASSERT_TRUE(put(kUser, kApp, "b", "2"));
  {
    const ProfileReadScope reads(kUser);
    EXPECT_EQ(get(kUser, kApp, "a"), "1");
    // The same key under another application must not be answered with the value just read for
    // this one.
    EXPECT_EQ(get(kUser, "Other", "a"), std::nullopt);
    {
      ProfileBatch batch(kUser);
      ASSERT_TRUE(put(kUser, kApp, "a", "batched"));
      // The batch is not committed yet, but a read through the same handle must already return its
      // value and not the "1" read earlier.
      EXPECT_EQ(get(kUser, kApp, "a"), "batched");
      EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(get(kUser, kApp, "a"), "batched");
    ASSERT_TRUE(put(kUser, kApp, "b", "direct"));
    EXPECT_EQ(get(kUser, kApp, "b"), "direct");
    ASSERT_TRUE(vx::test::erase(kUser, kApp, "a"));
    // The scope has already read this key, so an erase must also hide the earlier value.
    EXPECT_EQ(get(kUser, kApp, "a"), std::nullopt);
  }
  // The direct write outlives the scope, so it was not just a value held for the scope's reads.
  EXPECT_EQ(get(kUser, kApp, "b"), "direct");
}

}  // namespace
