/*
 * Serves three readers of the same tables: the lookup by name, the text of `--help` and the
 * listing for shell completion. Entry order matters in the help, where an alias must directly
 * follow the option it belongs to.
 */
#include "base/options.hpp"

#include <algorithm>
#include <cstdio>

namespace vx::cli {

const Option* find_option(const OptionTable& table, std::string_view name) {
  // A command's own options are searched first, so they win over a shared one of the same name.
  for (const std::span<const Option> list : {table.options, table.shared})
    for (const Option& o : list)
      if (name == o.name) return &o;
  return nullptr;
}

namespace {

const char* takes_word(Takes t) {
  switch (t) {
    case Takes::kFile: return "file";
    case Takes::kFamily: return "family";
    case Takes::kWord: return "word";
    case Takes::kNothing: break;
  }
  return "-";
}

}  // namespace

std::string option_lines(std::span<const Option> options, std::size_t column) {
  std::string out;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const Option& o = options[i];
    // An empty description was already printed as an alias by the entry before it.
    if (o.help == nullptr || *o.help == '\0') continue;
    std::string line = std::string("  ") + o.name;
    for (std::size_t j = i + 1;
         j < options.size() && options[j].help != nullptr && *options[j].help == '\0'; ++j)
      line += std::string(", ") + options[j].name;
    if (o.arg != nullptr) line += std::string(" ") + o.arg;
    // At least one blank follows the name: with column 10, the 11 characters of "  --verbose" are
    // padded to 12.
    line.resize(std::max(column, line.size() + 1), ' ');
    for (const char* c = o.help; *c != '\0'; ++c) {
      line += *c;
      if (*c == '\n') line.append(column, ' ');
    }
    out += line + '\n';
  }
  return out;
}

void print_option_tables(std::span<const OptionTable* const> tables) {
  for (const OptionTable* t : tables)
    std::printf("command %s %s\n", t->command, t->actions != nullptr ? t->actions : "");
  for (const OptionTable* t : tables)
    for (const std::span<const Option> list : {t->options, t->shared})
      for (const Option& o : list)
        std::printf("option %s %s %s %s\n", t->command, o.name, takes_word(o.takes),
                    o.actions != nullptr ? o.actions : "");
}

}  // namespace vx::cli
