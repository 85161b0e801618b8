// The per-thread last error behind WinGetLastError, set by the profile calls.
#pragma once

#include "platform/platform.hpp"

namespace vx::platform {

// Records the outcome of a profile call on this thread: NO_ERROR after a
// success, the error identifier after a failure.
void set_last_error(ULONG error) noexcept;

}  // namespace vx::platform
