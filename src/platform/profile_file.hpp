// What a profile file is before SQLite sees it: the checks that keep foreign
// files, other users' files and special files away from SQLite, the creation
// of a new file, and the names SQLite is given for it.
#pragma once

#include "vx.hpp"

#include "platform/profile_failure.hpp"

#include <cstdint>
#include <string>

#include <sys/types.h>

namespace vx::platform {

// Marks our profile files; a database with any other application id is not ours.
constexpr std::uint32_t kProfileApplicationId = 0x564E5831;  // "VNX1"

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

enum class FileKind { kMissing, kEmpty, kOurs, kRefused };

// What the checks saw of a file, to make sure SQLite opens the same one.
struct Inspection {
  FileKind kind = FileKind::kRefused;
  ProfileFailure failure = ProfileFailure::kUnusable;  // why, for kRefused
  dev_t device = 0;
  ino_t inode = 0;
  bool wal = false;      // the header says write-ahead-log mode
  bool created = false;  // inspect_or_create made the (empty) file just now
};

// Classifies the file at path by plain file I/O: missing, empty (a profile
// just created), ours (an SQLite header with our application id, and every
// side file SQLite would read a regular file of the profile's owner), or
// refused with the reason. Never blocks on a FIFO or a device.
[[nodiscard]] Inspection inspect(const std::string& path, const OpenRules& rules);
// The same, creating an empty file (never replacing one, never through a
// symbolic link) when there is none.
[[nodiscard]] Inspection inspect_or_create(const std::string& path, const OpenRules& rules);
// Removes the file that inspect_or_create made, when it is still that empty
// file: a refused open leaves no file where there was none.
void remove_if_created(const std::string& path, const Inspection& seen);

// Whether this process may change the file: the file itself, and its
// directory, where the rollback journal of each write is made.
[[nodiscard]] bool may_write(const std::string& path);
// Whether a missing file could be created in its directory.
[[nodiscard]] bool may_create(const std::string& path);
// The same file that the checks saw is still at path.
[[nodiscard]] bool still_the_same(const std::string& path, const OpenRules& rules,
                                  const Inspection& seen);

// The name SQLite opens for path: SQLite reads a name that starts with
// "file:" as a URI, and "./" keeps it a plain relative file name.
[[nodiscard]] std::string sqlite_name(const std::string& path);
// A file: URI for path that opens it read-only without locks or shared
// memory. Only for a WAL-mode profile in a place we cannot write, which
// SQLite cannot otherwise read: it must not create the -shm file there.
[[nodiscard]] std::string immutable_uri(const std::string& path);

// The directory of a POSIX file name: "." for a bare name, "/" for a file at
// the root.
[[nodiscard]] std::string directory_of(const std::string& path);
// Creates the directories leading to file (mode 0700), as mkdir -p would;
// ENOSPC, EACCES and the like leave the rest uncreated.
void make_parent_directories(const std::string& file);

}  // namespace vx::platform
