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

class ProfileStore {
 public:
  // Opens the profile file at path (a POSIX name), creating it when it does
  // not exist. Null when the file cannot be opened or created, is not one of
  // our profiles, or is damaged; such a file is left as it was. A file that we
  // may not write is refused unless allow_read_only, in which case it serves
  // reads only. Throws only std::bad_alloc.
  static std::unique_ptr<ProfileStore> open(const std::string& path, bool allow_read_only);

  // The value under (app, key) into value.
  [[nodiscard]] Lookup read(std::string_view app, std::string_view key, std::string& value);
  // The keys of app in the order they were first written. Keys that a key
  // list cannot carry (empty, or holding a NUL) are left out.
  [[nodiscard]] bool list(std::string_view app, std::vector<std::string>& keys);
  // Stores value under (app, key); an existing key keeps its place.
  [[nodiscard]] bool put(std::string_view app, std::string_view key, std::string_view value);
  [[nodiscard]] bool erase(std::string_view app, std::string_view key);

  // A write transaction around several puts and erases.
  [[nodiscard]] bool begin() noexcept;
  [[nodiscard]] bool commit() noexcept;
  void rollback() noexcept;

  // Changes whenever another connection commits to the file.
  [[nodiscard]] bool data_version(std::int64_t& version) noexcept;
  // The largest row that the database accepts, in bytes.
  std::size_t max_row() const noexcept { return max_row_; }

  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;

 private:
  explicit ProfileStore(DbPtr db) noexcept : db_(std::move(db)) {}
  [[nodiscard]] bool initialise() noexcept;
  [[nodiscard]] bool prepare() noexcept;

  DbPtr db_;  // declared first: the statements below die before it
  StmtPtr select_value_;
  StmtPtr select_keys_;
  StmtPtr upsert_;
  StmtPtr delete_;
  StmtPtr data_version_;
  std::size_t max_row_ = 0;
};

}  // namespace vx::platform
