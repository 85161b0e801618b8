#include "facts/start.hpp"

#include "base/cli.hpp"
#include "base/progress.hpp"
#include "facts/library.hpp"
#include "facts/no_match.hpp"
#include "facts/profile_io.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace vx::cli {

namespace {

// FcInit with a spinner on the one progress line while the build lasts.
bool init_with_progress() {
  ProgressLine line(true);
  std::atomic<bool> done{false};
  std::thread spinner([&done, &line] {
    using namespace std::chrono_literals;
    const char frames[] = {'|', '/', '-', '\\'};
    const auto start = std::chrono::steady_clock::now();
    for (unsigned i = 0; !done.load(); ++i) {
      std::this_thread::sleep_for(100ms);
      if (done.load() || !line.due()) continue;
      const auto elapsed = std::chrono::steady_clock::now() - start;
      line.show(std::string(1, frames[i % 4]) + " reading installed fonts (" +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()) +
                "s)");
    }
    line.clear();
  });
  const bool ok = FcInit() == FcTrue;
  done.store(true);
  spinner.join();
  return ok;
}

}  // namespace

int start_library() {
  // The library would create a missing user profile; a reading command must
  // not, so it asks the file first.
  const ProfileCheck check = check_user_profile(false);
  if (check.readiness == Readiness::kAbsent) return nothing(check.message);
  if (check.readiness == Readiness::kUnusable) return fail(check.message);
  if (!init_with_progress()) return fail("the font library could not start (FreeType or memory)");
  return kFound;
}

int start_with_faces(bool json, const char* none) {
  int status = start_library();
  if (status == kFound && entry_count() == 0) {
    hint_if_empty_catalogue();
    status = kNothing;
  }
  if (status != kFound && json) std::puts(none);
  return status;
}

}  // namespace vx::cli
