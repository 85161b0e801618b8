// fonts: manage the installed-font list, "PM_Fonts" of the user profile.
#include "cli.hpp"
#include "profile_io.hpp"

#include "catalogue/freetype.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include <unistd.h>

namespace vx::cli {

namespace fs = std::filesystem;
using platform::HINI_USERPROFILE;

namespace {

constexpr const char* kApp = "PM_Fonts";
constexpr size_t kMaxPath = 259;  // the catalogue reads values into 260 bytes

constexpr const char* kHelp = R"(usage: vornelix fonts add PATH...
       vornelix fonts remove PATH...
       vornelix fonts prune
       vornelix fonts list

Manages the installed-font list ("PM_Fonts" of the user profile), the only
fonts the library knows. `add` registers each font file that the library can
read (a directory is walked recursively, in name order), skips the others and
says why, and never registers a file twice. `remove` unregisters files, or every
file below a directory. `prune` unregisters files that are gone (or are no longer
regular files). `list` prints the entries in their order.
exit status: 0 done, 1 nothing to do (nothing added, removed or listed),
             2 a PATH does not exist or the user profile cannot be written
)";

// What stops a write to the user profile, in words for the user.
std::string profile_problem(platform::ULONG error) {
  // Serves both the state read before a batch and the error of a write that failed; a code without
  // its own case gets the general advice.
  switch (error) {
    case platform::kErrorReadOnly:
      return "the user profile is read-only; use --user-profile FILE (or USER_INI) to name one "
             "you may write";
    case platform::kErrorNotOurs:
      return "the user profile is not a vornelix profile file; use --user-profile FILE (or "
             "USER_INI) to name another";
    case platform::kErrorDamaged:
      return "the user profile is damaged and cannot be read; move it aside to start a new one";
    default:
      return "cannot write the user profile (does its directory exist?); set USER_INI or "
             "--user-profile to a writable file";
  }
}

// Why the user profile cannot take writes, or empty when it can.
std::string unwritable_profile() {
  const platform::ULONG state = platform::user_profile_state();
  return state == platform::NO_ERROR ? std::string() : profile_problem(state);
}

// A key may differ from its value, so fonts_remove accepts either and fonts_list shows the key
// when they differ.
struct Entry {
  std::string key, value;
};

std::vector<Entry> installed() {
  std::vector<Entry> entries;
  for (const std::string& key : profile_keys(HINI_USERPROFILE, kApp)) {
    std::string value = profile_value(HINI_USERPROFILE, kApp, key.c_str()).value_or("");
    // fonts_add writes the terminating NUL as part of the data; cutting at the first NUL lets
    // values compare equal to plain paths. Without a NUL, find gives npos and the whole value
    // stays.
    value = value.substr(0, value.find('\0'));
    entries.push_back({key, value});
  }
  return entries;
}

// Works on the text of the path: from /home, "fonts/../a.ttf" becomes /home/a.ttf. Links are not
// resolved and the file need not exist, so fonts_remove can name one that is gone.
std::string absolute_path(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  return (ec ? fs::path(path) : p).lexically_normal().string();
}

// The files a PATH names: itself, or every regular file below a directory
// in name order. Empty with `missing` set when it does not exist.
std::vector<std::string> files_of(const std::string& path, bool& missing) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  missing = ec || !fs::exists(st);
  if (missing) return {};
  // Returned without a check that it is a regular file; fonts_add makes that test and gives the
  // reason when it skips one.
  if (!fs::is_directory(st)) return {absolute_path(path)};
  std::vector<std::string> files;
  // Subdirectories reached through links are not entered, those that deny access are passed over,
  // and an error while advancing ends the walk with the files found so far.
  for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(absolute_path(it->path().string()));
  }
  // Directory iteration has no set order; sorting makes the order of registration repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

int fonts_add(const std::vector<std::string>& paths) {
  catalogue::LibraryPtr library = catalogue::make_library();
  if (library == nullptr) return fail("FreeType could not start");
  if (const std::string problem = unwritable_profile(); !problem.empty()) return fail(problem);
  platform::ProfileBatch batch(HINI_USERPROFILE);
  std::set<std::string> known;
  // Holds values, not keys, so a file stored under another key also counts as registered.
  for (const Entry& e : installed()) known.insert(e.value);
  int added = 0, skipped = 0;
  bool input_error = false;
  for (const std::string& path : paths) {
    bool missing = false;
    const std::vector<std::string> files = files_of(path, missing);
    if (missing) {
      std::fprintf(stderr, "vornelix: no such file or directory: %s\n", path.c_str());
      // A missing PATH does not stop the others, but the status is then 2 even when files were
      // added.
      input_error = true;
      continue;
    }
    for (const std::string& file : files) {
      // The first reason that applies wins, and counting faces comes last, after the tests that
      // need only the name or the file's status.
      const char* why = nullptr;
      if (known.count(file) != 0)
        why = "already registered";
      else if (file.size() > kMaxPath)
        why = "path longer than 259 bytes";
      else if (!platform::regular_file(file.c_str()))
        why = "not a regular file";
      else if (::access(file.c_str(), R_OK) != 0)
        why = "unreadable";
      else if (catalogue::count_faces(library.get(), file.c_str()) <= 0)
        why = "unsupported format (TrueType and Type 1 fonts are read)";
      if (why != nullptr) {
        std::printf("skipped %s: %s\n", file.c_str(), why);
        ++skipped;
        continue;
      }
      // The length counts the NUL, so the longest path accepted, 259 bytes, is written as 260.
      if (!platform::PrfWriteProfileData(HINI_USERPROFILE, kApp, file.c_str(), file.c_str(),
                                         static_cast<platform::ULONG>(file.size() + 1)))
        return fail(profile_problem(platform::WinGetLastError(0)));
      // With overlapping arguments, such as a directory and a file in it, the file is added once
      // and skipped the second time.
      known.insert(file);
      std::printf("added %s\n", file.c_str());
      ++added;
    }
  }
  if (!batch.commit()) return fail("cannot write the user profile: the changes were not saved");
  std::printf("%d added, %d skipped\n", added, skipped);
  if (input_error) return kUsage;
  return added > 0 ? kFound : kNothing;
}

int fonts_remove(const std::vector<std::string>& paths) {
  // The loop below runs over this copy, so deleting keys does not disturb it.
  const std::vector<Entry> entries = installed();
  if (const std::string problem = unwritable_profile(); !problem.empty()) return fail(problem);
  platform::ProfileBatch batch(HINI_USERPROFILE);
  // Lines are kept until commit succeeds, so a failed save does not report removals that were not
  // stored.
  std::vector<std::string> lines;
  int removed = 0;
  for (const std::string& path : paths) {
    const std::string target = absolute_path(path);
    // The slash keeps /a/fonts from matching /a/fonts2/x.ttf, which merely begins with the same
    // letters.
    const std::string below = target + "/";
    bool any = false;
    for (const Entry& e : entries) {
      // An entry matches as the file itself, as a file below the directory, or by its key exactly
      // as typed, which reaches entries whose key is not their path.
      if (e.value != target && e.value.compare(0, below.size(), below) != 0 && e.key != path)
        continue;
      if (!platform::PrfWriteProfileData(HINI_USERPROFILE, kApp, e.key.c_str(), nullptr, 0))
        return fail(profile_problem(platform::WinGetLastError(0)));
      lines.push_back("removed " + e.value);
      any = true;
      ++removed;
    }
    if (!any) std::fprintf(stderr, "vornelix: not registered: %s\n", path.c_str());
  }
  if (!batch.commit()) return fail("cannot write the user profile: the changes were not saved");
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  return removed > 0 ? kFound : kNothing;
}

// Unregisters every entry whose file is missing or no longer a regular file.
int fonts_prune() {
  const std::vector<Entry> entries = installed();
  if (const std::string problem = unwritable_profile(); !problem.empty()) return fail(problem);
  platform::ProfileBatch batch(HINI_USERPROFILE);
  std::vector<std::string> lines;
  for (const Entry& e : entries) {
    std::error_code ec;
    const fs::file_status st = fs::status(e.value, ec);
    // status follows links, so a link to a regular file stays registered.
    if (!ec && fs::is_regular_file(st)) continue;
    if (!platform::PrfWriteProfileData(HINI_USERPROFILE, kApp, e.key.c_str(), nullptr, 0))
      return fail(profile_problem(platform::WinGetLastError(0)));
    // Uses the status already read: a path that is now a directory still exists and gets the first
    // wording.
    lines.push_back("removed " + e.value +
                    (fs::exists(st) ? " (not a regular file)" : " (no such file)"));
  }
  if (!batch.commit()) return fail("cannot write the user profile: the changes were not saved");
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  // Each entry adds at most one line, so 5 entries with 2 lines print "2 removed, 3 kept".
  std::printf("%zu removed, %zu kept\n", lines.size(), entries.size() - lines.size());
  return lines.empty() ? kNothing : kFound;
}

int fonts_list() {
  const std::vector<Entry> entries = installed();
  for (const Entry& e : entries) {
    if (e.key == e.value)
      std::printf("%s\n", e.value.c_str());
    else
      std::printf("%s\t(key %s)\n", e.value.c_str(), e.key.c_str());
  }
  return entries.empty() ? kNothing : kFound;
}

}  // namespace

int cmd_fonts(Args& args) {
  if (args.help()) return std::fputs(kHelp, stdout), kFound;
  // positional must run before error() is checked, because it is what reports leftover options. It
  // also returns the action and the PATHs together, so the action is split off below once the list
  // is known not to be empty.
  std::vector<std::string> words = args.positional();
  if (!args.error().empty()) return fail(args.error());
  if (words.empty()) return fail("fonts needs an action: add, remove, prune or list (see --help)");
  const std::string action = words[0];
  words.erase(words.begin());
  if (action == "list" || action == "prune") {
    if (!words.empty()) return fail("fonts " + action + " takes no arguments");
    return action == "list" ? fonts_list() : fonts_prune();
  }
  if (action != "add" && action != "remove")
    return fail("unknown fonts action '" + action + "': use add, remove, prune or list");
  if (words.empty()) return fail("fonts " + action + " needs at least one PATH");
  return action == "add" ? fonts_add(words) : fonts_remove(words);
}

}  // namespace vx::cli
