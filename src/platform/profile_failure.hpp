// Why a profile could not be opened, read or written: one reason, taken by one
// table to the error that WinGetLastError reports and to the words that
// messages use (profile_error_words).
#pragma once

#include "vx.hpp"

#include "platform/platform.hpp"

namespace vx::platform {

enum class ProfileFailure {
  kNone,
  kUnusable,  // cannot be opened, read or written, for no reason told apart below
  kNotOurs,
  kDamaged,
  kReadOnly,
  kNotOwned,
  kNoSpace,
  kQuota,
  kIo,
  kDenied,
  kNoMemory,
  // Outcomes of one call rather than of the file: an argument the call
  // refuses, a handle that names no open profile, a key that is absent, a
  // value or key list that does not fit the caller's buffer.
  kInvalidArgument,
  kInvalidHandle,
  kNotFound,
  kTooSmall,
};

// The error that WinGetLastError reports for the reason.
[[nodiscard]] ULONG error_of(ProfileFailure why) noexcept;
// The reason behind a failed system call's errno, and behind an SQLite result
// code (primary or extended).
// The reason behind a failed system call's errno: kUnusable for an errno it
// does not tell apart.
[[nodiscard]] ProfileFailure failure_of_errno(int error) noexcept;
// The reason behind an SQLite result code (primary or extended) and the errno
// of the system call behind it (sqlite3_system_errno): for an I/O error or a
// file that could not be opened, the errno names the cause (a full disk, a
// quota, a refused permission) where it tells one.
[[nodiscard]] ProfileFailure failure_of_sqlite(int rc, int system_errno = 0) noexcept;

}  // namespace vx::platform
