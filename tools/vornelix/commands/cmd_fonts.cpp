// fonts: manage the installed-font list, "PM_Fonts" of the user profile. In
// this order: the help texts; progress and failure words; add, remove, prune
// and list; the command itself (paths and the files under them: paths.hpp).
#include "base/cli.hpp"
#include "base/output.hpp"
#include "base/paths.hpp"
#include "base/progress.hpp"
#include "commands/commands.hpp"
#include "facts/facts.hpp"
#include "facts/font_list.hpp"
#include "facts/known_faces.hpp"
#include "facts/library.hpp"
#include "facts/profile_io.hpp"
#include "facts/start.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include <unistd.h>

namespace vx::cli {

namespace fs = std::filesystem;

namespace {

// Printed by cmd_fonts for --help without an action, and also when the action is not one of the
// four, so it has to make sense without any context.
constexpr const char* kHelp = R"(usage: vornelix fonts add PATH... [--verbose | --quiet]
       vornelix fonts remove PATH... [--quiet]
       vornelix fonts prune [--unreadable] [--quiet]
       vornelix fonts list [--json]

Manages the installed-font list ("PM_Fonts" of the user profile), the only
fonts the library knows. `vornelix fonts ACTION --help` tells more:
  add      register font files, or every font file below a directory
  remove   unregister files, or every file below a directory
  prune    unregister files that are gone (--unreadable: also those that
           give no face)
  list     the registered files in registration order
Registration order breaks ties: when several faces score the same for a
request, the first registered wins.
)";

// Printed in three parts: this text, the option lines made from kFonts, then kAddHelpAfter. The
// 259 bytes are written out here and in kSkipWords, while fonts_add tests kMaxFontPath, so a new
// limit has to be changed in the words as well.
constexpr const char* kAddHelpBefore = R"(usage: vornelix fonts add PATH... [--verbose | --quiet]

Registers each font file that this build reads (TrueType, TrueType
collections, Type 1 and CID-keyed Type 1; every FreeType format with
VORNELIX_ALL_FONT_FORMATS) in the user profile. A directory is walked
recursively: its own files first, then its subdirectories, each in name
order, except that a file whose name without extension begins the names of
others comes before them (DejaVuSans.ttf before DejaVuSans-Bold.ttf and
DejaVuSans-ExtraLight.ttf). Registration order breaks ties when faces score
the same for a request: the first registered wins, so a family's regular face
is chosen over its variants.

A file that is already registered (by another name too: a symbolic link is
compared by its real path) is skipped and counts as done. Files are skipped,
and counted by reason, when they are OpenType with CFF outlines or another
format this build does not read, give only faces without a family name
(which no request can name), repeat faces already registered (the same
family and style: the first registered would win every tie), are not
regular files, are unreadable, or their path is longer than 259 bytes. The
new fonts are then read into the font cache, so that the next match is
quick; `vornelix doctor` looks at the whole setup.

options:
)";

// The third field names the actions that an option goes with. cmd_fonts makes its own checks for
// --json (list) and --unreadable (prune), so a change of those pairings has to be made there too.
// The short forms are entries of their own, and cmd_fonts asks for both spellings.
constexpr Option kFonts[] = {
    {"--verbose", Takes::kNothing, "add", nullptr,
     "a line for every file: added, or skipped and why"},
    {"-v", Takes::kNothing, "add", nullptr, ""},
    {"--quiet", Takes::kNothing, "add remove prune", nullptr, "print nothing but errors"},
    {"-q", Takes::kNothing, "add remove prune", nullptr, ""},
    {"--unreadable", Takes::kNothing, "prune"},
    {"--json", Takes::kNothing, "list"},
};

constexpr const char* kAddHelpAfter =
    R"(By default one summary line: how many were added and skipped, by reason. On
a terminal a count of the files checked shows while a long run goes on.
exit status: 0 done (also when everything was registered already),
             1 a PATH holds no font file that this build reads,
             2 a PATH does not exist, or the user profile cannot be written
)";

constexpr const char* kRemoveHelp = R"(usage: vornelix fonts remove PATH... [--quiet]

Unregisters each file (named as it was registered, by its real path, or by
its key), or every registered file below a directory, and prints each file
it removed and a count. --quiet prints nothing but errors.
exit status: 0 done, 1 a PATH was not registered,
             2 the user profile cannot be written
)";

constexpr const char* kPruneHelp = R"(usage: vornelix fonts prune [--unreadable] [--quiet]

Unregisters every registered file that is gone or is no longer a regular
file (a directory or a FIFO now stands there), printing each with the
reason, then a count of removed and kept. --unreadable also unregisters the
files that give the catalogue no face: those you may not read, those of a
format this build does not read, and those whose faces have no family name.
exit status: 0 done (also when nothing was gone), 2 the user profile cannot
be written
)";

constexpr const char* kListHelp = R"(usage: vornelix fonts list [--json]

Prints the registered font files in registration order (an entry whose key
differs from its value shows the key too), and says on standard error how
many of them cannot be read. --json prints a JSON array of objects with
"key", "file" and "state" ("ok", "missing", "not a regular file",
"unreadable"). Creates no file.
exit status: 0 listed, 1 nothing is registered, 2 the user profile cannot be
read
)";

// A count of the files checked on standard error while a long run goes on,
// when it is a terminal.
class Progress {
 public:
  // The total has to be known at the start, which is why fonts_add walks all its paths before it
  // checks the first file.
  Progress(bool enabled, std::size_t total) : line_(enabled), total_(total) {}
  // Asks first whether the line is due, so that the text is not built for each of perhaps
  // thousands of files.
  void step(std::size_t done) {
    if (line_.due())
      line_.show("checked " + std::to_string(done) + " of " + std::to_string(total_) + " files");
  }
  // Call this before printing anything else, or the other output would run into the count on the
  // terminal.
  void clear() { line_.clear(); }

 private:
  ProgressLine line_;
  std::size_t total_;
};

// Indexed by the Skip value, so the words have to stand in the order of its enumerators. fonts_add
// also compares a stored reason with entries of this table to decide whether to add the formats
// that the build reads.
constexpr const char* kSkipWords[kSkipKinds] = {"OpenType with CFF outlines", "unsupported format",
                                                "without a family name",      "duplicate face",
                                                "not a regular file",         "unreadable",
                                                "path longer than 259 bytes", "already registered"};

// Why the user profile cannot take writes, or empty when it can.
std::string unwritable_profile() {
  // The true asks about writing. An empty result means ready, and add, remove and prune all ask
  // this before they change anything.
  const ProfileCheck check = check_user_profile(true);
  return check.readiness == Readiness::kReady ? std::string() : check.message;
}

// Reads the changed list into the catalogue's cache, so that the next
// command need not; a failure changes nothing of what was saved.
void refresh_cache(bool quiet) {
  // The profile was just written, so it is there; --quiet also goes without
  // the spinner.
  if (quiet)
    (void)FcInit();
  else
    (void)start_library();
  // The library was started only to fill the cache and is not needed after that. The result of the
  // start is ignored above, so this runs after a failed start as well.
  FcFini();
}

// cmd_fonts refuses both at once, so the actions never have to decide which of the two wins.
struct Output {
  bool verbose = false, quiet = false;
};

// Runs in passes: collect what is registered, walk every PATH, check each file and queue the good
// ones, commit them together, then report. Nothing is reported as saved in the summary before the
// commit has succeeded.
int fonts_add(const std::vector<std::string>& paths, Output out) {
  // Declared before KnownFaces, which is given the raw pointer: locals are destroyed in reverse
  // order, so the FreeType library outlives its user.
  LibraryPtr library = make_library();
  if (library == nullptr) return fail("FreeType could not start");
  // Checked before the walk, so that a long run over many files does not end in a list that cannot
  // be written.
  if (const std::string problem = unwritable_profile(); !problem.empty()) return fail(problem);

  KnownFaces faces(library.get());
  // Both spellings are kept so that a file is recognised whether it is named directly or through a
  // symbolic link.
  std::set<std::string> known;  // registered paths, as given and as real paths
  for (const Registration& r : registrations()) {
    if (r.path.empty()) continue;
    known.insert(r.path);
    known.insert(real_path(r.path));
  }
  struct Walk {
    std::string path;
    std::vector<std::string> files;
  };
  std::vector<Walk> walks;
  std::size_t total = 0;
  // A missing PATH does not stop the others: their fonts are still added, and this flag only
  // decides the exit status at the end.
  bool input_error = false;
  for (const std::string& path : paths) {
    bool missing = false;
    Walk w{path, files_of(path, missing)};
    if (missing) {
      std::fprintf(stderr, "vornelix: no such file or directory: %s\n", path.c_str());
      input_error = true;
      continue;
    }
    total += w.files.size();
    walks.push_back(std::move(w));
  }

  FontListWrites batch;
  Progress progress(!out.quiet, total);
  std::array<int, kSkipKinds> skipped{};
  int added = 0;
  std::size_t checked = 0;
  std::vector<std::pair<std::string, std::string>> empty_paths;  // path, why
  for (const Walk& w : walks) {
    // Decides whether this PATH held any usable font. Files that are registered already or only
    // repeat known faces count too, so adding the same directory a second time still ends with
    // status 0.
    int fonts = 0;  // added or already there
    const char* last_reason = nullptr;
    for (const std::string& file : w.files) {
      progress.step(++checked);
      const std::string real = real_path(file);
      std::optional<Skip> why;
      std::string duplicate_of;
      // The order runs from cheap to costly, and each test protects the next. A known file is not
      // looked at again, a FIFO or directory is turned away before the access check, and only a
      // readable regular file gets as far as font_skip, which has to look into the font. An empty
      // why at the end means that the file can be added.
      if (known.count(file) != 0 || known.count(real) != 0)
        why = kAlready;
      else if (file.size() > kMaxFontPath)
        why = kTooLong;
      else if (!regular_file(file))
        why = kNotRegular;
      else if (::access(file.c_str(), R_OK) != 0)
        why = kUnreadable;
      else
        why = font_skip(library.get(), file, faces, duplicate_of);
      if (why) {
        ++skipped[*why];
        // A file whose faces are registered already is done as well.
        if (*why == kAlready || *why == kDuplicate) ++fonts;
        last_reason = kSkipWords[*why];
        if (out.verbose) {
          progress.clear();
          std::printf("skipped %s: %s%s\n", file.c_str(), kSkipWords[*why],
                      *why == kDuplicate ? (" of " + duplicate_of).c_str() : "");
        }
        continue;
      }
      // The comma clears the count line first, so that the failure message starts on a line of its
      // own. Returning here skips the commit.
      if (!batch.add(file)) return progress.clear(), batch.write_failed();
      // Keeps overlapping arguments from registering a file twice: for 'fonts add /f/a.ttf /f' the
      // walk of /f meets a.ttf again and skips it as already registered, which still counts as a
      // font for /f.
      known.insert(file);
      known.insert(real);
      ++added;
      ++fonts;
      if (out.verbose) {
        progress.clear();
        std::printf("added %s\n", file.c_str());
      }
    }
    // The reason fits the number of files: none at all, the exact reason for a single one, or just
    // a count for several, as one reason would not speak for them all.
    if (fonts == 0)
      empty_paths.emplace_back(w.path, w.files.empty() ? std::string("it holds no regular file")
                                       : w.files.size() == 1 && last_reason != nullptr
                                           ? std::string(last_reason)
                                           : std::to_string(w.files.size()) + " files skipped");
  }
  progress.clear();
  // Comes before the summary, so that "added" tells what was kept; on failure no count is printed.
  if (!batch.commit()) return batch.commit_failed();

  if (!out.quiet) {
    int total_skipped = 0;
    std::string reasons;
    // Goes through the reasons in table order and leaves out those with no file. With 3 added, 2
    // duplicates and 5 known files the line begins "3 added, 7 skipped: 2 duplicate face, 5
    // already registered". As 7 is more than 5, the hint to doctor follows; a run that met only
    // known files does not get it.
    for (std::size_t k = 0; k < kSkipKinds; ++k) {
      if (skipped[k] == 0) continue;
      total_skipped += skipped[k];
      reasons += (reasons.empty() ? ": " : ", ") + std::to_string(skipped[k]) + " " + kSkipWords[k];
    }
    if (total_skipped > 0 && !out.verbose) reasons += "; --verbose names each file";
    if (skipped[kUnsupported] + skipped[kCffOpenType] > 0)
      reasons += "; this build reads " + formats_read();
    if (total_skipped > skipped[kAlready])
      reasons += "; 'vornelix doctor' looks at the whole setup";
    std::printf("%d added, %d skipped%s\n", added, total_skipped, reasons.c_str());
  }
  // These go to standard error even with --quiet, which holds back everything but errors. The
  // error code keeps is_directory from throwing if the path has changed since the walk.
  for (const auto& [path, why] : empty_paths) {
    std::error_code ec;
    if (fs::is_directory(path, ec))
      std::fprintf(stderr, "vornelix: no font file that this build reads in %s (%s); it reads %s\n",
                   path.c_str(), why.c_str(), formats_read().c_str());
    else
      std::fprintf(stderr, "vornelix: %s was not added: %s%s\n", path.c_str(), why.c_str(),
                   why == kSkipWords[kUnsupported] || why == kSkipWords[kCffOpenType]
                       ? ("; this build reads " + formats_read()).c_str()
                       : "");
  }
  // With nothing added the list is as it was, so the cache needs no new reading.
  if (added > 0) refresh_cache(out.quiet);
  // A missing PATH outranks one without fonts, and gives this status even when other paths added
  // files.
  if (input_error) return kUsage;
  return empty_paths.empty() ? kFound : kNothing;
}

// Compares each PATH with all the entries, queues the matches by key and commits them together. A
// PATH that matches nothing does not hold back the others; it is reported at the end and makes the
// status kNothing.
int fonts_remove(const std::vector<std::string>& paths, Output out) {
  // An absent profile is told as "not registered" before the question of writing comes up. Reading
  // paths[0] relies on cmd_fonts, which refuses an empty list of paths.
  if (check_user_profile(false).readiness == Readiness::kAbsent)
    return nothing("not registered: " + paths[0] + " (no fonts are registered at all)");
  if (const std::string problem = unwritable_profile(); !problem.empty()) return fail(problem);
  const std::vector<Registration> entries = registrations();
  std::vector<std::string> reals;
  reals.reserve(entries.size());
  // Keeps one real path for each entry at the same index, so that the loop below can use
  // entries[i] and reals[i] together; an entry without a path uses its value.
  for (const Registration& e : entries)
    reals.push_back(real_path(e.path.empty() ? e.value : e.path));
  FontListWrites batch;
  std::vector<std::string> removed;
  std::set<std::size_t> gone;
  std::vector<std::string> unknown;
  // The slash after the prefix is what makes it a directory: /f/a/x.ttf is below /f/a, while
  // /f/ab.ttf only begins with the same letters. The size test keeps the index in range and leaves
  // out the directory itself.
  const auto below = [](const std::string& path, const std::string& dir) {
    return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
           path[dir.size()] == '/';
  };
  for (const std::string& path : paths) {
    const std::string target = absolute_path(path), real = real_path(target);
    bool any = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Registration& e = entries[i];
      // The key is compared with the word as typed, the rest with absolute or real paths. The real
      // path finds a file that was registered through a link, or that is now named through one.
      // The loop goes on after a match, because a directory can stand for many entries.
      const bool named = e.value == target || e.path == target || e.key == path ||
                         reals[i] == real || below(e.value, target) || below(reals[i], real);
      if (!named) continue;
      any = true;
      // An entry that two PATHs match is removed and counted once. The flag any is set before
      // this, so the second PATH is not called unknown.
      if (!gone.insert(i).second) continue;
      if (!batch.remove(e.key)) return batch.write_failed();
      removed.push_back(e.value);
    }
    if (!any) unknown.push_back(path);
  }
  if (!batch.commit()) return batch.commit_failed();
  if (!out.quiet) {
    for (const std::string& file : removed) std::printf("removed %s\n", file.c_str());
    std::printf("%zu removed, %zu still registered\n", removed.size(),
                entries.size() - removed.size());
  }
  if (!removed.empty()) refresh_cache(out.quiet);
  for (const std::string& path : unknown)
    std::fprintf(stderr, "vornelix: not registered: %s ('vornelix fonts list' shows what is)\n",
                 path.c_str());
  return unknown.empty() ? kFound : kNothing;
}

// Unregisters every entry whose file is missing or no longer a regular file;
// with `unreadable` also those that give the catalogue no face.
int fonts_prune(Output out, bool unreadable) {
  // Unlike remove, a missing profile counts as done here: with nothing registered, nothing can be
  // gone.
  if (check_user_profile(false).readiness == Readiness::kAbsent) {
    if (!out.quiet) std::printf("0 removed, 0 kept (no fonts are registered)\n");
    return kFound;
  }
  if (const std::string problem = unwritable_profile(); !problem.empty()) return fail(problem);
  const std::vector<Registration> entries = registrations();
  // Which files give no face is the catalogue's answer.
  if (unreadable && FcInit() != FcTrue) return fail("the font library could not start");
  const std::vector<TroubledFile> troubles = troubled_files(entries, unreadable);
  // The troubles are held in a list of their own by now, so the library can be closed before the
  // profile changes; refresh_cache starts it afresh on the shortened list.
  FcFini();
  FontListWrites batch;
  std::vector<std::string> lines;
  for (const TroubledFile& t : troubles) {
    // A file that exists but may not be read is kept unless --unreadable was given, because a
    // change of its permissions could bring it back.
    if (!unreadable && t.trouble == FileTrouble::kUnreadable) continue;
    const char* why = "";
    switch (t.trouble) {
      case FileTrouble::kGone: why = "no such file"; break;
      case FileTrouble::kNotRegular: why = "not a regular file"; break;
      case FileTrouble::kUnreadable: why = "may not be read"; break;
      case FileTrouble::kNotThisBuild: why = "a format this build does not read"; break;
      case FileTrouble::kNoFamily: why = "no face with a family name"; break;
      case FileTrouble::kNotAFont: why = "not a font file"; break;
    }
    // Removal goes by key, since an entry's key can differ from the path that is printed.
    if (!batch.remove(t.key)) return batch.write_failed();
    std::string line = "removed " + t.path + " (" + why;
    if (t.trouble == FileTrouble::kNotThisBuild) line += ": " + t.format;
    lines.push_back(line + ")");
  }
  if (!batch.commit()) return batch.commit_failed();
  if (!out.quiet) {
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    // Each removed entry has one line, so the lines serve as the count: 2 lines out of 12 entries
    // give "2 removed, 10 kept".
    std::printf("%zu removed, %zu kept\n", lines.size(), entries.size() - lines.size());
  }
  if (!lines.empty()) refresh_cache(out.quiet);
  return kFound;
}

// The state of a registered file as fonts list --json tells it.
const char* file_state(const Registration& r) {
  const std::optional<FileTrouble> trouble = file_trouble(r.path);
  if (!trouble) return "ok";
  // Whatever is neither gone nor irregular is told as "unreadable", so a new kind of trouble from
  // file_trouble would show under that word until it gets its own.
  if (*trouble == FileTrouble::kGone) return "missing";
  return *trouble == FileTrouble::kNotRegular ? "not a regular file" : "unreadable";
}

int fonts_list(bool json) {
  const ProfileCheck check = check_user_profile(false);
  // Programs that read the output get a valid empty array even when the profile is absent or
  // unusable; the message and the status follow from the lines below.
  if (check.readiness != Readiness::kReady && json) std::puts("[]");
  if (check.readiness == Readiness::kAbsent) return nothing(check.message);
  if (check.readiness == Readiness::kUnusable) return fail(check.message);
  const std::vector<Registration> entries = registrations();
  if (json) {
    std::printf("[");
    // The state is printed between quotes without json_string, which holds as long as file_state
    // returns only its fixed plain words.
    for (std::size_t i = 0; i < entries.size(); ++i)
      std::printf("%s{\"key\": %s, \"file\": %s, \"state\": \"%s\"}", i > 0 ? ",\n " : "",
                  json_string(entries[i].key).c_str(), json_string(entries[i].value).c_str(),
                  file_state(entries[i]));
    std::printf("]\n");
  }
  // Reached with --json too: the empty array is printed by then, and the status still tells that
  // nothing is registered.
  if (entries.empty())
    return nothing("no fonts are registered in the user profile " + user_profile_path().path +
                   "; add some with 'vornelix fonts add /usr/share/fonts'");
  if (json) {
    if (const std::string s = unreadable_summary(entries, false); !s.empty()) note(s);
    return kFound;
  }
  for (const Registration& e : entries) {
    // The key is shown only where it differs from the file, after a tab; remove accepts either of
    // them.
    if (e.key == e.value)
      std::printf("%s\n", e.value.c_str());
    else
      std::printf("%s\t(key %s)\n", e.value.c_str(), e.key.c_str());
  }
  if (const std::string s = unreadable_summary(entries, false); !s.empty()) note(s);
  return kFound;
}

}  // namespace

// Reads all the flags, answers --help, then refuses wrong combinations before any action runs, so
// the four functions above can take their arguments as valid.
int cmd_fonts(Args& args) {
  const bool help = args.help();
  Output out;
  out.verbose = args.flag("--verbose") || args.flag("-v");
  out.quiet = args.flag("--quiet") || args.flag("-q");
  const bool json = args.flag("--json");
  const bool unreadable = args.flag("--unreadable");
  std::vector<std::string> words = args.positional();
  const std::string action = words.empty() ? "" : words[0];
  if (help) {
    // The text has to stay in a named string, because the map below holds only a pointer into it
    // until it is printed.
    const std::string add = kAddHelpBefore + option_lines(kFonts, 19) + kAddHelpAfter;
    const std::map<std::string, const char*> helps = {
        {"add", add.c_str()}, {"remove", kRemoveHelp}, {"prune", kPruneHelp}, {"list", kListHelp}};
    const auto it = helps.find(action);
    return std::fputs(it != helps.end() ? it->second : kHelp, stdout), kFound;
  }
  if (!args.error().empty()) return fail(args.error());
  if (words.empty()) return fail("fonts needs an action: add, remove, prune or list (see --help)");
  // From here on the words are the PATHs alone; action is a copy, so it survives the erase.
  words.erase(words.begin());
  if (out.verbose && out.quiet) return fail("--verbose and --quiet exclude each other");
  if (json && action != "list") return fail("--json is for fonts list, not fonts " + action);
  if (unreadable && action != "prune")
    return fail("--unreadable is for fonts prune, not fonts " + action);
  if (action == "list" || action == "prune") {
    if (!words.empty()) return fail("fonts " + action + " takes no arguments");
    if (action == "list" && (out.verbose || out.quiet))
      return fail("fonts list takes no --verbose or --quiet");
    return action == "list" ? fonts_list(json) : fonts_prune(out, unreadable);
  }
  if (action != "add" && action != "remove")
    return fail("unknown fonts action '" + action + "': use add, remove, prune or list");
  // fonts_remove reads the first path without a test of its own and depends on this check.
  if (words.empty())
    return fail("fonts " + action + " needs at least one PATH, such as /usr/share/fonts");
  if (action == "remove" && out.verbose) return fail("fonts remove always names what it removes");
  return action == "add" ? fonts_add(words, out) : fonts_remove(words, out);
}

// The second field lists the actions; a new one needs a place here, in the help map and in the
// checks of cmd_fonts.
const OptionTable kFontsTable{"fonts", "add remove prune list", kFonts};

}  // namespace vx::cli
