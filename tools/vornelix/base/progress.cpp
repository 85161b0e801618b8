/*
 * Rewrites one status line on standard error: show draws only when due agrees, and due measures
 * from both the start of the pass and the last drawing.
 */
#include "base/progress.hpp"

#include <cstdio>

#include <unistd.h>

namespace vx::cli {

ProgressLine::ProgressLine(bool enabled) : enabled_(enabled && ::isatty(STDERR_FILENO) != 0) {}

void ProgressLine::restart() {
  start_ = Clock::now();
  last_ = {};
}

bool ProgressLine::due() const {
  if (!enabled_) return false;
  const auto now = Clock::now();
  return now - start_ >= std::chrono::milliseconds(500) &&
         now - last_ >= std::chrono::milliseconds(100);
}

void ProgressLine::show(const std::string& text) {
  if (!due()) return;
  last_ = Clock::now();
  std::fprintf(stderr, "\r%s", text.c_str());
  shown_ = true;
}

// The destructor calls this too; shown_ keeps a second call from erasing anything.
void ProgressLine::clear() {
  if (shown_) std::fprintf(stderr, "\r\033[K");
  shown_ = false;
}

}  // namespace vx::cli
