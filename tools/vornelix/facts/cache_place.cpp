// Where the cache is kept, or why it is not, and how many records it holds.
#include "facts/facts.hpp"

#include "base/characters.hpp"
#include "base/cli.hpp"
#include "base/output.hpp"
#include "facts/coverage.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/family_name.hpp"
#include "catalogue/freetype.hpp"
#include "catalogue/other_names.hpp"
#include "pattern/pattern.hpp"
#include "platform/profile_access.hpp"
#include "select/match.hpp"
#include "select/stand_ins.hpp"

#include FT_BDF_H
#include FT_FONT_FORMATS_H

#include <unicode/uscript.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <unordered_set>

#include <unistd.h>

namespace vx::cli {

namespace fs = std::filesystem;

namespace {

// Why a cache file cannot be made in the directory an environment variable
// names ("HOME (/home/a) may not be written"), or empty when it could.
std::string place_refused(const char* variable) {
  const char* value = platform::env_get(variable);
  if (value == nullptr) return std::string(variable) + " is unset";
  if (value[0] == '\0') return std::string(variable) + " is empty";
  std::error_code ec;
  if (!fs::is_directory(value, ec))
    return std::string(variable) + " (" + value + ") is not a directory";
  if (!directory_writable(value))
    return std::string(variable) + " (" + value + ") may not be written";
  return {};
}

}  // namespace

CacheFacts cache_facts() {
  CacheFacts f;
  const catalogue::CacheLocation where = catalogue::cache_location();
  if (where.kind == catalogue::CacheKind::kUserProfile) {
    f.in_user = true;
    f.file = user_profile_path().path;
    std::error_code ec;
    f.exists = fs::exists(f.file, ec);
    // check_user_profile asks an existing file's state of the library, and a
    // missing one's directories of the file system: asking creates nothing.
    const bool writable = check_user_profile(true).readiness == Readiness::kReady &&
                          directory_writable(parent_of(f.file));
    // No fccache.ini can be made anywhere; the records go to the user
    // profile, when that may be written.
    std::string places;
    for (const char* v : {"HOME", "TEMP"}) {
      const std::string why = place_refused(v);
      places +=
          (places.empty() ? "" : ", ") +
          (why.empty() ? "the fccache.ini in " + std::string(v) + " is no usable profile" : why);
    }
    std::error_code cwd_ec;
    const std::string cwd = fs::current_path(cwd_ec).string();
    places += ", the current directory (" + cwd + ")" +
              (directory_writable(cwd) ? " holds no usable fccache.ini" : " may not be written");
    if (!writable) {
      f.keeps = false;
      f.why_not = places + ", and the user profile " + f.file +
                  " is read-only; every start reads every face again. Set TEMP to a directory "
                  "you may write (TEMP=/tmp), or name a writable profile with --user-profile "
                  "FILE (or USER_INI)";
    }
    return f;
  }
  f.file = posix_name(where.name);
  std::error_code ec;
  if (!fs::path(f.file).is_absolute()) f.file = (fs::current_path(ec) / f.file).string();
  f.exists = where.kind == catalogue::CacheKind::kExisting;
  if (f.exists && (::access(f.file.c_str(), W_OK) != 0 || !directory_writable(parent_of(f.file)))) {
    f.keeps = false;
    f.why_not = "the cache profile " + f.file +
                " may be read but not changed (the file or its directory is read-only): faces "
                "that it lacks are read at every start. Move it aside, or make it and its "
                "directory writable";
  }
  return f;
}

int cache_records() {
  // Opened for reading, as `profile keys @cache` opens it: a cache or a
  // user profile not there yet is not created, and holds nothing.
  const OpenProfile cache(std::string(kCacheProfileName), false);
  if (!cache.ok()) return 0;
  // A key list that cannot be read counts none.
  const platform::ProfileResult<platform::ProfileKeys> keys =
      platform::profile_keys(cache.handle(), catalogue::kCacheApp);
  return keys ? static_cast<int>(std::distance(keys->begin(), keys->end())) : 0;
}

}  // namespace vx::cli
