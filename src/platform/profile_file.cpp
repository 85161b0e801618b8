// Profile files before SQLite: inspection (side files, header), creation and
// removal, the write and identity checks, the names given to SQLite.
#include "vx.hpp"

#include "platform/profile_file.hpp"
#include "platform/system_calls.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::platform {

namespace {

struct FdClose {
  int fd;
  ~FdClose() {
    if (fd >= 0) system_calls().close(fd);
  }
};

std::uint32_t load_be32(const unsigned char* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

Inspection refused(ProfileFailure why) noexcept {
  Inspection seen;
  seen.failure = why;
  return seen;
}

// The files SQLite reads beside a database: a hot journal is played back
// into it, a WAL is read with it. Each that exists must be a regular file of
// the database's owner (who may be another user than this process: an
// administrator's profile with its own journal), or another user could
// choose our profile's content, and a FIFO would block SQLite's open.
bool side_files_belong(const std::string& path, uid_t owner) {
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const std::string side = path + suffix;
    struct stat st {};
    if (system_calls().lstat(side.c_str(), &st) != 0) {
      if (errno == ENOENT) continue;
      return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != owner) return false;
  }
  return true;
}

}  // namespace

Inspection inspect(const std::string& path, const OpenRules& rules) {
  // O_NONBLOCK: a FIFO in the profile's place must not hang the open.
  const int flags =
      O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (rules.own_only ? O_NOFOLLOW : 0);
  FdClose f{open_retrying(path.c_str(), flags, 0)};
  if (f.fd < 0) {
    if (errno == ENOENT) {
      Inspection missing;
      missing.kind = FileKind::kMissing;
      return missing;
    }
    return refused(errno == ELOOP ? ProfileFailure::kUnusable : failure_of_errno(errno));
  }
  struct stat st {};
  if (system_calls().fstat(f.fd, &st) != 0) return refused(failure_of_errno(errno));
  if (!S_ISREG(st.st_mode)) return refused(ProfileFailure::kUnusable);
  Inspection seen;
  seen.device = st.st_dev;
  seen.inode = st.st_ino;
  if ((rules.own_only && st.st_uid != ::geteuid()) || !side_files_belong(path, st.st_uid)) {
    seen.failure = ProfileFailure::kNotOwned;
    return seen;
  }
  if (st.st_size == 0) {
    seen.kind = FileKind::kEmpty;
    return seen;
  }
  unsigned char header[100];
  std::size_t got = 0;
  while (got < sizeof header) {
    const ssize_t n =
        system_calls().pread(f.fd, header + got, sizeof header - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      seen.failure = failure_of_errno(errno);
      return seen;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  seen.failure = ProfileFailure::kNotOurs;
  if (got < sizeof header) return seen;
  static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return seen;
  if (load_be32(header + 68) != kProfileApplicationId) return seen;
  seen.kind = FileKind::kOurs;
  seen.failure = ProfileFailure::kNone;
  seen.wal = header[18] == 2 || header[19] == 2;
  return seen;
}

// An existing file (made by another process just now) is inspected as it is,
// and a link planted in the file's place is refused. A file made here and
// then refused (it could not be inspected) is removed again.
Inspection inspect_or_create(const std::string& path, const OpenRules& rules) {
  Inspection made;  // the identity of the file this call created
  for (int attempt = 0; attempt < 2; ++attempt) {
    Inspection seen = inspect(path, rules);
    if (seen.kind != FileKind::kMissing) {
      if (made.created && seen.kind != FileKind::kEmpty) remove_if_created(path, made);
      seen.created = made.created && seen.kind == FileKind::kEmpty;
      return seen;
    }
    const int fd =
        open_retrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                      static_cast<mode_t>(rules.create_mode));
    if (fd < 0) {
      if (errno != EEXIST) return refused(failure_of_errno(errno));
      continue;
    }
    struct stat st {};
    const bool known = system_calls().fstat(fd, &st) == 0;
    const int error = errno;
    system_calls().close(fd);
    if (!known) {
      // Made exclusively just now and still empty: nobody else uses it yet.
      (void)system_calls().unlink(path.c_str());
      return refused(failure_of_errno(error));
    }
    made.created = true;
    made.device = st.st_dev;
    made.inode = st.st_ino;
    // Then inspected like any other file: the same checks, the same identity.
  }
  if (made.created) remove_if_created(path, made);
  return refused(ProfileFailure::kUnusable);
}

void remove_if_created(const std::string& path, const Inspection& seen) {
  if (!seen.created) return;
  struct stat st {};
  if (system_calls().lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_dev != seen.device || st.st_ino != seen.inode || st.st_size != 0)
    return;
  (void)system_calls().unlink(path.c_str());
  // SQLite may have left an empty journal of the failed first commit.
  const std::string journal = path + "-journal";
  if (system_calls().lstat(journal.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      st.st_uid == ::geteuid())
    (void)system_calls().unlink(journal.c_str());
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool may_write(const std::string& path) {
  if (system_calls().faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
  return may_create(path);
}

bool may_create(const std::string& path) {
  return system_calls().faccessat(AT_FDCWD, directory_of(path).c_str(), W_OK | X_OK, AT_EACCESS) ==
         0;
}

bool still_the_same(const std::string& path, const OpenRules& rules, const Inspection& seen) {
  struct stat st {};
  const int rc = rules.own_only ? system_calls().lstat(path.c_str(), &st)
                                : system_calls().stat(path.c_str(), &st);
  return rc == 0 && S_ISREG(st.st_mode) && st.st_dev == seen.device && st.st_ino == seen.inode;
}

std::string sqlite_name(const std::string& path) {
  return path.rfind("file:", 0) == 0 ? "./" + path : path;
}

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

void make_parent_directories(const std::string& file) {
  std::string dir;
  for (std::size_t slash = file.find('/', 1); slash != std::string::npos;
       slash = file.find('/', slash + 1)) {
    dir.assign(file, 0, slash);
    if (system_calls().mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

}  // namespace vx::platform
