// A failure at the k-th I/O call. Two hooks count the calls in one sequence:
// a VFS over SQLite's default one, registered as the new default, for every
// open, read, write, sync and truncate that SQLite makes, and the platform's
// system-call table for open, fstat, pread, mkdir and unlink. Armed at k, the
// k-th counted call from then on fails once, as the system's call under it
// would fail with ENOSPC, EDQUOT, EIO, EACCES or (an open) EINTR, and with what SQLite's own
// VFS makes of that: a write that finds the disk full gives SQLITE_FULL, any
// other failing write, sync or truncate SQLITE_IOERR_*, an open
// SQLITE_CANTOPEN, each with the errno left for sqlite3_system_errno; a
// database that cannot be opened read-write is opened read-only instead.
#pragma once

#include "platform/system_calls.hpp"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vx::test {

enum class Fault { kFull, kQuota, kIo, kDenied, kInterrupted };

inline const char* fault_name(Fault f) {
  switch (f) {
    case Fault::kFull: return "full";
    case Fault::kQuota: return "quota exceeded";
    case Fault::kIo: return "I/O error";
    case Fault::kDenied: return "permission denied";
    case Fault::kInterrupted: return "interrupted";
  }
  return "";
}

enum class Site { kNone, kOpen, kRead, kWrite, kSync, kTruncate, kSystemOpen, kSystemOther };

namespace io_faults_detail {

struct State {
  bool armed = false;
  Fault fault = Fault::kFull;
  long at = 0;     // the failing call's number
  long calls = 0;  // counted since armed
  Site fired = Site::kNone;
  sqlite3_vfs* real = nullptr;
  sqlite3_vfs shim{};
  sqlite3_io_methods methods{};
};

inline State& state() {
  static State s;
  return s;
}

// Whether this call fails: counts it when the fault applies to its kind.
inline bool fails(Site site) {
  State& s = state();
  if (!s.armed || s.fired != Site::kNone) return false;
  const bool sqlite_site = site != Site::kSystemOpen && site != Site::kSystemOther;
  const bool full = s.fault == Fault::kFull || s.fault == Fault::kQuota;
  if (full && site == Site::kRead) return false;               // a full disk still reads
  if (s.fault == Fault::kDenied && sqlite_site) return false;  // the system's calls only
  // A signal interrupts an open that waits; SQLite's own VFS opens again.
  if (s.fault == Fault::kInterrupted && site != Site::kSystemOpen) return false;
  if (s.calls++ != s.at) return false;
  s.fired = site;
  return true;
}

inline int system_errno() {
  switch (state().fault) {
    case Fault::kFull: return ENOSPC;
    case Fault::kQuota: return EDQUOT;
    case Fault::kIo: return EIO;
    case Fault::kDenied: return EACCES;
    case Fault::kInterrupted: return EINTR;
  }
  return EIO;
}

// The result of SQLite's VFS for the failing call, with its errno in errno,
// where SQLite's sqlite3_system_errno finds it.
inline int sqlite_error(Site site) {
  errno = system_errno();
  if (state().fault == Fault::kFull && site == Site::kWrite) return SQLITE_FULL;
  switch (site) {
    case Site::kRead: return SQLITE_IOERR_READ;
    case Site::kWrite: return SQLITE_IOERR_WRITE;
    case Site::kSync: return SQLITE_IOERR_FSYNC;
    case Site::kTruncate: return SQLITE_IOERR_TRUNCATE;
    default: return SQLITE_CANTOPEN;
  }
}

struct File {
  sqlite3_file base;
  sqlite3_file* real;
};
inline sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

inline int x_close(sqlite3_file* f) {
  sqlite3_file* r = real_of(f);
  return r->pMethods != nullptr ? r->pMethods->xClose(r) : SQLITE_OK;
}
inline int x_read(sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
  if (fails(Site::kRead)) return sqlite_error(Site::kRead);
  sqlite3_file* r = real_of(f);
  return r->pMethods->xRead(r, b, n, at);
}
inline int x_write(sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
  if (fails(Site::kWrite)) return sqlite_error(Site::kWrite);
  sqlite3_file* r = real_of(f);
  return r->pMethods->xWrite(r, b, n, at);
}
inline int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (fails(Site::kTruncate)) return sqlite_error(Site::kTruncate);
  sqlite3_file* r = real_of(f);
  return r->pMethods->xTruncate(r, size);
}
inline int x_sync(sqlite3_file* f, int flags) {
  if (fails(Site::kSync)) return sqlite_error(Site::kSync);
  sqlite3_file* r = real_of(f);
  return r->pMethods->xSync(r, flags);
}
// The rest pass through.
inline int x_size(sqlite3_file* f, sqlite3_int64* size) {
  return real_of(f)->pMethods->xFileSize(real_of(f), size);
}
inline int x_lock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xLock(real_of(f), l); }
inline int x_unlock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xUnlock(real_of(f), l); }
inline int x_check(sqlite3_file* f, int* out) {
  return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out);
}
inline int x_control(sqlite3_file* f, int op, void* arg) {
  return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
}
inline int x_sector(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
inline int x_device(sqlite3_file* f) {
  return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f));
}
inline int x_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return real_of(f)->pMethods->xShmMap(real_of(f), page, size, extend, out);
}
inline int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
}
inline void x_shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
inline int x_shm_unmap(sqlite3_file* f, int del) {
  return real_of(f)->pMethods->xShmUnmap(real_of(f), del);
}
inline int x_fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  return real_of(f)->pMethods->xFetch(real_of(f), at, n, out);
}
inline int x_unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  return real_of(f)->pMethods->xUnfetch(real_of(f), at, p);
}

inline int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
  State& s = state();
  auto* file = reinterpret_cast<File*>(f);
  file->base.pMethods = nullptr;
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  if (fails(Site::kOpen)) {
    const int rc = sqlite_error(Site::kOpen);
    // SQLite's own VFS opens a database read-only when it cannot be opened
    // read-write, and says so only in the flags it hands back.
    if ((flags & SQLITE_OPEN_MAIN_DB) == 0 || (flags & SQLITE_OPEN_READWRITE) == 0) return rc;
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  const int rc = s.real->xOpen(s.real, name, file->real, flags, out);
  if (file->real->pMethods != nullptr) file->base.pMethods = &s.methods;
  return rc;
}

}  // namespace io_faults_detail

// Registers the VFS (once per process) and puts counting calls into the
// platform's table while it lives; unarmed, both only pass the calls on.
class IoFaults {
 public:
  IoFaults() {
    namespace d = io_faults_detail;
    d::State& s = d::state();
    if (s.real == nullptr) {
      s.real = sqlite3_vfs_find(nullptr);
      s.shim = *s.real;
      s.shim.zName = "vx-io-faults";
      s.shim.szOsFile = static_cast<int>(sizeof(d::File)) + s.real->szOsFile;
      s.shim.xOpen = d::x_open;
      s.methods = sqlite3_io_methods{
          3,           d::x_close,   d::x_read,     d::x_write,       d::x_truncate,  d::x_sync,
          d::x_size,   d::x_lock,    d::x_unlock,   d::x_check,       d::x_control,   d::x_sector,
          d::x_device, d::x_shm_map, d::x_shm_lock, d::x_shm_barrier, d::x_shm_unmap, d::x_fetch,
          d::x_unfetch};
      sqlite3_vfs_register(&s.shim, 1);
    }
    platform::SystemCalls& calls = platform::system_calls();
    calls.open = [](const char* path, int flags, mode_t mode) noexcept {
      if (d::fails(Site::kSystemOpen)) return errno = d::system_errno(), -1;
      return platform::real_system_calls().open(path, flags, mode);
    };
    calls.fstat = [](int fd, struct stat* st) noexcept {
      if (d::fails(Site::kSystemOther)) return errno = d::system_errno(), -1;
      return platform::real_system_calls().fstat(fd, st);
    };
    calls.pread = [](int fd, void* b, size_t n, off_t at) noexcept -> ssize_t {
      if (d::fails(Site::kSystemOther)) return errno = d::system_errno(), -1;
      return platform::real_system_calls().pread(fd, b, n, at);
    };
    calls.mkdir = [](const char* path, mode_t mode) noexcept {
      if (d::fails(Site::kSystemOther)) return errno = d::system_errno(), -1;
      return platform::real_system_calls().mkdir(path, mode);
    };
    calls.unlink = [](const char* path) noexcept {
      if (d::fails(Site::kSystemOther)) return errno = d::system_errno(), -1;
      return platform::real_system_calls().unlink(path);
    };
  }
  ~IoFaults() {
    disarm();
    platform::system_calls() = platform::real_system_calls();
  }
  IoFaults(const IoFaults&) = delete;
  IoFaults& operator=(const IoFaults&) = delete;

  // The k-th counted call from now (k = 0 the next) fails once.
  void arm(long k, Fault fault) {
    io_faults_detail::State& s = io_faults_detail::state();
    s.armed = true;
    s.fault = fault;
    s.at = k;
    s.calls = 0;
    s.fired = Site::kNone;
  }
  // Stops counting; what fired stays readable.
  void disarm() { io_faults_detail::state().armed = false; }
  Site fired() const { return io_faults_detail::state().fired; }
  long calls() const { return io_faults_detail::state().calls; }
};

}  // namespace vx::test
