// The cache profile: stored records, keys, key lists, pruning and where the
// profile lives.
#include "vx.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/state.hpp"
#include "platform/platform.hpp"
#include "select/names.hpp"
#include "support/catalogue_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using vx::catalogue::kCacheApp;
using vx::catalogue::kRecordSize;
using vx::platform::HINI;
using vx::platform::HINI_USERPROFILE;
using vx::platform::PrfWriteProfileData;
using vx::platform::ULONG;
using vx::test::CatalogueTest;
using vx::test::key_of;

// The record that a fresh read of a face must store, built here byte by byte.
std::vector<std::uint8_t> expected_record(const std::string& path, const std::string& family,
                                          const std::string& style, std::uint32_t index) {
  // Zero fill stands for the padding behind the names and for the bytes after the index, so a
  // stray byte there fails the comparison.
  std::vector<std::uint8_t> r(kRecordSize, 0);
  std::memcpy(r.data(), path.data(), path.size());
  std::uint8_t status[vx::platform::kStatusSize];
  EXPECT_TRUE(vx::platform::file_status(path.c_str(), status));
  // The fields lie back to back: the path has 260 bytes, the status block 108 (260 to 367), family
  // and style 128 each (from 368 and 496), and the index starts at 624.
  std::memcpy(r.data() + 260, status, sizeof status);
  std::memcpy(r.data() + 368, family.data(), family.size());
  std::memcpy(r.data() + 496, style.data(), style.size());
  // The index is stored low byte first whatever the host's byte order: 2 becomes 02 00 00 00.
  for (int i = 0; i < 4; ++i) r[624 + i] = static_cast<std::uint8_t>(index >> (8 * i));
  return r;
}

// The index is padded to four digits but never shortened, so 12345 keeps all five.
TEST(CacheKey, FormatAndLength) {
  // 122 characters, a backslash and four digits make 127, the longest key accepted. One more path
  // character, or the fifth digit of index 10000, makes 128 and the key is refused instead of cut.
  const std::string p122(122, 'p');
  const struct {
    std::string path;
    long index;
    std::string key;  // empty: the key would be cut, so the face has none
  } cases[] = {
      {"C:\\FONTS\\SERIF.PFB", 0, "C:\\FONTS\\SERIF.PFB\\0000"},
      {"C:\\FONTS\\FAMILY.TTC", 2, "C:\\FONTS\\FAMILY.TTC\\0002"},
      {"C:\\F.TTC", 12345, "C:\\F.TTC\\12345"},
      {p122, 0, p122 + "\\0000"},  // 127 characters
      {p122 + "p", 0, ""},
      {p122, 10000, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    char key[vx::catalogue::kKeySize];
    const bool fits = vx::catalogue::format_cache_key(c.path.c_str(), c.index, key);
    EXPECT_EQ(fits, !c.key.empty());
    // After a refusal the buffer's content is left unchecked, so callers must go by the result
    // alone.
    if (fits) {
      EXPECT_EQ(std::string(key), c.key);
    }
  }
}

TEST(Record, EncodeWritesEveryByteAndDecodeTerminates) {
  vx::catalogue::StoredFace e{};
  // The strings set below leave 0xEE behind their terminators, while the expected record has zeros
  // there. Encoding therefore has to stop at the terminator and pad, not copy whole fields.
  std::memset(&e, 0xEE, sizeof e);  // stale bytes everywhere
  vx::copy_field(e.file, "C:\\FONTS\\A.TTF");
  e.file[20] = 'z';  // behind the terminator: not stored
  // Ascending values make a shifted or reordered status block visible.
  for (std::size_t i = 0; i < sizeof e.file_status; ++i) e.file_status[i] = std::uint8_t(i);
  std::strcpy(e.family, "Fam");
  std::strcpy(e.style, "Bold");
  // Four different bytes, so that a wrong byte order cannot pass.
  e.index = 0x01020304;
  vx::catalogue::Record record;
  // Any byte that the encoder leaves unwritten stays 0x55 and fails the comparison with zeros or
  // field data.
  std::memset(record, 0x55, sizeof record);
  vx::catalogue::record_encode(e, record);

  std::vector<std::uint8_t> want(kRecordSize, 0);
  std::memcpy(want.data(), "C:\\FONTS\\A.TTF", 14);
  for (int i = 0; i < 108; ++i) want[260 + i] = std::uint8_t(i);
  std::memcpy(want.data() + 368, "Fam", 3);
  std::memcpy(want.data() + 496, "Bold", 4);
  want[624] = 4, want[625] = 3, want[626] = 2, want[627] = 1;
  EXPECT_EQ(std::vector<std::uint8_t>(record, record + kRecordSize), want);

  // A stored record without terminators still decodes into terminated fields.
  std::memset(record, 'A', sizeof record);
  vx::catalogue::StoredFace d{};
  vx::catalogue::record_decode(record, d);
  // With no terminator in the input, the last byte of each text field is given up for one: 260
  // leaves 259 characters, 128 leaves 127. The index is plain data, four times 'A' (0x41).
  EXPECT_EQ(std::strlen(d.file), 259u);
  EXPECT_EQ(std::strlen(d.family), 127u);
  EXPECT_EQ(std::strlen(d.style), 127u);
  EXPECT_EQ(d.index, 0x41414141u);
}

TEST(KeyList, WalkStopsAtTheEmptyNameOrTheBufferEnd) {
  const struct {
    // The lengths are given explicitly because the lists contain NULs, at which a plain literal
    // would end.
    std::string bytes;
    std::vector<std::string> names;
  } cases[] = {
      {std::string("ab\0cd\0\0zz\0", 10), {"ab", "cd"}},
      {std::string("ab\0cd\0", 6), {"ab", "cd"}},
      {std::string("ab\0cd", 5), {"ab"}},  // a name cut by the end is not passed
      {std::string("\0ab\0", 4), {}},
      {std::string(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    // The extra byte lies outside the size told to the list and is not set here. It also keeps the
    // allocation for the empty list from being zero bytes long.
    auto* data = static_cast<char*>(vx::allocate(c.bytes.size() + 1));
    std::memcpy(data, c.bytes.data(), c.bytes.size());
    const vx::catalogue::KeyList list(data, c.bytes.size());
    std::vector<std::string> got;
    list.for_each([&](const char* k) { got.emplace_back(k); });
    EXPECT_EQ(got, c.names);
  }
}

TEST_F(CatalogueTest, ProfileListKeysGrowsIn512ByteUnitsUntilTheListFits) {
  std::vector<std::string> written;
  with_cache([&](HINI ini) {
    // The names take 1785 bytes with their terminators, so one unit of 512 cannot hold them and
    // the list has to grow; the smallest multiple that fits is 2048. The varying tail makes the
    // names end at uneven offsets.
    for (int i = 0; i < 100; ++i) {
      written.push_back("key-number-" + std::to_string(i) + "-" + std::string(i % 7, 'x'));
      ASSERT_TRUE(PrfWriteProfileData(ini, "App", written.back().c_str(), "v", 1));
    }
    const auto list = vx::catalogue::profile_list_keys(ini, "App");
    ASSERT_TRUE(list);
    EXPECT_EQ(list.size() % 512, 0u);
    EXPECT_GT(list.size(), 512u);
    std::vector<std::string> got;
    list.for_each([&](const char* k) { got.emplace_back(k); });
    // Equality also requires the keys in write order, which the pruning test below relies on.
    EXPECT_EQ(got, written);
    // An unknown application is not a failure: the result is a valid list of one unit whose first
    // name is empty.
    const auto none = vx::catalogue::profile_list_keys(ini, "No Such App");
    ASSERT_TRUE(none);
    EXPECT_EQ(none.size(), 512u);
    EXPECT_EQ(none.data()[0], 0);
  });
}

// The pruning walk exactly as first described: for each entry, remove the
// first key of the list equal to the entry's key ignoring case; delete
// what is left, in list order.
std::vector<std::string> nested_walk_deletions(std::vector<std::string> list,
                                               const std::vector<std::string>& entry_keys) {
  // An entry takes off at most one key, and the first match wins even if a later one is exact.
  // With "/f/a.ttf\0000" and "/F/A.TTF\0000" stored in that order, a single entry for "/F/A.TTF"
  // keeps the first and leaves the second to be deleted; a repeated entry would keep both.
  for (const auto& k : entry_keys) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const std::string& stored) {
      return vx::equal_ignore_case(stored.c_str(), k.c_str());
    });
    if (it != list.end()) list.erase(it);
  }
  return list;
}

TEST_F(CatalogueTest, PruneDeletesExactlyWhatTheNestedWalkDeletes) {
  // Paths from a small pool that differ only in case, so that entries and
  // stored keys collide often; entries may repeat.
  const char* const pool[] = {"/f/a.ttf", "/F/A.TTF", "/f/A.ttf", "/f/b.ttf", "/F/B.ttf", "/f/c"};
  // The fixed seed repeats the same trials on each run of a build, so the traced trial number is
  // enough to find a failure again.
  std::mt19937 rng(20240101);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<std::string> stored;  // distinct exact keys, in write order
    // Up to 8 stored keys and up to 6 entries; either side may be empty.
    const int n_stored = static_cast<int>(rng() % 9);
    for (int i = 0; i < n_stored; ++i) {
      const std::string k = key_of(pool[rng() % 6], rng() % 2);
      // Only exact repeats are dropped, since writing a key again would not add a second one. Keys
      // that differ in case stay, and the profile must keep them apart.
      if (std::find(stored.begin(), stored.end(), k) == stored.end()) stored.push_back(k);
    }
    std::vector<vx::FontEntry> entries(rng() % 7);
    std::vector<std::string> entry_keys;
    for (auto& e : entries) {
      e.file = pool[rng() % 6];
      e.index = rng() % 2;
      entry_keys.push_back(key_of(e.file, e.index));
    }
    // Linked only once the vector has its final size, as growth would move the entries. Writing i
    // + 1 < size() avoids size() - 1, which would wrap around for an empty vector.
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) entries[i].next = &entries[i + 1];
    const auto deleted = nested_walk_deletions(stored, entry_keys);

    std::vector<std::string> remaining;
    with_cache([&](HINI ini) {
      // Clears what the previous trial left; a null value deletes the key.
      for (const auto& k : keys_of(ini, kCacheApp))
        (void)PrfWriteProfileData(ini, kCacheApp, k.c_str(), nullptr, 0);
      for (const auto& k : stored)
        ASSERT_TRUE(PrfWriteProfileData(ini, kCacheApp, k.c_str(), "r", 1));
      // No entries means a null list, and then all stored keys must go.
      EXPECT_TRUE(vx::catalogue::cache_prune(ini, entries.empty() ? nullptr : entries.data()));
      remaining = keys_of(ini, kCacheApp);
    });
    std::vector<std::string> want;
    // An exact search is enough because the stored keys are distinct, and filtering in write order
    // gives the order in which the profile lists them.
    for (const auto& k : stored)
      if (std::find(deleted.begin(), deleted.end(), k) == deleted.end()) want.push_back(k);
    EXPECT_EQ(remaining, want);
  }
}

// A fresh read stores exactly the record: the path, the status block, the
// names NUL-padded, the index and a zero link, also over a stale record of
// the right length.
TEST_F(CatalogueTest, StoredRecordByteForByte) {
  const std::string bold = copy_fixture("family-helvetica-bold.ttf", "bold.ttf");
  const std::string no_style = copy_fixture("names-no-style.ttf", "nostyle.ttf");
  const std::string ttc = copy_fixture("collection-3.ttc", "three.ttc");
  install("bold", bold);
  install("nostyle", no_style);
  install("ttc", ttc);
  with_cache([&](HINI ini) {
    // The stale record sits under the very key of the bold face, so a build that accepted it by
    // key and length alone would leave 0xEE in place.
    const std::vector<std::uint8_t> stale(kRecordSize, 0xEE);
    ASSERT_TRUE(
        PrfWriteProfileData(ini, kCacheApp, key_of(bold, 0).c_str(), stale.data(), kRecordSize));
  });
  ASSERT_EQ(FcInit(), FcTrue);
  with_cache([&](HINI ini) {
    EXPECT_EQ(stored(ini, key_of(bold, 0)), expected_record(bold, "Helvetica", "Bold", 0));
    // A font without a style name is stored as "Regular".
    EXPECT_EQ(stored(ini, key_of(no_style, 0)),
              expected_record(no_style, "No Style", "Regular", 0));
    EXPECT_EQ(stored(ini, key_of(ttc, 2)), expected_record(ttc, "Collection Three", "Italic", 2));
    // One face each from the two single fonts and three from the collection; the stale record is
    // replaced, not joined by a second one.
    EXPECT_EQ(keys_of(ini, kCacheApp).size(), 5u);
  });
}

// Where the cache profile lives: HOME, else TEMP, else the current
// directory, else the user profile.
TEST_F(CatalogueTest, FourCacheLocations) {
  const std::string font = copy_fixture("family-courier-regular.ttf", "courier.ttf");
  install("courier", font);
  const std::string cwd = env_.dir().str("cwd");
  const std::string missing = env_.dir().str("no/such/dir");
  std::filesystem::create_directories(cwd);
  vx::test::ScopedCwd in_cwd(cwd);
  // Directories whose candidate name just fits 259 characters, and one
  // character more.
  const std::string base = env_.dir().str(std::string(100, 'd'));
  // The directory comes to 247 characters, and "/fccache.ini" adds 12, which gives 259; with the
  // extra "g" it is 260. The subtraction is unsigned, so the base must stay below 246 characters.
  // Splitting the length over two names keeps each within the usual limit for one path component.
  const std::string fits = base + "/" + std::string(247 - base.size() - 1, 'f');
  const std::string too_long = fits + "g";
  std::filesystem::create_directories(fits);
  std::filesystem::create_directories(too_long);
  const std::string home_file = env_.home() + "/fccache.ini";
  const std::string temp_file = env_.temp() + "/fccache.ini";
  const std::string cwd_file = cwd + "/fccache.ini";
  const std::string fits_file = fits + "/fccache.ini";
  const std::string too_long_file = too_long + "/fccache.ini";
  const std::string files[] = {home_file, temp_file, cwd_file, fits_file, too_long_file};
  const struct {
    const char* what;
    // An empty value is not the same as an unset one: an empty HOME leads to the current
    // directory, an unset HOME to TEMP.
    std::string home, temp;  // "-": unset
    bool cwd_blocked;
    std::string want;  // the file that holds the record; "user" for the user profile
  } cases[] = {
      {"HOME", env_.home(), env_.temp(), false, home_file},
      {"HOME with a trailing backslash", env_.home() + "\\", "-", false, home_file},
      {"HOME empty: the current directory first", "", env_.temp(), false, cwd_file},
      {"HOME fails, TEMP", missing, env_.temp(), false, temp_file},
      {"HOME unset, TEMP", "-", env_.temp(), false, temp_file},
      {"HOME and TEMP fail", missing, missing, false, cwd_file},
      {"HOME that just fits", fits, env_.temp(), false, fits_file},
      {"HOME too long for the name is not tried", too_long, env_.temp(), false, temp_file},
      {"nothing opens", missing, "-", true, "user"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Leftovers of the previous case would look like results of this one. This must come before
    // the blocking directory is made, as it would remove that too.
    for (const auto& f : files) std::filesystem::remove_all(f);
    for (const auto& k : keys_of(HINI_USERPROFILE, kCacheApp))
      (void)PrfWriteProfileData(HINI_USERPROFILE, kCacheApp, k.c_str(), nullptr, 0);
    if (c.cwd_blocked) std::filesystem::create_directory(cwd_file);  // a directory cannot open
    {
      // The inner block limits both settings to the init and fini, so the checks run after the
      // profile has been written.
      vx::test::ScopedEnv home("HOME", c.home == "-" ? nullptr : c.home.c_str());
      vx::test::ScopedEnv temp("TEMP", c.temp == "-" ? nullptr : c.temp.c_str());
      ASSERT_EQ(FcInit(), FcTrue);
      FcFini();
    }
    // The user profile may hold records only when it is the expected place, so a build that wrote
    // to two places fails.
    EXPECT_EQ(!keys_of(HINI_USERPROFILE, kCacheApp).empty(), c.want == "user");
    for (const auto& f : files) {
      SCOPED_TRACE(f);
      if (f != c.want) {
        // The one path allowed to exist without being the expected file is the directory that
        // blocks the current directory's profile. For "user" no path matches, so the checks below
        // are not reached.
        EXPECT_EQ(std::filesystem::exists(f), c.cwd_blocked && f == cwd_file);
        continue;
      }
      const auto ini = vx::platform::PrfOpenProfile(1, f.c_str());
      ASSERT_NE(ini, vx::platform::kNoProfile);
      // One installed face, so exactly one key.
      EXPECT_EQ(keys_of(ini, kCacheApp), std::vector<std::string>{key_of(font, 0)});
      vx::platform::PrfCloseProfile(ini);
    }
  }
}

}  // namespace
