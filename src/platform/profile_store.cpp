// Profile files as SQLite databases.
//
// A file is ours when it is empty (a profile that has just been created) or
// an SQLite database whose header carries our application id. The header is
// read with plain file I/O before SQLite sees the file, so a foreign file is
// never handed to SQLite for writing (SQLite would roll back a foreign hot
// journal, for instance). Ours is then checked again through SQLite and with
// SQLite's full integrity check, so a damaged profile is refused before any
// write.
#include "vx.hpp"

#include "platform/profile_store.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

struct FdClose {
  int fd;
  ~FdClose() {
    if (fd >= 0) ::close(fd);
  }
};

enum class FileKind { kMissing, kEmpty, kOurs, kForeign, kUnusable, kNotOwned };

// What the checks saw of a file, to make sure SQLite opens the same one.
struct Inspection {
  FileKind kind = FileKind::kUnusable;
  dev_t device = 0;
  ino_t inode = 0;
  uid_t owner = 0;
  bool wal = false;  // the header says write-ahead-log mode
};

std::uint32_t load_be32(const unsigned char* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// The files SQLite reads beside a database: a hot journal is played back
// into it, a WAL is read with it. Each that exists must be a regular file of
// the database's owner, or another user could choose our profile's content.
bool side_files_belong(const std::string& path, uid_t owner) {
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const std::string side = path + suffix;
    struct stat st {};
    if (::lstat(side.c_str(), &st) != 0) {
      if (errno == ENOENT) continue;
      return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != owner) return false;
  }
  return true;
}

// Classifies the file at path by its first 100 bytes, the SQLite header.
Inspection inspect(const std::string& path, const OpenRules& rules) {
  Inspection seen;
  // O_NONBLOCK: a FIFO in the profile's place must not hang the open.
  const int flags =
      O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (rules.own_only ? O_NOFOLLOW : 0);
  FdClose f{::open(path.c_str(), flags)};
  if (f.fd < 0) {
    seen.kind = errno == ENOENT ? FileKind::kMissing : FileKind::kUnusable;
    return seen;
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return seen;
  seen.device = st.st_dev;
  seen.inode = st.st_ino;
  seen.owner = st.st_uid;
  if ((rules.own_only && st.st_uid != ::geteuid()) || !side_files_belong(path, st.st_uid)) {
    seen.kind = FileKind::kNotOwned;
    return seen;
  }
  if (st.st_size == 0) {
    seen.kind = FileKind::kEmpty;
    return seen;
  }
  unsigned char header[100];
  std::size_t got = 0;
  while (got < sizeof header) {
    const ssize_t n = ::pread(f.fd, header + got, sizeof header - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  seen.kind = FileKind::kForeign;
  if (got < sizeof header) return seen;
  static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return seen;
  if (load_be32(header + 68) != kProfileApplicationId) return seen;
  seen.kind = FileKind::kOurs;
  seen.wal = header[18] == 2 || header[19] == 2;
  return seen;
}

// Creates an empty file, never replacing one and never through a symbolic
// link: an existing file (made by another process just now) is inspected as
// it is, and a link planted in the file's place is refused.
Inspection inspect_or_create(const std::string& path, const OpenRules& rules) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const Inspection seen = inspect(path, rules);
    if (seen.kind != FileKind::kMissing) return seen;
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
               static_cast<mode_t>(rules.create_mode));
    if (fd >= 0) {
      ::close(fd);
      continue;  // inspected like any other file: the same checks, the same identity
    }
    if (errno != EEXIST) return Inspection{};
  }
  return Inspection{};
}

// Whether this process may change the file: the file itself, and its
// directory, where the rollback journal of each write is made.
bool may_write(const std::string& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  return ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// The same file that the checks saw is still at path.
bool still_the_same(const std::string& path, const OpenRules& rules, const Inspection& seen) {
  struct stat st {};
  const int rc = rules.own_only ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st);
  return rc == 0 && S_ISREG(st.st_mode) && st.st_dev == seen.device && st.st_ino == seen.inode;
}

// A file: URI for path that opens it read-only without locks or shared
// memory. Only for a WAL-mode profile in a place we cannot write, which
// SQLite cannot otherwise read: it must not create the -shm file there.
std::string immutable_uri(const std::string& path) {
  std::string uri = "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      uri += hex;
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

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
  bool has_table = false;
};

bool read_shape(sqlite3* db, Shape& shape) noexcept {
  std::int64_t tables = 0;
  if (!query_int(db, "PRAGMA application_id", shape.application_id) ||
      !query_int(db, "SELECT count(*) FROM sqlite_master", shape.objects) ||
      !query_int(db, "SELECT count(*) FROM sqlite_master WHERE type NOT IN ('table', 'index')",
                 shape.code) ||
      !query_int(db,
                 "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = "
                 "'profile_entry'",
                 tables)) {
    return false;
  }
  shape.has_table = tables == 1;
  return true;
}

// We never store triggers or views; a file that holds one is not ours, so
// none of its SQL runs when we read or write entries.
bool ours(const Shape& s) noexcept {
  return s.application_id == static_cast<std::int64_t>(kProfileApplicationId) && s.code == 0;
}

// A database that nobody has written yet: the file we just created, or one
// whose creator died before its first commit.
bool blank(const Shape& s) noexcept { return s.application_id == 0 && s.objects == 0; }

// The full check, not quick_check: that one does not compare the key index
// with the rows, and a profile whose index is damaged takes writes that no
// later read finds. On a cache of thousands of records it costs milliseconds.
bool integrity_check_passes(sqlite3* db) noexcept {
  bool passed = false;
  const bool ran = query_row(db, "PRAGMA integrity_check(1)", [&](sqlite3_stmt* s) {
    const auto* text = sqlite3_column_text(s, 0);
    passed = text != nullptr && std::strcmp(reinterpret_cast<const char*>(text), "ok") == 0;
  });
  return ran && passed;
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

DbPtr open_connection(const std::string& name, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  DbPtr db(raw);  // owns the handle even when the open failed
  if (rc != SQLITE_OK) return nullptr;
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // A profile is a file that anyone may have written (TEMP is shared). Code
  // stored in its schema must not run with our connection: no function of
  // ours is callable from the schema, and a defensive connection cannot be
  // made to corrupt the file through its own schema.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  return db;
}

// Reads the shape in one transaction, so that it is that of a single moment
// while other processes write, and runs the integrity check.
bool read_checked_shape(sqlite3* db, Shape& shape) noexcept {
  if (!exec(db, "BEGIN")) return false;
  const bool readable = read_shape(db, shape) && integrity_check_passes(db);
  exec(db, readable ? "COMMIT" : "ROLLBACK");
  return readable;
}

OpenFailure failure_of(FileKind kind) noexcept {
  switch (kind) {
    case FileKind::kForeign: return OpenFailure::kNotOurs;
    case FileKind::kNotOwned: return OpenFailure::kNotOwned;
    default: return OpenFailure::kUnusable;
  }
}

}  // namespace

std::unique_ptr<ProfileStore> ProfileStore::open(const std::string& path, const OpenRules& rules,
                                                 OpenFailure* why) {
  OpenFailure ignored = OpenFailure::kNone;
  OpenFailure& failure = why != nullptr ? *why : ignored;
  failure = OpenFailure::kNone;
  const Inspection seen = inspect_or_create(path, rules);
  if (seen.kind != FileKind::kEmpty && seen.kind != FileKind::kOurs) {
    failure = failure_of(seen.kind);
    return nullptr;
  }
  const bool read_only = !may_write(path);
  if (read_only && !rules.allow_read_only) {
    failure = OpenFailure::kReadOnly;
    return nullptr;
  }

  // SQLite reads a name that starts with "file:" as a URI; "./" keeps it a
  // plain relative file name.
  const std::string name = path.rfind("file:", 0) == 0 ? "./" + path : path;
  const int flags = (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                    (rules.own_only ? SQLITE_OPEN_NOFOLLOW : 0);
  DbPtr db = open_connection(name, flags);
  failure = OpenFailure::kUnusable;
  if (db == nullptr || !still_the_same(path, rules, seen)) return nullptr;

  // Only an empty file or one with our header gets here, and nothing has
  // been written yet (beyond SQLite's own recovery of our file).
  Shape shape;
  bool readable = read_checked_shape(db.get(), shape);
  if (!readable && read_only && seen.wal) {
    db = open_connection(immutable_uri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI |
                                                  (rules.own_only ? SQLITE_OPEN_NOFOLLOW : 0));
    readable = db != nullptr && read_checked_shape(db.get(), shape);
  }
  if (!readable) {
    failure = OpenFailure::kDamaged;
    return nullptr;
  }
  sqlite3* const raw = db.get();
  bool needs_init = false;
  if (ours(shape)) {
    needs_init = !shape.has_table;
  } else if (blank(shape)) {
    // Also a file whose header was ours when a creator died inside its first
    // commit: SQLite has just rolled that commit back to the empty file.
    needs_init = true;
  } else {
    failure = OpenFailure::kNotOurs;
    return nullptr;
  }
  // Nothing is written to a file that is then refused: the statements are
  // prepared inside the initialising transaction and before the journal
  // mode is set, which may rewrite the header, so a table of another shape
  // leaves the file as it was.
  std::unique_ptr<ProfileStore> store(new ProfileStore(std::move(db)));
  store->read_only_ = read_only;
  if (needs_init && read_only) {
    failure = OpenFailure::kReadOnly;
    return nullptr;
  }
  if (needs_init ? !store->initialise() : !store->prepare()) {
    failure = needs_init ? OpenFailure::kUnusable : OpenFailure::kNotOurs;
    return nullptr;
  }
  if (!read_only) use_rollback_journal(raw);
  const int limit = sqlite3_limit(raw, SQLITE_LIMIT_LENGTH, -1);
  // Room for the record header and the two names' own overhead.
  store->max_row_ = limit > 1024 ? static_cast<std::size_t>(limit) - 1024 : 0;
  failure = OpenFailure::kNone;
  return store;
}

// Marks a blank database as ours and creates the table, inside one write
// transaction that first looks again: another process may have done it
// meanwhile, or the file may have become something else. Any write
// transaction may rewrite the header (SQLite corrects a stale page count), so
// the statements are prepared before the commit and a failure rolls back.
bool ProfileStore::initialise() noexcept {
  sqlite3* db = db_.get();
  if (!exec(db, "BEGIN IMMEDIATE")) return false;
  Shape shape;
  bool ok = read_shape(db, shape);
  if (ok && blank(shape)) {
    ok = exec(db, kSetApplicationId) && exec(db, kCreateTable);
  } else if (ok && ours(shape) && !shape.has_table) {
    ok = exec(db, kCreateTable);
  } else {
    ok = ok && ours(shape);
  }
  if (ok && prepare() && exec(db, "COMMIT")) return true;
  exec(db, "ROLLBACK");
  return false;
}

bool ProfileStore::prepare() noexcept {
  sqlite3* db = db_.get();
  return prepare_one(db, kSelectValue, select_value_) &&
         prepare_one(db, kSelectKeys, select_keys_) && prepare_one(db, kSelectAll, select_all_) &&
         prepare_one(db, kUpsert, upsert_) && prepare_one(db, kDelete, delete_) &&
         prepare_one(db, "PRAGMA data_version", data_version_);
}

Lookup ProfileStore::read(std::string_view app, std::string_view key, std::string& value) {
  sqlite3_stmt* s = select_value_.get();
  const Reset reset(s);
  if (!bind_text(s, 1, app) || !bind_text(s, 2, key)) return Lookup::kFailed;
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return Lookup::kAbsent;
  if (rc != SQLITE_ROW) return Lookup::kFailed;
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
  return rc == SQLITE_DONE;
}

bool ProfileStore::put(std::string_view app, std::string_view key, std::string_view value) {
  sqlite3_stmt* s = upsert_.get();
  const Reset reset(s);
  return bind_text(s, 1, app) && bind_text(s, 2, key) && bind_blob(s, 3, value) &&
         sqlite3_step(s) == SQLITE_DONE;
}

bool ProfileStore::erase(std::string_view app, std::string_view key) {
  sqlite3_stmt* s = delete_.get();
  const Reset reset(s);
  return bind_text(s, 1, app) && bind_text(s, 2, key) && sqlite3_step(s) == SQLITE_DONE;
}

bool ProfileStore::read_all(std::string_view app, std::string& bytes, std::vector<Row>& rows) {
  sqlite3_stmt* s = select_all_.get();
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
  return rc == SQLITE_DONE;
}

bool ProfileStore::begin() noexcept { return exec(db_.get(), "BEGIN IMMEDIATE"); }

bool ProfileStore::commit() noexcept { return exec(db_.get(), "COMMIT"); }

void ProfileStore::rollback() noexcept {
  if (sqlite3_get_autocommit(db_.get()) == 0) exec(db_.get(), "ROLLBACK");
}

bool ProfileStore::data_version(std::int64_t& version) noexcept {
  sqlite3_stmt* s = data_version_.get();
  const Reset reset(s);
  if (sqlite3_step(s) != SQLITE_ROW) return false;
  version = sqlite3_column_int64(s, 0);
  return true;
}

}  // namespace vx::platform
