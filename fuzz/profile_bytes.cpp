// Profile bytes: the input is the content of a profile file, which the
// profile services open through the same path as the catalogue's cache.
//
// Checked on every input:
// - a file that opens was empty or carries our database header, and one that
//   is refused is left byte for byte as it was, with no journal or log
//   beside it;
// - an open profile lists the keys of a few applications as a well-formed
//   list, also when cut by a short buffer; a listed key reads the same as
//   data and as a string, and an unlisted one gives the fallback;
// - one write and one deletion show at once in the values and key lists of
//   the same handle and, once the close reports them committed, after the
//   file is opened again;
// - the one-pass read of an application gives the keys of its list in the
//   same order and, unless SQLite's full check finds the file damaged (an
//   index that disagrees with its table sends a read of a key to another
//   row), each with the value that a read of the key gives; it refuses while
//   a write through the handle is pending.
#include "fuzz_support.hpp"

#include "platform/platform.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <unistd.h>

namespace {

namespace pf = vx::platform;
using vx::fuzz::check_failed;

constexpr pf::HAB kHab = 1;
constexpr const char* kApps[] = {"PM_Fonts", "PM_Fonts_Vornelix_Cache_v1.3_with_GCC", "app", "A"};
constexpr const char kWriteApp[] = "app";
constexpr const char kWriteKey[] = "written by the fuzzer";
constexpr const char kEraseApp[] = "A";
// Larger than any value a file of the fuzzer's inputs can hold; a longer one
// (never seen) is skipped rather than read.
constexpr std::size_t kMaxValue = 64u << 20;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  VX_FUZZ_CHECK(out.good());
}

void remove_profile_files(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

std::uint32_t load_be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The header of one of our profiles: an SQLite 3 database with our
// application id.
bool has_profile_header(const std::uint8_t* data, std::size_t size) {
  static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with the NUL
  return size >= 100 && std::memcmp(data, kMagic, sizeof kMagic) == 0 &&
         load_be32(data + 68) == 0x564E5831;
}

using Keys = std::vector<std::string>;

// Walks the names in buffer[0, n): each non-empty and NUL-terminated.
Keys parse_names(const char* buffer, std::size_t n) {
  Keys names;
  std::size_t pos = 0;
  while (pos < n && buffer[pos] != '\0') {
    const std::size_t len = ::strnlen(buffer + pos, n - pos);
    VX_FUZZ_CHECK(pos + len < n);  // the last name is terminated inside the result
    names.emplace_back(buffer + pos, len);
    pos += len + 1;
  }
  VX_FUZZ_CHECK(pos == n);
  return names;
}

// The key list of app, with the buffer grown until it fits. A cut list must
// hold whole names only, followed by zeros to the end of the buffer. nullopt
// when the profile cannot be read.
std::optional<Keys> list_keys(pf::HINI ini, const char* app) {
  std::vector<char> buffer(24);  // short at first: most lists are cut once
  std::optional<Keys> cut;
  for (;;) {
    std::fill(buffer.begin(), buffer.end(), '\x5a');
    const auto size = static_cast<pf::ULONG>(buffer.size());
    const pf::ULONG n = pf::PrfQueryProfileString(ini, app, nullptr, nullptr, buffer.data(), size);
    const pf::ULONG error = pf::WinGetLastError(kHab);
    VX_FUZZ_CHECK(n <= size);
    if (error == pf::PMERR_BUFFER_TOO_SMALL) {
      VX_FUZZ_CHECK(std::all_of(buffer.begin() + n, buffer.end(), [](char c) { return c == 0; }));
      Keys names = parse_names(buffer.data(), n);
      if (cut) VX_FUZZ_CHECK(names.size() >= cut->size());
      cut = std::move(names);
      if (buffer.size() >= kMaxValue) check_failed("key list never fits", __FILE__, __LINE__);
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != pf::NO_ERROR) return std::nullopt;
    VX_FUZZ_CHECK(n >= 1 && buffer[n - 1] == '\0');
    Keys names = parse_names(buffer.data(), n - 1);
    // Every cut list was a prefix of the whole one.
    if (cut) {
      VX_FUZZ_CHECK(cut->size() <= names.size());
      VX_FUZZ_CHECK(std::equal(cut->begin(), cut->end(), names.begin()));
    }
    return names;
  }
}

// The value of (app, key) as data, with the buffer grown until it fits.
// nullopt when the key is absent or the profile cannot be read.
std::optional<std::string> read_data(pf::HINI ini, const char* app, const char* key) {
  std::string buffer(64, '\x5a');
  for (;;) {
    pf::ULONG length = static_cast<pf::ULONG>(buffer.size());
    const pf::BOOL ok = pf::PrfQueryProfileData(ini, app, key, buffer.data(), &length);
    const pf::ULONG error = pf::WinGetLastError(kHab);
    if (ok) {
      VX_FUZZ_CHECK(error == pf::NO_ERROR && length <= buffer.size());
      buffer.resize(length);
      return buffer;
    }
    VX_FUZZ_CHECK(length == 0);
    if (error != pf::PMERR_BUFFER_TOO_SMALL || buffer.size() >= kMaxValue) return std::nullopt;
    // The buffer is untouched by a refused read.
    VX_FUZZ_CHECK(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == '\x5a'; }));
    buffer.assign(buffer.size() * 4, '\x5a');
  }
}

// The string form of a value: up to its first NUL, cut to the buffer.
void check_string_form(pf::HINI ini, const char* app, const char* key, const std::string& value) {
  char buffer[32];
  const pf::ULONG n = pf::PrfQueryProfileString(ini, app, key, "fallback", buffer, sizeof buffer);
  if (pf::WinGetLastError(kHab) != pf::NO_ERROR) return;  // the store failed
  const std::size_t len = std::min(::strnlen(value.data(), value.size()), sizeof buffer - 1);
  VX_FUZZ_CHECK(n == len + 1);
  VX_FUZZ_CHECK(std::memcmp(buffer, value.data(), len) == 0 && buffer[len] == '\0');
}

bool contains(const Keys& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Whether SQLite's full integrity check finds the file at path sound.
bool sound_file(const std::string& path) {
  sqlite3* db = nullptr;
  bool sound = false;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(s, 0);
      sound = text != nullptr && std::strcmp(reinterpret_cast<const char*>(text), "ok") == 0;
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return sound;
}

// The one-pass read of app agrees with its key list and, for a clean
// application of a sound file, with the value of every key.
void check_one_pass(pf::HINI ini, const std::string& path, const char* app, const Keys& keys,
                    bool clean) {
  pf::ProfileEntries entries;
  if (!pf::profile_read_entries(ini, app, entries)) {
    VX_FUZZ_CHECK(entries.rows.empty() && entries.bytes.empty());
    return;  // the store failed
  }
  VX_FUZZ_CHECK(entries.rows.size() == keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    VX_FUZZ_CHECK(entries.key(i) == keys[i]);
    if (!clean) continue;
    const std::optional<std::string> value = read_data(ini, app, keys[i].c_str());
    if (!value || entries.value(i) != *value) VX_FUZZ_CHECK(!sound_file(path));
  }
}

struct Listing {
  std::string app;
  Keys keys;
  // Every listed key reads back. A file that carries our header but holds
  // rows that we never write (a key stored as a blob, for instance) may list
  // keys that no read finds; the list checks skip such an application.
  bool clean;
};

// Lists the applications and reads every listed value. A key that is not
// listed must give the fallback.
std::vector<Listing> read_everything(pf::HINI ini, const std::string& path) {
  std::vector<Listing> listings;
  for (const char* app : kApps) {
    std::optional<Keys> keys = list_keys(ini, app);
    if (!keys) continue;
    bool clean = true;
    for (const std::string& key : *keys) {
      const std::optional<std::string> value = read_data(ini, app, key.c_str());
      if (value) {
        check_string_form(ini, app, key.c_str(), *value);
      } else {
        clean = false;
      }
    }
    static constexpr char kUnlisted[] = "\x7f unlisted key";
    if (!contains(*keys, kUnlisted)) {
      char buffer[16];
      const pf::ULONG n =
          pf::PrfQueryProfileString(ini, app, kUnlisted, "fb", buffer, sizeof buffer);
      if (pf::WinGetLastError(kHab) == pf::NO_ERROR) {
        VX_FUZZ_CHECK(n == 3 && std::strcmp(buffer, "fb") == 0);
      }
    }
    check_one_pass(ini, path, app, *keys, clean);
    listings.push_back({app, std::move(*keys), clean});
  }
  return listings;
}

// The keys of app before the changes; null when app could not be listed or
// is not clean.
const Keys* clean_listing(const std::vector<Listing>& listings, const char* app) {
  for (const Listing& l : listings)
    if (l.app == app) return l.clean ? &l.keys : nullptr;
  return nullptr;
}

// What the write and the deletion must have done, seen through handle ini.
void check_changes(pf::HINI ini, const std::string& written, const Keys* before_write,
                   const std::optional<std::string>& erased, const Keys* before_erase) {
  const std::optional<std::string> value = read_data(ini, kWriteApp, kWriteKey);
  VX_FUZZ_CHECK(value && *value == written);
  if (before_write != nullptr) {
    // A new key goes to the end of the list; a rewritten one keeps its place.
    Keys expected = *before_write;
    if (!contains(expected, kWriteKey)) expected.emplace_back(kWriteKey);
    const std::optional<Keys> keys = list_keys(ini, kWriteApp);
    VX_FUZZ_CHECK(keys && *keys == expected);
  }
  if (erased) {
    VX_FUZZ_CHECK(!read_data(ini, kEraseApp, erased->c_str()));
    Keys expected = *before_erase;
    expected.erase(std::find(expected.begin(), expected.end(), *erased));
    const std::optional<Keys> keys = list_keys(ini, kEraseApp);
    VX_FUZZ_CHECK(keys && *keys == expected);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = vx::fuzz::scratch_dir() + "/profile.ini";
  remove_profile_files(path);
  write_file(path, data, size);

  const pf::HINI ini = pf::PrfOpenProfile(kHab, path.c_str());
  if (ini == pf::kNoProfile) {
    const std::string after = read_file(path);
    VX_FUZZ_CHECK(after.size() == size && std::memcmp(after.data(), data, size) == 0);
    // Nor is anything left behind that a later open would apply to it.
    for (const char* suffix : {"-wal", "-journal"})
      VX_FUZZ_CHECK(::access((path + suffix).c_str(), F_OK) != 0);
    remove_profile_files(path);
    return 0;
  }
  // A file that is neither empty nor marked as ours is never taken.
  VX_FUZZ_CHECK(size == 0 || has_profile_header(data, size));

  const std::vector<Listing> listings = read_everything(ini, path);

  // One write, of up to 40 bytes of the input itself (NULs included).
  const std::string written(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 40));
  VX_FUZZ_CHECK(pf::PrfWriteProfileData(ini, kWriteApp, kWriteKey, written.data(),
                                        static_cast<pf::ULONG>(written.size())) == 1);
  // One deletion: the first key of kEraseApp, when it has any.
  const Keys* before_erase = clean_listing(listings, kEraseApp);
  std::optional<std::string> erased;
  if (before_erase != nullptr && !before_erase->empty()) {
    erased = before_erase->front();
    VX_FUZZ_CHECK(pf::PrfWriteProfileData(ini, kEraseApp, erased->c_str(), nullptr, 0) == 1);
  }
  const Keys* before_write = clean_listing(listings, kWriteApp);
  check_changes(ini, written, before_write, erased, before_erase);
  {
    // Pending writes are not in the store: the one-pass read refuses.
    pf::ProfileEntries entries;
    VX_FUZZ_CHECK(!pf::profile_read_entries(ini, kWriteApp, entries));
  }

  if (pf::PrfCloseProfile(ini) == 1) {
    // Committed: the changes are in the file.
    const pf::HINI again = pf::PrfOpenProfile(kHab, path.c_str());
    VX_FUZZ_CHECK(again != pf::kNoProfile);
    check_changes(again, written, before_write, erased, before_erase);
    VX_FUZZ_CHECK(pf::PrfCloseProfile(again) == 1);
  }
  remove_profile_files(path);
  return 0;
}
