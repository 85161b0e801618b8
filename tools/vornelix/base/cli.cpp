#include "base/cli.hpp"

#include "facts/profile_io.hpp"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace vx::cli {

int fail(const std::string& message) {
  std::fprintf(stderr, "vornelix: %s\n", message.c_str());
  return kUsage;
}

int nothing(const std::string& message) {
  std::fprintf(stderr, "vornelix: %s\n", message.c_str());
  return kNothing;
}

void note(const std::string& message) {
  std::fprintf(stderr, "vornelix: note: %s\n", message.c_str());
}

bool Args::flag(std::string_view name) {
  for (auto it = words_.begin(); it != words_.end() && *it != "--"; ++it) {
    if (*it == name) {
      words_.erase(it);
      return true;
    }
  }
  return false;
}

std::optional<std::string> Args::value(std::string_view name) {
  for (auto it = words_.begin(); it != words_.end() && *it != "--"; ++it) {
    if (*it == name) {
      if (it + 1 == words_.end()) {
        error_ = std::string(name) + " needs a value";
        words_.erase(it);
        return std::nullopt;
      }
      std::string v = *(it + 1);
      words_.erase(it, it + 2);
      return v;
    }
    if (it->size() > name.size() && it->compare(0, name.size(), name) == 0 &&
        (*it)[name.size()] == '=') {
      std::string v = it->substr(name.size() + 1);
      words_.erase(it);
      return v;
    }
  }
  return std::nullopt;
}

std::vector<std::string> Args::positional() {
  std::vector<std::string> out;
  bool options_ended = false;
  for (const std::string& w : words_) {
    if (!options_ended && w == "--") {
      options_ended = true;
    } else if (!options_ended && w.size() > 1 && w[0] == '-') {
      if (error_.empty()) error_ = "unknown option " + w + " (see --help)";
    } else {
      out.push_back(w);
    }
  }
  words_.clear();
  return out;
}

namespace {

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::optional<int> parse_int(const std::string& text) {
  // from_chars alone would take "-1"; a sign or a blank is refused first.
  if (!all_digits(text)) return std::nullopt;
  int v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end) return std::nullopt;
  return v;
}

std::optional<double> parse_decimal(const std::string& text) {
  // Digits with at most one point, a digit on at least one side: no sign,
  // exponent, "0x", "inf" or "nan", which strtod would all take.
  const std::size_t point = text.find('.');
  const std::string_view whole = std::string_view(text).substr(0, point);
  const std::string_view fraction =
      point == std::string::npos ? std::string_view() : std::string_view(text).substr(point + 1);
  if (point != std::string::npos && fraction.find('.') != std::string_view::npos)
    return std::nullopt;
  if ((!whole.empty() && !all_digits(whole)) || (!fraction.empty() && !all_digits(fraction)) ||
      (whole.empty() && fraction.empty()))
    return std::nullopt;
  double v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v, std::chars_format::fixed);
  if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

namespace {

bool init_with_progress() {
  if (!::isatty(STDERR_FILENO)) return FcInit() == FcTrue;
  std::atomic<bool> done{false};
  std::thread spinner([&done] {
    using namespace std::chrono_literals;
    const char frames[] = {'|', '/', '-', '\\'};
    const auto start = std::chrono::steady_clock::now();
    bool shown = false;
    for (unsigned i = 0; !done.load(); ++i) {
      std::this_thread::sleep_for(100ms);
      const auto elapsed = std::chrono::steady_clock::now() - start;
      if (elapsed < 500ms || done.load()) continue;
      std::fprintf(
          stderr, "\r%c reading installed fonts (%lds)", frames[i % 4],
          static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()));
      shown = true;
    }
    if (shown) std::fprintf(stderr, "\r\033[K");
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

}  // namespace vx::cli
