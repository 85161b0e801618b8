// The system calls that src/platform/ makes itself on files (SQLite makes its
// own through its VFS). They go through one table of function pointers that a
// test may replace entry by entry, to make any of them fail on purpose with
// the errno of a full disk, an I/O error or a refused permission.
#pragma once

#include "vx.hpp"

#include <cerrno>

#include <sys/stat.h>
#include <sys/types.h>

namespace vx::platform {

struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode) noexcept;
  int (*close)(int fd) noexcept;
  int (*fstat)(int fd, struct stat* st) noexcept;
  int (*stat)(const char* path, struct stat* st) noexcept;
  int (*lstat)(const char* path, struct stat* st) noexcept;
  ssize_t (*pread)(int fd, void* buffer, size_t size, off_t at) noexcept;
  int (*faccessat)(int dir, const char* path, int mode, int flags) noexcept;
  int (*mkdir)(const char* path, mode_t mode) noexcept;
  int (*unlink)(const char* path) noexcept;
};

// The table in use. Tests may change its entries and must restore them with
// real_system_calls() afterwards; the library itself never changes it.
SystemCalls& system_calls() noexcept;
// The system's own calls.
const SystemCalls& real_system_calls() noexcept;

// open through the table, tried again while a signal interrupts it (EINTR,
// which an open that waits, on a network file system say, may give).
inline int open_retrying(const char* path, int flags, mode_t mode) noexcept {
  int fd = -1;
  do {
    fd = system_calls().open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace vx::platform
