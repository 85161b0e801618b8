// Environment, calendar clock, file status, boot drive and last error; the
// table of the system calls that this directory makes on files.
#include "vx.hpp"

#include "platform/last_error.hpp"
#include "platform/platform.hpp"
#include "platform/system_calls.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::platform {

namespace {

// Plain lambdas without captures convert to function pointers, so each entry has exactly the type
// its field declares. The one for open also turns a variadic call into one that always passes a
// mode; the system reads it only when the flags create a file.
constexpr SystemCalls kRealCalls{
    .open = [](const char* path, int flags,
               mode_t mode) noexcept { return ::open(path, flags, mode); },
    .close = [](int fd) noexcept { return ::close(fd); },
    .fstat = [](int fd, struct stat* st) noexcept { return ::fstat(fd, st); },
    .stat = [](const char* path, struct stat* st) noexcept { return ::stat(path, st); },
    .lstat = [](const char* path, struct stat* st) noexcept { return ::lstat(path, st); },
    .pread = [](int fd, void* buffer, size_t size,
                off_t at) noexcept { return ::pread(fd, buffer, size, at); },
    .faccessat = [](int dir, const char* path, int mode,
                    int flags) noexcept { return ::faccessat(dir, path, mode, flags); },
    .mkdir = [](const char* path, mode_t mode) noexcept { return ::mkdir(path, mode); },
    .unlink = [](const char* path) noexcept { return ::unlink(path); },
};
// A writable copy filled at compile time, so code that runs during static initialisation of
// another unit already finds working entries.
constinit SystemCalls g_calls = kRealCalls;

// Null means the system clock.
constinit ClockFn g_clock = nullptr;
// One value per thread: a failure recorded on one thread is neither seen nor cleared by another.
thread_local constinit ULONG t_last_error = NO_ERROR;

// Drives are numbered from A = 1, which makes C the third.
constexpr ULONG kBootDriveC = 3;

// Nanoseconds since the epoch. Computed in unsigned arithmetic: the value is
// only compared for equality, and a wrap for absurd times is not undefined.
std::uint64_t nanoseconds(const timespec& t) noexcept {
  // For example, 2 s and 5 ns give 2000000005.
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
}

// FNV-1a over the little-endian bytes of the given words.
std::uint32_t identity_word(std::uint64_t device, std::uint64_t inode,
                            std::uint64_t size) noexcept {
  std::uint32_t h = 2166136261u;
  for (const std::uint64_t word : {device, inode, size}) {
    for (int i = 0; i < 8; ++i) {
      // Shifting picks the bytes by value, low byte first, so the word does not depend on the
      // host's byte order. Three words of 8 bytes make 24 rounds.
      h ^= static_cast<std::uint8_t>(word >> (8 * i));
      h *= 16777619u;
    }
  }
  return h;
}

}  // namespace

SystemCalls& system_calls() noexcept { return g_calls; }
const SystemCalls& real_system_calls() noexcept { return kRealCalls; }

// The text belongs to the environment: a later setenv or putenv may invalidate it, so copy it to
// keep it. Null stands for an unset variable as well as a null name.
const char* env_get(const char* name) noexcept {
  if (name == nullptr) return nullptr;
  return std::getenv(name);
}

std::time_t clock_now() noexcept {
  const ClockFn fn = g_clock;
  return fn != nullptr ? fn() : std::time(nullptr);
}

void clock_set_for_testing(ClockFn fn) noexcept { g_clock = fn; }

// Fills the block only on success; after false it holds what the caller had there. Symbolic links
// are followed, so the status is that of the target.
bool file_status(const char* path, std::uint8_t (&block)[kStatusSize]) noexcept {
  if (path == nullptr) return false;
  struct stat st {};
  if (g_calls.stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const auto device = static_cast<std::uint64_t>(st.st_dev);
  const auto inode = static_cast<std::uint64_t>(st.st_ino);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // Bytes that no store below covers must be zero, or two blocks of an unchanged file could
  // differ.
  std::memset(block, 0, kStatusSize);
  store_le64(block + 0, device);
  store_le64(block + 8, inode);
  store_le64(block + 16, size);
  store_le32(block + 24, static_cast<std::uint32_t>(st.st_mode));
  store_le32(block + 28, static_cast<std::uint32_t>(st.st_nlink));
  // Hashes device, inode and size but no time: touching a file changes the times stored below and
  // leaves this word as it was.
  store_le32(block + kStatusIdentityOffset, identity_word(device, inode, size));
  store_le64(block + 56, nanoseconds(st.st_ctim));
  store_le64(block + kStatusMtimeOffset, nanoseconds(st.st_mtim));
  return true;
}

bool regular_file(const char* path) noexcept {
  struct stat st {};
  return path != nullptr && g_calls.stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

ULONG DosQuerySysInfo(ULONG first, ULONG last, void* buffer, ULONG size) noexcept {
  // The range must be exactly this one item; a wider range that includes it is refused too.
  if (first != QSV_BOOT_DRIVE || last != QSV_BOOT_DRIVE) return ERROR_INVALID_PARAMETER;
  if (buffer == nullptr || size < sizeof(ULONG)) return ERROR_BUFFER_OVERFLOW;
  const ULONG drive = kBootDriveC;
  // Copied bytewise because the caller's buffer need not be aligned for a ULONG. In a larger
  // buffer the rest stays untouched.
  std::memcpy(buffer, &drive, sizeof drive);
  return NO_ERROR;
}

// Reading clears: a second call with no failure between returns NO_ERROR.
ULONG WinGetLastError(HAB) noexcept {
  const ULONG error = t_last_error;
  t_last_error = NO_ERROR;
  return error;
}

void set_last_error(ULONG error) noexcept { t_last_error = error; }

}  // namespace vx::platform
