/*
 * Reads command-line words, parses numbers, reports errors and starts the library. Args holds the
 * words not yet consumed: flag and value each remove what they match, and positional takes the
 * rest and empties the list. So a caller asks for its options first, then calls positional, and
 * checks error() last, since value and positional both set it.
 */
#include "cli.hpp"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace vx::cli {

int fail(const std::string& message) {
  std::fprintf(stderr, "vornelix: %s\n", message.c_str());
  return kUsage;
}

bool Args::flag(std::string_view name) {
  // The search ends at "--", so a word after it stays positional even when it looks like an
  // option.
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
      // The first problem is kept, so a missing value noted by value() is not overwritten here.
      if (error_.empty()) error_ = "unknown option " + w + " (see --help)";
    } else {
      out.push_back(w);
    }
  }
  words_.clear();
  return out;
}

std::optional<int> parse_int(const std::string& text) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // "12px" fails because p stops before end; a number too big for int sets ec.
  if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
  return v;
}

std::optional<double> parse_double(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return v;
}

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
      // done is read again after the sleep, so a build that ended meanwhile draws no further
      // frame.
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
  // The thread holds done by reference and clears its own line, so it must end before this
  // function returns.
  spinner.join();
  return ok;
}

}  // namespace vx::cli
