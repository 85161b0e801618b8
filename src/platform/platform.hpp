// The system services the catalogue relies on: the profile store (with the
// user-wide profile that holds the installed-font list), the last error of
// those calls, the boot drive, the file-status call, the environment, the
// calendar clock and the character-set converter. Nothing outside this
// directory touches SQLite, iconv, the environment or files.
#pragma once

#include "vx.hpp"

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace vx::platform {

using HAB = unsigned long;  // anchor block; accepted and ignored
using HINI = std::int32_t;  // profile handle
using ULONG = std::uint32_t;
using BOOL = int;

constexpr HINI kNoProfile = 0;           // "cannot open"
constexpr HINI HINI_USERPROFILE = -1;    // the user-wide profile
constexpr ULONG PMERR_BUFFER_TOO_SMALL = 0x110B;
constexpr ULONG QSV_BOOT_DRIVE = 5;
constexpr ULONG NO_ERROR = 0;

// ---- Profiles ------------------------------------------------------------
// A profile holds binary values under (application, key). Names are
// case-sensitive byte strings without NUL; values may hold any bytes.

// Opens the profile file `name` (both '\' and '/' separate directories),
// creating it when absent. kNoProfile when it cannot be opened or created or
// is not one of our profiles; a foreign file is never modified.
HINI PrfOpenProfile(HAB hab, const char* name) noexcept;
// Commits pending writes and closes; HINI_USERPROFILE is never closed.
// FALSE for an unknown handle.
BOOL PrfCloseProfile(HINI ini) noexcept;

// key null: writes app's keys into buffer, each NUL-terminated, the list
// closed by an empty name, in the order they were first written; when the
// list does not fit, writes what fits (whole names) and sets
// PMERR_BUFFER_TOO_SMALL. key given: copies the value as a string (cut to
// the buffer, always terminated) or `fallback` when the key is absent.
// Returns the number of bytes written.
ULONG PrfQueryProfileString(HINI ini, const char* app, const char* key,
                            const char* fallback, void* buffer,
                            ULONG buffer_size) noexcept;
// Copies the binary value into buffer and sets *length to its size. FALSE
// for a missing key, and with PMERR_BUFFER_TOO_SMALL for a value longer
// than *length on entry (nothing is reported as whole then).
BOOL PrfQueryProfileData(HINI ini, const char* app, const char* key, void* buffer,
                         ULONG* length) noexcept;
// Stores length bytes under (app, key), replacing an earlier value; data
// null with length 0 deletes the key. A rewritten key keeps its place in
// the key list. Writes to the user profile are committed on return; writes
// to a file profile at the latest by PrfCloseProfile.
BOOL PrfWriteProfileData(HINI ini, const char* app, const char* key,
                         const void* data, ULONG length) noexcept;

// The last error of this layer's calls on this thread; reading it clears it,
// and a call that succeeds leaves none behind.
ULONG WinGetLastError(HAB hab) noexcept;

// QSV_BOOT_DRIVE alone: writes 3 (drive C) as a 4-byte value. NO_ERROR, or
// nonzero for other indices or a short buffer.
ULONG DosQuerySysInfo(ULONG first, ULONG last, void* buffer, ULONG size) noexcept;

// ---- Files, environment, clock -------------------------------------------

constexpr std::size_t kStatusSize = 108;
// Status block layout (little-endian, the rest zero):
//   0  u64 device            8  u64 inode        16 u64 size
//   24 u32 mode              28 u32 link count
//   48 u32 identity word: changes when size, device or inode change
//   56 i64 change time, ns   64 i64 modification time, ns
// The catalogue compares only offsets 48 and 64.
constexpr std::size_t kStatusIdentityOffset = 48;
constexpr std::size_t kStatusMtimeOffset = 64;
// Fills block for path, taken as it stands (the bytes FreeType opens); false when the file
// cannot be examined.
[[nodiscard]] bool file_status(const char* path, std::uint8_t (&block)[kStatusSize]) noexcept;

// The environment variable, or null when unset.
const char* env_get(const char* name) noexcept;

// Calendar time in seconds; tests may install another clock.
std::time_t clock_now() noexcept;
using ClockFn = std::time_t (*)() noexcept;
void clock_set_for_testing(ClockFn fn) noexcept;  // null restores the real one

// ---- Character-set converter ---------------------------------------------

// Converts between the code sets that the library names: "UTF-8", "UCS-2BE",
// "IBM-943", "IBM-949", "IBM-950", "IBM-1381", and "" for the process's
// current locale code set.
class Converter {
 public:
  Converter(const char* to, const char* from) noexcept;
  ~Converter();
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  [[nodiscard]] bool ok() const noexcept;
  // Converts in[0, in_len) into out[0, out_room) and returns the bytes
  // produced. Stops at the end of the input, before a rejected or incomplete
  // sequence, or after the last whole character that fits; never splits one.
  std::size_t convert(const char* in, std::size_t in_len, char* out,
                      std::size_t out_room) noexcept;

 private:
  void* cd_;  // iconv_t
};

}  // namespace vx::platform
