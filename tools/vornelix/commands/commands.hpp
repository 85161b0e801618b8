// The commands of the tool, one function each, called by main().
#pragma once

#include "base/cli.hpp"

namespace vx::cli {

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
int cmd_text(Args& args);

// Each command's options (base/options.hpp); main() reads every command's
// arguments through its table and prints them all for the completion.
extern const OptionTable kMatchTable, kListTable, kQueryTable, kFontsTable, kProfileTable,
    kCacheTable, kShowTable, kDoctorTable, kVersionTable, kTextTable;

}  // namespace vx::cli
