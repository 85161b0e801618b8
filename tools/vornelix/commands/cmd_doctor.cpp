// doctor: one look at the whole setup (the user profile, the cache, the
// registered files, the generic family names, the names the cache kept), and
// for each finding what it means and the command that fixes it.
#include "base/cli.hpp"
#include "base/output.hpp"
#include "commands/commands.hpp"
#include "facts/coverage.hpp"
#include "facts/facts.hpp"
#include "facts/library.hpp"
#include "facts/profile_io.hpp"

#include <cstdio>
#include <cstring>
#include <set>

namespace vx::cli {

namespace {

// The exit status follows from the list of findings alone. A new check that pushes a Finding
// therefore turns a 0 into a 1 for every setup it applies to, and needs its line in this text.
// Something merely worth telling, such as the LANG drift, stays out of the findings.
constexpr const char* kHelp = R"(usage: vornelix doctor [--json]

Looks at the whole setup and says, for each finding, what it means and the
command that fixes it:
  - where the user profile and the font cache are, whether each can be read
    and kept (without a cache every start reads every face again);
  - registered files that are gone, not regular files, unreadable, of a
    format this build does not read (OpenType with CFF outlines is named
    apart, with the build option that reads it) or without a family name;
  - faces registered twice (the same family and style from two files);
  - what each generic family name (monospace, sans, serif and the two symbol
    names) resolves to here, with installed families that would serve when
    it resolves to nothing;
  - family names that the cache kept from a build under another LANG (told,
    not counted: a face answers to its names in every language);
  - the scripts of the language LANG names that no installed face draws
    (the coverage is read once and kept with the cache).
A generic name resolves through an installed family of its own name, its
substitute, a family containing it, or else the first installed family that
stands in for its substitute ("stands in for Courier"). Generic names that
resolve to nothing count as findings for monospace, sans and serif; the
symbol names are only described. Creates no file but the
cache that any start of the library makes.
exit status: 0 nothing needs attention, 1 something does, 2 usage error
)";

// Findings are written below as braces, by position, so the order of these fields matters:
// swapping two strings would still compile and print a fix where the meaning belongs. Only the
// JSON report prints the id. The items may be empty, when the sentence in what says it all.
struct Finding {
  std::string id, what, means, fix;
  std::vector<std::string> items;
};

// Puts the count in front: plural(1, "face", "faces") gives "1 face", while 0 and 2 take the
// second form. Callers often pass the noun with its verb, as in "file is" and "files are", so that
// the whole sentence agrees with the number.
std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The registered files that give no face, one finding per reason.
void file_findings(const std::vector<Registration>& entries, std::vector<Finding>& out) {
  // The true asks also for files that are there but give no face, which is the catalogue's answer,
  // so the library has to be started before this runs; fonts_prune does the same before it asks.
  // The list is taken once, and each block below picks its own reason out of it.
  const std::vector<TroubledFile> troubles = troubled_files(entries, true);
  // Collects, in list order, the paths that the predicate keeps. A file of another format gets
  // that format in brackets, because its finding can mix several; a CFF file gets none, because
  // its finding names the format for all of them.
  const auto of = [&](auto keep) {
    std::vector<std::string> paths;
    for (const TroubledFile& t : troubles)
      if (keep(t))
        paths.push_back(t.trouble == FileTrouble::kNotThisBuild && !is_cff_opentype(t.format)
                            ? t.path + " (" + t.format + ")"
                            : t.path);
    return paths;
  };
  // The returned lambda is used after this call has ended, so k has to be captured by value; a
  // reference would dangle.
  const auto kind = [](FileTrouble k) {
    return [k](const TroubledFile& t) { return t.trouble == k; };
  };
  // Plain 'fonts prune' passes over files that are still there but give no face, so the findings
  // about those need this longer form. Files that are gone or not regular do without it.
  const std::string prune_unreadable = "vornelix fonts prune --unreadable";
  // The count and the items come from the same vector. Braces are evaluated from left to right, so
  // p.size() is read before std::move(p) empties it; the items have to stay the last field for
  // this to hold, here and in the blocks below. A reason that no file has makes no finding.
  if (auto p = of(kind(FileTrouble::kGone)); !p.empty())
    out.push_back({"files-gone",
                   plural(p.size(), "registered file is gone", "registered files are gone"),
                   "the library looks for them at every start and finds no face",
                   "vornelix fonts prune", std::move(p)});
  if (auto p = of(kind(FileTrouble::kNotRegular)); !p.empty())
    out.push_back({"files-not-regular",
                   plural(p.size(), "registered path is", "registered paths are") +
                       " no longer a regular file (a directory, a FIFO, a device)",
                   "the library never opens such a path, so it gives no face",
                   "vornelix fonts prune", std::move(p)});
  // Two remedies are offered because the file still exists: its owner can open it for reading and
  // keep it registered, or it can be unregistered.
  if (auto p = of(kind(FileTrouble::kUnreadable)); !p.empty())
    out.push_back({"files-unreadable",
                   plural(p.size(), "registered file may", "registered files may") + " not be read",
                   "you may not read them (permission denied), so they give no face",
                   "chmod a+r FILE (as its owner), or " + prune_unreadable + " to unregister them",
                   std::move(p)});
  // kNotThisBuild is split in two by is_cff_opentype. This predicate and the one of the next block
  // are exact complements, so a file with that trouble lands in one finding and not in both; a
  // change to one condition needs the matching change in the other.
  if (auto p = of([](const TroubledFile& t) {
        return t.trouble == FileTrouble::kNotThisBuild && is_cff_opentype(t.format);
      });
      !p.empty())
    out.push_back({"files-cff-opentype",
                   plural(p.size(), "registered file is", "registered files are") +
                       " OpenType with CFF outlines",
                   "this build reads TrueType outlines, TrueType collections and Type 1 only; a "
                   "build configured with -DVORNELIX_ALL_FONT_FORMATS=ON reads CFF outlines too",
                   prune_unreadable + " (or build with -DVORNELIX_ALL_FONT_FORMATS=ON)",
                   std::move(p)});
  if (auto p = of([](const TroubledFile& t) {
        return t.trouble == FileTrouble::kNotThisBuild && !is_cff_opentype(t.format);
      });
      !p.empty())
    out.push_back({"files-other-format",
                   plural(p.size(), "registered file is", "registered files are") +
                       " of a format this build does not read",
                   "this build reads TrueType outlines, TrueType collections and Type 1 only; a "
                   "build configured with -DVORNELIX_ALL_FONT_FORMATS=ON reads every format of "
                   "its FreeType",
                   prune_unreadable + " (or build with -DVORNELIX_ALL_FONT_FORMATS=ON)",
                   std::move(p)});
  if (auto p = of(kind(FileTrouble::kNoFamily)); !p.empty())
    out.push_back({"files-no-family",
                   plural(p.size(), "registered file gives", "registered files give") +
                       " faces without a family name",
                   "a face without a family name cannot be asked for, so the catalogue leaves "
                   "it out (cursor and other bitmap fonts are often such)",
                   prune_unreadable, std::move(p)});
  if (auto p = of(kind(FileTrouble::kNotAFont)); !p.empty())
    out.push_back(
        {"files-not-fonts",
         plural(p.size(), "registered file is", "registered files are") + " no font file at all",
         "no FreeType module reads them", prune_unreadable, std::move(p)});
}

void duplicate_findings(std::vector<Finding>& out) {
  const std::vector<DuplicateFace> dups = duplicate_faces();
  if (dups.empty()) return;
  // The fix stays empty here because the command names files that are only gathered in the loop
  // below.
  Finding f{"faces-twice",
            plural(dups.size(), "face is", "faces are") +
                " registered twice (the same family and style from two files)",
            "the first registered wins every tie, so the later file is never chosen, and each "
            "start reads both",
            "",
            {}};
  // Holds each later file once, however many of its faces are repeats. A collection with four
  // faces that are all registered already gives four items, one for each face, but a single name
  // in the command.
  std::set<std::string> later;
  std::string files;
  for (const DuplicateFace& d : dups) {
    f.items.push_back(d.family + " / " + d.style + ": " + d.first + " (chosen), " + d.again);
    // A repeated file fails the insert and is not named again, and only the first three go into
    // the command. With the later files B, B, C, D, E the command names B, C and D; E just brings
    // the set to 4, which makes the fix end in "... (every later file)".
    if (later.insert(d.again).second && later.size() <= 3) files += " '" + d.again + "'";
  }
  f.fix = "vornelix fonts remove" + files + (later.size() > 3 ? " ... (every later file)" : "");
  out.push_back(std::move(f));
}

// No font registered: a missing user profile that could be made, or an
// empty list.
Finding no_fonts_finding() {
  // Two paths in cmd_doctor lead here: a profile that is not there yet but could be created, and
  // one that is there with an empty list. The library is not started in either case.
  return {"no-fonts",
          "no fonts are registered",
          "the library knows only the fonts registered in the user profile",
          "vornelix fonts add /usr/share/fonts",
          {}};
}

// cmd_doctor fills this and hands it to one of the two printers. Unless FcInit succeeded, started
// stays false, and faces, cache, records, generics and drift keep their defaults; those are not
// facts about the setup, so test started before showing the cache or the counts.
struct Report {
  std::string profile_file, profile_state;
  std::size_t registered = 0, faces = 0;
  bool started = false;
  CacheFacts cache;
  int records = 0;
  std::vector<GenericAnswer> generics;
  std::optional<LangDrift> drift;
  std::vector<Finding> findings;
};

// When the library was not started, the "cache" and "faces" keys are left out, "generic" is an
// empty array and "names" is null. "findings" and "attention" are written in both cases, so a
// reader can rely on those two.
void print_json_report(const Report& r) {
  // The strings that json_string returns live until the end of the whole printf statement, so
  // their c_str() may be passed on, even out of a conditional as further below. Keeping such a
  // pointer in a variable first would leave it dangling.
  std::printf("{\"user_profile\": {\"file\": %s, \"state\": %s, \"registered\": %zu},\n",
              json_string(r.profile_file).c_str(), json_string(r.profile_state).c_str(),
              r.registered);
  if (r.started)
    std::printf(
        " \"cache\": {\"file\": %s, \"in_user_profile\": %s, \"exists\": %s, \"kept\": %s, "
        "\"records\": %d},\n \"faces\": %zu,\n",
        json_string(r.cache.file).c_str(), r.cache.in_user ? "true" : "false",
        r.cache.exists ? "true" : "false", r.cache.keeps ? "true" : "false", r.records, r.faces);
  std::printf(" \"generic\": [");
  for (std::size_t i = 0; i < r.generics.size(); ++i) {
    const GenericAnswer& g = r.generics[i];
    // Family, style and file depend on the same test, so they are null together when the name
    // resolves to nothing. The stands_for value is null for a name that has no group.
    std::printf(
        "%s{\"name\": %s, \"stands_for\": %s, \"stand_in\": %s, \"family\": %s, \"style\": %s, "
        "\"file\": %s, \"candidates\": [",
        i > 0 ? ", " : "", json_string(g.name).c_str(),
        g.group ? json_string(g.group->substitute).c_str() : "null", g.stand_in ? "true" : "false",
        g.family.empty() ? "null" : json_string(g.family).c_str(),
        g.family.empty() ? "null" : json_string(g.style).c_str(),
        g.family.empty() ? "null" : json_string(g.file).c_str());
    for (std::size_t k = 0; k < g.candidates.size(); ++k)
      std::printf("%s%s", k > 0 ? ", " : "", json_string(g.candidates[k]).c_str());
    std::printf("]}");
  }
  std::printf("],\n \"names\": ");
  if (r.drift)
    std::printf("{\"read_under\": %s, \"now\": %s, \"renamed\": %d, \"means\": %s}",
                r.drift->cache_lang.empty() ? "null" : json_string(r.drift->cache_lang).c_str(),
                json_string(current_lang()).c_str(), r.drift->renamed,
                json_string(lang_drift_hint(*r.drift)).c_str());
  else
    std::printf("null");
  std::printf(",\n \"findings\": [");
  for (std::size_t i = 0; i < r.findings.size(); ++i) {
    const Finding& f = r.findings[i];
    std::printf("%s{\"id\": %s, \"what\": %s, \"means\": %s, \"fix\": %s, \"items\": [",
                i > 0 ? ",\n  " : "", json_string(f.id).c_str(), json_string(f.what).c_str(),
                json_string(f.means).c_str(), json_string(f.fix).c_str());
    for (std::size_t k = 0; k < f.items.size(); ++k)
      std::printf("%s%s", k > 0 ? ", " : "", json_string(f.items[k]).c_str());
    std::printf("]}");
  }
  // The same test as the exit status of cmd_doctor, so "attention" is true exactly when the
  // command returns kNothing.
  std::printf("],\n \"attention\": %s}\n", r.findings.empty() ? "false" : "true");
}

void print_text_report(const Report& r) {
  std::printf("user profile:  %s (%s)\n", r.profile_file.empty() ? "-" : r.profile_file.c_str(),
              r.profile_state.c_str());
  if (r.started) {
    // A cache inside the user profile is told in words, because the line above has shown that path
    // already.
    std::string cache = r.cache.in_user ? "inside the user profile" : r.cache.file;
    if (!r.cache.keeps)
      cache += " (nothing can be kept: every start reads every face)";
    else
      cache += " (" + plural(static_cast<std::size_t>(r.records), "face", "faces") +
               " kept; starts stay fast)";
    std::printf("cache:         %s\n", cache.c_str());
    std::printf("catalogue:     %s from %s\n", plural(r.faces, "face", "faces").c_str(),
                plural(r.registered, "registered file", "registered files").c_str());
    std::printf("generic names:\n");
    for (const GenericAnswer& g : r.generics) {
      const std::string stands =
          g.group ? std::string(g.stand_in ? " (stands in for " : " (stands for ") +
                        g.group->substitute + ")"
                  : std::string();
      // This case has to come before the plain empty one, or the suggestion would never be
      // printed. Only the first candidate is shown, the one that the fix in cmd_doctor names too;
      // the JSON report lists them all.
      if (g.family.empty() && !g.candidates.empty())
        std::printf("  %-13s nothing here%s; installed like it: %s\n", g.name.c_str(),
                    stands.c_str(), g.candidates.front().c_str());
      else if (g.family.empty())
        std::printf("  %-13s nothing here%s\n", g.name.c_str(), stands.c_str());
      else
        std::printf("  %-13s %s / %s%s\n", g.name.c_str(), g.family.c_str(), g.style.c_str(),
                    stands.c_str());
    }
  }
  // The drift is told apart from the findings, so this line can stand above "nothing needs
  // attention".
  if (r.drift) std::printf("names:         %s\n", lang_drift_hint(*r.drift).c_str());
  if (r.findings.empty()) {
    std::printf("\nnothing needs attention\n");
    return;
  }
  std::printf(
      "\n%s:\n",
      plural(r.findings.size(), "finding needs attention", "findings need attention").c_str());
  // Limits the text report only: of 11 items it shows 8 and then "... and 3 more", while exactly 8
  // are shown in full without that line.
  constexpr std::size_t kItemsShown = 8;
  for (std::size_t i = 0; i < r.findings.size(); ++i) {
    const Finding& f = r.findings[i];
    std::printf("\n%zu. %s\n", i + 1, f.what.c_str());
    for (std::size_t k = 0; k < f.items.size() && k < kItemsShown; ++k)
      std::printf("     %s\n", f.items[k].c_str());
    if (f.items.size() > kItemsShown)
      std::printf("     ... and %zu more (--json lists them all)\n", f.items.size() - kItemsShown);
    std::printf("   means: %s\n", f.means.c_str());
    std::printf("   fix:   %s\n", f.fix.c_str());
  }
}

}  // namespace

// Works from the outside in: arguments, user profile, font list, library, then the checks that
// need the catalogue. A stage that fails adds one finding and the deeper ones are skipped, since
// they rest on it. A wrong argument returns before anything is looked at.
int cmd_doctor(Args& args) {
  if (args.help()) return std::fputs(kHelp, stdout), kFound;
  const bool json = args.flag("--json");
  if (!args.positional().empty()) return fail("doctor takes no arguments (see --help)");
  if (!args.error().empty()) return fail(args.error());

  Report r;
  r.profile_file = user_profile_path().path;
  // The argument false asks about reading the profile, true about writing it. Reading comes first,
  // because an unusable profile makes the second question pointless.
  const ProfileCheck read = check_user_profile(false);
  if (read.readiness == Readiness::kUnusable) {
    r.profile_state = "unusable";
    r.findings.push_back({"user-profile-unusable",
                          "the user profile cannot be used",
                          read.message,
                          "vornelix --user-profile FILE COMMAND (or USER_INI=FILE)",
                          {}});
  } else if (read.readiness == Readiness::kAbsent) {
    r.profile_state = "not created yet";
    // An absent profile gives a single finding, either that it cannot be made or that no fonts are
    // registered yet. The first sends the user to another file, because fonts add makes this same
    // check and would refuse.
    const ProfileCheck write = check_user_profile(true);
    if (write.readiness == Readiness::kUnusable)
      r.findings.push_back({"user-profile-cannot-be-made",
                            "the user profile cannot be created",
                            write.message,
                            "vornelix --user-profile FILE fonts add /usr/share/fonts (or "
                            "USER_INI=FILE)",
                            {}});
    else
      r.findings.push_back(no_fonts_finding());
  } else {
    // A profile that can be read but not changed is no finding: its fonts still work, so it alters
    // the state text and leaves the exit status alone.
    const bool writable = check_user_profile(true).readiness == Readiness::kReady;
    r.profile_state = writable ? "may be changed"
                               : "read-only: its fonts are used, but fonts add, "
                                 "remove and prune need --user-profile FILE";
    const std::vector<Registration> entries = registrations();
    r.registered = entries.size();
    if (entries.empty()) {
      r.findings.push_back(no_fonts_finding());
    } else if (FcInit() != FcTrue) {
      r.findings.push_back({"no-start",
                            "the font library could not start",
                            "FreeType or memory failed",
                            "try again; report it if it stays",
                            {}});
    } else {
      // Set only once FcInit has succeeded. The face count, the cache facts and the checks below
      // describe the started library, so they belong after this line.
      r.started = true;
      r.faces = entry_count();
      r.cache = cache_facts();
      r.records = cache_records();
      // The library tries HOME, TEMP and the current directory before the user profile, so in_user
      // here means that none of those served, and a writable TEMP gives it an earlier choice.
      // Otherwise a separate file was chosen but cannot be kept, and the fix is about that file
      // and its directory.
      if (!r.cache.keeps)
        r.findings.push_back({"cache-not-kept",
                              "no font cache is kept",
                              r.cache.why_not,
                              r.cache.in_user ? "export TEMP=/tmp (a directory that you may write)"
                                              : "chmod u+w " + r.cache.file +
                                                    " and its directory (as their owner), or "
                                                    "move it aside",
                              {}});
      file_findings(entries, r.findings);
      duplicate_findings(r.findings);
      for (const std::string& name : generic_names()) {
        GenericAnswer g = resolve_generic(name);
        // Every generic name is resolved and reported, but only these three can become a finding.
        // A symbol name that resolves to nothing is shown and does not touch the exit status.
        const bool counts = name == "monospace" || name == "sans" || name == "serif";
        if (g.family.empty() && counts) {
          // With a candidate the fix is a command that can be tried at once, using the first one.
          // Without, it asks for a font of the group's substitute, or of the name itself when the
          // name has no group.
          std::string fix = g.candidates.empty()
                                ? "vornelix fonts add a font of the family " +
                                      std::string(g.group ? g.group->substitute : name.c_str()) +
                                      ", or ask for an installed family ('vornelix list "
                                      "--families')"
                                : "vornelix match --family '" + g.candidates.front() + "'";
          r.findings.push_back({"generic-" + name, "\"" + name + "\" resolves to nothing here",
                                generic_hint(g), std::move(fix), g.candidates});
        }
        // The move has to come last: the finding above reads g for its hint and copies its
        // candidates.
        r.generics.push_back(std::move(g));
      }
      // When LANG gives no language, the scripts are not checked at all and no coverage is read or
      // saved here.
      if (const std::string language = lang_language(); !language.empty()) {
        // Declared outside the loop so that whatever script_gaps leaves in it can still be saved
        // afterwards; if it stays empty, nothing is saved.
        std::optional<CoverageIndex> coverage;
        for (const ScriptGap& gap : script_gaps(language, coverage)) {
          // Completes the sentence below: for a gap of 40 characters whose closest face, of family
          // F, lacks 3, it reads "include 40 of the ... script; the closest face, of F, lacks 3,
          // so text in it shows missing-glyph boxes".
          const std::string closest = gap.best_family.empty()
                                          ? "no installed face draws any of them"
                                          : "the closest face, of " + gap.best_family + ", lacks " +
                                                std::to_string(gap.best_lacks);
          r.findings.push_back(
              {"script-" + gap.script,
               "no installed face draws the " + gap.script + " script of LANG=" + current_lang(),
               "the standard characters of " + language + " include " +
                   std::to_string(gap.characters) + " of the " + gap.script + " script; " +
                   closest + ", so text in it shows missing-glyph boxes",
               "vornelix fonts add DIR, with fonts of the " + gap.script +
                   " script in DIR (Debian's fonts-noto-core has most scripts); 'vornelix list "
                   "--lang " +
                   language + "' shows the closest faces",
               {}});
        }
        // The coverage read for the scripts is kept with the cache for the
        // next run (a failure to keep it is no finding of its own).
        if (coverage) (void)coverage->save();
      }
      // Names kept from another LANG are told, not counted: a face answers
      // to its names in every language, so nothing needs mending.
      r.drift = lang_drift();
    }
  }
  if (json)
    print_json_report(r);
  else
    print_text_report(r);
  return r.findings.empty() ? kFound : kNothing;
}

namespace {

// Goes with the flag that cmd_doctor reads; a new flag has to be added in both places.
constexpr Option kDoctor[] = {{"--json"}};

}  // namespace

const OptionTable kDoctorTable{"doctor", nullptr, kDoctor};

}  // namespace vx::cli
