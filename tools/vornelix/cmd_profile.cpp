// profile: look inside the profile files, and change them by hand.
#include "cli.hpp"
#include "profile_io.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace vx::cli {

namespace {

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
exit status: 0 done, 1 no such key or application (or no such profile for a
             read), 2 usage or input error
)";

// Prints rows of sixteen bytes: the offset, the hex cells, then the same bytes as text. An 18-byte
// value gives rows 00000000 and 00000010, the second with two cells filled and fourteen padded
// with blanks so that the text column stays aligned. An empty value prints nothing.
void hex_dump(const std::string& bytes) {
  for (size_t at = 0; at < bytes.size(); at += 16) {
    std::printf("%08zx ", at);
    for (size_t i = at; i < at + 16; ++i) {
      if (i < bytes.size())
        std::printf(" %02x", static_cast<unsigned char>(bytes[i]));
      else
        std::printf("   ");
    }
    std::printf("  |");
    for (size_t i = at; i < at + 16 && i < bytes.size(); ++i) {
      // The fixed range passes printable ASCII alone, so a UTF-8 letter such as é (C3 A9) shows as
      // two dots.
      const auto c = static_cast<unsigned char>(bytes[i]);
      std::putchar(c >= 0x20 && c < 0x7F ? c : '.');
    }
    std::printf("|\n");
  }
}

}  // namespace

// Every action passes the same gates in order: the table entry, the word count, then the opened
// profile. The code after them relies on this when it indexes words and uses the handle.
int cmd_profile(Args& args) {
  if (args.help()) return std::fputs(kHelp, stdout), kFound;
  const bool hex = args.flag("--hex");
  const auto file = args.value("--file");
  std::vector<std::string> words = args.positional();
  if (!args.error().empty()) return fail(args.error());
  if (words.empty()) return fail("profile needs an action: keys, get, set or delete (see --help)");
  const std::string action = words[0];
  const struct {
    const char* name;
    size_t words;  // including the action
    bool writes;
  } actions[] = {{"keys", 3, false}, {"get", 4, false}, {"set", 5, true}, {"delete", 4, true}};
  const auto* a = std::find_if(std::begin(actions), std::end(actions),
                               [&](const auto& x) { return action == x.name; });
  if (a == std::end(actions))
    return fail("unknown profile action '" + action + "': use keys, get, set or delete");
  // With --file the bytes come from the file, so set loses its VALUE word: 5 becomes 4, and giving
  // both is refused. The message does not count the action itself, hence want - 1.
  const size_t want = a->words - ((action == "set" && file) ? 1 : 0);
  if (words.size() != want)
    return fail("profile " + action + " takes " + std::to_string(want - 1) +
                " arguments (see --help)");

  OpenProfile profile(words[1], a->writes);
  if (!profile.ok()) {
    // The user profile or the cache not made yet holds nothing: for a read
    // that is "not found". A missing file named by hand is an input error.
    if (profile.absent() && words[1][0] == '@')
      return nothing(profile.problem() + ", so it holds no '" + words[2] + "'");
    return fail(profile.problem());
  }
  // app and key point into words, which must stay unchanged while they are in use.
  const char* app = words[2].c_str();

  if (action == "keys") {
    const auto keys = profile_keys(profile.handle(), app);
    for (const auto& k : keys) std::printf("%s\n", k.c_str());
    if (keys.empty())
      return nothing("no application '" + words[2] + "' in " + words[1] +
                     " (it has no keys); names are case-sensitive");
    return kFound;
  }
  const char* key = words[3].c_str();
  if (action == "get") {
    const auto value = profile_value(profile.handle(), app, key);
    if (!value) return nothing("no key '" + words[3] + "' under '" + words[2] + "' in " + words[1]);
    // A value may contain NUL bytes, so both branches go by its length and not by a terminator.
    if (hex)
      hex_dump(*value);
    else
      std::fwrite(value->data(), 1, value->size(), stdout);
    return kFound;
  }
  if (action == "delete") {
    // Looking the key up first lets a missing one end as "no key" instead of as a write. The null
    // data pointer in the call below is what asks for deletion.
    if (!profile_value(profile.handle(), app, key))
      return nothing("no key '" + words[3] + "' under '" + words[2] + "' in " + words[1]);
    if (!platform::PrfWriteProfileData(profile.handle(), app, key, nullptr, 0))
      return fail("cannot write profile " + words[1]);
    return kFound;
  }
  std::string value;
  // A file's bytes are stored with nothing added, while a VALUE of abc becomes four bytes with its
  // NUL. Even for an empty file data() is not null, so the call below does not take the deleting
  // form.
  if (file) {
    std::ifstream in(*file, std::ios::binary);
    if (!in) return fail("cannot read " + *file);
    value.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    value = words[4];
    value.push_back('\0');
  }
  if (!platform::PrfWriteProfileData(profile.handle(), app, key, value.data(),
                                     static_cast<platform::ULONG>(value.size())))
    return fail("cannot write profile " + words[1]);
  return kFound;
}

}  // namespace vx::cli
