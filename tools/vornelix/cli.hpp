// Shared pieces of the vornelix tool: argument reading, messages, exit codes.
#pragma once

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

// Reads a subcommand's arguments: options ("--name value", "--name=value",
// flags) and positional words, in any order; "--" ends the options.
class Args {
 public:
  Args(std::vector<std::string> words) : words_(std::move(words)) {}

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
  std::vector<std::string> words_;
  std::string error_;
};

// Parses a whole number or a decimal; nullopt when text is not one.
std::optional<int> parse_int(const std::string& text);
std::optional<double> parse_double(const std::string& text);

// Runs FcInit, with a spinner on standard error when it is a terminal and
// the build takes more than a moment. Returns FcInit's result.
bool init_with_progress();

// The library's user profile as PROFILE arguments name it.
constexpr std::string_view kUserProfileName = "@user";

// Reads the request options of `match` (--family, --style, --weight, --bold,
// --slant, --italic, --lang, --pixelsize, --size, --no-outline) and builds the
// request with FcDefaultSubstitute applied. Null after the message is printed
// when a number is malformed or memory is short. Caller owns; release with
// FcPatternDestroy.
FcPattern* read_request(Args& args);

// When nothing was found, says why if the reason is that no font is installed.
void hint_if_empty_catalogue();

// Prints how the selection passes choose a face for request (after the
// defaults were filled), then the face; an exit status.
int explain_match(const FcPattern* request, bool json);

// Subcommands; each returns an exit status.
int cmd_match(Args& args);
int cmd_list(Args& args);
int cmd_query(Args& args);
int cmd_fonts(Args& args);
int cmd_profile(Args& args);
int cmd_cache(Args& args);
int cmd_show(Args& args);

}  // namespace vx::cli
