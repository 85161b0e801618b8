// Profile access for the tool, over the library's own profile services: raw
// entries, the user profile's state told in words, and the installed-font
// list with the files it names.
#pragma once

#include "platform/platform.hpp"
#include "platform/profile_access.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vx::cli {

// The keys of app in ini, in profile order.
std::vector<std::string> profile_keys(platform::HINI ini, const char* app);
// The whole binary value, or nullopt when the key is absent.
std::optional<std::string> profile_value(platform::HINI ini, const char* app, const char* key);

// A profile file name as this system writes it ('\' becomes '/').
std::string posix_name(const std::string& name);

// The file that the library opens as the user profile, named as the library
// names it: USER_INI, else $XDG_CONFIG_HOME/vornelix/user.ini, else
// ~/.config/vornelix/user.ini. `path` is empty when none can be named;
// `is_default` when it is not USER_INI (the library creates its directory).
struct UserProfilePath {
  std::string path;
  bool is_default = false;
};
UserProfilePath user_profile_path();

// Makes `file` this process's user profile, ahead of USER_INI
// (--user-profile FILE); before the first profile call.
void use_user_profile(const std::string& file);

// The directory of `path`: "." for a name without one.
std::string parent_of(const std::string& path);
// Whether this user may create files in `dir` ("" is the current
// directory): a profile, or the journal that a change makes beside one.
bool directory_writable(const std::string& dir);

// Why the profile `what` ("the user profile /a/b.ini", "profile x.ini") at
// `path` cannot be used, from the error of the failed call and plain checks
// of the file: not a vornelix profile, damaged, read-only, a directory, a
// missing directory, unreadable. One sentence with what to do.
std::string profile_problem(platform::ULONG error, const std::string& what, const std::string& path,
                            bool user_profile);

// Whether the user profile serves a command. A read needs the file to exist
// and never creates it; a write may create it (the library does).
enum class Readiness { kReady, kAbsent, kUnusable };
struct ProfileCheck {
  Readiness readiness;
  std::string message;  // for kAbsent and kUnusable: what is wrong, what to do
};
ProfileCheck check_user_profile(bool for_write);

// One entry of "PM_Fonts": its key, its value up to the first NUL, and the
// font file path that the catalogue opens for it ("" when the value does not
// complete to a path).
struct Registration {
  std::string key, value, path;
};
// The installed-font list in key order. The user profile must be ready.
std::vector<Registration> registrations();

// What this build reads, for messages: "TrueType, TrueType collections and
// Type 1", or every format of FreeType with VORNELIX_ALL_FONT_FORMATS.
std::string formats_read();

// After a failed write or commit: "cannot write profile NAME: CAUSE; nothing
// was changed", the cause (`why`) in the library's words.
std::string write_problem(const std::string& name, platform::ProfileFailure why);

// An open profile: a file profile closed (and committed) on destruction, or
// the user profile, which stays open.
class OpenProfile {
 public:
  // name is a file name, "@user" or "@cache". A read-only use creates
  // nothing: `ok()` is false then for a missing file, and `problem()` says
  // why in every case.
  OpenProfile(const std::string& name, bool create);
  ~OpenProfile();
  OpenProfile(const OpenProfile&) = delete;
  OpenProfile& operator=(const OpenProfile&) = delete;
  bool ok() const { return ini_ != platform::kNoProfile; }
  platform::HINI handle() const { return ini_; }
  const std::string& problem() const { return problem_; }
  // The missing file is not an error for a reader: it holds nothing.
  bool absent() const { return absent_; }
  // Commits what was written through the handle: a file profile is closed
  // now (its writes are committed only then), the user profile has committed
  // each write already. Empty when all is in the file, else why not, in a
  // sentence that names `name` and the cause.
  std::string save(const std::string& name);

 private:
  platform::HINI ini_ = platform::kNoProfile;
  std::string problem_;
  bool absent_ = false;
};

}  // namespace vx::cli
