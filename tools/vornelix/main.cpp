// vornelix: manage the installed-font list, ask the library what it would
// choose and why, and look inside its profile files.
#include "cli.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kHelp = R"(usage: vornelix [--user-profile FILE] COMMAND [ARGS]

commands:
  match     the best installed face for a request (FcFontMatch / FcFontSort)
  list      installed faces, all or of one family (FcFontList)
  show      a PNG specimen of the face a request chooses; --list: a sheet of faces
  query     describe a font file straight from FreeType (FcFreeTypeQuery)
  fonts     add, remove and list the installed fonts ("PM_Fonts")
  profile   read and write entries of a profile file
  cache     where the font cache is, how many faces it holds; --rebuild

global options:
  --user-profile FILE   use FILE as the user profile for this run (as USER_INI)
  --help                this text; `vornelix COMMAND --help` for a command

The user profile is USER_INI, else $XDG_CONFIG_HOME/vornelix/user.ini, else
~/.config/vornelix/user.ini. Start with `vornelix fonts add /usr/share/fonts`.
)";

struct Command {
  const char* name;
  int (*run)(vx::cli::Args&);
};

// The name is compared whole and case-sensitively with the first word after the global options.
// The help text above is a separate list, so a new command has to be entered in both.
constexpr Command kCommands[] = {
    {"match", vx::cli::cmd_match}, {"list", vx::cli::cmd_list},       {"query", vx::cli::cmd_query},
    {"fonts", vx::cli::cmd_fonts}, {"profile", vx::cli::cmd_profile}, {"cache", vx::cli::cmd_cache},
    {"show", vx::cli::cmd_show},
};

}  // namespace

// Global options count only before the command name; whatever follows the name goes to that
// command untouched, so "fonts --help" reaches cmd_fonts.
int main(int argc, char** argv) {
  int at = 1;
  while (at < argc && argv[at][0] == '-') {
    const std::string opt = argv[at];
    if (opt == "--help" || opt == "-h") {
      std::fputs(kHelp, stdout);
      return vx::cli::kFound;
    }
    // Both spellings are taken: "--user-profile FILE" uses up two arguments, "--user-profile=FILE"
    // one. rfind with position 0 can match only at the start, which makes it a prefix test.
    if (opt == "--user-profile" || opt.rfind("--user-profile=", 0) == 0) {
      std::string file;
      if (opt == "--user-profile") {
        if (at + 1 >= argc) return vx::cli::fail("--user-profile needs a FILE");
        file = argv[++at];
      } else {
        file = opt.substr(std::strlen("--user-profile="));
      }
      // Catches "--user-profile=" and an empty FILE argument. The name then replaces USER_INI in
      // the environment before a command runs; if the option is repeated, the last one wins.
      if (file.empty()) return vx::cli::fail("--user-profile needs a FILE");
      ::setenv("USER_INI", file.c_str(), 1);
      ++at;
      continue;
    }
    return vx::cli::fail("unknown option " + opt + " (see vornelix --help)");
  }
  // A missing command is a usage error, so the help goes to stderr and leaves stdout empty, unlike
  // the help that was asked for.
  if (at >= argc) {
    std::fputs(kHelp, stderr);
    return vx::cli::kUsage;
  }
  const std::string name = argv[at];
  if (name == "help") {
    std::fputs(kHelp, stdout);
    return vx::cli::kFound;
  }
  for (const Command& c : kCommands) {
    if (name != c.name) continue;
    vx::cli::Args args(std::vector<std::string>(argv + at + 1, argv + argc));
    const int status = c.run(args);
    // Comes after the command has returned and its locals are gone; the status is kept first
    // because it becomes the exit code.
    FcFini();
    return status;
  }
  return vx::cli::fail("unknown command '" + name + "' (see vornelix --help)");
}
