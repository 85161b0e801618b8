/*
 * Wraps the platform profile calls for the tool's commands and turns their failures into sentences
 * that mostly name a remedy. check_user_profile settles whether the user profile can serve a read
 * or a write, asking the file system first and the library only for a regular file that exists.
 * OpenProfile relies on that check for the user profile and opens other files itself.
 * profile_problem words a library error, and falls back on the plain checks of file_problem when
 * the code has no wording of its own.
 */
#include "facts/profile_io.hpp"

#include "base/cli.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/freetype.hpp"
#include "catalogue/scan.hpp"

#include <filesystem>

#include <unistd.h>

namespace vx::cli {

namespace fs = std::filesystem;
using platform::HINI;

std::vector<std::string> profile_keys(HINI ini, const char* app) {
  // The library's own reader, so the tool lists exactly what a build walks.
  std::vector<std::string> keys;
  // A listing that fails gives an empty list, which a caller cannot tell from an app without keys.
  // Each name is copied, because the listing ends with this if statement.
  if (const auto listed = platform::profile_keys(ini, app))
    for (const std::string_view k : *listed) keys.emplace_back(k);
  return keys;
}

std::optional<std::string> profile_value(HINI ini, const char* app, const char* key) {
  platform::ProfileResult<std::string> value = platform::profile_value(ini, app, key);
  // Every failure of the read becomes nullopt, not only an absent key.
  if (!value) return std::nullopt;
  return std::move(*value);
}

std::string posix_name(const std::string& name) {
  return platform::profile_file_name(name.c_str());
}

void use_user_profile(const std::string& file) { platform::user_profile_name_set(file); }

UserProfilePath user_profile_path() {
  // The library's own naming: it must name the file the library opens.
  UserProfilePath where;
  where.path = platform::user_profile_name(where.is_default);
  return where;
}

std::string parent_of(const std::string& path) {
  // "x.ini" has an empty parent path and gives ".", while "/a/b.ini" gives "/a".
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

bool directory_writable(const std::string& dir) {
  // Creating a file in a directory takes both write and search permission. access() also fails for
  // a directory that does not exist, so a missing one counts as not writable.
  return ::access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) == 0;
}

namespace {

// The plain-file reasons a profile cannot be opened, or empty when the file
// looks openable (the library then knows better).
std::string file_problem(const std::string& what, const std::string& path, bool user_profile) {
  const std::string other = user_profile
                                ? "name another file with --user-profile FILE (or USER_INI)"
                                : "name another file";
  std::error_code ec;
  // The error_code overload keeps this from throwing. ec itself is not read, since the tests below
  // work on the status.
  const fs::file_status st = fs::status(path, ec);
  if (fs::is_directory(st)) return what + " is a directory, not a file; " + other;
  if (!fs::exists(st)) {
    // For a missing file the cause is sought in its directory: missing, not a directory, or not
    // writable. A new "x.ini" in a writable current directory passes all three and gives an empty
    // result, so the caller words the failure.
    const std::string dir = parent_of(path);
    const fs::file_status dst = fs::status(dir, ec);
    if (!fs::exists(dst))
      return "the directory " + dir + " of " + what + " does not exist; create it (mkdir -p " +
             dir + ") or " + other;
    if (!fs::is_directory(dst)) return dir + " (in the path of " + what + ") is not a directory";
    if (!directory_writable(dir))
      return what + " does not exist and its directory " + dir + " may not be written; " + other;
    return {};
  }
  if (!fs::is_regular_file(st)) return what + " is not a regular file; " + other;
  // Reached only for a regular file, so a refusal here is about the file itself and not about a
  // missing path.
  if (::access(path.c_str(), R_OK) != 0)
    return what + " cannot be read (permission denied); " + other;
  return {};
}

}  // namespace

std::string profile_problem(platform::ULONG error, const std::string& what, const std::string& path,
                            bool user_profile) {
  const std::string other = user_profile
                                ? "name another file with --user-profile FILE (or USER_INI)"
                                : "name another file";
  const std::string words = platform::profile_error_words(error);
  // Only the low 16 bits select the case: an error of 0x00081234 is compared as 0x1234. The words
  // above are asked for with the full value.
  switch (error & 0xFFFF) {
    // Three answers: a writable file held back by its directory, a user profile that still serves
    // reads, and any other file, for which the message spells out a reading command through
    // --user-profile.
    case platform::kErrorReadOnly:
      // A change needs a journal beside the file: a writable file in a
      // read-only directory is read-only all the same.
      if (::access(path.c_str(), W_OK) == 0 && !directory_writable(parent_of(path)))
        return what + " is " + words + " here: the file may be written, but its directory " +
               parent_of(path) +
               " may not, and a change needs a journal beside the file; make the directory "
               "writable, or " +
               other + (user_profile ? " in a directory that you may write" : "");
      return user_profile ? what + " is " + words +
                                ": its fonts are listed and used, but it cannot "
                                "be changed; " +
                                other + " that you may write"
                          : what +
                                " may not be written, and a profile file is opened only where "
                                "it may be; to read it: vornelix --user-profile " +
                                path + " profile keys @user APP";
    case platform::kErrorNotOurs:
      return what + " is " + words + " (the library neither reads nor changes it); " + other;
    case platform::kErrorDamaged:
      return what + " is a vornelix profile but " + words +
             "; move it aside, and a new one is started";
    case platform::kErrorNotOwned: return what + ": " + words + "; " + other;
    case platform::kErrorNoMemory: return "out of memory while opening " + what;
    // These three share the library's words alone, without the advice to name another file.
    case platform::kErrorNoSpace:
    case platform::kErrorQuota:
    case platform::kErrorIo: return "cannot use " + what + ": " + words;
    default: break;
  }
  // Codes without a case of their own arrive here, kErrorDenied among them. A concrete finding
  // about the file comes before the library's general words, so this test has to stay ahead of the
  // two returns below.
  if (std::string why = file_problem(what, path, user_profile); !why.empty()) return why;
  if ((error & 0xFFFF) == platform::kErrorDenied) return "cannot open " + what + ": " + words;
  return "cannot open " + what + "; " + other;
}

// kAbsent is an answer to reads only: for a write, a missing file is either kReady, because it can
// be created, or kUnusable. Callers with for_write set need not handle kAbsent.
ProfileCheck check_user_profile(bool for_write) {
  const UserProfilePath where = user_profile_path();
  if (where.path.empty()) {
    const char* home = platform::env_get("HOME");
    return {Readiness::kUnusable, std::string("no user profile can be named (HOME is ") +
                                      (home == nullptr ? "unset" : "empty") +
                                      "); use --user-profile FILE (or USER_INI)"};
  }
  const std::string what = "the user profile " + where.path;
  std::error_code ec;
  const fs::file_status st = fs::status(where.path, ec);
  if (!fs::exists(st)) {
    // The library creates the default directory, never a named one's.
    const bool dir_missing = !fs::exists(parent_of(where.path), ec);
    // A named file in a missing directory is refused for reads too, instead of being reported as
    // merely absent.
    if (dir_missing && !where.is_default)
      return {Readiness::kUnusable, file_problem(what, where.path, true)};
    if (!for_write)
      return {Readiness::kAbsent, "no fonts are registered yet (" + what +
                                      " does not exist); add some with 'vornelix fonts add "
                                      "/usr/share/fonts'"};
    // A write creates the file (and the default directories): that needs
    // the nearest directory that exists to be writable, which a read-only
    // HOME is not. Asked of the file system, so that asking creates nothing.
    fs::path up = fs::path(where.path).parent_path();
    while (!up.empty() && up != up.root_path() && !fs::exists(up, ec)) up = up.parent_path();
    // With only /home/u present, /home/u/.config/vornelix/user.ini makes the walk stop at /home/u,
    // whose permissions then decide. A bare "x.ini" has no parent path, so the current directory
    // is tested.
    if (up.empty()) up = ".";
    if (!directory_writable(up.string())) {
      const char* home = platform::env_get("HOME");
      // Changes the wording only. Both paths are normalised as text, so /home/./u and /home/u
      // compare equal without a look at the disk.
      const bool is_home = where.is_default && home != nullptr &&
                           fs::path(home).lexically_normal() == up.lexically_normal();
      return {Readiness::kUnusable,
              (is_home ? "HOME (" + up.string() + ")" : "the directory " + up.string()) +
                  " may not be written, so " + what +
                  " cannot be created there; name a file that you may write with "
                  "--user-profile FILE (or USER_INI=FILE)"};
    }
    return {Readiness::kReady, {}};
  } else if (fs::is_directory(st) || !fs::is_regular_file(st)) {
    // Never handed to the library: plain checks tell these apart.
    return {Readiness::kUnusable, file_problem(what, where.path, true)};
  }
  // The file passed the plain checks, so the library now judges it. A read-only profile is good
  // enough for a read but not for a write; any other error refuses both.
  const platform::ULONG state = platform::user_profile_state();
  if (state == platform::NO_ERROR || (state == platform::kErrorReadOnly && !for_write))
    return {Readiness::kReady, {}};
  return {Readiness::kUnusable, profile_problem(state, what, where.path, true)};
}

std::vector<Registration> registrations() {
  std::vector<Registration> entries;
  const char* app = catalogue::kInstalledFontsApp;
  const char drive = catalogue::boot_drive_letter();
  // Declared ahead of the listing, so that it lives through every read of the loop.
  platform::ProfileReadScope reads(platform::HINI_USERPROFILE);
  for (const std::string& key : profile_keys(platform::HINI_USERPROFILE, app)) {
    // A key whose value cannot be read still gets an entry, with an empty value, so the result has
    // one entry for each listed key.
    std::string value = profile_value(platform::HINI_USERPROFILE, app, key.c_str()).value_or("");
    // Without a NUL, find() gives npos and substr() keeps the whole value; "a.ttf", NUL, "b" is
    // cut to "a.ttf".
    value = value.substr(0, value.find('\0'));
    char path[kPathSize];
    std::string completed;
    // The buffer starts uninitialised, so it is read only after a successful completion; otherwise
    // the entry keeps an empty path.
    if (catalogue::complete_font_path(value.c_str(), drive, path)) completed = path;
    entries.push_back({key, value, completed});
  }
  return entries;
}

std::string formats_read() {
  if (catalogue::keeps_all_font_formats()) return "every font format that its FreeType reads";
  return "TrueType, TrueType collections, Type 1 and CID-keyed Type 1 fonts "
         "(VORNELIX_ALL_FONT_FORMATS builds read OpenType CFF and bitmap fonts too)";
}

// Each path that opens nothing leaves ini_ at kNoProfile and sets problem_; absent_ is added where
// the profile merely does not exist yet. For the user profile, create is the same question as
// for_write.
OpenProfile::OpenProfile(const std::string& name, bool create) {
  if (name == kUserProfileName) {
    const ProfileCheck check = check_user_profile(create);
    if (check.readiness == Readiness::kReady) {
      // A fixed handle that this class did not open, which is why save() and the destructor leave
      // it alone.
      ini_ = platform::HINI_USERPROFILE;
    } else {
      absent_ = check.readiness == Readiness::kAbsent;
      problem_ = absent_ ? "the user profile " + user_profile_path().path + " does not exist yet"
                         : check.message;
    }
    return;
  }
  std::string file = name;
  if (name == kCacheProfileName) {
    // The profile the next build uses, found without creating it.
    const catalogue::CacheLocation where = catalogue::cache_location();
    // The cache can live inside the user profile. A temporary then runs the "@user" branch, and
    // its handle, problem and absent state are taken over here.
    if (where.kind == catalogue::CacheKind::kUserProfile) {
      OpenProfile user(std::string(kUserProfileName), create);
      ini_ = user.ini_;
      // The handle belongs to this object now, so the temporary gives it up before its destructor
      // runs.
      user.ini_ = platform::kNoProfile;
      problem_ = user.problem_;
      absent_ = user.absent_;
      return;
    }
    file = where.name;
    // With create set, a cache file still to be made goes on to the open below like any named
    // file.
    if (where.kind == catalogue::CacheKind::kToBeCreated && !create) {
      absent_ = true;
      problem_ = "there is no cache profile yet (the next build creates " + posix_name(file) + ")";
      return;
    }
  }
  // This form serves the file check and the messages; profile_open gets the name as it stands in
  // file.
  const std::string path = posix_name(file);
  std::error_code ec;
  // Tested before profile_open, so that a read never hands it the name of a missing file.
  if (!create && !fs::exists(path, ec)) {
    absent_ = true;
    problem_ = "no such profile file " + path + " (a read creates none)";
    return;
  }
  const platform::ProfileResult<HINI> opened = platform::profile_open(file.c_str());
  if (opened)
    ini_ = *opened;
  else
    problem_ =
        profile_problem(platform::error_of(opened.failure()), "profile " + path, path, false);
}

std::string OpenProfile::save(const std::string& name) {
  // Empty also when nothing is open. After a first save() has closed the file, a second one
  // therefore says nothing about the commit, so the first result must be kept.
  if (ini_ == platform::kNoProfile || ini_ == platform::HINI_USERPROFILE) return {};
  const platform::ProfileFailure why = platform::profile_close(ini_);
  // Cleared even when the close failed, or the destructor would close the same handle again. ok()
  // is false from here on.
  ini_ = platform::kNoProfile;
  return why == platform::ProfileFailure::kNone ? std::string() : write_problem(name, why);
}

std::string write_problem(const std::string& name, platform::ProfileFailure why) {
  const std::string words = platform::profile_error_words(platform::error_of(why));
  // Without words for the cause the colon goes too: "cannot write profile x.ini; nothing was
  // changed".
  return "cannot write profile " + name + (words.empty() ? "" : ": " + words) +
         "; nothing was changed";
}

OpenProfile::~OpenProfile() {
  // A destructor cannot report a failed commit, so the result is dropped. A caller that has to
  // know calls save() first, which leaves nothing to close here.
  if (ini_ != platform::kNoProfile && ini_ != platform::HINI_USERPROFILE)
    (void)platform::profile_close(ini_);
}

}  // namespace vx::cli
