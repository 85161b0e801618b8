// The profile services: handles, the user profile, batching of file-profile
// writes, the cached key list, and the OS/2-shaped calls over ProfileStore.
#include "vx.hpp"

#include "platform/last_error.hpp"
#include "platform/platform.hpp"
#include "platform/profile_store.hpp"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::platform {

namespace {

// Pending writes of a file profile are committed in one transaction when they
// reach this size, and at the latest when the profile is closed.
constexpr std::size_t kBatchBytes = 4u << 20;

// "app\0key": one map key for a pair of names that hold no NUL.
std::string pair_key(std::string_view app, std::string_view key) {
  std::string k;
  k.reserve(app.size() + 1 + key.size());
  k.append(app);
  k.push_back('\0');
  k.append(key);
  return k;
}

// Calls f with the view "app\0key", made on the stack when it is short: a
// read looks among the collected writes first, and must not allocate for it.
template <class F>
decltype(auto) with_pair_key(std::string_view app, std::string_view key, F&& f) {
  const std::size_t n = app.size() + 1 + key.size();
  if (n > 512) return f(std::string_view(pair_key(app, key)));
  char buffer[512];
  std::memcpy(buffer, app.data(), app.size());
  buffer[app.size()] = '\0';
  std::memcpy(buffer + app.size() + 1, key.data(), key.size());
  return f(std::string_view(buffer, n));
}

// One collected write: its names as "app\0key", which is also its key in the
// index of the latest writes, and the value.
struct PendingWrite {
  std::string names;
  std::size_t app_size;
  std::string value;
  bool erase;
  std::string_view app() const noexcept { return std::string_view(names).substr(0, app_size); }
  std::string_view key() const noexcept { return std::string_view(names).substr(app_size + 1); }
};

// One open profile. A batched write is kept in memory and committed with the
// others, so that building a cache of many records costs one commit (each
// one a full sync), and the write lock is held only for the moment of that
// commit: other processes' writers wait milliseconds, not for this process's
// whole build. Reads through the same handle see the pending writes.
class Profile {
 public:
  Profile(HINI handle, std::string path, std::unique_ptr<ProfileStore> store)
      : handle_(handle), path_(std::move(path)), store_(std::move(store)) {}

  HINI handle() const noexcept { return handle_; }
  const std::string& path() const noexcept { return path_; }
  Profile* next = nullptr;

  [[nodiscard]] Lookup read(std::string_view app, std::string_view key, std::string& value) {
    if (!pending_.empty()) {
      const PendingWrite* w = with_pair_key(app, key, [&](std::string_view k) {
        const auto it = latest_.find(k);
        return it != latest_.end() ? &pending_[it->second] : nullptr;
      });
      if (w != nullptr) {
        if (w->erase) return Lookup::kAbsent;
        value = w->value;
        return Lookup::kFound;
      }
    }
    if (read_scopes_ > 0 && snapshots_usable_) {
      if (const Snapshot* snap = snapshot_of(app)) {
        const auto it = snap->values.find(key);
        if (it == snap->values.end()) return Lookup::kAbsent;
        value.assign(snap->bytes, it->second.first, it->second.second);
        return Lookup::kFound;
      }
    }
    return store_->read(app, key, value);
  }

  // Until the matching end, reads of an application are answered from one
  // snapshot of all its values, taken by a single sequential read at the
  // first of them: a lookup per face would cost an index search and a
  // transaction (with its file locking) each. Writes through this handle
  // stay visible; commits of other processes meanwhile are not.
  void begin_reads() noexcept { ++read_scopes_; }
  void end_reads() noexcept {
    if (read_scopes_ > 0 && --read_scopes_ == 0) {
      std::vector<std::unique_ptr<Snapshot>>().swap(snapshots_);
      snapshots_usable_ = true;
    }
  }

  // The key list of app: each name followed by its NUL, without the closing
  // empty name. Kept until a write through this handle or a commit by another
  // connection, so a caller that grows its buffer and asks again costs no
  // query. Null when the store cannot be read.
  const std::string* key_list(std::string_view app) {
    if (read_scopes_ > 0 && snapshots_usable_) {
      // The snapshot holds the keys in the order they were first written.
      if (list_valid_ && list_from_snapshot_ && list_generation_ == generation_ && list_app_ == app)
        return &list_;
      if (const Snapshot* snap = snapshot_of(app)) {
        std::string packed;
        if (pending_.empty()) {
          for (const std::string_view k : snap->order) packed.append(k).push_back('\0');
        } else {
          std::vector<std::string> keys(snap->order.begin(), snap->order.end());
          overlay_pending(app, keys);
          for (const std::string& k : keys)
            if (!k.empty()) packed.append(k.c_str(), k.size() + 1);
        }
        keep_list(app, std::move(packed), 0, true);
        return &list_;
      }
    }
    std::int64_t version = 0;
    if (!store_->data_version(version)) return nullptr;
    if (list_valid_ && !list_from_snapshot_ && list_generation_ == generation_ &&
        list_version_ == version && list_app_ == app) {
      return &list_;
    }
    list_valid_ = false;
    std::vector<std::string> keys;
    if (!store_->list(app, keys)) return nullptr;
    ++g_key_list_queries;
    overlay_pending(app, keys);
    std::string packed;
    for (const std::string& k : keys) {
      if (!k.empty()) packed.append(k.c_str(), k.size() + 1);
    }
    keep_list(app, std::move(packed), version, false);
    return &list_;
  }

  // value null: delete the key. Unbatched, the write is committed on return.
  [[nodiscard]] bool write(std::string_view app, std::string_view key,
                           const std::string_view* value, bool batched) {
    ++generation_;
    if (!batched) {
      // The snapshots would no longer show the store: read it directly for
      // the rest of the scope.
      snapshots_.clear();
      snapshots_usable_ = read_scopes_ == 0;
      return value != nullptr ? store_->put(app, key, *value) : store_->erase(app, key);
    }
    // A write that cannot be collected leaves the log as it was. Collected
    // writes never move (a deque), so the index may point into their names.
    pending_.push_back(PendingWrite{pair_key(app, key), app.size(),
                                    value != nullptr ? std::string(*value) : std::string(),
                                    value == nullptr});
    const PendingWrite& w = pending_.back();
    try {
      latest_[std::string_view(w.names)] = pending_.size() - 1;
    } catch (...) {
      pending_.pop_back();
      throw;
    }
    pending_bytes_ += w.names.size() + w.value.size();
    // A batch that fails to commit early stays pending for the next attempt.
    if (pending_bytes_ >= kBatchBytes) (void)flush();
    return true;
  }

  // Commits the pending writes in one transaction: all of them or none.
  [[nodiscard]] bool flush() {
    if (pending_.empty()) return true;
    if (!store_->begin()) return false;
    for (const PendingWrite& w : pending_) {
      const bool ok =
          w.erase ? store_->erase(w.app(), w.key()) : store_->put(w.app(), w.key(), w.value);
      if (!ok) {
        store_->rollback();
        return false;
      }
    }
    if (!store_->commit()) {
      store_->rollback();
      return false;
    }
    latest_.clear();  // first: it points into the writes
    pending_.clear();
    pending_bytes_ = 0;
    snapshots_.clear();  // taken before these writes: read them again when asked
    ++generation_;
    return true;
  }

  std::size_t max_row() const noexcept { return store_->max_row(); }
  bool pending() const noexcept { return !pending_.empty(); }

  // Drops the key-list copy and SQLite's cached pages.
  void release_memory() noexcept {
    if (read_scopes_ > 0) return;
    list_valid_ = false;
    std::string().swap(list_);
    store_->release_memory();
  }
  bool read_only() const noexcept { return store_->read_only(); }

  static inline constinit std::uint64_t g_key_list_queries = 0;

 private:
  // Applies the pending writes of app to the stored key list, in the order
  // they were made: a new key goes to the end, a rewritten one stays, a
  // deleted one leaves.
  void overlay_pending(std::string_view app, std::vector<std::string>& keys) {
    if (pending_.empty()) return;
    // The views point into keys, which is not reallocated below, and into
    // the collected writes.
    keys.reserve(keys.size() + pending_.size());
    std::unordered_map<std::string_view, std::size_t> at;
    at.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) at.emplace(keys[i], i);
    for (const PendingWrite& w : pending_) {
      if (w.app() != app) continue;
      const auto it = at.find(w.key());
      if (w.erase) {
        if (it != at.end()) {
          keys[it->second].clear();  // skipped when the list is packed
          at.erase(it);
        }
      } else if (it == at.end()) {
        at.emplace(w.key(), keys.size());
        keys.emplace_back(w.key());
      }
    }
  }

  void keep_list(std::string_view app, std::string packed, std::int64_t version,
                 bool from_snapshot) {
    list_app_.assign(app);
    list_ = std::move(packed);
    list_version_ = version;
    list_generation_ = generation_;
    list_from_snapshot_ = from_snapshot;
    list_valid_ = true;
  }

  // Every value of one application at one moment.
  struct Snapshot {
    std::string app;
    std::vector<std::string_view> order;  // the keys in rowid order
    std::string bytes;                    // every key and value, back to back
    // key (a view into bytes) -> the value's offset and size in bytes
    std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> values;
  };

  // The snapshot of app, taken now if there is none yet; null when the store
  // cannot be read that way (reads then go to the store for the rest of the
  // scope).
  const Snapshot* snapshot_of(std::string_view app) {
    for (const auto& s : snapshots_)
      if (s->app == app) return s.get();
    if (snapshots_.size() == snapshots_.capacity()) snapshots_.reserve(snapshots_.size() + 2);
    auto snap = std::make_unique<Snapshot>();
    std::vector<ProfileStore::Row> rows;
    if (!store_->read_all(app, snap->bytes, rows)) {
      snapshots_.clear();
      snapshots_usable_ = false;
      return nullptr;
    }
    snap->app.assign(app);
    snap->values.reserve(rows.size());
    snap->order.reserve(rows.size());
    // The views point into bytes, which stays where it is: the snapshot is
    // complete and never moves once the map is built.
    for (const ProfileStore::Row& r : rows) {
      const std::string_view key(snap->bytes.data() + r.key_at, r.key_size);
      snap->values.emplace(key, std::pair<std::size_t, std::size_t>(r.value_at, r.value_size));
      snap->order.push_back(key);
    }
    snapshots_.push_back(std::move(snap));
    return snapshots_.back().get();
  }

  HINI handle_;
  std::string path_;
  std::unique_ptr<ProfileStore> store_;
  std::deque<PendingWrite> pending_;
  // "app\0key" (a view into a write's names) -> the latest write of it
  std::unordered_map<std::string_view, std::size_t> latest_;
  std::size_t pending_bytes_ = 0;
  std::uint64_t generation_ = 0;  // counts writes through this handle
  bool list_valid_ = false;
  bool list_from_snapshot_ = false;
  std::string list_app_;
  std::string list_;
  std::int64_t list_version_ = 0;
  std::uint64_t list_generation_ = 0;
  int read_scopes_ = 0;
  bool snapshots_usable_ = true;
  std::vector<std::unique_ptr<Snapshot>> snapshots_;  // of the read scope, one per application
};

// The profiles of this process. Calls are serialised by the library's
// callers, as for the rest of the library's state.
struct ProfileTable {
  Profile* first;    // profiles opened by PrfOpenProfile
  Profile* user;     // the user profile, once it could be opened
  ULONG user_error;  // why the user profile could not be opened, or NO_ERROR
  int user_batches;  // open ProfileBatch scopes of the user profile
  HINI last_handle;
  pid_t owner;        // the process that opened them
  bool fork_watched;  // the fork handler below is registered
};
constinit ProfileTable g_profiles{};
static_assert(std::is_trivially_destructible_v<ProfileTable>);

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

std::string user_profile_name(bool& is_default) {
  is_default = false;
  const char* named = env_get("USER_INI");
  if (named != nullptr && named[0] != '\0') return profile_file_name(named);
  std::string base;
  const char* config = env_get("XDG_CONFIG_HOME");
  const char* home = env_get("HOME");
  if (config != nullptr && config[0] == '/') {  // a relative one is ignored
    base = config;
  } else if (home != nullptr && home[0] != '\0') {
    base = home;
    base += "/.config";
  } else {
    return std::string();
  }
  is_default = true;
  return base + "/vornelix/user.ini";
}

namespace {

// Creates the directories leading to file, as mkdir -p would.
void make_parent_directories(const std::string& file) {
  std::string dir;
  for (std::size_t slash = file.find('/', 1); slash != std::string::npos;
       slash = file.find('/', slash + 1)) {
    dir.assign(file, 0, slash);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

ULONG error_of(OpenFailure why) noexcept {
  switch (why) {
    case OpenFailure::kNone: return NO_ERROR;
    case OpenFailure::kNotOurs: return kErrorNotOurs;
    case OpenFailure::kDamaged: return kErrorDamaged;
    case OpenFailure::kReadOnly: return kErrorReadOnly;
    case OpenFailure::kNotOwned: return kErrorNotOwned;
    case OpenFailure::kUnusable: break;
  }
  return kErrorStore;
}

// Whether the environment still names `path` as the user profile, as
// user_profile_name would, without building the name: this runs at every
// call on the user profile.
bool environment_names(const std::string& path) noexcept {
  std::size_t at = 0;
  // Matches the next part of path, with '\\' standing for '/' when os2.
  const auto part = [&](const char* s, bool os2) {
    for (; *s != '\0'; ++s, ++at) {
      const char c = os2 && *s == '\\' ? '/' : *s;
      if (at >= path.size() || path[at] != c) return false;
    }
    return true;
  };
  const char* named = env_get("USER_INI");
  if (named != nullptr && named[0] != '\0') return part(named, true) && at == path.size();
  const char* config = env_get("XDG_CONFIG_HOME");
  const char* home = env_get("HOME");
  bool base = false;
  if (config != nullptr && config[0] == '/')
    base = part(config, false);
  else if (home != nullptr && home[0] != '\0')
    base = part(home, false) && part("/.config", false);
  return base && part("/vornelix/user.ini", false) && at == path.size();
}

// The user profile for the name that the environment gives now; a changed
// name opens the newly named file. Null when it cannot be opened, with the
// reason in g_profiles.user_error. It may belong to another user (an
// administrator's list that users read) and may be read-only.
Profile* user_profile() {
  if (g_profiles.user != nullptr && environment_names(g_profiles.user->path()))
    return g_profiles.user;
  bool is_default = false;
  std::string path = user_profile_name(is_default);
  if (g_profiles.user != nullptr && g_profiles.user->path() == path) return g_profiles.user;
  // Unbatched writes are committed on return; those of an open batch are
  // committed before the profile is left.
  if (g_profiles.user != nullptr) (void)g_profiles.user->flush();
  delete g_profiles.user;
  g_profiles.user = nullptr;
  g_profiles.user_error = kErrorStore;
  if (path.empty()) return nullptr;
  if (is_default) make_parent_directories(path);
  OpenFailure why = OpenFailure::kNone;
  std::unique_ptr<ProfileStore> store =
      ProfileStore::open(path, OpenRules{.allow_read_only = true}, &why);
  if (store == nullptr) {
    g_profiles.user_error = error_of(why);
    return nullptr;
  }
  g_profiles.user = new Profile(HINI_USERPROFILE, std::move(path), std::move(store));
  g_profiles.user_error = NO_ERROR;
  return g_profiles.user;
}

// What a handle names, found at the start of every call.
struct Target {
  Profile* profile = nullptr;
  bool valid = false;        // the handle names a profile
  bool unavailable = false;  // the user profile, which cannot be opened
};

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

template <class R>
R fail(ULONG error, R result) noexcept {
  set_last_error(error);
  return result;
}

template <class R>
R succeed(R result) noexcept {
  set_last_error(NO_ERROR);
  return result;
}

// Runs a profile call; an allocation failure becomes its failure result.
template <class R, class F>
R profile_call(R on_failure, F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    set_last_error(kErrorNoMemory);
    return on_failure;
  }
}

// Profile files opened by name live where other users may write (the cache
// in TEMP or the working directory): only our own are used, and a new one is
// readable by us alone.
constexpr OpenRules kFileProfileRules{
    .allow_read_only = false, .own_only = true, .create_mode = 0600};

bool valid_name(const char* s) noexcept { return s != nullptr && s[0] != '\0'; }

// Copies text cut to the buffer, always terminated; the bytes written.
ULONG copy_text(const char* text, std::size_t n, char* buffer, ULONG size) noexcept {
  if (size == 0) return 0;
  if (n > size - 1) n = size - 1;
  std::memmove(buffer, text, n);  // the default may be the caller's buffer
  buffer[n] = '\0';
  return static_cast<ULONG>(n + 1);
}

// Writes the names that fit whole, then the closing empty name. When the list
// is cut, the rest of the buffer is zeroed, so a reader that walks the names
// finds an empty name after the last whole one (or the end of the buffer),
// never a cut name.
ULONG copy_key_list(std::string_view names, char* buffer, ULONG size) noexcept {
  std::size_t in = 0;
  std::size_t out = 0;
  while (in < names.size()) {
    const std::size_t len = std::strlen(names.data() + in) + 1;
    if (len > size - out) break;
    std::memcpy(buffer + out, names.data() + in, len);
    in += len;
    out += len;
  }
  if (in == names.size() && out < size) {
    buffer[out++] = '\0';
    return succeed(static_cast<ULONG>(out));
  }
  std::memset(buffer + out, 0, size - out);
  return fail(PMERR_BUFFER_TOO_SMALL, static_cast<ULONG>(out));
}

}  // namespace

std::string profile_file_name(const char* name) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::uint64_t profile_key_list_queries() noexcept { return Profile::g_key_list_queries; }

HINI PrfOpenProfile(HAB, const char* name) noexcept {
  return profile_call(kNoProfile, [&] {
    leave_inherited_profiles();
    if (!valid_name(name)) return fail(kErrorInvalidArgument, kNoProfile);
    std::string path = profile_file_name(name);
    OpenFailure why = OpenFailure::kNone;
    std::unique_ptr<ProfileStore> store = ProfileStore::open(path, kFileProfileRules, &why);
    if (store == nullptr) return fail(error_of(why), kNoProfile);
    const HINI handle = next_handle();
    auto profile = std::make_unique<Profile>(handle, std::move(path), std::move(store));
    profile->next = g_profiles.first;
    g_profiles.first = profile.release();
    return succeed(handle);
  });
}

ProfileProbe profile_probe(const char* name) noexcept {
  return profile_call(ProfileProbe::kRefused, [&] {
    if (!valid_name(name)) return ProfileProbe::kRefused;
    const std::string path = profile_file_name(name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return ProfileProbe::kRefused;
      const std::size_t slash = path.rfind('/');
      const std::string dir = slash == std::string::npos ? "."
                              : slash == 0               ? "/"
                                                         : path.substr(0, slash);
      return ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0
                 ? ProfileProbe::kWouldBeCreated
                 : ProfileProbe::kRefused;
    }
    // It exists, so opening creates nothing; the checks are those of PrfOpenProfile.
    return ProfileStore::open(path, kFileProfileRules) != nullptr ? ProfileProbe::kOpens
                                                                  : ProfileProbe::kRefused;
  });
}

BOOL PrfCloseProfile(HINI ini) noexcept {
  return profile_call(BOOL{0}, [&] {
    leave_inherited_profiles();
    Profile** link = &g_profiles.first;
    while (*link != nullptr && (*link)->handle() != ini) link = &(*link)->next;
    if (*link == nullptr) return fail(kErrorInvalidHandle, BOOL{0});
    const std::unique_ptr<Profile> profile(*link);
    *link = profile->next;
    // The handle is gone either way; a batch that cannot be committed is
    // reported here.
    if (!profile->flush()) return fail(kErrorStore, BOOL{0});
    return succeed(BOOL{1});
  });
}

ULONG PrfQueryProfileString(HINI ini, const char* app, const char* key, const char* fallback,
                            void* buffer, ULONG buffer_size) noexcept {
  return profile_call(ULONG{0}, [&] {
    if (!valid_name(app) || buffer == nullptr || (key != nullptr && key[0] == '\0')) {
      return fail(kErrorInvalidArgument, ULONG{0});
    }
    auto* out = static_cast<char*>(buffer);
    const Target t = resolve(ini);
    if (!t.valid) return fail(kErrorInvalidHandle, ULONG{0});
    if (key == nullptr) {
      if (t.unavailable) return copy_key_list(std::string_view(), out, buffer_size);
      const std::string* names = t.profile->key_list(app);
      if (names == nullptr) return fail(kErrorStore, ULONG{0});
      return copy_key_list(*names, out, buffer_size);
    }
    std::string value;
    const Lookup found = t.unavailable ? Lookup::kAbsent : t.profile->read(app, key, value);
    if (found == Lookup::kFailed) return fail(kErrorStore, ULONG{0});
    if (found == Lookup::kFound) {
      // As a string the value ends at its first NUL.
      const std::size_t n = ::strnlen(value.data(), value.size());
      return succeed(copy_text(value.data(), n, out, buffer_size));
    }
    if (fallback != nullptr)
      return succeed(copy_text(fallback, std::strlen(fallback), out, buffer_size));
    copy_text("", 0, out, buffer_size);
    return fail(kErrorNotFound, ULONG{0});
  });
}

BOOL PrfQueryProfileData(HINI ini, const char* app, const char* key, void* buffer,
                         ULONG* length) noexcept {
  return profile_call(BOOL{0}, [&] {
    if (length == nullptr) return fail(kErrorInvalidArgument, BOOL{0});
    const ULONG room = *length;
    *length = 0;
    if (!valid_name(app) || !valid_name(key) || (buffer == nullptr && room > 0)) {
      return fail(kErrorInvalidArgument, BOOL{0});
    }
    const Target t = resolve(ini);
    if (!t.valid) return fail(kErrorInvalidHandle, BOOL{0});
    if (t.unavailable) return fail(kErrorNotFound, BOOL{0});
    std::string value;
    const Lookup found = t.profile->read(app, key, value);
    if (found == Lookup::kFailed) return fail(kErrorStore, BOOL{0});
    if (found == Lookup::kAbsent) return fail(kErrorNotFound, BOOL{0});
    // A value that does not fit is not cut: a cut one would pass as whole.
    if (value.size() > room) return fail(PMERR_BUFFER_TOO_SMALL, BOOL{0});
    if (!value.empty()) std::memcpy(buffer, value.data(), value.size());
    *length = static_cast<ULONG>(value.size());
    return succeed(BOOL{1});
  });
}

BOOL PrfWriteProfileData(HINI ini, const char* app, const char* key, const void* data,
                         ULONG length) noexcept {
  return profile_call(BOOL{0}, [&] {
    if (!valid_name(app) || !valid_name(key) || (data == nullptr && length > 0)) {
      return fail(kErrorInvalidArgument, BOOL{0});
    }
    const Target t = resolve(ini);
    if (!t.valid) return fail(kErrorInvalidHandle, BOOL{0});
    if (t.unavailable) return fail(g_profiles.user_error, BOOL{0});
    if (t.profile->read_only()) return fail(kErrorReadOnly, BOOL{0});
    const std::string_view app_name(app);
    const std::string_view key_name(key);
    if (app_name.size() + key_name.size() + length > t.profile->max_row()) {
      return fail(kErrorInvalidArgument, BOOL{0});
    }
    const std::string_view value(static_cast<const char*>(data), data != nullptr ? length : 0);
    const bool batched = ini != HINI_USERPROFILE || g_profiles.user_batches > 0;
    if (!t.profile->write(app_name, key_name, data != nullptr ? &value : nullptr, batched)) {
      return fail(kErrorStore, BOOL{0});
    }
    return succeed(BOOL{1});
  });
}

void profile_reads_begin(HINI ini) noexcept {
  (void)profile_call(false, [&] {
    const Target t = resolve(ini);
    if (t.profile != nullptr) t.profile->begin_reads();
    return true;
  });
}

void profile_reads_end(HINI ini) noexcept {
  (void)profile_call(false, [&] {
    leave_inherited_profiles();
    Profile* p = ini == HINI_USERPROFILE ? g_profiles.user : find(ini);
    if (p != nullptr) p->end_reads();
    return true;
  });
}

void profile_batch_begin(HINI ini) noexcept {
  leave_inherited_profiles();
  if (ini == HINI_USERPROFILE) ++g_profiles.user_batches;
}

bool profile_batch_end(HINI ini) noexcept {
  return profile_call(false, [&] {
    leave_inherited_profiles();
    Profile* p = nullptr;
    if (ini == HINI_USERPROFILE) {
      if (g_profiles.user_batches > 0) --g_profiles.user_batches;
      if (g_profiles.user_batches > 0) return true;  // the outer scope commits
      p = g_profiles.user;
    } else {
      p = find(ini);
    }
    if (p == nullptr || p->flush()) return true;
    set_last_error(kErrorStore);
    return false;
  });
}

void profiles_release_memory(bool close_user_profile) noexcept {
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

ULONG user_profile_state() noexcept {
  return profile_call(kErrorNoMemory, [] {
    const Target t = resolve(HINI_USERPROFILE);
    if (t.unavailable) return g_profiles.user_error;
    return t.profile->read_only() ? kErrorReadOnly : NO_ERROR;
  });
}

}  // namespace vx::platform
