/*
 * Reads a command's words by consuming them: flag() and value() erase what they match from words_,
 * and positional() takes what is left. positional() must therefore come last, because an option
 * not yet asked for is reported there as unknown. Problems are collected in error_ rather than
 * thrown. The number parsers check the spelling first and convert afterwards.
 */
#include "base/cli.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

void Args::check(std::string_view name, bool flag) {
  // Until read_with() has set a table, nothing is checked.
  if (table_ == nullptr || name == "--help" || name == "-h") return;
  const Option* o = find_option(*table_, name);
  // The two sides must agree: a kFile option asked for through flag() gives false == true and
  // falls through to the error.
  if (o != nullptr && (o->takes == Takes::kNothing) == flag) return;
  if (error_.empty())
    error_ = "the tool reads " + std::string(name) + (flag ? " as a flag" : " with a value") +
             ", which the options of '" + table_->command + "' do not say";
}

bool Args::flag(std::string_view name) {
  check(name, true);
  // The search stops at "--", so a word after it stays positional even when it is spelled like
  // this flag.
  for (auto it = words_.begin(); it != words_.end() && *it != "--"; ++it) {
    if (*it == name) {
      words_.erase(it);
      return true;
    }
  }
  return false;
}

std::optional<std::string> Args::value(std::string_view name) {
  check(name, false);
  for (auto it = words_.begin(); it != words_.end() && *it != "--"; ++it) {
    if (*it == name) {
      // The name is the last word, so no value can follow. Otherwise the next word is taken as it
      // stands, even one that begins with '-'.
      if (it + 1 == words_.end()) {
        error_ = std::string(name) + " needs a value";
        words_.erase(it);
        return std::nullopt;
      }
      std::string v = *(it + 1);
      words_.erase(it, it + 2);
      return v;
    }
    // For "--size", the word "--size=12" matches with '=' at index 6, while "--sizes=12" has 's'
    // there and does not. "--size=" yields an empty value, not a missing one.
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
    // Only the first "--" is dropped; a later one is an ordinary word. A lone "-" is positional
    // too, since an option needs more than one character.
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
  // Digits too large for an int, such as "99999999999", end here with an out-of-range error.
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
  // "5." and ".5" pass with one side empty; "." has both sides empty and is refused.
  if ((!whole.empty() && !all_digits(whole)) || (!fraction.empty() && !all_digits(fraction)) ||
      (whole.empty() && fraction.empty()))
    return std::nullopt;
  double v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v, std::chars_format::fixed);
  if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace vx::cli
