#include "base/options.hpp"

#include <cstdio>

namespace vx::cli {

const Option* find_option(const OptionTable& table, std::string_view name) {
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
