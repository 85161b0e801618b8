// Shared pieces of the vornelix tool: argument reading, messages, exit codes.
#pragma once

#include "base/options.hpp"

#include "vornelix.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::cli {

// Exit statuses.
constexpr int kFound = 0;
constexpr int kNothing = 1;
constexpr int kUsage = 2;

// Prints "vornelix: <message>" to standard error; returns kUsage.
int fail(const std::string& message);
// Prints "vornelix: <message>" to standard error; returns kNothing.
int nothing(const std::string& message);
// Prints "vornelix: note: <message>" to standard error.
void note(const std::string& message);

// Reads a subcommand's arguments: options ("--name value", "--name=value",
// flags) and positional words, in any order; "--" ends the options.
class Args {
 public:
  Args(std::vector<std::string> words) : words_(std::move(words)) {}

  // From now on every option read must be in `table`, a flag as a flag and
  // an option with a value as such; one that is not sets error() (a fault
  // of the tool, which its tests catch).
  void read_with(const OptionTable& table) { table_ = &table; }

  // True when the flag was given (and removes it).
  bool flag(std::string_view name);
  // The option's value when given; sets error() when the value is missing.
  std::optional<std::string> value(std::string_view name);
  // Everything not consumed as an option. Sets error() for leftover
  // "--options" that no one asked for.
  std::vector<std::string> positional();
  bool help() { return flag("--help") || flag("-h"); }
  const std::string& error() const { return error_; }

 private:
  // Whether `name` is in the table as a flag (or as an option with a
  // value); sets error() when not.
  void check(std::string_view name, bool flag);

  std::vector<std::string> words_;
  std::string error_;
  const OptionTable* table_ = nullptr;
};

// Strict numbers: decimal digits only (a decimal point for parse_decimal),
// no sign, no exponent, no hexadecimal, nothing non-finite. nullopt when the
// text is not such a number or does not fit.
std::optional<int> parse_int(const std::string& text);
std::optional<double> parse_decimal(const std::string& text);

// The library's user profile and the cache profile as PROFILE arguments
// name them.
constexpr std::string_view kUserProfileName = "@user";
constexpr std::string_view kCacheProfileName = "@cache";

}  // namespace vx::cli
