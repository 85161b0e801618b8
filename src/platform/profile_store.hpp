// One profile file as an SQLite database: the checks that keep foreign files
// untouched, and the statements that read and write (application, key) entries.
#pragma once

#include "vx.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx::platform {

// Marks our profile files; a database with any other application id is not ours.
constexpr std::uint32_t kProfileApplicationId = 0x564E5831;  // "VNX1"

struct DbClose {
  void operator()(sqlite3* d) const noexcept { sqlite3_close_v2(d); }
};
using DbPtr = std::unique_ptr<sqlite3, DbClose>;
struct StmtFinalize {
  void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

enum class Lookup { kFound, kAbsent, kFailed };

// How a profile file may be opened.
struct OpenRules {
  // A file that may not be written (or lies in a directory that may not be
  // written) serves reads only; otherwise such a file is refused.
  bool allow_read_only = false;
  // The file, and any journal beside it, must belong to this process's
  // effective user, and the name must not be a symbolic link: for files in
  // places other users may write (TEMP, the working directory).
  bool own_only = false;
  // Permission bits of a file that open creates (before the umask).
  unsigned create_mode = 0666;
};

// Why open refused a file.
enum class OpenFailure { kNone, kUnusable, kNotOurs, kDamaged, kReadOnly, kNotOwned };

class ProfileStore {
 public:
  // Opens the profile file at path (a POSIX name), creating it exclusively
  // (never through a symbolic link) when it does not exist and its directory
  // may be written. Null, with the reason in *why, when the file cannot be
  // opened or created, is not one of our profiles, is damaged, or breaks the
  // rules; such a file is left as it was. A writable profile is left in
  // rollback-journal mode with full syncing, so at rest it is one file that
  // holds every commit. Throws only std::bad_alloc.
  static std::unique_ptr<ProfileStore> open(const std::string& path, const OpenRules& rules,
                                            OpenFailure* why = nullptr);

  // The value under (app, key) into value.
  [[nodiscard]] Lookup read(std::string_view app, std::string_view key, std::string& value);
  // The keys of app in the order they were first written. Keys that a key
  // list cannot carry (empty, or holding a NUL) are left out.
  [[nodiscard]] bool list(std::string_view app, std::vector<std::string>& keys);
  // Stores value under (app, key); an existing key keeps its place.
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
  explicit ProfileStore(DbPtr db) noexcept : db_(std::move(db)) {}
  [[nodiscard]] bool initialise() noexcept;
  [[nodiscard]] bool prepare() noexcept;

  DbPtr db_;  // declared first: the statements below die before it
  StmtPtr select_value_;
  StmtPtr select_keys_;
  StmtPtr select_all_;
  StmtPtr upsert_;
  StmtPtr delete_;
  StmtPtr data_version_;
  std::size_t max_row_ = 0;
  bool read_only_ = false;
};

}  // namespace vx::platform
