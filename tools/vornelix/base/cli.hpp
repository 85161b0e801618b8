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
// Prints "vornelix: <message>" to standard error; returns kNothing.
int nothing(const std::string& message);
// Prints "vornelix: note: <message>" to standard error.
void note(const std::string& message);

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

// Strict numbers: decimal digits only (a decimal point for parse_decimal),
// no sign, no exponent, no hexadecimal, nothing non-finite. nullopt when the
// text is not such a number or does not fit.
std::optional<int> parse_int(const std::string& text);
std::optional<double> parse_decimal(const std::string& text);

// The library's user profile and the cache profile as PROFILE arguments
// name them.
constexpr std::string_view kUserProfileName = "@user";
constexpr std::string_view kCacheProfileName = "@cache";

// Reads the request options of `match` (--family, --style, --weight, --bold,
// --slant, --italic, --lang, --pixelsize, --size, --no-outline) and builds the
// request with FcDefaultSubstitute applied. Null after the message is printed
// when a number is malformed or memory is short. Caller owns; release with
// FcPatternDestroy.
FcPattern* read_request(Args& args);

// When the catalogue is empty, says why on standard error (nothing is
// registered, or no registered file can be read) and what to do.
void hint_if_empty_catalogue();

// Why nothing matched `request` (after the defaults were filled; `sort`:
// FcFontSort's fallback was tried too) and what to try, in one sentence: what
// a generic name stands for here and the installed families that would
// serve, names the cache kept from another LANG, files that give no face.
std::string no_match_reason(const FcPattern* request, bool sort);
// Prints that line (or why the catalogue is empty); returns kNothing.
int report_no_match(const FcPattern* request, bool sort);
// Why a listing of `family` (none: every face) holds no face of a catalogue
// that is not empty, and what to try: what a generic name stands for here,
// else that no family contains it; the same further hints as a match.
std::string list_no_match_reason(const std::optional<std::string>& family);

// Prints how the selection passes choose a face for request (after the
// defaults were filled), then the face; with json one JSON object holding
// both. An exit status.
int explain_match(const FcPattern* request, bool json);

// Subcommands; each returns an exit status.
int cmd_match(Args& args);
int cmd_list(Args& args);
int cmd_query(Args& args);
int cmd_fonts(Args& args);
int cmd_profile(Args& args);
int cmd_cache(Args& args);
int cmd_show(Args& args);
int cmd_doctor(Args& args);
int cmd_version(Args& args);

}  // namespace vx::cli
