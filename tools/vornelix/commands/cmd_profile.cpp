// profile: look inside the profile files, and change them by hand.
#include "base/cli.hpp"
#include "commands/commands.hpp"
#include "facts/profile_io.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace vx::cli {

namespace {

// Shown by --help when the first word is missing or is none of the four actions. The raw string
// keeps the backslash in the example key as it must be typed.
constexpr const char* kHelp = R"(usage: vornelix profile keys   PROFILE APP
       vornelix profile get    PROFILE APP KEY [--hex]
       vornelix profile set    PROFILE APP KEY VALUE
       vornelix profile set    PROFILE APP KEY --file F
       vornelix profile delete PROFILE APP KEY

Reads and writes the entries of a profile file: binary values under an
application and a key. PROFILE is a file name, @user for the user profile
(USER_INI, else ~/.config/vornelix/user.ini), or @cache for the cache
profile that the library uses (see `vornelix cache`). `keys` and `get` never
create a file. `get` writes the raw value to standard output (--hex: a hex
dump); `set` stores VALUE with its terminating NUL, or the bytes of file F.
examples:
  vornelix profile keys @user PM_Fonts
  vornelix profile keys @cache PM_Fonts_Vornelix_Cache_v1.3_with_GCC
  vornelix profile get @cache PM_Fonts_Vornelix_Cache_v1.3_with_GCC '/f/a.ttf\0000' --hex
exit status: 0 done, 1 no such key or application (@user or @cache not
             created yet holds none), 2 usage or input error (an unknown
             @alias, a missing or unusable profile file)
)";

constexpr const char* kKeysHelp = R"(usage: vornelix profile keys PROFILE APP

Prints the keys of application APP in PROFILE (a file, @user or @cache),
one a line, in the order they were first written. Creates no file.
example: vornelix profile keys @user PM_Fonts
exit status: 0 listed, 1 APP has no keys (or @user or @cache holds none
             yet), 2 usage or input error (an unknown @alias, a missing or
             unusable profile file)
)";

constexpr const char* kGetHelp = R"(usage: vornelix profile get PROFILE APP KEY [--hex]

Writes the raw value of KEY under APP in PROFILE to standard output; --hex
prints a hex dump instead. Creates no file.
example: vornelix profile get @user PM_Fonts /usr/share/fonts/a.ttf --hex
exit status: 0 written, 1 no such key or application, 2 usage or input error
)";

constexpr const char* kSetHelp = R"(usage: vornelix profile set PROFILE APP KEY VALUE
       vornelix profile set PROFILE APP KEY --file F

Stores VALUE with its terminating NUL (or the bytes of file F) under KEY of
APP in PROFILE, replacing an earlier value; creates a profile file named by
hand when it does not exist.
exit status: 0 stored, 2 usage or input error, or the profile cannot be
             written
)";

constexpr const char* kDeleteHelp = R"(usage: vornelix profile delete PROFILE APP KEY

Deletes KEY under APP in PROFILE.
exit status: 0 deleted, 1 no such key, 2 usage or input error, or the
             profile cannot be written
)";

// Prints one row for every 16 bytes: the offset in eight hex digits, the bytes, then their text
// between bars. An empty value prints nothing.
void hex_dump(const std::string& bytes) {
  for (size_t at = 0; at < bytes.size(); at += 16) {
    std::printf("%08zx ", at);
    // Runs the full 16 columns even past the end, filling with blanks, so the text column of a
    // short last row lines up with the rows above.
    for (size_t i = at; i < at + 16; ++i) {
      // The cast keeps bytes from 0x80 up at two digits; a signed char would be widened to a
      // negative int and print as eight.
      if (i < bytes.size())
        std::printf(" %02x", static_cast<unsigned char>(bytes[i]));
      else
        std::printf("   ");
    }
    std::printf("  |");
    // Unlike the hex columns this stops at the last byte, so the closing bar marks where the value
    // ends.
    for (size_t i = at; i < at + 16 && i < bytes.size(); ++i) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      // Only 0x20 to 0x7E are printed as they are, which keeps control bytes in a value from
      // reaching the terminal.
      std::putchar(c >= 0x20 && c < 0x7F ? c : '.');
    }
    std::printf("|\n");
  }
}

}  // namespace

// Checks the words against the action table, opens the profile in the mode that the action needs,
// then runs the action. set and delete change the open profile first and then save it, and a
// failure of either step is an error.
int cmd_profile(Args& args) {
  const bool help = args.help();
  const bool hex = args.flag("--hex");
  const auto file = args.value("--file");
  std::vector<std::string> words = args.positional();
  // Help is answered before args.error() is looked at, so --help works beside a mistaken option
  // too.
  if (help) {
    const std::string action = words.empty() ? "" : words[0];
    const char* text = action == "keys"     ? kKeysHelp
                       : action == "get"    ? kGetHelp
                       : action == "set"    ? kSetHelp
                       : action == "delete" ? kDeleteHelp
                                            : kHelp;
    return std::fputs(text, stdout), kFound;
  }
  if (!args.error().empty()) return fail(args.error());
  if (words.empty()) return fail("profile needs an action: keys, get, set or delete (see --help)");
  const std::string action = words[0];
  // The table decides both how many words are required and whether the profile is opened for
  // writing, so a new action needs its row here as well as its branch below.
  const struct {
    const char* name;
    size_t words;  // including the action
    bool writes;
  } actions[] = {{"keys", 3, false}, {"get", 4, false}, {"set", 5, true}, {"delete", 4, true}};
  const auto* a = std::find_if(std::begin(actions), std::end(actions),
                               [&](const auto& x) { return action == x.name; });
  if (a == std::end(actions))
    return fail("unknown profile action '" + action + "': use keys, get, set or delete");
  // --file stands in for the VALUE word: set then wants 4 words instead of 5, and the message,
  // which leaves out the action, speaks of 3 arguments.
  const size_t want = a->words - ((action == "set" && file) ? 1 : 0);
  // The indexing below rests on this check: words[1] and words[2] exist for every action, words[3]
  // for all but keys, and words[4] only for set without --file.
  if (words.size() != want)
    return fail("profile " + action + " takes " + std::to_string(want - 1) +
                " arguments (see --help)");

  // An empty name is not taken for an alias, since index 0 of an empty string reads as NUL.
  if (words[1][0] == '@' && words[1] != kUserProfileName && words[1] != kCacheProfileName)
    return fail("unknown profile alias '" + words[1] + "': use @user, @cache or a file name (./" +
                words[1] + " for a file so named)");
  // keys and get pass false here, in line with the promise in their help that they create no file.
  OpenProfile profile(words[1], a->writes);
  if (!profile.ok()) {
    // The user profile or the cache not made yet holds nothing: for a read
    // that is "not found". A missing file named by hand is an input error.
    if (profile.absent() && words[1][0] == '@')
      return nothing(profile.problem() + ", so it holds no '" + words[2] + "'");
    return fail(profile.problem());
  }
  // app, and key below, point into words, which must not be changed while they are in use.
  const char* app = words[2].c_str();

  if (action == "keys") {
    const auto keys = profile_keys(profile.handle(), app);
    for (const auto& k : keys) std::printf("%s\n", k.c_str());
    // An application without keys and one that does not exist look the same from here, so one
    // message covers both.
    if (keys.empty())
      return nothing("no application '" + words[2] + "' in " + words[1] +
                     " (it has no keys); names are case-sensitive");
    return kFound;
  }
  const char* key = words[3].c_str();
  if (action == "get") {
    // An empty optional means that there is no such key. A key whose value is empty is still
    // found: it writes no bytes and returns kFound.
    const auto value = profile_value(profile.handle(), app, key);
    if (!value) return nothing("no key '" + words[3] + "' under '" + words[2] + "' in " + words[1]);
    // fwrite is given the size, so NUL bytes inside the value come through, and no newline is
    // added to the raw output.
    if (hex)
      hex_dump(*value);
    else
      std::fwrite(value->data(), 1, value->size(), stdout);
    return kFound;
  }
  if (action == "delete") {
    // Looking the key up first is what makes a missing key exit as "not found" instead of as a
    // failed write.
    if (!profile_value(profile.handle(), app, key))
      return nothing("no key '" + words[3] + "' under '" + words[2] + "' in " + words[1]);
    if (const auto why = platform::profile_delete(profile.handle(), app, key);
        why != platform::ProfileFailure::kNone)
      return fail(write_problem(words[1], why));
    // An empty string from save() means success; other text is the problem to report.
    if (const std::string problem = profile.save(words[1]); !problem.empty()) return fail(problem);
    return kFound;
  }
  std::string value;
  if (file) {
    // Binary mode and stream buffer iterators take the bytes as they are, with no newline
    // translation or skipped blanks. No NUL is added here, unlike for VALUE.
    std::ifstream in(*file, std::ios::binary);
    if (!in) return fail("cannot read " + *file);
    value.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    value = words[4];
    // The VALUE "ab" is stored as the three bytes 61 62 00, and get writes all three back.
    value.push_back('\0');
  }
  if (const auto why = platform::profile_write(profile.handle(), app, key, value);
      why != platform::ProfileFailure::kNone)
    return fail(write_problem(words[1], why));
  if (const std::string problem = profile.save(words[1]); !problem.empty()) return fail(problem);
  return kFound;
}

namespace {

// The names repeat those that cmd_profile asks args for, so a change to an option touches both
// places.
constexpr Option kProfile[] = {{"--hex"}, {"--file", Takes::kFile}};

}  // namespace

// The action words repeat the names in the table inside cmd_profile and must be kept the same.
const OptionTable kProfileTable{"profile", "keys get set delete", kProfile};

}  // namespace vx::cli
