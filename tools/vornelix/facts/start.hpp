// Starting the library for a command that reads the catalogue.
#pragma once

namespace vx::cli {

// Starts the library for a command that reads the catalogue: first makes sure
// that the user profile is there and usable (without creating it), then runs
// FcInit, with a spinner on standard error when it is a terminal and the
// build takes more than a moment. kFound when the library is up; otherwise
// the message is printed and the exit status returned: kNothing when no font
// is registered yet, kUsage when the user profile cannot be used or the
// library cannot start.
int start_library();

// Starts the library for a command that needs installed faces. kFound when
// there are some; otherwise `none` is printed for --json, the reason on
// standard error, and the exit status returned.
int start_with_faces(bool json, const char* none);

}  // namespace vx::cli
