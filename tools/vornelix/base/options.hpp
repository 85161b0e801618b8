// The options of a command, written once: the command reads its arguments
// through its table (an option it asks for that the table lacks is an
// error), the option lines of its `--help` are made from it, and the
// shell's completion offers what `vornelix --options` prints from the
// tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vx::cli {

// What follows an option on the command line.
enum class Takes : std::uint8_t {
  kNothing,  // a flag
  kFile,     // a file name
  kFamily,   // an installed family
  kWord,     // a value of its own (a number, a language, a text)
};

struct Option {
  const char* name;
  Takes takes = Takes::kNothing;
  // The actions of the command it goes with, separated by blanks ("add
  // remove"); null for every action.
  const char* actions = nullptr;
  // What `--help` shows: the word after the name ("F", "FILE"; null for a
  // flag) and the description, its lines separated by newlines; null when
  // the help describes it in its prose. An empty description names the
  // option on the line of the one before it ("--verbose, -v").
  const char* arg = nullptr;
  const char* help = nullptr;
};

// A command's table: its name, its actions (null when it has none), its
// own options and those it shares with other commands (the request options
// of match, show and text). --help is every command's and is not listed.
struct OptionTable {
  const char* command;
  const char* actions;
  std::span<const Option> options;
  std::span<const Option> shared = {};
};

// The option `name` of `table`, or null.
const Option* find_option(const OptionTable& table, std::string_view name);

// The lines of `--help` that describe `options`: "  NAME[, ALIAS] [ARG]",
// the description from `column` on, its further lines indented to it.
std::string option_lines(std::span<const Option> options, std::size_t column);

// Prints the tables for the shell's completion, one line each:
//   "command NAME ACTIONS..." for each command (ACTIONS may be empty);
//   "option COMMAND NAME TAKES ACTIONS..." for each option, TAKES one of
//   "-", "file", "family", "word".
void print_option_tables(std::span<const OptionTable* const> tables);

}  // namespace vx::cli
