// The system services the catalogue relies on: the profile store (with the
// user-wide profile that holds the installed-font list), the last error of
// those calls, the boot drive, the file-status call, the environment, the
// calendar clock and the character-set converter. Nothing outside this
// directory touches SQLite, iconv, the environment or files.
#pragma once

#include "vx.hpp"

#include "font_entry.hpp"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace vx::platform {

using HAB = unsigned long;  // anchor block; accepted and ignored
using HINI = std::int32_t;  // profile handle
using ULONG = std::uint32_t;
using BOOL = int;

constexpr HINI kNoProfile = 0;         // "cannot open"
constexpr HINI HINI_USERPROFILE = -1;  // the user-wide profile
constexpr ULONG PMERR_BUFFER_TOO_SMALL = 0x110B;
constexpr ULONG QSV_BOOT_DRIVE = 5;
constexpr ULONG NO_ERROR = 0;
constexpr ULONG ERROR_INVALID_PARAMETER = 87;  // DosQuerySysInfo: other indices
constexpr ULONG ERROR_BUFFER_OVERFLOW = 111;   // DosQuerySysInfo: short buffer

// The other errors that WinGetLastError reports after a failed profile call.
// Only PMERR_BUFFER_TOO_SMALL has a meaning callers rely on; these tell the
// rest apart when debugging.
constexpr ULONG kErrorInvalidArgument = 0x1001;  // null, empty or oversized argument
constexpr ULONG kErrorInvalidHandle = 0x1002;    // no profile open under that handle
constexpr ULONG kErrorNotFound = 0x1003;         // no such key
constexpr ULONG kErrorStore = 0x1004;            // the file could not be opened, read or written
constexpr ULONG kErrorNoMemory = 0x1005;         // an allocation failed
constexpr ULONG kErrorReadOnly = 0x1006;         // the profile may be read, not written
constexpr ULONG kErrorNotOurs = 0x1007;          // the file is not a vornelix profile
constexpr ULONG kErrorDamaged = 0x1008;          // our profile, but it cannot be read whole
constexpr ULONG kErrorNotOwned = 0x1009;         // the file or its journal is another user's
constexpr ULONG kErrorNoSpace = 0x100A;          // the device is full
constexpr ULONG kErrorIo = 0x100B;               // the device reported an input/output error
constexpr ULONG kErrorDenied = 0x100C;           // the system refused the file: permission denied
constexpr ULONG kErrorQuota = 0x100D;            // the user's disk quota is exhausted

// The words for one of the errors above, for messages: "no space left on the
// device", "read-only", ...; "" for NO_ERROR and for errors it does not know.
// Static text.
const char* profile_error_words(ULONG error) noexcept;

// ---- Profiles ------------------------------------------------------------
// A profile holds binary values under (application, key). Names are
// case-sensitive byte strings without NUL; values may hold any bytes. Null
// or empty names, null buffers and unknown handles fail and write nothing.
// Every call leaves its outcome for WinGetLastError. The calls keep process
// state and, like the rest of the library, are serialised by their callers.

// Opens the profile file `name` (both '\' and '/' separate directories),
// creating it (mode 0600, exclusively, never through a symbolic link) when
// absent. kNoProfile when it cannot be opened or created, may not be written,
// is not one of our profiles (an empty file counts as a new one), fails
// SQLite's quick check or failed the full check earlier in this process
// (kErrorDamaged), is a symbolic link, or it or a journal beside it belongs
// to another user; such a file is never modified, and a file that the call
// created is removed again. Close with PrfCloseProfile.
HINI PrfOpenProfile(HAB hab, const char* name) noexcept;
// Commits pending writes (in one transaction) and closes. FALSE for an
// unknown handle, for HINI_USERPROFILE (never closed), and when the pending
// writes could not be committed (none of them is in the file; the handle is
// closed all the same): the error
// tells why (kErrorNoSpace, kErrorQuota, kErrorIo, kErrorDamaged when the file failed the
// full integrity check that precedes a connection's first write, ...).
BOOL PrfCloseProfile(HINI ini) noexcept;

// The file that a profile name stands for: profile names follow OS/2
// conventions, where '\' separates directories as '/' does. Throws only
// std::bad_alloc.
[[nodiscard]] std::string profile_file_name(const char* name);

// The file that stands for the user profile now: USER_INI (as a profile
// name), else $XDG_CONFIG_HOME/vornelix/user.ini (an absolute one), else
// $HOME/.config/vornelix/user.ini; is_default for the last two, whose
// directories are created when the profile is first opened. Empty when none
// can be named. Throws only std::bad_alloc.
[[nodiscard]] std::string user_profile_name(bool& is_default);

// Names the user profile of this process ahead of USER_INI (a profile name,
// as USER_INI would give it); "" goes back to USER_INI and the defaults. For
// the tool's --user-profile: called before the first profile call. Throws
// only std::bad_alloc.
void user_profile_name_set(const std::string& name);

// The last profile file that PrfOpenProfile or profile_probe refused since
// the last call of this one: why (the error that WinGetLastError gave for the
// open), with its name in `name`; NO_ERROR and an empty name when none was.
// Tells a caller why a file that may open now was passed over meanwhile (a
// build's cache, say). Reading it forgets it.
ULONG profile_last_refusal(std::string& name) noexcept;

// What PrfOpenProfile would do with `name`, found without creating or
// writing anything: open an existing profile, create a new one, or refuse.
enum class ProfileProbe { kOpens, kWouldBeCreated, kRefused };
[[nodiscard]] ProfileProbe profile_probe(const char* name) noexcept;

// key null: writes app's keys into buffer, each NUL-terminated, the list
// closed by an empty name, in the order they were first written; a missing
// application gives the empty list. When the list does not fit, writes the
// names that fit whole, zeroes the rest of the buffer (so a walk over it
// meets an empty name or the buffer's end, never a cut name) and sets
// PMERR_BUFFER_TOO_SMALL. key given: copies the value as a string (up to its
// first NUL, cut to the buffer, always terminated) or `fallback` when the key
// is absent; with no fallback either, an empty string and 0. Returns the
// bytes written, terminators included (for a cut list: the whole names).
ULONG PrfQueryProfileString(HINI ini, const char* app, const char* key, const char* fallback,
                            void* buffer, ULONG buffer_size) noexcept;
// Copies the binary value into buffer and sets *length to its size. FALSE
// for a missing key, and with PMERR_BUFFER_TOO_SMALL for a value longer
// than *length on entry; on failure the buffer is untouched and *length 0.
BOOL PrfQueryProfileData(HINI ini, const char* app, const char* key, void* buffer,
                         ULONG* length) noexcept;
// Stores length bytes under (app, key), replacing an earlier value; data
// null with length 0 deletes the key (an absent key too: TRUE). A
// rewritten key keeps its place in the key list. Writes to the user profile
// are committed on return unless a ProfileBatch of it is open; writes to a
// file profile are collected and committed together, at the latest by
// PrfCloseProfile. Reads through the same handle see pending writes at once.
// FALSE with kErrorReadOnly for a profile that serves reads only.
BOOL PrfWriteProfileData(HINI ini, const char* app, const char* key, const void* data,
                         ULONG length) noexcept;

// Collects the writes made to `ini` while it lives and commits them in one
// transaction when the outermost batch of that profile ends, whatever their
// number: bulk changes of the user profile cost one synced commit, not one
// per entry, and are in the file whole or not at all. Writes through the
// handle return TRUE once collected; commit() tells whether they reached the
// file. Writes whose commit failed are dropped: no later commit applies them.
// For a file profile, which batches all its writes anyway, commit() commits
// them now.
// Lets the reads made through `ini` while it lives share read transactions
// (a few hundred reads each), which saves the locking of one transaction per
// read. A write through the handle ends the shared transaction first.
void profile_reads_begin(HINI ini) noexcept;
void profile_reads_end(HINI ini) noexcept;
class ProfileReadScope {
 public:
  explicit ProfileReadScope(HINI ini) noexcept : ini_(ini) { profile_reads_begin(ini); }
  ~ProfileReadScope() { profile_reads_end(ini_); }
  ProfileReadScope(const ProfileReadScope&) = delete;
  ProfileReadScope& operator=(const ProfileReadScope&) = delete;

 private:
  HINI ini_;
};

// Every entry of one application, in key-list order, for a reader that
// takes them all in that order: keys and values back to back in `bytes`,
// their places in `rows`.
struct ProfileEntries {
  struct Row {
    std::size_t key_at, key_size, value_at, value_size;
  };
  std::string bytes;
  std::vector<Row> rows;
  [[nodiscard]] std::string_view key(std::size_t i) const noexcept {
    return {bytes.data() + rows[i].key_at, rows[i].key_size};
  }
  [[nodiscard]] std::string_view value(std::size_t i) const noexcept {
    return {bytes.data() + rows[i].value_at, rows[i].value_size};
  }
};
// Reads every key and value of `app` in `ini` into `out` (replacing what it
// held) in one pass over the table, the keys as PrfQueryProfileString lists
// them; no per-key lookup, no snapshot. False, with `out` empty, when the
// profile cannot be read so or when writes through the handle are pending
// (whose values the store does not hold yet): read through the Prf* calls
// then.
[[nodiscard]] bool profile_read_entries(HINI ini, const char* app, ProfileEntries& out) noexcept;

void profile_batch_begin(HINI ini) noexcept;
// False when the writes collected since the outermost begin could not be
// committed (they are lost); true while an outer batch is still open.
[[nodiscard]] bool profile_batch_end(HINI ini) noexcept;
class ProfileBatch {
 public:
  explicit ProfileBatch(HINI ini) noexcept : ini_(ini) { profile_batch_begin(ini); }
  ~ProfileBatch() { (void)commit(); }
  ProfileBatch(const ProfileBatch&) = delete;
  ProfileBatch& operator=(const ProfileBatch&) = delete;
  // Ends the batch. False when the collected writes could not be committed:
  // none of them is in the file then.
  [[nodiscard]] bool commit() noexcept {
    if (!done_) ok_ = profile_batch_end(ini_);
    done_ = true;
    return ok_;
  }

 private:
  HINI ini_;
  bool done_ = false;
  bool ok_ = false;
};

// Whether the user profile can be used: NO_ERROR, kErrorReadOnly when it
// serves reads only, or why it cannot be opened (kErrorNotOurs,
// kErrorDamaged, kErrorDenied for a file the system refuses, kErrorNoSpace,
// kErrorQuota or kErrorIo when opening, creating or reading it failed so (an
// open for writing too, where the file may be written), kErrorStore for a missing
// directory or anything else).
ULONG user_profile_state() noexcept;

// Gives back what the profiles hold only to answer the next call faster:
// SQLite's page caches and the copies of key lists; with `close_user_profile`
// also the user profile's connection, which its next use opens again (not
// while a batch of it is open). Nothing that was written is lost.
void profiles_release_memory(bool close_user_profile) noexcept;

// How many times a key list was read from a profile's database rather than
// from the copy kept for a caller that asks again (for tests).
std::uint64_t profile_key_list_queries() noexcept;

// The last error of this layer's calls on this thread; reading it clears it,
// and a call that succeeds leaves none behind.
ULONG WinGetLastError(HAB hab) noexcept;

// QSV_BOOT_DRIVE alone: writes 3 (drive C) as a 4-byte value. NO_ERROR, or
// nonzero for other indices or a short buffer.
ULONG DosQuerySysInfo(ULONG first, ULONG last, void* buffer, ULONG size) noexcept;

// ---- Files, environment, clock -------------------------------------------

constexpr std::size_t kStatusSize = 108;  // the file-status block; a cache record stores it
// Status block layout (little-endian, the rest zero):
//   0  u64 device            8  u64 inode        16 u64 size
//   24 u32 mode              28 u32 link count
//   48 u32 identity word: changes when size, device or inode change
//   56 i64 change time, ns   64 i64 modification time, ns
// The catalogue compares only offsets 48 and 64.
constexpr std::size_t kStatusIdentityOffset = 48;
constexpr std::size_t kStatusMtimeOffset = 64;
// Fills block for path, taken as it stands (the bytes FreeType opens); false when the file
// cannot be examined or is not a regular file (no font is anything else).
[[nodiscard]] bool file_status(const char* path, std::uint8_t (&block)[kStatusSize]) noexcept;

// True when path (links followed) names a regular file. FreeType's open of a
// FIFO waits for a writer and a device may never end, so nothing else is
// handed to it.
[[nodiscard]] bool regular_file(const char* path) noexcept;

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
  std::size_t convert(const char* in, std::size_t in_len, char* out, std::size_t out_room) noexcept;

 private:
  void* cd_;  // iconv_t
};

}  // namespace vx::platform
