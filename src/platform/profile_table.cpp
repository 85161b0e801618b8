// The process's profiles: the table and its fork watch, the files found
// damaged, the user profile's location and opening, then the handles.
#include "vx.hpp"

#include "platform/profile_table.hpp"
#include "platform/system_calls.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::platform {

namespace {

// A file that failed the full check, known by what stat says of it: a file
// put in its place, or the same file changed (repaired), is another file.
struct FileIdentity {
  std::uint64_t device, inode, size;
  std::int64_t mtime_ns;
  bool operator==(const FileIdentity&) const = default;
};
constexpr int kDamagedKept = 8;

struct ProfileTable {
  Profile* first;               // profiles opened by PrfOpenProfile
  Profile* user;                // the user profile, once it could be opened
  ProfileFailure user_failure;  // why the user profile could not be opened, or kNone
  int user_batches;             // open ProfileBatch scopes of the user profile
  bool user_batch_lost;         // writes of the open batch were lost before its end
  HINI last_handle;
  pid_t owner;        // the process that opened them
  bool fork_watched;  // the fork handler below is registered
  FileIdentity damaged[kDamagedKept];
  int damaged_count;  // the latest kDamagedKept are kept
  // The last file profile that an open or a probe refused, and why (the
  // name cut to its field, always terminated).
  char refused_name[512];
  ULONG refused_error;
};
constinit ProfileTable g_profiles{};
static_assert(std::is_trivially_destructible_v<ProfileTable>);

// ---- Fork ----------------------------------------------------------------
// A child of fork() inherits the parent's connections, and SQLite connections
// must not be used across fork. The child closes them (which releases none of
// the parent's locks, and never commits the parent's pending writes: those
// stay the parent's) and opens its own when asked. A fork is noticed by a
// handler that marks the child, so that getpid runs once per fork instead of
// once per profile call.
constinit volatile bool g_forked = false;
void note_fork_in_child() noexcept { g_forked = true; }

void leave_inherited_profiles() noexcept {
  if (g_profiles.fork_watched && !g_forked) return;
  if (!g_profiles.fork_watched) {
    // Registered at run time, on first use; a library unloaded with dlclose
    // takes its handler with it (glibc ties it to the module).
    g_profiles.fork_watched = ::pthread_atfork(nullptr, nullptr, note_fork_in_child) == 0;
  }
  g_forked = false;
  const pid_t self = ::getpid();
  if (g_profiles.owner == self) return;
  while (Profile* p = g_profiles.first) {
    g_profiles.first = p->next;
    delete p;
  }
  delete g_profiles.user;
  g_profiles.user = nullptr;
  g_profiles.owner = self;
}

// ---- Damaged and refused files ---------------------------------------------

bool identity_of(const std::string& path, FileIdentity& id) noexcept {
  struct stat st {};
  if (system_calls().stat(path.c_str(), &st) != 0) return false;
  id = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                    static_cast<std::uint64_t>(st.st_size),
                    static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  return true;
}

bool known_damaged(const std::string& path) noexcept {
  if (g_profiles.damaged_count == 0) return false;
  FileIdentity id{};
  if (!identity_of(path, id)) return false;
  const int n = g_profiles.damaged_count < kDamagedKept ? g_profiles.damaged_count : kDamagedKept;
  for (int i = 0; i < n; ++i)
    if (g_profiles.damaged[i] == id) return true;
  return false;
}

void remember_damaged(const std::string& path) noexcept {
  FileIdentity id{};
  if (known_damaged(path) || !identity_of(path, id)) return;
  g_profiles.damaged[g_profiles.damaged_count % kDamagedKept] = id;
  if (++g_profiles.damaged_count >= 2 * kDamagedKept) g_profiles.damaged_count -= kDamagedKept;
}

// Opens the store at path, refusing a file known to be damaged.
std::unique_ptr<ProfileStore> open_store(const std::string& path, const OpenRules& rules,
                                         ProfileFailure& why) {
  if (known_damaged(path)) {
    why = ProfileFailure::kDamaged;
    return nullptr;
  }
  return ProfileStore::open(path, rules, &why);
}

// ---- The user profile's location -------------------------------------------
// USER_INI (a profile name, where '\' separates directories as '/' does),
// else $XDG_CONFIG_HOME/vornelix/user.ini (an absolute one; a relative one
// is ignored), else $HOME/.config/vornelix/user.ini; the last two are
// defaults, whose directories are created when the profile is first opened.

// The name user_profile_name_set gave, standing before USER_INI.
std::string& named_user_profile() {
  static std::string name;
  return name;
}

// Calls part(text, os2) for each part of the name in order; false when none
// can be named.
template <class F>
bool user_profile_parts(F&& part, bool& is_default) {
  is_default = false;
  const std::string& set = named_user_profile();
  const char* named = !set.empty() ? set.c_str() : env_get("USER_INI");
  if (named != nullptr && named[0] != '\0') return part(named, true), true;
  const char* config = env_get("XDG_CONFIG_HOME");
  const char* home = env_get("HOME");
  if (config != nullptr && config[0] == '/') {
    part(config, false);
  } else if (home != nullptr && home[0] != '\0') {
    part(home, false);
    part("/.config", false);
  } else {
    return false;
  }
  is_default = true;
  part("/vornelix/user.ini", false);
  return true;
}

// Whether the environment still names `path`, found without building the
// name: this runs at every call on the user profile.
bool environment_names(const std::string& path) noexcept {
  std::size_t at = 0;
  bool same = true;
  const auto part = [&](const char* s, bool os2) noexcept {
    for (; same && *s != '\0'; ++s, ++at) {
      const char c = os2 && *s == '\\' ? '/' : *s;
      same = at < path.size() && path[at] == c;
    }
  };
  bool is_default = false;
  return user_profile_parts(part, is_default) && same && at == path.size();
}

// The user profile for the name that the environment gives now; a changed
// name opens the newly named file. Null when it cannot be opened, with the
// reason in g_profiles.user_failure. It may belong to another user (an
// administrator's list that users read) and may be read-only.
Profile* user_profile() {
  if (g_profiles.user != nullptr && environment_names(g_profiles.user->path()))
    return g_profiles.user;
  bool is_default = false;
  std::string path = user_profile_name(is_default);
  if (g_profiles.user != nullptr && g_profiles.user->path() == path) return g_profiles.user;
  // Unbatched writes are committed on return; those of an open batch are
  // committed before the profile is left, and the batch's end reports it
  // when that failed.
  if (g_profiles.user != nullptr && !g_profiles.user->flush() && g_profiles.user_batches > 0)
    g_profiles.user_batch_lost = true;
  delete g_profiles.user;
  g_profiles.user = nullptr;
  g_profiles.user_failure = ProfileFailure::kUnusable;
  if (path.empty()) return nullptr;
  if (is_default) make_parent_directories(path);
  ProfileFailure why = ProfileFailure::kNone;
  std::unique_ptr<ProfileStore> store = open_store(path, OpenRules{.allow_read_only = true}, why);
  if (store == nullptr) {
    g_profiles.user_failure = why;
    return nullptr;
  }
  g_profiles.user = new Profile(HINI_USERPROFILE, std::move(path), std::move(store));
  g_profiles.user_failure = ProfileFailure::kNone;
  return g_profiles.user;
}

// ---- Handles ---------------------------------------------------------------

Profile* find(HINI handle) noexcept {
  for (Profile* p = g_profiles.first; p != nullptr; p = p->next) {
    if (p->handle() == handle) return p;
  }
  return nullptr;
}

HINI next_handle() noexcept {
  do {
    g_profiles.last_handle = g_profiles.last_handle >= INT32_MAX ? 1 : g_profiles.last_handle + 1;
  } while (find(g_profiles.last_handle) != nullptr);
  return g_profiles.last_handle;
}

}  // namespace

std::string profile_file_name(const char* name) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

void user_profile_name_set(const std::string& name) { named_user_profile() = name; }

std::string user_profile_name(bool& is_default) {
  std::string name;
  const auto part = [&](const char* s, bool os2) {
    name += os2 ? profile_file_name(s) : std::string(s);
  };
  if (!user_profile_parts(part, is_default)) return std::string();
  return name;
}

Target resolve(HINI handle) {
  leave_inherited_profiles();
  Target t;
  if (handle == HINI_USERPROFILE) {
    t.profile = user_profile();
    t.valid = true;
    t.unavailable = t.profile == nullptr;
  } else if (handle != kNoProfile) {
    t.profile = find(handle);
    t.valid = t.profile != nullptr;
  }
  return t;
}

ProfileFailure user_profile_failure() noexcept { return g_profiles.user_failure; }

void note_refusal(const std::string& path, ProfileFailure why) noexcept {
  const std::size_t n = std::min(path.size(), sizeof g_profiles.refused_name - 1);
  std::memcpy(g_profiles.refused_name, path.data(), n);
  g_profiles.refused_name[n] = '\0';
  g_profiles.refused_error = error_of(why);
}

ULONG take_refusal(std::string& path) {
  const ULONG error = g_profiles.refused_error;
  path = error != NO_ERROR ? g_profiles.refused_name : "";
  g_profiles.refused_error = NO_ERROR;
  g_profiles.refused_name[0] = '\0';
  return error;
}

Profile* find_open(HINI handle) noexcept {
  leave_inherited_profiles();
  return handle == HINI_USERPROFILE ? g_profiles.user : find(handle);
}

HINI open_file_profile(std::string path, ProfileFailure& why) {
  leave_inherited_profiles();
  std::unique_ptr<ProfileStore> store = open_store(path, kFileProfileRules, why);
  if (store == nullptr) {
    note_refusal(path, why);
    return kNoProfile;
  }
  const HINI handle = next_handle();
  auto profile = std::make_unique<Profile>(handle, std::move(path), std::move(store));
  profile->next = g_profiles.first;
  g_profiles.first = profile.release();
  return handle;
}

std::unique_ptr<Profile> take_file_profile(HINI handle) noexcept {
  leave_inherited_profiles();
  Profile** link = &g_profiles.first;
  while (*link != nullptr && (*link)->handle() != handle) link = &(*link)->next;
  if (*link == nullptr) return nullptr;
  std::unique_ptr<Profile> profile(*link);
  *link = profile->next;
  return profile;
}

void user_batch_begin() noexcept {
  leave_inherited_profiles();
  ++g_profiles.user_batches;
}

bool user_batch_end(bool& lost) noexcept {
  leave_inherited_profiles();
  if (g_profiles.user_batches > 0) --g_profiles.user_batches;
  lost = g_profiles.user_batch_lost;
  if (g_profiles.user_batches == 0) g_profiles.user_batch_lost = false;
  return g_profiles.user_batches > 0;
}

bool user_batch_open() noexcept { return g_profiles.user_batches > 0; }

void note_failure(Profile& profile) noexcept {
  if (!profile.damaged()) return;
  remember_damaged(profile.path());
  if (&profile == g_profiles.user && g_profiles.user_batches == 0) {
    // Its collected writes are lost with it, as the failed commit lost them.
    g_profiles.user = nullptr;
    g_profiles.user_failure = ProfileFailure::kDamaged;
    delete &profile;
  }
}

void release_profile_memory(bool close_user_profile) noexcept {
  leave_inherited_profiles();
  for (Profile* p = g_profiles.first; p != nullptr; p = p->next) p->release_memory();
  Profile* const user = g_profiles.user;
  if (user == nullptr) return;
  if (close_user_profile && g_profiles.user_batches == 0 && !user->pending()) {
    g_profiles.user = nullptr;
    delete user;
  } else {
    user->release_memory();
  }
}

}  // namespace vx::platform
