// The tool's one progress display: a line on standard error, when it is a
// terminal, that a long run rewrites in place and clears when it ends. It
// appears only once the run has lasted half a second and is redrawn at most
// ten times a second, so a quick run shows nothing.
#pragma once

#include <chrono>
#include <string>

namespace vx::cli {

class ProgressLine {
 public:
  // `enabled`: the caller wants a display (not --quiet); it is shown only
  // when standard error is a terminal as well.
  explicit ProgressLine(bool enabled);
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Starts the half second again (a new pass of a run).
  void restart();
  // True when a line would be drawn now; the caller then calls show.
  bool due() const;
  // Draws `text` in place of the previous line, when due.
  void show(const std::string& text);
  // Removes the line, when one is shown.
  void clear();

 private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  bool shown_ = false;
  Clock::time_point start_ = Clock::now(), last_{};
};

}  // namespace vx::cli
