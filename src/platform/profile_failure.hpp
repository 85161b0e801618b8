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
  kIo,
  kDenied,
  kNoMemory,
};

// The error that WinGetLastError reports for the reason.
[[nodiscard]] ULONG error_of(ProfileFailure why) noexcept;
// The reason behind a failed system call's errno, and behind an SQLite result
// code (primary or extended).
[[nodiscard]] ProfileFailure failure_of_errno(int error) noexcept;
[[nodiscard]] ProfileFailure failure_of_sqlite(int rc) noexcept;

}  // namespace vx::platform
