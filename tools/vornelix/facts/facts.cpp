// The setup's facts: registered files that give no face, faces registered
// twice, generic family names, cache names of another LANG, and where the
// cache is kept.
#include "facts/facts.hpp"

#include "base/characters.hpp"
#include "base/cli.hpp"
#include "base/output.hpp"
#include "facts/coverage.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/family_name.hpp"
#include "catalogue/freetype.hpp"
#include "catalogue/other_names.hpp"
#include "pattern/pattern.hpp"
#include "select/match.hpp"
#include "select/stand_ins.hpp"

#include FT_BDF_H
#include FT_FONT_FORMATS_H

#include <unicode/uscript.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <unordered_set>

#include <unistd.h>

namespace vx::cli {

namespace fs = std::filesystem;

namespace {

// Folds byte by byte, on a copy. The cast to unsigned char keeps bytes above 127 from reaching
// fold_case as negative numbers. The result serves as a comparison key; the names shown to the
// user keep their own spelling.
std::string folded(std::string s) {
  for (char& c : s) c = static_cast<char>(fold_case(static_cast<unsigned char>(c)));
  return s;
}

// Why a cache file cannot be made in the directory an environment variable
// names ("HOME (/home/a) may not be written"), or empty when it could.
std::string place_refused(const char* variable) {
  // The tests go from the variable to its directory and the first that fails gives the reason.
  // Null has to be ruled out before value[0] is read.
  const char* value = platform::env_get(variable);
  if (value == nullptr) return std::string(variable) + " is unset";
  if (value[0] == '\0') return std::string(variable) + " is empty";
  std::error_code ec;
  // The error_code overload reports failure by returning false instead of throwing, so a path that
  // does not exist is told as "is not a directory" too.
  if (!fs::is_directory(value, ec))
    return std::string(variable) + " (" + value + ") is not a directory";
  if (!directory_writable(value))
    return std::string(variable) + " (" + value + ") may not be written";
  return {};
}

// Lists at most `most` items and counts the rest: eight items with the default of 6 give "a, b, c,
// d, e, f and 2 more". An empty list gives an empty string.
std::string joined(const std::vector<std::string>& items, std::size_t most = 6) {
  std::string out;
  for (std::size_t i = 0; i < items.size() && i < most; ++i) out += (i > 0 ? ", " : "") + items[i];
  if (items.size() > most) out += " and " + std::to_string(items.size() - most) + " more";
  return out;
}

}  // namespace

std::string current_lang() {
  const char* lang = platform::env_get("LANG");
  return lang == nullptr || lang[0] == '\0' ? std::string("C") : std::string(lang);
}

std::string font_format_of(const std::string& path) {
  // Opened once as the catalogue opens a font file (a regular file, never
  // waiting on a FIFO), and FreeType reads that descriptor.
  platform::FontFile file;
  // `file` is declared before the library and the face, so it is destroyed after them: FreeType
  // reads from its descriptor for as long as the face lives.
  if (!file.open(path.c_str())) return {};
  // A FreeType with every module, only to name what this build leaves out.
  FT_Library raw = nullptr;
  if (FT_Init_FreeType(&raw) != 0) return {};
  // Takes ownership of `raw`, so every return below releases it. The face is declared later and so
  // goes first, while its library still exists.
  const catalogue::LibraryPtr library(raw);
  const catalogue::FacePtr face = catalogue::open_file_face(library.get(), file, 0);
  if (face == nullptr) return {};
  const char* format = FT_Get_Font_Format(face.get());
  if (format == nullptr) return {};
  // FreeType says "CFF" both for a bare CFF font and for one wrapped in OpenType; the SFNT test
  // tells them apart. The text returned here must stay equal to the one is_cff_opentype compares
  // with.
  if (std::strcmp(format, "CFF") == 0 && FT_IS_SFNT(face.get()))
    return "OpenType with CFF outlines";
  return format;
}

// The order of the tests matters: existence, then kind, then permission, so each file gets the
// most basic reason that applies. fs::status follows symbolic links, so a link to a font counts as
// a regular file and a dangling link as gone.
std::optional<FileTrouble> file_trouble(const std::string& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (path.empty() || !fs::exists(st)) return FileTrouble::kGone;
  if (!fs::is_regular_file(st)) return FileTrouble::kNotRegular;
  // access answers for the real user id and opens nothing; only regular files get this far.
  if (::access(path.c_str(), R_OK) != 0) return FileTrouble::kUnreadable;
  return std::nullopt;
}

// Each file gets at most one trouble, from the cheapest test to the dearest: the set of served
// files, the file system, this build's FreeType, then a FreeType with every module. Without
// `catalogue` only the first two are asked.
std::vector<TroubledFile> troubled_files(const std::vector<Registration>& entries, bool catalogue) {
  // A file that gives the library's catalogue a face was opened and read by
  // this run's scan: only the others need a look (the note after every
  // match walks the whole list).
  std::unordered_set<std::string_view> served;
  // The set holds views of the entries' own file strings, so the catalogue must not change while
  // this function runs.
  for (const auto& e : catalogue::entries()) served.insert(e.file);
  catalogue::LibraryPtr library;
  std::vector<TroubledFile> out;
  for (const Registration& r : entries) {
    const auto add = [&](FileTrouble t, std::string format = {}) {
      // Reports the value as it was registered, though the checks use r.path.
      out.push_back({r.value, r.key, t, std::move(format)});
    };
    if (served.count(r.path) != 0) continue;
    if (const std::optional<FileTrouble> plain = file_trouble(r.path)) {
      add(*plain);
    } else if (catalogue) {
      // Made for the first file that needs it and kept for the later ones, so a setup without such
      // files never starts FreeType here.
      if (library == nullptr) library = catalogue::make_library();
      // The file is not among the served ones, so if this build still finds faces in it, what they
      // lack is a usable family name. This test must precede font_format_of, which would name a
      // format for such a file too and blame the build.
      if (library != nullptr && catalogue::count_faces(library.get(), r.path.c_str()) > 0) {
        add(FileTrouble::kNoFamily);
      } else if (std::string format = font_format_of(r.path); !format.empty()) {
        // A format name here means that some FreeType module reads the file although this build
        // found no face in it. The name goes along for the message.
        add(FileTrouble::kNotThisBuild, std::move(format));
      } else {
        add(FileTrouble::kNotAFont);
      }
    }
  }
  return out;
}

std::string unreadable_summary(const std::vector<Registration>& entries, bool faces) {
  const std::vector<TroubledFile> troubles = troubled_files(entries, faces);
  // Indexed by the value of FileTrouble, one slot for each of its six enumerators; a new
  // enumerator needs a larger array and a `part` call below.
  int counts[6] = {};
  std::vector<std::string> denied;
  for (const TroubledFile& t : troubles) {
    ++counts[static_cast<int>(t.trouble)];
    if (t.trouble == FileTrouble::kUnreadable) denied.push_back(t.path);
  }
  if (troubles.empty()) return {};
  std::string parts;
  // Adds one "N what" item to the list in brackets and skips reasons with no files, so one missing
  // and one unreadable file give "1 missing, 1 unreadable: /a/b.ttf".
  const auto part = [&](FileTrouble t, const std::string& what) {
    const int n = counts[static_cast<int>(t)];
    if (n == 0) return;
    parts += (parts.empty() ? "" : ", ") + std::to_string(n) + " " + what;
  };
  part(FileTrouble::kGone, "missing");
  part(FileTrouble::kNotRegular, "not a regular file");
  // Up to three unreadable files are named by path; with four or more only the number is given,
  // which keeps the summary to one line.
  part(FileTrouble::kUnreadable,
       "unreadable" + (denied.size() <= 3 ? ": " + joined(denied) : std::string()));
  part(FileTrouble::kNotThisBuild, "of a format this build does not read");
  part(FileTrouble::kNoFamily, "without a family name");
  part(FileTrouble::kNotAFont, "not a font file");
  std::string out = std::to_string(troubles.size()) + " of " + std::to_string(entries.size()) +
                    " registered font files cannot be read (" + parts + ")";
  if (counts[static_cast<int>(FileTrouble::kGone)] +
          counts[static_cast<int>(FileTrouble::kNotRegular)] >
      0)
    out += "; 'vornelix fonts prune' unregisters the gone ones";
  // Slots 0 and 1 are kGone and kNotRegular, which the advice above covers; a larger total means
  // that other troubles exist. With 1 gone and 2 unreadable files, 3 > 1 and both pieces of advice
  // appear. This relies on the order of the enumerators.
  if (troubles.size() > static_cast<std::size_t>(counts[0] + counts[1]))
    out += std::string("; ") + (denied.empty() ? "" : "let a file be read (chmod a+r FILE), or ") +
           "'vornelix fonts prune --unreadable' unregisters the files that give no face";
  return out;
}

// The newline keeps the two parts apart: family "A B" with style "C" gives a different key from
// "A" with "B C". Both pointers must be non-null, as each becomes a std::string.
std::string name_key(const char* family, const char* style) {
  return folded(family) + '\n' + folded(style);
}

std::string face_strike(FT_Face face) {
  // The glyph count tells apart faces that share names but not their
  // characters; a bitmap face adds its size and its character set (the
  // ISO 8859 variants of one bitmap font).
  std::string out = std::to_string(face->num_glyphs);
  // A scalable face ends here with its glyph count alone. The other two tests guard the read of
  // available_sizes[0] below.
  if (FT_IS_SCALABLE(face) || face->num_fixed_sizes <= 0 || face->available_sizes == nullptr)
    return out;
  out += ' ' + std::to_string(face->available_sizes[0].width) + 'x' +
         std::to_string(face->available_sizes[0].height);
  const char* encoding = nullptr;
  const char* registry = nullptr;
  // Succeeds only for faces that carry a BDF-style character set. A bitmap face of 256 glyphs at 8
  // by 16 with registry "ISO8859" and encoding "1" becomes "256 8x16 ISO8859-1".
  if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0)
    out += std::string(" ") + (registry ? registry : "") + "-" + (encoding ? encoding : "");
  return out;
}

std::string face_strike(FT_Library library, const std::string& file, long index) {
  const catalogue::FacePtr face = catalogue::open_face(library, file.c_str(), index);
  return face != nullptr ? face_strike(face.get()) : std::string();
}

// Groups the entries by name_key, then compares face_strike within each group. The pointers kept
// on the way refer to the catalogue's own entries, which must stay put until the result is built.
std::vector<DuplicateFace> duplicate_faces() {
  // Faces are opened only when their names meet another's.
  std::map<std::string, std::vector<const FontEntry*>> by_name;
  // Entries are appended in catalogue order, so within a group an earlier element is the one
  // registered first.
  for (const auto& e : catalogue::entries()) by_name[name_key(e.family, e.style)].push_back(&e);
  catalogue::LibraryPtr library;
  std::vector<std::pair<const FontEntry*, const FontEntry*>> pairs;  // first, again
  for (const auto& [key, faces] : by_name) {
    if (faces.size() < 2) continue;
    if (library == nullptr) library = catalogue::make_library();
    if (library == nullptr) break;
    std::map<std::string, const FontEntry*> first;  // by strike
    for (const FontEntry* e : faces) {
      // emplace leaves an existing strike alone, so `at` is the first face with it. Three equal
      // faces from files A, B and C give the pairs (A, B) and (A, C), not (B, C).
      const auto [at, fresh] = first.emplace(face_strike(library.get(), e->file, e->index), e);
      // Equal faces inside one file, such as those of a collection, are not duplicates: only a
      // second file makes a pair.
      if (!fresh && std::strcmp(at->second->file, e->file) != 0) pairs.emplace_back(at->second, e);
    }
  }
  // In catalogue order of the later face.
  std::map<const FontEntry*, std::size_t> order;
  std::size_t n = 0;
  // by_name runs in order of its keys, so the pairs come out by name; these positions allow
  // sorting them back into catalogue order.
  for (const auto& e : catalogue::entries()) order[&e] = n++;
  std::sort(pairs.begin(), pairs.end(),
            [&](const auto& a, const auto& b) { return order[a.second] < order[b.second]; });
  std::vector<DuplicateFace> out;
  // `a` is the first face and `b` the later one; the order of the values must follow the fields of
  // DuplicateFace.
  for (const auto& [a, b] : pairs) out.push_back({b->family, b->style, a->file, b->file});
  return out;
}

const std::vector<std::string>& generic_names() {
  static const std::vector<std::string> names = {"monospace", "sans", "serif", "opensymbol",
                                                 "zapfdingbats"};
  return names;
}

// Names that differ only in case count as one family, shown in the spelling of its first entry.
std::vector<std::string> installed_families() {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& e : catalogue::entries())
    if (seen.insert(folded(e.family)).second) out.emplace_back(e.family);
  return out;
}

namespace {

// The families of the faces that FreeType reports as fixed-width.
std::vector<std::string> fixed_width_families() {
  const catalogue::LibraryPtr library = catalogue::make_library();
  std::vector<std::string> out;
  if (library == nullptr) return out;
  std::set<std::string> seen;
  for (const auto& e : catalogue::entries()) {
    // Only families already found fixed-width are in `seen`. A family whose first face is
    // proportional is therefore tried again with its next face, and one fixed-width face is enough
    // to list it.
    if (seen.count(folded(e.family)) != 0) continue;
    const catalogue::FacePtr face = catalogue::open_face(library.get(), e.file, e.index);
    if (face != nullptr && FT_IS_FIXED_WIDTH(face.get())) {
      seen.insert(folded(e.family));
      out.emplace_back(e.family);
    }
  }
  return out;
}

std::vector<std::string> families_containing(const char* word) {
  std::vector<std::string> out;
  for (const std::string& f : installed_families())
    if (contains_ignore_case(f.c_str(), word)) out.push_back(f);
  return out;
}

}  // namespace

// Sends the name through the same search as a real request, so the answer follows the catalogue as
// it is now. Candidates are gathered only when that search chooses nothing, since the fixed-width
// list has to open faces.
GenericAnswer resolve_generic(const std::string& name) {
  GenericAnswer a;
  a.name = name;
  // Stays null for a name that belongs to no generic group; generic_hint words its answer
  // differently then.
  a.group = select::generic_group_of(name.c_str(), select::GroupUse::kMatch);
  pattern::PatternPtr request(FcPatternCreate());
  if (request == nullptr) return a;
  FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  // Fills in the properties the request leaves open, as is usual before a fontconfig match, so
  // that the name is judged like an ordinary request.
  FcDefaultSubstitute(request.get());
  // The library's own search, which also says which pass chose.
  if (const auto chosen = select::select_entry(select::request_of(*request))) {
    a.family = chosen->entry->family;
    a.style = chosen->entry->style;
    a.file = chosen->entry->file;
    a.stand_in = chosen->pass == select::Pass::kStandIn;
    return a;
  }
  // Without a group the label is empty and matches none of the cases below, so the candidates stay
  // empty. The same holds for groups other than these three.
  const std::string label = a.group != nullptr ? a.group->name : "";
  if (label == "monospace")
    a.candidates = fixed_width_families();
  else if (label == "symbol")
    a.candidates = families_containing("Symbol");
  else if (label == "dingbats")
    a.candidates = families_containing("Dingbat");
  return a;
}

// Trims only for display and tells in words what was cut. For " Arial  " begin is 1 and end is 6,
// which gives "Arial" in quotes, with one leading blank and 2 trailing blanks.
std::string shown_family(const std::string& family) {
  std::size_t begin = family.find_first_not_of(' ');
  if (begin == std::string::npos) begin = family.size();
  // For a name with nothing but blanks find_last_not_of gives npos, and adding 1 wraps to 0. Then
  // end is not above begin, and substr is asked for no characters.
  const std::size_t end = family.find_last_not_of(' ') + 1;
  std::string out = "\"" + family.substr(begin, end > begin ? end - begin : 0) + "\"";
  const auto blanks = [](std::size_t n, const char* where) {
    return n == 0   ? std::string()
           : n == 1 ? std::string(" with one ") + where + " blank"
                    : " with " + std::to_string(n) + " " + where + " blanks";
  };
  out += blanks(begin, "leading");
  // In a name of blanks only, all of them were already counted as leading; this test keeps them
  // from being told twice.
  if (end > begin) out += blanks(family.size() - end, "trailing");
  return out;
}

// Expects an answer that resolved to nothing: the text states outright that the families are not
// installed and checks none of it again.
std::string generic_hint(const GenericAnswer& a) {
  std::string out = "\"" + a.name + "\"";
  if (a.group != nullptr) {
    out += " stands for the family " + shown_family(a.group->substitute);
    if (a.group->alternative != nullptr) out += " or " + shown_family(a.group->alternative);
    out += ", which is not installed, and no installed family contains \"" + a.name + "\"";
    if (const select::StandIn* row = select::stand_in_of(a.name.c_str())) {
      std::vector<std::string> families;
      // Slots in the row may be null and are passed over.
      for (const char* f : row->families)
        if (f != nullptr) families.emplace_back(f);
      out += ", nor is any family that stands in for it (" + joined(families, 4) + ")";
    }
  } else {
    out += " is no installed family";
  }
  if (a.candidates.empty()) return out + "; 'vornelix list' shows the installed families";
  // "monospace" is the one group whose candidates were chosen by the width of their glyphs and not
  // by a word in the name, so its list gets another heading.
  const bool fixed = a.group != nullptr && std::strcmp(a.group->name, "monospace") == 0;
  out += fixed ? "; installed fixed-width families: " : "; installed families like it: ";
  out += joined(a.candidates) + "; try --family '" + a.candidates.front() + "'";
  return out;
}

// Works in two steps: find the faces whose kept name differs from the one the current language
// chooses, then find the language that explains the kept names. Each name asked for opens the face
// again, so the second step looks only at the renamed ones.
std::optional<LangDrift> lang_drift() {
  const catalogue::LibraryPtr library = catalogue::make_library();
  if (library == nullptr) return std::nullopt;
  struct Renamed {
    const FontEntry* entry;
    std::string now;
  };
  std::vector<Renamed> renamed;
  // The name that `language` chooses for the face, or empty when the face
  // has no record of its own to choose from (FreeType's name, which no LANG
  // changes).
  const auto name_under = [&](const FontEntry& e, catalogue::Language language) {
    const catalogue::FacePtr face = catalogue::open_face(library.get(), e.file, e.index);
    char name[kNameSize] = {};
    if (face == nullptr ||
        catalogue::face_family_name(face.get(), 1, name, kNameSize, language) == 0)
      return std::string();
    return std::string(name);
  };
  const catalogue::Language current = catalogue::preferred_language_now();
  for (const auto& e : catalogue::entries()) {
    std::string now = name_under(e, current);
    // An empty `now` means that no name could be chosen for the face, which is no sign of drift.
    if (!now.empty() && now != e.family) renamed.push_back({&e, std::move(now)});
  }
  if (renamed.empty()) return std::nullopt;
  LangDrift drift;
  drift.renamed = static_cast<int>(renamed.size());
  // The first renamed face in catalogue order serves as the example, with its old and its new
  // name.
  drift.kept = renamed.front().entry->family;
  drift.current = renamed.front().now;
  // The language the cache says the names were read under; a cache from
  // before it kept that is asked which language gives every kept name,
  // plain English (any LANG but the four) first, as it explains the most.
  using catalogue::Language;
  const auto lang_name = [](Language l) -> std::string {
    switch (l) {
      case Language::kNone: return "C";
      case Language::kKorean: return "ko_KR";
      case Language::kJapanese: return "ja_JP";
      case Language::kSimplifiedChinese: return "zh_CN";
      case Language::kTraditionalChinese: return "zh_TW";
    }
    return {};
  };
  // One renamed face with a stored language settles the question, and no further face is opened.
  for (const Renamed& r : renamed) {
    if (const std::optional<Language> stored = catalogue::stored_names_language(*r.entry)) {
      drift.cache_lang = lang_name(*stored);
      return drift;
    }
  }
  for (const Language candidate : {Language::kNone, Language::kJapanese, Language::kKorean,
                                   Language::kSimplifiedChinese, Language::kTraditionalChinese}) {
    // The current language cannot be the answer: every face in `renamed` has a different name
    // under it.
    if (candidate == current) continue;
    bool all = true;
    // A candidate must give the kept name of every renamed face; the first mismatch rules it out.
    // If none passes, cache_lang stays empty and lang_drift_hint says "another LANG".
    for (const Renamed& r : renamed)
      if (name_under(*r.entry, candidate) != r.entry->family) {
        all = false;
        break;
      }
    if (all) {
      drift.cache_lang = lang_name(candidate);
      break;
    }
  }
  return drift;
}

std::string lang_drift_hint(const LangDrift& d) {
  const std::string then = d.cache_lang.empty() ? "another LANG" : "LANG=" + d.cache_lang;
  return "the cache kept family names read under " + then + ": " + std::to_string(d.renamed) +
         (d.renamed == 1 ? " face is" : " faces are") +
         " named otherwise under LANG=" + current_lang() + " (\"" + d.kept + "\" is \"" +
         d.current + "\" now); a request by either name finds them, and 'vornelix cache " +
         "--rebuild' would show the names of LANG=" + current_lang();
}

// Two cases: records kept inside the user profile, where the text also tells why no separate cache
// file was possible, and a cache file of its own. `keeps` starts out true and is cleared only
// where a write is found to be impossible.
CacheFacts cache_facts() {
  CacheFacts f;
  const catalogue::CacheLocation where = catalogue::cache_location();
  if (where.kind == catalogue::CacheKind::kUserProfile) {
    f.in_user = true;
    f.file = user_profile_path().path;
    std::error_code ec;
    f.exists = fs::exists(f.file, ec);
    // check_user_profile asks an existing file's state of the library, and a
    // missing one's directories of the file system: asking creates nothing.
    const bool writable = check_user_profile(true).readiness == Readiness::kReady &&
                          directory_writable(parent_of(f.file));
    // No fccache.ini can be made anywhere; the records go to the user
    // profile, when that may be written.
    std::string places;
    for (const char* v : {"HOME", "TEMP"}) {
      // An empty reason means that the directory itself could be written, so the blame falls on
      // the fccache.ini in it.
      const std::string why = place_refused(v);
      places +=
          (places.empty() ? "" : ", ") +
          (why.empty() ? "the fccache.ini in " + std::string(v) + " is no usable profile" : why);
    }
    std::error_code cwd_ec;
    const std::string cwd = fs::current_path(cwd_ec).string();
    // The loop above has always added HOME and TEMP by now, so the leading comma is right.
    places += ", the current directory (" + cwd + ")" +
              (directory_writable(cwd) ? " holds no usable fccache.ini" : " may not be written");
    // When the user profile takes the records, the reasons gathered above are dropped and `keeps`
    // stays true.
    if (!writable) {
      f.keeps = false;
      f.why_not = places + ", and the user profile " + f.file +
                  " is read-only; every start reads every face again. Set TEMP to a directory "
                  "you may write (TEMP=/tmp), or name a writable profile with --user-profile "
                  "FILE (or USER_INI)";
    }
    return f;
  }
  f.file = posix_name(where.name);
  std::error_code ec;
  // A relative name is completed with the current directory, so that the user sees a full path and
  // parent_of has a directory to find.
  if (!fs::path(f.file).is_absolute()) f.file = (fs::current_path(ec) / f.file).string();
  f.exists = where.kind == catalogue::CacheKind::kExisting;
  // Changing the cache needs both the file and its directory to be writable. A cache that does not
  // exist yet is not tested here.
  if (f.exists && (::access(f.file.c_str(), W_OK) != 0 || !directory_writable(parent_of(f.file)))) {
    f.keeps = false;
    f.why_not = "the cache profile " + f.file +
                " may be read but not changed (the file or its directory is read-only): faces "
                "that it lacks are read at every start. Move it aside, or make it and its "
                "directory writable";
  }
  return f;
}

int cache_records() {
  // Opened for reading, as `profile keys @cache` opens it: a cache or a
  // user profile not there yet is not created, and holds nothing.
  const OpenProfile cache(std::string(kCacheProfileName), false);
  int records = 0;
  // A profile that could not be opened leaves the count at 0. Each key under kCacheApp counts as
  // one record.
  if (cache.ok())
    catalogue::profile_list_keys(cache.handle(), catalogue::kCacheApp).for_each([&](const char*) {
      ++records;
    });
  return records;
}

std::string lang_language() {
  const std::string lang = current_lang();
  // Cuts the encoding and the modifier: "ko_KR.UTF-8" gives "ko_KR" and "de_DE@euro" gives
  // "de_DE". It comes before the test for C, so "C.UTF-8" counts as C too. Without either sign the
  // whole value is kept.
  const std::string language = lang.substr(0, lang.find_first_of(".@"));
  if (language.empty() || language == "C" || language == "POSIX") return {};
  return language;
}

std::vector<ScriptGap> script_gaps(const std::string& language) {
  std::vector<ScriptGap> gaps;
  if (language.empty()) return gaps;
  const std::optional<std::vector<char32_t>> chars = language_characters(language);
  if (!chars || chars->empty()) return gaps;
  // The characters by script; those shared by scripts (digits, marks) are
  // no script of their own.
  std::map<std::string, std::vector<char32_t>> by_script;
  for (const char32_t c : *chars) {
    // Set anew for each character: ICU functions do nothing when handed a status that already
    // holds a failure, so one bad character would spoil all later ones.
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode code = uscript_getScript(static_cast<UChar32>(c), &status);
    if (U_FAILURE(status) || code == USCRIPT_COMMON || code == USCRIPT_INHERITED) continue;
    by_script[uscript_getName(code)].push_back(c);
  }
  if (by_script.empty()) return gaps;
  // Every script in one pass over the faces' coverage.
  std::vector<std::vector<char32_t>> sets;
  // The sets follow the order of by_script. The loop below walks the same map and counts `s`
  // along, so the map must not change in between.
  for (const auto& [script, cps] : by_script) sets.push_back(cps);
  CoverageIndex index(false);
  const std::vector<std::vector<std::size_t>> missing_each = index.missing_counts_each(sets);
  std::size_t s = 0;
  for (const auto& [script, cps] : by_script) {
    const std::vector<std::size_t>& missing = missing_each[s++];
    // Starting at the full count means that only a face drawing at least one of the characters can
    // win, and the earliest wins a tie. For 100 characters and missing counts 100, 40, 40 and 70,
    // best becomes 40 and at becomes 1.
    std::size_t best = cps.size(), at = 0;
    for (std::size_t i = 0; i < missing.size(); ++i)
      if (missing[i] < best) best = missing[i], at = i;
    // Some face draws the whole script, so there is no gap to report.
    if (best == 0) continue;
    ScriptGap gap{script, cps.size(), best, {}};
    // `at` names a face only if best went below the full count; otherwise it is still the initial
    // 0, and best_family stays empty.
    if (best < cps.size()) gap.best_family = index.entry(at).family;
    gaps.push_back(std::move(gap));
  }
  return gaps;
}

}  // namespace vx::cli
