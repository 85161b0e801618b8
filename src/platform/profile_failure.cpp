// The table of profile failures: reason, error, words.
#include "vx.hpp"

#include "platform/profile_failure.hpp"

#include <sqlite3.h>

#include <cerrno>

namespace vx::platform {

namespace {

// Translates failure reasons in both directions between the system and the callers. Errno values
// and SQLite result codes are narrowed to one ProfileFailure, and a constant table then takes that
// reason to an error code, or an error code to message words. The table is scanned in order and
// the first matching row wins. Nothing here keeps state, so the calls need no order.
struct FailureRow {
  ProfileFailure why;
  ULONG error;
  const char* words;
};

// A new reason needs a row here, or error_of reports it as kErrorStore. Its error must fit in 16
// bits, since profile_error_words compares only the low half.
constexpr FailureRow kFailures[] = {
    {ProfileFailure::kNone, NO_ERROR, ""},
    {ProfileFailure::kUnusable, kErrorStore, "it cannot be opened, read or written"},
    {ProfileFailure::kNotOurs, kErrorNotOurs, "not a vornelix profile"},
    {ProfileFailure::kDamaged, kErrorDamaged, "damaged (it cannot be read whole)"},
    {ProfileFailure::kReadOnly, kErrorReadOnly, "read-only"},
    {ProfileFailure::kNotOwned, kErrorNotOwned,
     "it or a journal beside it belongs to another user"},
    {ProfileFailure::kNoSpace, kErrorNoSpace, "no space left on the device"},
    {ProfileFailure::kQuota, kErrorQuota, "disk quota exceeded"},
    {ProfileFailure::kIo, kErrorIo, "an input/output error"},
    {ProfileFailure::kDenied, kErrorDenied, "permission denied"},
    {ProfileFailure::kNoMemory, kErrorNoMemory, "out of memory"},
    // The call's own outcomes have no words: messages tell them in their own.
    {ProfileFailure::kInvalidArgument, kErrorInvalidArgument, ""},
    {ProfileFailure::kInvalidHandle, kErrorInvalidHandle, ""},
    {ProfileFailure::kNotFound, kErrorNotFound, ""},
    {ProfileFailure::kTooSmall, PMERR_BUFFER_TOO_SMALL, ""},
};

}  // namespace

ULONG error_of(ProfileFailure why) noexcept {
  for (const FailureRow& row : kFailures)
    if (row.why == why) return row.error;
  return kErrorStore;
}

// Masks off the high half, where WinGetLastError carries the severity. An unknown code gives an
// empty string, never null.
const char* profile_error_words(ULONG error) noexcept {
  for (const FailureRow& row : kFailures)
    if (row.error == (error & 0xFFFF)) return row.words;
  return "";
}

ProfileFailure failure_of_errno(int error) noexcept {
  switch (error) {
    case ENOSPC: return ProfileFailure::kNoSpace;
    case EDQUOT: return ProfileFailure::kQuota;
    case EIO: return ProfileFailure::kIo;
    case EACCES:
    case EPERM: return ProfileFailure::kDenied;
    case EROFS: return ProfileFailure::kReadOnly;
    case ENOMEM: return ProfileFailure::kNoMemory;
    // Also taken for 0; failure_of_sqlite reads this result as "the errno tells nothing" and falls
    // back to the result code.
    default: return ProfileFailure::kUnusable;
  }
}

ProfileFailure failure_of_sqlite(int rc, int system_errno) noexcept {
  // SQLite takes the errno only for these two; for the rest it may be that
  // of an earlier failure.
  if ((rc & 0xFF) == SQLITE_IOERR || (rc & 0xFF) == SQLITE_CANTOPEN) {
    const ProfileFailure why = failure_of_errno(system_errno);
    if (why != ProfileFailure::kUnusable) return why;
  }
  // The low byte is the primary code: SQLITE_IOERR_WRITE, 778, gives 10, SQLITE_IOERR. With ENOSPC
  // it has already returned kNoSpace above; with errno 0 it becomes kIo here.
  switch (rc & 0xFF) {
    case SQLITE_OK: return ProfileFailure::kNone;
    case SQLITE_FULL: return ProfileFailure::kNoSpace;
    case SQLITE_IOERR: return ProfileFailure::kIo;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return ProfileFailure::kDamaged;
    case SQLITE_NOMEM: return ProfileFailure::kNoMemory;
    case SQLITE_PERM: return ProfileFailure::kDenied;
    case SQLITE_READONLY: return ProfileFailure::kReadOnly;
    // SQLITE_BUSY ends here, as does SQLITE_CANTOPEN when its errno named no cause.
    default: return ProfileFailure::kUnusable;
  }
}

}  // namespace vx::platform
