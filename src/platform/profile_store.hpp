// One profile file as an SQLite database: opening it (after profile_file's
// checks) as a sequence of named steps, and the statements that read and
// write (application, key) entries. Nothing else here knows a file.
#pragma once

#include "vx.hpp"

#include "platform/profile_failure.hpp"
#include "platform/profile_file.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx::platform {

struct DbClose {
  void operator()(sqlite3* d) const noexcept { sqlite3_close_v2(d); }
};
using DbPtr = std::unique_ptr<sqlite3, DbClose>;
struct StmtFinalize {
  void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

enum class Lookup { kFound, kAbsent, kFailed };

class ProfileStore {
 public:
  // Opens the profile file at path (a POSIX name), creating it exclusively
  // (never through a symbolic link) when it does not exist and its directory
  // may be written. Null, with the reason in *why, when the file cannot be
  // opened or created, is not one of our profiles, fails SQLite's quick
  // check, or breaks the rules; such a file is left as it was, and a file
  // that this call created is removed again. A writable profile is left in
  // rollback-journal mode with full syncing, so at rest it is one file that
  // holds every commit. Throws only std::bad_alloc.
  static std::unique_ptr<ProfileStore> open(const std::string& path, const OpenRules& rules,
                                            ProfileFailure* why = nullptr);

  // The value under (app, key) into value.
  [[nodiscard]] Lookup read(std::string_view app, std::string_view key, std::string& value);
  // The keys of app in the order they were first written. Keys that a key
  // list cannot carry (empty, or holding a NUL) are left out.
  [[nodiscard]] bool list(std::string_view app, std::vector<std::string>& keys);
  // Stores value under (app, key); an existing key keeps its place. Outside a
  // transaction (begin) each is committed on return.
  [[nodiscard]] bool put(std::string_view app, std::string_view key, std::string_view value);
  [[nodiscard]] bool erase(std::string_view app, std::string_view key);

  // Every key and value of app in rowid order (the order of list), read in
  // one pass over the table: appended to bytes, each row's place recorded in
  // rows. Keys that a key list cannot carry are left out, as by list.
  struct Row {
    std::size_t key_at, key_size, value_at, value_size;
  };
  [[nodiscard]] bool read_all(std::string_view app, std::string& bytes, std::vector<Row>& rows);

  // A write transaction around several puts and erases.
  [[nodiscard]] bool begin() noexcept;
  [[nodiscard]] bool commit() noexcept;
  void rollback() noexcept;

  // Why the last call that failed failed. kDamaged once the file failed the
  // full integrity check that runs before the first write of this
  // connection: every write fails from then on, and nothing was written.
  ProfileFailure failure() const noexcept { return failure_; }
  bool damaged() const noexcept { return damaged_; }

  // Frees the page cache that SQLite keeps between transactions.
  void release_memory() noexcept { (void)sqlite3_db_release_memory(db_.get()); }

  // Changes whenever another connection commits to the file.
  [[nodiscard]] bool data_version(std::int64_t& version) noexcept;
  // The largest row that the database accepts, in bytes.
  std::size_t max_row() const noexcept { return max_row_; }
  // Opened for reading only: every write fails.
  bool read_only() const noexcept { return read_only_; }

  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;

 private:
  explicit ProfileStore(DbPtr db, bool read_only) noexcept
      : db_(std::move(db)), read_only_(read_only) {}
  [[nodiscard]] bool initialise() noexcept;
  [[nodiscard]] bool prepare() noexcept;
  [[nodiscard]] bool check_before_first_write() noexcept;
  // Records why a step failed: false, for the caller to return.
  bool failed(int rc) noexcept;

  DbPtr db_;  // declared first: the statements below die before it
  StmtPtr select_value_;
  StmtPtr select_keys_;
  StmtPtr select_all_;
  StmtPtr upsert_;
  StmtPtr delete_;
  StmtPtr data_version_;
  std::size_t max_row_ = 0;
  bool read_only_ = false;
  bool write_checked_ = false;
  bool damaged_ = false;
  ProfileFailure failure_ = ProfileFailure::kNone;
};

}  // namespace vx::platform
