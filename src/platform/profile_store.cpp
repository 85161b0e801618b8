// Profile files as SQLite databases: the statements, the checks of a file's
// shape and integrity, the steps of open, then the reads and writes.
//
// A file is ours when it is empty (a profile that has just been created) or
// an SQLite database whose header carries our application id; profile_file
// finds that with plain file I/O before SQLite sees the file, so a foreign
// file is never handed to SQLite for writing (SQLite would roll back a
// foreign hot journal, for instance). Ours is then checked again through
// SQLite: its shape and SQLite's quick check at open, and the full integrity
// check once per connection before its first write, so a damaged profile
// takes no write.
#include "vx.hpp"

#include "platform/profile_store.hpp"
#include "platform/system_calls.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>

namespace vx::platform {

namespace {

// Writers of other processes hold the write lock only while they commit one
// batch; this bounds the wait for it.
constexpr int kBusyTimeoutMs = 10000;

constexpr char kSelectValue[] = "SELECT value FROM profile_entry WHERE app = ?1 AND key = ?2";
// Over the table, which is in rowid order already: through the key index
// the rows would have to be sorted again.
constexpr char kSelectKeys[] =
    "SELECT key FROM profile_entry NOT INDEXED WHERE app = ?1 ORDER BY rowid";
// One pass over the table itself, without the key index: a snapshot wants
// every row, and walking the index would add a search of the table per row.
constexpr char kSelectAll[] =
    "SELECT key, value FROM profile_entry NOT INDEXED WHERE app = ?1 ORDER BY rowid";
// An upsert, not INSERT OR REPLACE: a replaced row would get a new rowid
// and move to the end of the key list.
constexpr char kUpsert[] =
    "INSERT INTO profile_entry(app, key, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(app, key) DO UPDATE SET value = excluded.value";
constexpr char kDelete[] = "DELETE FROM profile_entry WHERE app = ?1 AND key = ?2";
constexpr char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS profile_entry(app TEXT NOT NULL, key TEXT NOT NULL, "
    "value BLOB NOT NULL, PRIMARY KEY(app, key))";
constexpr char kSetApplicationId[] = "PRAGMA application_id = 1447974961";
static_assert(kProfileApplicationId == 1447974961u);

bool exec(sqlite3* db, const char* sql) noexcept {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs a one-row query; false when it fails or gives no row.
template <class F>
bool query_row(sqlite3* db, const char* sql, F&& read_row) noexcept {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return false;
  const StmtPtr stmt(raw);
  if (sqlite3_step(raw) != SQLITE_ROW) return false;
  read_row(raw);
  return true;
}

bool query_int(sqlite3* db, const char* sql, std::int64_t& value) noexcept {
  return query_row(db, sql, [&](sqlite3_stmt* s) { value = sqlite3_column_int64(s, 0); });
}

struct Shape {
  std::int64_t application_id = 0;
  std::int64_t objects = 0;  // tables, indexes, ... of any kind
  std::int64_t code = 0;     // triggers and views: SQL that reads or writes would run
  std::int64_t tables = 0;   // tables that SQLite takes for ours
};

// SQLite finds a table by its name without regard to ASCII case (as NOCASE
// compares), so "profile_eNtry" is our table to every statement of ours: the
// shape must count it as such, or a file that holds one would be taken for one
// without a table and initialised (which changes nothing) instead of checked.
bool read_shape(sqlite3* db, Shape& shape) noexcept {
  if (!query_int(db, "PRAGMA application_id", shape.application_id) ||
      !query_int(db, "SELECT count(*) FROM sqlite_master", shape.objects) ||
      !query_int(db, "SELECT count(*) FROM sqlite_master WHERE type NOT IN ('table', 'index')",
                 shape.code) ||
      // The tables as SQLite itself knows them, from the schema it parsed:
      // the name column of sqlite_master may be stored in another case or
      // as a blob, and SQLite still takes the table for ours.
      !query_int(db,
                 "SELECT count(*) FROM pragma_table_list WHERE schema = 'main' AND type = "
                 "'table' AND name = 'profile_entry' COLLATE NOCASE",
                 shape.tables)) {
    return false;
  }
  return true;
}

// We never store triggers or views, nor two tables that SQLite could take for
// ours; a file that holds one is not ours, so none of its SQL runs when we
// read or write entries.
bool ours(const Shape& s) noexcept {
  return s.application_id == static_cast<std::int64_t>(kProfileApplicationId) && s.code == 0 &&
         s.tables <= 1;
}

// A database that nobody has written yet: the file we just created, or one
// whose creator died before its first commit.
bool blank(const Shape& s) noexcept { return s.application_id == 0 && s.objects == 0; }

// Whether a check pragma answers "ok". `sql` is kQuickCheck at open:
// it reads every page and proves the b-trees sound, but does not compare
// the key index with the rows, so a profile whose index is damaged still
// serves its reads (every read either walks the table or is checked
// against its key). The full "integrity_check(1)" runs before the first
// write of a connection (kFullCheck), because a write through a damaged index would
// leave rows that no later lookup finds. *rc gets the result code when the
// pragma itself fails.
constexpr char kQuickCheck[] = "PRAGMA quick_check(1)";
constexpr char kFullCheck[] = "PRAGMA integrity_check(1)";
bool check_passes(sqlite3* db, const char* sql, int* rc) noexcept {
  bool passed = false;
  sqlite3_stmt* raw = nullptr;
  *rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  if (*rc != SQLITE_OK) return false;
  const StmtPtr stmt(raw);
  *rc = sqlite3_step(raw);
  if (*rc != SQLITE_ROW) return false;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
  passed = text != nullptr && std::strcmp(text, "ok") == 0;
  *rc = SQLITE_OK;
  // A page that could not be read is reported as a finding, with the read's
  // result code: that is an I/O error, not damage.
  if (const char* code = text != nullptr ? std::strstr(text, "error code=") : nullptr)
    *rc = std::atoi(code + std::strlen("error code="));
  // A free-list or overflow page that could not be read is reported without
  // the code; the system call that failed under it left its errno.
  else if (text != nullptr && errno != 0 && std::strstr(text, "failed to get page") != nullptr)
    *rc = SQLITE_IOERR_READ;
  return passed;
}

// The rollback journal, with full syncing: between writes a profile is one
// file that holds every commit (a copy of it alone is complete), a commit is
// on disk when it returns, and readers need no shared memory, so profiles
// work in read-only directories and on network file systems. A profile that
// an earlier version left in WAL mode is switched back here; while another
// process still has it open in that mode the switch waits for a later open.
void use_rollback_journal(sqlite3* db) noexcept {
  (void)query_row(db, "PRAGMA journal_mode = DELETE", [](sqlite3_stmt*) {});
  exec(db, "PRAGMA synchronous = FULL");
}

// Binds a name or value with its exact length, so any bytes round-trip and
// compare byte for byte. The caller's storage outlives the step.
bool bind_text(sqlite3_stmt* s, int index, std::string_view text) noexcept {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return false;
  return sqlite3_bind_text(s, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                           SQLITE_STATIC) == SQLITE_OK;
}

bool bind_blob(sqlite3_stmt* s, int index, std::string_view data) noexcept {
  if (data.size() > static_cast<std::size_t>(INT_MAX)) return false;
  // Never a null pointer: that would bind NULL, not an empty value.
  return sqlite3_bind_blob(s, index, data.empty() ? "" : data.data(), static_cast<int>(data.size()),
                           SQLITE_STATIC) == SQLITE_OK;
}

// Resets a prepared statement when the scope ends, so that no statement keeps
// a read transaction open between calls.
class Reset {
 public:
  explicit Reset(sqlite3_stmt* s) noexcept : s_(s) {}
  ~Reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  Reset(const Reset&) = delete;
  Reset& operator=(const Reset&) = delete;

 private:
  sqlite3_stmt* s_;
};

bool prepare_one(sqlite3* db, const char* sql, StmtPtr& out) noexcept {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  out.reset(raw);
  return rc == SQLITE_OK && raw != nullptr;
}

// The reason behind a call on SQLite that failed with rc: for an I/O error,
// the errno of the system call that failed under it. SQLite keeps that errno
// (sqlite3_system_errno) only for some failures, and not for a commit's, so
// it is taken from errno itself, which every call on SQLite here first
// clears (ClearErrno) and which SQLite leaves as its failing call set it.
ProfileFailure failure_on(int rc) noexcept { return failure_of_sqlite(rc, errno); }

// Clears errno for the calls on SQLite that follow.
struct ClearErrno {
  ClearErrno() noexcept { errno = 0; }
};

// Keeps errno across the cleanup between a failure and its report.
class KeepErrno {
 public:
  KeepErrno() noexcept : saved_(errno) {}
  ~KeepErrno() { errno = saved_; }
  KeepErrno(const KeepErrno&) = delete;
  KeepErrno& operator=(const KeepErrno&) = delete;

 private:
  int saved_;
};

// The library's state is per process and unguarded, and its callers
// serialise their calls, so no connection is ever used by two threads at
// once: it is opened without a mutex of its own, which every step and column
// read would otherwise take and release.
DbPtr open_connection(const std::string& name, int flags, int* rc, ProfileFailure* why) {
  sqlite3* raw = nullptr;
  const ClearErrno clear;
  *rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  DbPtr db(raw);  // owns the handle even when the open failed
  if (*rc != SQLITE_OK) {
    if (raw != nullptr) *rc = sqlite3_extended_errcode(raw);
    *why = failure_on(*rc);
    return nullptr;
  }
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // A profile is a file that anyone may have written (TEMP is shared). Code
  // stored in its schema must not run with our connection: no function of
  // ours is callable from the schema, and a defensive connection cannot be
  // made to corrupt the file through its own schema.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  return db;
}

// An open in progress: what each step learnt, and why the open stopped.
struct Opening {
  const std::string& path;
  const OpenRules& rules;
  Inspection seen{};
  bool read_only = false;
  DbPtr db{};
  Shape shape{};
  bool needs_init = false;
  ProfileFailure failure = ProfileFailure::kUnusable;

  bool stop(ProfileFailure why) noexcept {
    failure = why;
    return false;
  }
  // The reason behind a failed SQLite call; a file that SQLite cannot read
  // for no reason of the system counts as damaged.
  bool stop_sqlite(int rc) noexcept {
    const ProfileFailure why = failure_on(rc);
    return stop(why == ProfileFailure::kUnusable ? ProfileFailure::kDamaged : why);
  }
};

// 1. The file is empty (new) or ours, by plain file I/O.
bool inspect_step(Opening& o) {
  o.seen = inspect_or_create(o.path, o.rules);
  if (o.seen.kind == FileKind::kEmpty || o.seen.kind == FileKind::kOurs) return true;
  return o.stop(o.seen.failure);
}

// 2. Read-write, or read-only where the rules allow it.
bool access_step(Opening& o) {
  o.read_only = !may_write(o.path);
  return !o.read_only || o.rules.allow_read_only || o.stop(ProfileFailure::kReadOnly);
}

// Why the file cannot be opened for writing, asked of the system: SQLite
// opens a file read-only when its read-write open fails, for any reason, and
// keeps the reason to itself. kNone when it opens now.
ProfileFailure why_not_writable(const Opening& o) noexcept {
  const int flags =
      O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (o.rules.own_only ? O_NOFOLLOW : 0);
  const int fd = open_retrying(o.path.c_str(), flags, 0);
  if (fd < 0) return failure_of_errno(errno);
  system_calls().close(fd);
  return ProfileFailure::kNone;
}

// 3. SQLite opens the same file that the checks saw, read-write unless it
// may not be written. A read-write open that SQLite could only make read-only
// fails with the system's reason (an I/O error, say): taken as read-only, the
// profile would refuse every write as "read-only". Only a refusal to write
// (permission, a read-only file system, which a network file system may give
// though access() said yes) leaves a profile that may serve reads read-only.
// One that opens when asked again was a passing failure and is tried once more.
bool connect_step(Opening& o) {
  const int nofollow = o.rules.own_only ? SQLITE_OPEN_NOFOLLOW : 0;
  for (int attempt = 0;; ++attempt) {
    const int flags = (o.read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | nofollow;
    int rc = SQLITE_OK;
    ProfileFailure why = ProfileFailure::kUnusable;
    o.db = open_connection(sqlite_name(o.path), flags, &rc, &why);
    if (o.db == nullptr) return o.stop(why);
    if (o.read_only || sqlite3_db_readonly(o.db.get(), "main") != 1) break;
    o.db.reset();
    why = why_not_writable(o);
    const bool refused = why == ProfileFailure::kDenied || why == ProfileFailure::kReadOnly;
    if (refused && o.rules.allow_read_only) {
      o.read_only = true;
    } else if (why != ProfileFailure::kNone || attempt > 0) {
      return o.stop(why == ProfileFailure::kNone ? ProfileFailure::kUnusable : why);
    }
  }
  return still_the_same(o.path, o.rules, o.seen) || o.stop(ProfileFailure::kUnusable);
}

// The shape in one transaction, so that it is that of a single moment while
// other processes write, and the quick check.
bool read_checked_shape(Opening& o) noexcept {
  sqlite3* db = o.db.get();
  const ClearErrno clear;
  int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return o.stop_sqlite(rc);
  bool readable = read_shape(db, o.shape);
  if (!readable) rc = sqlite3_errcode(db);
  if (readable && !check_passes(db, kQuickCheck, &rc)) {
    readable = false;
    if (rc == SQLITE_OK) rc = SQLITE_CORRUPT;  // it ran and found damage
  }
  {
    const KeepErrno keep;
    exec(db, readable ? "COMMIT" : "ROLLBACK");
  }
  return readable || o.stop_sqlite(rc);
}

// 4. Readable and sound; a WAL-mode profile in a place we cannot write is
// read through the immutable URI (SQLite cannot otherwise read it there).
bool check_step(Opening& o) {
  // Only an empty file or one with our header gets here, and nothing has
  // been written yet (beyond SQLite's own recovery of our file).
  if (read_checked_shape(o)) return true;
  if (!o.read_only || !o.seen.wal) return false;
  int rc = SQLITE_OK;
  ProfileFailure why = ProfileFailure::kUnusable;
  o.db = open_connection(
      immutable_uri(o.path),
      SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | (o.rules.own_only ? SQLITE_OPEN_NOFOLLOW : 0), &rc,
      &why);
  if (o.db == nullptr) return o.stop(why);
  return read_checked_shape(o);
}

// 5. Ours, or blank: the file we just created, or one whose creator died
// before its first commit (also one whose header was ours when a creator
// died inside that commit: SQLite has just rolled it back to the empty
// file). A blank file may only be made ours where we may write.
bool classify_step(Opening& o) {
  if (ours(o.shape)) {
    o.needs_init = o.shape.tables == 0;
  } else if (blank(o.shape)) {
    o.needs_init = true;
  } else {
    return o.stop(ProfileFailure::kNotOurs);
  }
  return !(o.needs_init && o.read_only) || o.stop(ProfileFailure::kReadOnly);
}

}  // namespace

std::unique_ptr<ProfileStore> ProfileStore::open(const std::string& path, const OpenRules& rules,
                                                 ProfileFailure* why) {
  Opening o{path, rules};
  std::unique_ptr<ProfileStore> store;
  if (inspect_step(o) && access_step(o) && connect_step(o) && check_step(o) && classify_step(o)) {
    store.reset(new ProfileStore(std::move(o.db), o.read_only));
    // 6. The statements, and for a blank file the table: nothing is written
    // to a file that is then refused, because the statements are prepared
    // inside the initialising transaction and before the journal mode is
    // set (which may rewrite the header), so a table of another shape
    // leaves the file as it was.
    if (!(o.needs_init ? store->initialise() : store->prepare())) {
      o.failure = o.needs_init ? store->failure_ : ProfileFailure::kNotOurs;
      store.reset();
    }
  }
  // 7. An earlier version's WAL mode switched back to the rollback journal:
  // a write, so it waits for the full check.
  if (store != nullptr && !o.read_only) {
    if (o.seen.wal && !store->check_before_first_write()) {
      o.failure = store->failure_;
      store.reset();
    } else {
      use_rollback_journal(store->db_.get());
    }
  }
  if (store == nullptr) {
    if (why != nullptr) *why = o.failure;
    o.db.reset();  // closed before its file goes
    remove_if_created(path, o.seen);
    return nullptr;
  }
  // 8. Room for the record header and the two names' own overhead.
  const int limit = sqlite3_limit(store->db_.get(), SQLITE_LIMIT_LENGTH, -1);
  store->max_row_ = limit > 1024 ? static_cast<std::size_t>(limit) - 1024 : 0;
  if (why != nullptr) *why = ProfileFailure::kNone;
  return store;
}

// Marks a blank database as ours and creates the table, inside one write
// transaction that first looks again: another process may have done it
// meanwhile, or the file may have become something else. Any write
// transaction may rewrite the header (SQLite corrects a stale page count), so
// the statements are prepared before the commit and a failure rolls back.
bool ProfileStore::initialise() noexcept {
  sqlite3* db = db_.get();
  const ClearErrno clear;
  if (!exec(db, "BEGIN IMMEDIATE")) return failed(sqlite3_extended_errcode(db));
  Shape shape;
  bool ok = read_shape(db, shape);
  if (ok && blank(shape)) {
    ok = exec(db, kSetApplicationId) && exec(db, kCreateTable);
  } else if (ok && ours(shape) && shape.tables == 0) {
    ok = exec(db, kCreateTable);
  } else {
    ok = ok && ours(shape);
  }
  if (ok && prepare() && exec(db, "COMMIT")) {
    // A file that held nothing at all has nothing to check; one that held
    // anything (other tables, a table made meanwhile by another process) has
    // its full check before the first write, as every other file.
    write_checked_ = blank(shape);
    return true;
  }
  const int rc = sqlite3_extended_errcode(db);
  {
    const KeepErrno keep;
    exec(db, "ROLLBACK");
  }
  return failed(rc == SQLITE_OK ? SQLITE_ERROR : rc);
}

bool ProfileStore::prepare() noexcept {
  sqlite3* db = db_.get();
  return prepare_one(db, kSelectValue, select_value_) &&
         prepare_one(db, kSelectKeys, select_keys_) && prepare_one(db, kSelectAll, select_all_) &&
         prepare_one(db, kUpsert, upsert_) && prepare_one(db, kDelete, delete_) &&
         prepare_one(db, "PRAGMA data_version", data_version_);
}

bool ProfileStore::failed(int rc) noexcept {
  failure_ = failure_on(rc);
  if (failure_ == ProfileFailure::kNone) failure_ = ProfileFailure::kUnusable;
  return false;
}

bool ProfileStore::check_before_first_write() noexcept {
  if (damaged_) return failed(SQLITE_CORRUPT);
  if (write_checked_) return true;
  const ClearErrno clear;
  int rc = SQLITE_OK;
  if (!check_passes(db_.get(), kFullCheck, &rc)) {
    // A check that could not run (a read error, a busy lock) is tried again
    // by the next write; one that ran and failed holds for the connection.
    if (rc != SQLITE_OK) return failed(rc);
    damaged_ = true;
    return failed(SQLITE_CORRUPT);
  }
  write_checked_ = true;
  return true;
}

Lookup ProfileStore::read(std::string_view app, std::string_view key, std::string& value) {
  sqlite3_stmt* s = select_value_.get();
  const ClearErrno clear;
  const Reset reset(s);
  if (!bind_text(s, 1, app) || !bind_text(s, 2, key)) return Lookup::kFailed;
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return Lookup::kAbsent;
  if (rc != SQLITE_ROW) {
    (void)failed(rc);
    return Lookup::kFailed;
  }
  const void* data = sqlite3_column_blob(s, 0);
  const int size = sqlite3_column_bytes(s, 0);
  if (data == nullptr || size <= 0) {
    value.clear();
  } else {
    value.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
  }
  return Lookup::kFound;
}

bool ProfileStore::list(std::string_view app, std::vector<std::string>& keys) {
  sqlite3_stmt* s = select_keys_.get();
  const ClearErrno clear;
  const Reset reset(s);
  if (!bind_text(s, 1, app)) return false;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    const int size = sqlite3_column_bytes(s, 0);
    if (text == nullptr || size <= 0) continue;
    const auto n = static_cast<std::size_t>(size);
    if (std::memchr(text, '\0', n) != nullptr) continue;
    keys.emplace_back(text, n);
  }
  return rc == SQLITE_DONE || failed(rc);
}

bool ProfileStore::put(std::string_view app, std::string_view key, std::string_view value) {
  if (sqlite3_get_autocommit(db_.get()) != 0 && !check_before_first_write()) return false;
  sqlite3_stmt* s = upsert_.get();
  const ClearErrno clear;
  const Reset reset(s);
  if (!bind_text(s, 1, app) || !bind_text(s, 2, key) || !bind_blob(s, 3, value))
    return failed(SQLITE_TOOBIG);
  const int rc = sqlite3_step(s);
  return rc == SQLITE_DONE || failed(rc);
}

bool ProfileStore::erase(std::string_view app, std::string_view key) {
  if (sqlite3_get_autocommit(db_.get()) != 0 && !check_before_first_write()) return false;
  sqlite3_stmt* s = delete_.get();
  const ClearErrno clear;
  const Reset reset(s);
  if (!bind_text(s, 1, app) || !bind_text(s, 2, key)) return failed(SQLITE_TOOBIG);
  const int rc = sqlite3_step(s);
  return rc == SQLITE_DONE || failed(rc);
}

bool ProfileStore::read_all(std::string_view app, std::string& bytes, std::vector<Row>& rows) {
  sqlite3_stmt* s = select_all_.get();
  const ClearErrno clear;
  const Reset reset(s);
  if (!bind_text(s, 1, app)) return false;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    const int key_size = sqlite3_column_bytes(s, 0);
    if (key == nullptr || key_size <= 0) continue;
    const auto n = static_cast<std::size_t>(key_size);
    if (std::memchr(key, '\0', n) != nullptr) continue;
    Row row{bytes.size(), n, 0, 0};
    bytes.append(key, n);
    const void* value = sqlite3_column_blob(s, 1);
    const int value_size = sqlite3_column_bytes(s, 1);
    row.value_at = bytes.size();
    if (value != nullptr && value_size > 0) {
      row.value_size = static_cast<std::size_t>(value_size);
      bytes.append(static_cast<const char*>(value), row.value_size);
    }
    rows.push_back(row);
  }
  return rc == SQLITE_DONE || failed(rc);
}

bool ProfileStore::begin() noexcept {
  sqlite3* db = db_.get();
  const ClearErrno clear;
  if (!exec(db, "BEGIN IMMEDIATE")) return failed(sqlite3_extended_errcode(db));
  if (check_before_first_write()) return true;
  exec(db, "ROLLBACK");
  return false;
}

bool ProfileStore::commit() noexcept {
  const ClearErrno clear;
  return exec(db_.get(), "COMMIT") || failed(sqlite3_extended_errcode(db_.get()));
}

void ProfileStore::rollback() noexcept {
  if (sqlite3_get_autocommit(db_.get()) == 0) exec(db_.get(), "ROLLBACK");
}

bool ProfileStore::data_version(std::int64_t& version) noexcept {
  sqlite3_stmt* s = data_version_.get();
  const ClearErrno clear;
  const Reset reset(s);
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW) return failed(rc);
  version = sqlite3_column_int64(s, 0);
  return true;
}

}  // namespace vx::platform
