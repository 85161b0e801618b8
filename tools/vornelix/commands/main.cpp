// vornelix: manage the installed-font list, ask the library what it would
// choose and why, and look inside its profile files.
#include "base/cli.hpp"
#include "base/output.hpp"
#include "commands/cmd_text.hpp"
#include "commands/commands.hpp"
#include "facts/library.hpp"
#include "facts/profile_io.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef VX_VERSION
#error "VX_VERSION (the project version) comes from the build"
#endif

namespace {

// Turns the command line into one run of one subcommand. main() splits the words into global
// options, a command name and the command's own arguments, finds the name in kCommands, reads the
// arguments through that command's option table and returns the status of its function. The global
// option table also supplies the option lines of the help text, and it is printed together with
// the command tables for the shell's completion. The version command is implemented here as well.
constexpr const char* kHelp = R"(usage: vornelix [--user-profile FILE] [--json] COMMAND [ARGS]
       vornelix --version | --help

commands:
  fonts     add, remove, prune and list the installed fonts (start here)
  match     the best installed face for a request (FcFontMatch / FcFontSort)
  list      installed faces, all or of one family (FcFontList)
  show      a PNG specimen of the face a request chooses; --list: a sheet of faces
  text      which installed face draws each part of a text (--char, --text and
            --lang of list: the faces that draw given characters)
  query     describe a font file straight from FreeType
  cache     where the font cache is, how many faces it holds; --rebuild
  doctor    look at the whole setup: what needs attention and how to fix it
  profile   read and write entries of a profile file (@user, @cache or a file)
  version   the tool's and the library's version

global options (before or after the command):
)";

constexpr const char* kHelpAfter =
    R"(  --help                this text; `vornelix COMMAND --help` (or `vornelix help
                        COMMAND`) for a command

The library knows only the fonts registered in the user profile: USER_INI,
else $XDG_CONFIG_HOME/vornelix/user.ini, else ~/.config/vornelix/user.ini.
Start with `vornelix fonts add /usr/share/fonts`. Faces that a request
scores equally are told apart by registration order: the first registered
wins, and `fonts add` registers a directory's files with a base name before
its variants (DejaVuSans.ttf before DejaVuSans-Bold.ttf).
exit status: 0 an answer, 1 nothing found, 2 usage or input error; every
status but 0 comes with a one-line message on standard error.
)";

constexpr const char* kVersionHelp = R"(usage: vornelix version [--json]

Prints the version of the tool and of the library it is built with, the
FreeType in use and the font formats this build reads.
exit status: 0
)";

struct Command {
  const char* name;
  int (*run)(vx::cli::Args&);
  const vx::cli::OptionTable* options;
};

// A command has to be listed here for main() to find it and for print_tables() to include its
// options. The order decides only the order of the printed tables. "help" has no entry, because
// main() rewrites it into another command before the lookup.
constexpr Command kCommands[] = {
    {"match", vx::cli::cmd_match, &vx::cli::kMatchTable},
    {"list", vx::cli::cmd_list, &vx::cli::kListTable},
    {"query", vx::cli::cmd_query, &vx::cli::kQueryTable},
    {"fonts", vx::cli::cmd_fonts, &vx::cli::kFontsTable},
    {"profile", vx::cli::cmd_profile, &vx::cli::kProfileTable},
    {"cache", vx::cli::cmd_cache, &vx::cli::kCacheTable},
    {"show", vx::cli::cmd_show, &vx::cli::kShowTable},
    {"version", vx::cli::cmd_version, &vx::cli::kVersionTable},
    {"text", vx::cli::cmd_text, &vx::cli::kTextTable},
    {"doctor", vx::cli::cmd_doctor, &vx::cli::kDoctorTable},
};

// The options of `vornelix` itself, before the command.
constexpr vx::cli::Option kGlobal[] = {
    {"--user-profile", vx::cli::Takes::kFile, nullptr, "FILE",
     "use FILE as the user profile for this run (as USER_INI)"},
    {"--json", vx::cli::Takes::kNothing, nullptr, nullptr,
     "print JSON (match, list, text, query, fonts list, cache,\ndoctor, version)"},
    {"--version", vx::cli::Takes::kNothing, nullptr, nullptr, "the same as `vornelix version`"}};
// Serves the help text and the completion only. main() matches these spellings by hand in its
// loop, so a new global option needs an entry here and a branch there.
const vx::cli::OptionTable kGlobalTable{"vornelix", nullptr, kGlobal};

// The tool's help: its global options from their table (--help, every
// command's, is told in the text after them).
std::string global_help() { return kHelp + vx::cli::option_lines(kGlobal, 24) + kHelpAfter; }

// `vornelix --options`: every table, for the shell's completion.
int print_tables() {
  std::vector<const vx::cli::OptionTable*> tables{&kGlobalTable};
  for (const Command& c : kCommands) tables.push_back(c.options);
  vx::cli::print_option_tables(tables);
  return vx::cli::kFound;
}

// rfind with position 0 can match only at index 0, so this tests the prefix without searching the
// rest of the string.
bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

namespace vx::cli {

namespace {

constexpr Option kVersion[] = {{"--json"}};

}  // namespace

const OptionTable kVersionTable{"version", nullptr, kVersion};

int cmd_version(Args& args) {
  // The comma operator drops the result of fputs and returns kFound. Help comes before the checks,
  // so stray arguments beside --help raise no error.
  if (args.help()) return std::fputs(kVersionHelp, stdout), kFound;
  const bool json = args.flag("--json");
  if (!args.positional().empty()) return fail("version takes no arguments");
  if (!args.error().empty()) return fail(args.error());
  const std::string freetype = freetype_version();
  if (json) {
    // The strings go in unescaped, so they must hold no quote or backslash; the last value is a
    // bare JSON boolean, hence its %s without quotes.
    std::printf(
        "{\"tool\": \"%s\", \"library\": \"%s\", \"freetype\": \"%s\", "
        "\"all_font_formats\": %s}\n",
        VX_VERSION, VX_VERSION, freetype.c_str(), keeps_all_font_formats() ? "true" : "false");
    return kFound;
  }
  // The tool links the library's core: both are of this build.
  std::printf("vornelix %s\n", VX_VERSION);
  std::printf("library  %s (libvornelix.so.1; built into this tool)\n", VX_VERSION);
  std::printf("FreeType %s; this build reads %s\n", freetype.c_str(), formats_read().c_str());
  return kFound;
}

}  // namespace vx::cli

int main(int argc, char** argv) {
  // Global options may stand before or after the command, never after "--".
  std::string command;
  std::vector<std::string> rest;
  bool json = false, options_ended = false;
  for (int at = 1; at < argc; ++at) {
    const std::string word = argv[at];
    // After "--" each word is the command's, even one spelled like a global option: in `text --
    // --json` the last word stays an argument.
    if (options_ended) {
      rest.push_back(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      // The "--" itself is passed on, so the command's own reading sees where its options end.
      rest.push_back(word);
      continue;
    }
    // Tested before the check for a known command, so it is taken out on either side of the
    // command. For `list --user-profile=a.ini --json`, file becomes "a.ini" and rest holds only
    // "--json".
    if (word == "--user-profile" || starts_with(word, "--user-profile=")) {
      std::string file;
      if (word == "--user-profile") {
        if (at + 1 >= argc) return vx::cli::fail("--user-profile needs a FILE");
        file = argv[++at];
      } else {
        file = word.substr(std::strlen("--user-profile="));
      }
      // Catches both `--user-profile=` and a separate but empty argument.
      if (file.empty()) return vx::cli::fail("--user-profile needs a FILE");
      vx::cli::use_user_profile(file);
      continue;
    }
    // From here on the words belong to the command, so `list --help` reaches the help of list and
    // not the global one.
    if (!command.empty()) {
      rest.push_back(word);
      continue;
    }
    if (word == "--help" || word == "-h") {
      std::fputs(global_help().c_str(), stdout);
      return vx::cli::kFound;
    }
    // Accepted only as the sole argument; in any other company it falls through to the unknown
    // option message.
    if (word == "--options" && at == 1 && argc == 2) return print_tables();
    if (word == "--version" || word == "-V") {
      // Only names the command and lets the loop go on, so `--version --json` runs as `version
      // --json`.
      command = "version";
    } else if (word == "--json") {
      json = true;
    } else if (word.size() > 1 && word[0] == '-') {
      return vx::cli::fail("unknown option " + word + " (see vornelix --help)");
    } else {
      command = word;
    }
  }
  if (command.empty()) {
    std::fputs(global_help().c_str(), stderr);
    return vx::cli::fail("no command given; start with 'vornelix fonts add /usr/share/fonts'");
  }
  if (command == "help") {
    // `help COMMAND [ACTION]` is `COMMAND [ACTION] --help`.
    if (rest.empty()) {
      std::fputs(global_help().c_str(), stdout);
      return vx::cli::kFound;
    }
    // `help fonts add` becomes command "fonts" with rest "add", "--help".
    command = rest.front();
    rest.erase(rest.begin());
    rest.push_back("--help");
  }
  // Done after the help rewrite, which would otherwise take "--json" for the command name in
  // `--json help list`. It goes to the front so that it stands before any "--" in rest.
  if (json) rest.insert(rest.begin(), "--json");
  for (const Command& c : kCommands) {
    if (command != c.name) continue;
    // Moving rest out inside the loop is fine, because this iteration always returns.
    vx::cli::Args args(std::move(rest));
    args.read_with(*c.options);
    const int status = c.run(args);
    // Runs once the command has returned and its locals are gone, which matters for objects that
    // borrow catalogue entries, such as a CoverageIndex. The status is held in a variable so that
    // this call can come between.
    FcFini();
    return status;
  }
  return vx::cli::fail("unknown command '" + command + "' (see vornelix --help)");
}
