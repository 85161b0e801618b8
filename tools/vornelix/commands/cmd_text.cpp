// `vornelix text` and the coverage listings of `vornelix list`. In order:
// reading TEXT, grapheme clusters and the faces that draw them, then the two
// commands (characters.hpp reads --char values and languages).
#include "commands/cmd_text.hpp"
#include "commands/commands.hpp"
#include "facts/library.hpp"
#include "facts/no_match.hpp"
#include "facts/request.hpp"
#include "facts/selection.hpp"

#include "base/characters.hpp"

#include "base/output.hpp"
#include "base/utf8.hpp"
#include "facts/coverage.hpp"
#include "facts/face_language.hpp"
#include "facts/start.hpp"
#include "facts/style.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

#include <sys/stat.h>

namespace vx::cli {

// ---- Reading TEXT -----------------------------------------------------------

namespace {

// The bytes of a file, or of standard input for "-", whatever their size.
// nullopt, with the reason in `problem`, when it cannot be read.
std::optional<std::string> read_all(const std::string& path, std::string& problem) {
  const bool stdin_ = path == "-";
  std::FILE* f = stdin_ ? stdin : std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    problem = "cannot open " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    if (!stdin_) std::fclose(f);
    problem = path + " is a directory";
    return std::nullopt;
  }
  std::string out;
  std::vector<char> chunk(1 << 16);
  std::size_t n = 0;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0) out.append(chunk.data(), n);
  const bool failed = std::ferror(f) != 0;
  const int err = errno;
  if (!stdin_) std::fclose(f);
  if (failed) {
    problem = "cannot read " + (stdin_ ? std::string("standard input") : path) + ": " +
              std::strerror(err);
    return std::nullopt;
  }
  return out;
}

}  // namespace

// ---- Clusters and the faces that draw them ----------------------------------

namespace {

bool unassigned(char32_t cp) { return u_charType(static_cast<UChar32>(cp)) == U_UNASSIGNED; }
bool private_use(char32_t cp) { return u_charType(static_cast<UChar32>(cp)) == U_PRIVATE_USE_CHAR; }

// Starts the library for a command that needs installed faces. kFound when
// there are some; otherwise `none` is printed for --json, the reason on
// standard error, and the exit status returned.
int start_with_faces(bool json, const char* none) {
  int status = start_library();
  if (status == kFound && entry_count() == 0) {
    hint_if_empty_catalogue();
    status = kNothing;
  }
  if (status != kFound && json) std::puts(none);
  return status;
}

// How a run's face was found.
enum class ChosenBy { kMatch, kFamily, kFallback, kEmoji, kNone };

const char* chosen_word(ChosenBy by) {
  switch (by) {
    case ChosenBy::kMatch: return "match";
    case ChosenBy::kFamily: return "same family";
    case ChosenBy::kFallback: return "fallback";
    case ChosenBy::kEmoji: return "colour emoji";
    case ChosenBy::kNone: break;
  }
  return "none";
}

struct Choice {
  std::optional<std::size_t> face;
  ChosenBy by = ChosenBy::kNone;
  friend bool operator==(const Choice&, const Choice&) = default;
};

// Entry positions ordered by style score, best first, catalogue order
// among equals.
std::vector<std::size_t> by_score(std::vector<std::size_t> faces, const CoverageIndex& index,
                                  const StyleRequest& r) {
  std::vector<int> score(index.size(), 0);
  for (std::size_t i : faces) score[i] = style_score(r, index.entry(i));
  std::stable_sort(faces.begin(), faces.end(),
                   [&](std::size_t a, std::size_t b) { return score[a] > score[b]; });
  return faces;
}

// The kinds of need, for ranking faces.
enum NeedKind : int {
  kPlain,      // text presentation: faces that are not colour faces first
  kEmoji,      // emoji presentation: colour faces first
  kEastAsian,  // Han and its neighbours with a language: faces made for it first
  kKinds
};

int need_kind(const Cluster& c, bool have_language) {
  if (c.presentation == Presentation::kEmoji) return kEmoji;
  if (c.east_asian && have_language) return kEastAsian;
  return kPlain;
}

// The distinct needs of a text's clusters (a text of a million characters
// has a few thousand distinct ones), and where each cluster is with the index
// of its need: what is kept of a text, in linear time and little memory.
struct Needs {
  struct At {
    std::size_t offset, length, need;
  };
  std::vector<Need> needs;
  std::vector<At> clusters;
};

std::optional<Needs> needs_of(const std::string& text, bool have_language) {
  Needs out;
  std::unordered_map<std::u32string, std::size_t> seen;
  std::u32string key;
  const bool ok = for_each_cluster(text, [&](Cluster& c) {
    const int kind = need_kind(c, have_language);
    key.assign(1, static_cast<char32_t>(kind));
    for (const std::vector<char32_t>& form : c.forms) {
      key.append(form.begin(), form.end());
      key.push_back(0xFFFFFFFF);  // no code point: ends a form
    }
    auto it = seen.find(key);
    if (it == seen.end()) {
      it = seen.emplace(key, out.needs.size()).first;
      out.needs.push_back({std::move(c.forms), kind});
    }
    out.clusters.push_back({c.offset, c.length, it->second});
  });
  if (!ok || out.clusters.empty()) return std::nullopt;
  return out;
}

// The face for each need: a colour face for emoji presentation when one draws
// it (the first in the order below); otherwise the matched face when it draws
// it, else the best of the other faces of its family, then of every face of
// the catalogue, each group in style-score order. Within a group a face of
// the request's language goes first for East Asian needs, and colour faces go
// last for text.
std::vector<Choice> choose_faces(const std::vector<Need>& needs, CoverageIndex& index,
                                 const StyleRequest& request, std::optional<std::size_t> matched,
                                 const std::string& lang) {
  std::vector<Choice> choices(needs.size());
  const CoverageIndex::Rank rank = [&lang](int kind, const FaceLanguage& l) {
    switch (kind) {
      case kEmoji: return l.color ? 0 : 1;
      case kEastAsian: return language_rank(l, lang) + (l.color ? 4 : 0);
      default: return l.color ? 1 : 0;
    }
  };

  // The three groups of faces, in order.
  std::vector<bool> tried(index.size(), false);
  std::vector<std::pair<std::vector<std::size_t>, ChosenBy>> groups;
  if (matched) {
    groups.push_back({{*matched}, ChosenBy::kMatch});
    tried[*matched] = true;
    std::vector<std::size_t> family;
    const char* name = index.entry(*matched).family;
    for (std::size_t i = 0; i < index.size(); ++i)
      if (!tried[i] && equal_ignore_case(index.entry(i).family, name))
        family.push_back(i), tried[i] = true;
    groups.push_back({by_score(std::move(family), index, request), ChosenBy::kFamily});
  }
  std::vector<std::size_t> rest;
  for (std::size_t i = 0; i < index.size(); ++i)
    if (!tried[i]) rest.push_back(i);
  groups.push_back({by_score(std::move(rest), index, request), ChosenBy::kFallback});

  std::vector<std::size_t> open;
  // Emoji first, along every group at once: only a colour face will do here.
  for (std::size_t n = 0; n < needs.size(); ++n)
    if (needs[n].kind == kEmoji) open.push_back(n);
  if (!open.empty()) {
    std::vector<std::size_t> all;
    for (const auto& g : groups) all.insert(all.end(), g.first.begin(), g.first.end());
    std::vector<Need> asked;
    for (std::size_t n : open) asked.push_back(needs[n]);
    const CoverageIndex::Rank colour_only = [](int, const FaceLanguage& l) {
      return l.color ? 0 : 1000;
    };
    const auto found = index.best_drawing_each(all, asked, kKinds, colour_only);
    for (std::size_t k = 0; k < open.size(); ++k)
      if (found[k] && index.language(*found[k]).color)
        choices[open[k]] = {found[k], ChosenBy::kEmoji};
  }

  open.clear();
  for (std::size_t n = 0; n < needs.size(); ++n)
    if (!choices[n].face) open.push_back(n);
  for (const auto& [order, by] : groups) {
    if (open.empty()) break;
    if (order.empty()) continue;
    std::vector<Need> asked;
    for (std::size_t n : open) asked.push_back(needs[n]);
    const auto found = index.best_drawing_each(order, asked, kKinds, rank);
    std::vector<std::size_t> still;
    for (std::size_t k = 0; k < open.size(); ++k) {
      if (found[k])
        choices[open[k]] = {found[k], by};
      else
        still.push_back(open[k]);
    }
    open = std::move(still);
  }
  return choices;
}

FaceRow face_row(const FontEntry& e) {
  FaceRow r;
  r.family = e.family;
  r.style = e.style;
  r.file = e.file;
  r.index = static_cast<int>(e.index);
  describe_row(r);
  return r;
}

// A span of clusters with the same face (or of clusters no face draws):
// what `text` calls a run in its output.
struct FaceSpan {
  std::size_t offset, length;
  Choice choice;
  std::vector<char32_t> needed;  // for a run no face draws: what its clusters need
  bool east_asian = false;       // it holds a cluster ranked by language
};

// The code points of the run's text (valid UTF-8).
std::vector<char32_t> run_code_points(const std::string& text, const FaceSpan& run) {
  std::vector<char32_t> out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = run.offset; i < run.offset + run.length;) {
    char32_t cp = 0;
    const std::size_t n = utf8_char(bytes + i, text.size() - i, cp);
    if (n == 0) break;
    out.push_back(cp);
    i += n;
  }
  return out;
}

// The run's text for a line: quoted, with characters that show nothing
// (controls, joiners) and quotes as escapes.
std::string shown_text(const std::vector<char32_t>& cps) {
  std::string out = "\"";
  for (char32_t cp : cps) {
    if (cp == '"' || cp == '\\')
      out += '\\', out += static_cast<char>(cp);
    else if (!needs_glyph(cp))
      out += "<" + code_point_name(cp) + ">";
    else
      append_utf8(out, cp);
  }
  return out + "\"";
}

// "U+0378 (unassigned), U+E000 (private use)" for the characters of note,
// or of every character with `all`.
std::string noted(const std::vector<char32_t>& cps, bool all) {
  std::string out;
  for (char32_t cp : cps) {
    const char* kind = unassigned(cp) ? "unassigned" : private_use(cp) ? "private use" : nullptr;
    if (kind == nullptr && !all) continue;
    if (!out.empty()) out += ", ";
    out += code_point_name(cp);
    if (kind != nullptr) out += std::string(" (") + kind + ")";
  }
  return out;
}

std::string json_code_points(const std::vector<char32_t>& cps, bool (*keep)(char32_t)) {
  std::string out = "[";
  for (char32_t cp : cps) {
    if (keep != nullptr && !keep(cp)) continue;
    if (out.size() > 1) out += ", ";
    out += "\"" + code_point_name(cp) + "\"";
  }
  return out + "]";
}

// "1 grapheme cluster", "3 grapheme clusters".
std::string clusters_word(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " grapheme cluster" : " grapheme clusters");
}

constexpr const char* kTextHelp = R"(usage: vornelix text TEXT [match's options] [--json]
       vornelix text - [options]          (TEXT from standard input)
       vornelix text --file FILE [options] (TEXT from FILE; - for standard input)

Splits TEXT (UTF-8, any length) into grapheme clusters (what a reader counts
as one character: a letter with its accents, an emoji sequence) and tells,
run by run, which installed face draws it. A face draws a cluster when its
character map has every character of it, or of its composed (NFC) or
decomposed (NFD) form, as a shaper would use them. Controls and
default-ignorable characters (joiners, variation selectors, tags) need no
glyph: they are never counted as missing, here or in `list`.
For each cluster:
  0. emoji presentation (U+FE0F, a ZWJ, skin-tone, flag, keycap or tag
     sequence, or a character ICU gives emoji presentation) goes first to a
     colour face (CBDT, sbix, COLR or SVG tables) that draws it;
  1. the face `vornelix match` chooses for the request, when it draws it;
  2. else the best of the other faces of that family that draws it;
  3. else the best of all the other installed faces that draws it.
Within 2 and 3 the faces are ranked by the match's style score (the weight
counts twice, the slant once), catalogue (registration) order among equals;
before that, for Han, kana, Hangul, bopomofo and CJK punctuation, a face made
for the language (--lang, else LANG: zh-CN, zh-TW, zh-HK, ja, ko, as its
family name's tag, its name table or its code pages say) goes first, and for
text presentation (U+FE0E, or no emoji presentation) colour faces go last.
When match finds no face (without --family, or for a family that is not
installed) every cluster takes step 3, and a --family that resolves to
nothing is said on standard error.
Clusters that no installed face draws are reported with the code points
they need; unassigned and private-use characters are named as such.

The request options are those of match: --family, --style, --weight,
--bold, --slant, --italic, --lang, --pixelsize, --size, --no-outline.
Plain output is one run per line: the quoted text, the face (family /
style), its file and face index, and how it was chosen (match, same family,
fallback, colour emoji; ", made for ja" when the face's language decided). --json prints one object with the matched face and
the runs. The characters and language of each face are kept in the cache
profile; a face is read again only when its file changes.
exit status: 0 every cluster drawn, 1 some cluster no installed face draws,
2 usage error (TEXT that is empty or not valid UTF-8, which names the byte
offset; a FILE that cannot be read)
)";

}  // namespace

int cmd_text(Args& args) {
  if (args.help()) return std::fputs(kTextHelp, stdout), kFound;
  const bool json = args.flag("--json");
  const std::optional<std::string> file = args.value("--file");
  PatternPtr request(read_request(args));
  if (request == nullptr) return kUsage;
  const std::vector<std::string> words = args.positional();
  if (!args.error().empty()) return fail(args.error());
  std::string text, what = "TEXT";
  if (file) {
    if (!words.empty()) return fail("text takes TEXT or --file FILE, not both (see --help)");
    std::string problem;
    std::optional<std::string> read = read_all(*file, problem);
    if (!read) return fail(problem);
    text = std::move(*read);
    what = *file == "-" ? "standard input" : *file;
  } else {
    if (words.size() != 1) return fail("text takes exactly one TEXT (see --help)");
    if (words[0] == "-") {
      std::string problem;
      std::optional<std::string> read = read_all("-", problem);
      if (!read) return fail(problem);
      text = std::move(*read);
      what = "standard input";
    } else {
      text = words[0];
    }
  }
  if (const std::optional<std::string> problem = text_input_problem(what, text))
    return fail(*problem);

  // The language for East Asian text: --lang, else LANG.
  std::string lang;
  if (const std::string asked = request_language(*request); !asked.empty())
    lang = language_of_tag(asked);
  else if (const char* env = env_lang())
    lang = language_of_tag(env);
  const std::optional<Needs> split = needs_of(text, east_asian_language(lang));
  if (!split) return fail("out of memory while splitting " + what + " into characters");
  const Needs& needs = *split;

  if (const int status = start_with_faces(json, "null"); status != kFound) return status;
  const StyleRequest r = style_request_of(*request);
  CoverageIndex index;
  std::optional<std::size_t> matched;
  if (const FontEntry* selected = matched_entry(r)) matched = index.position_of(selected);
  FcChar8* family = nullptr;
  const bool named_family =
      FcPatternGetString(request.get(), FC_FAMILY, 0, &family) == FcResultMatch &&
      family != nullptr;
  const std::vector<Choice> need_choices = choose_faces(needs.needs, index, r, matched, lang);
  (void)index.save();

  std::vector<FaceSpan> runs;
  std::size_t undrawn = 0;
  std::vector<char32_t> undrawn_cps;
  for (const Needs::At& c : needs.clusters) {
    const Choice& choice = need_choices[c.need];
    if (!runs.empty() && runs.back().choice == choice)
      runs.back().length += c.length;
    else
      runs.push_back({c.offset, c.length, choice, {}, false});
    runs.back().east_asian = runs.back().east_asian || needs.needs[c.need].kind == kEastAsian;
    if (!choice.face) {
      ++undrawn;
      const std::vector<char32_t>& given = needs.needs[c.need].forms.front();
      undrawn_cps.insert(undrawn_cps.end(), given.begin(), given.end());
      runs.back().needed.insert(runs.back().needed.end(), given.begin(), given.end());
    }
  }
  if (json) {
    std::string out = "{\"match\": ";
    out += matched ? json_object(face_row(index.entry(*matched))) : "null";
    out += ", \"runs\": [";
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const FaceSpan& run = runs[k];
      const std::vector<char32_t> cps = run_code_points(text, run);
      if (k > 0) out += ", ";
      out += "{\"text\": " + json_string(text.substr(run.offset, run.length)) +
             ", \"offset\": " + std::to_string(run.offset) +
             ", \"length\": " + std::to_string(run.length) +
             ", \"code_points\": " + json_code_points(cps, nullptr) + ", \"face\": " +
             (run.choice.face ? json_object(face_row(index.entry(*run.choice.face))) : "null") +
             ", \"chosen_by\": " +
             (run.choice.face ? "\"" + std::string(chosen_word(run.choice.by)) + "\"" : "null") +
             ", \"unassigned\": " + json_code_points(cps, unassigned) +
             ", \"private_use\": " + json_code_points(cps, private_use) + "}";
    }
    out += "]}";
    std::puts(out.c_str());
  } else {
    std::string out;
    for (const FaceSpan& run : runs) {
      const std::vector<char32_t> cps = run_code_points(text, run);
      out += shown_text(cps) + "  ";
      if (run.choice.face) {
        const FontEntry& e = index.entry(*run.choice.face);
        out += std::string(e.family) + " / " + e.style + "  " + e.file + " #" +
               std::to_string(e.index) + "  " + chosen_word(run.choice.by);
        // Say why a face of the language was taken.
        if (run.east_asian && face_made_for(index.language(*run.choice.face)) == lang)
          out += ", made for " + lang;
        if (const std::string n = noted(cps, false); !n.empty()) out += "  (" + n + ")";
      } else {
        out += "no installed face draws " + noted(run.needed, true);
      }
      out += '\n';
    }
    std::fputs(out.c_str(), stdout);
  }
  if (named_family && !matched) {
    // The request's family gave nothing: say so, and what was used.
    std::string used;
    std::vector<std::string> seen;
    for (const FaceSpan& run : runs)
      if (run.choice.face) {
        const std::string name = index.entry(*run.choice.face).family;
        if (std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
      }
    for (std::size_t k = 0; k < seen.size() && k < 3; ++k) used += (k == 0 ? "" : ", ") + seen[k];
    if (seen.size() > 3) used += " and " + std::to_string(seen.size() - 3) + " more";
    std::fprintf(stderr, "vornelix: the family \"%s\" resolves to no installed face (%s); %s\n",
                 reinterpret_cast<const char*>(family),
                 no_match_reason(request.get(), false).c_str(),
                 used.empty() ? "no fallback face draws the text either"
                              : ("the text went to fallback faces instead: " + used).c_str());
  }
  if (undrawn == 0) return kFound;
  std::sort(undrawn_cps.begin(), undrawn_cps.end());
  undrawn_cps.erase(std::unique(undrawn_cps.begin(), undrawn_cps.end()), undrawn_cps.end());
  const std::size_t distinct = undrawn_cps.size();
  std::string listed;
  if (distinct > 24) {  // the first ones; the lines above name every one
    undrawn_cps.resize(24);
    listed = noted(undrawn_cps, true) + ", ...";
  } else {
    listed = noted(undrawn_cps, true);
  }
  return nothing("no installed face draws " + std::to_string(undrawn) + " of the " +
                 clusters_word(needs.clusters.size()) +
                 " (characters as a reader counts them) of " + what + "; they need " +
                 std::to_string(distinct) +
                 (distinct == 1 ? " code point: " : " distinct code points: ") + listed +
                 "; 'vornelix fonts add DIR' registers more fonts");
}

// ---- list --char, --text, --lang --------------------------------------------

namespace {

// "U+0065 U+0301" for a need's form as given.
std::string need_name(const Need& n) {
  std::string out;
  for (char32_t cp : n.forms.front()) out += (out.empty() ? "" : " ") + code_point_name(cp);
  return out;
}

}  // namespace

int list_covering(const std::optional<std::string>& family, const std::vector<Need>& items,
                  const std::string& what, bool json, const std::string& remark,
                  const std::string& lang) {
  PatternPtr request(FcPatternCreate());
  if (request == nullptr) return fail("out of memory");
  if (family)
    FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family->c_str()));
  if (const int status = start_with_faces(json, "[]"); status != kFound) return status;
  const FontSetPtr set(FcFontList(nullptr, request.get(), nullptr));
  if (set == nullptr) return fail("out of memory");
  CoverageIndex index;
  const std::vector<std::size_t> missing = index.missing_needs(items);

  // The listed faces in catalogue order, with what each lacks.
  struct Listed {
    std::size_t at, missing;
  };
  std::vector<Listed> listed;
  for (int i = 0; i < set->nfont; ++i)
    if (const auto at = index.position_of(set->fonts[i]->entry))
      listed.push_back({*at, missing[*at]});
  if (listed.empty()) {
    (void)index.save();
    if (json) std::puts("[]");
    return nothing(list_no_match_reason(family));
  }
  std::vector<Listed> full;
  for (const Listed& l : listed)
    if (l.missing == 0) full.push_back(l);
  const std::string count =
      std::to_string(items.size()) + (items.size() == 1 ? " character" : " characters");
  if (!full.empty()) {
    // For East Asian characters, the faces made for the language first.
    const bool east_asian =
        std::any_of(items.begin(), items.end(), [](const Need& n) { return n.kind == kEastAsian; });
    if (east_asian) {
      std::vector<int> rank(full.size());
      for (std::size_t k = 0; k < full.size(); ++k)
        rank[k] = language_rank(index.language(full[k].at), lang);
      std::vector<std::size_t> order(full.size());
      for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return rank[a] < rank[b]; });
      std::vector<Listed> sorted;
      for (std::size_t k : order) sorted.push_back(full[k]);
      full = std::move(sorted);
    }
    (void)index.save();
    std::vector<FaceRow> rows;
    for (const Listed& l : full) rows.push_back(face_row(index.entry(l.at)));
    if (json)
      print_json(rows, true);
    else
      print_table(rows, "FAMILY (CATALOGUE)");
    if (east_asian) note("faces made for " + lang + " come first (--lang, else LANG)");
    if (!remark.empty()) note(remark);
    return kFound;
  }

  // None draws them all: the closest few, fewest missing first.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const Listed& a, const Listed& b) { return a.missing < b.missing; });
  const std::string where = family ? " of a family containing \"" + *family + "\"" : std::string();
  if (listed.front().missing == items.size()) {
    // Not even one of them: a list of faces that lack them all would mislead.
    (void)index.save();
    if (json) std::puts("[]");
    return nothing("no installed face" + where + " draws any of " + what +
                   (remark.empty() ? "" : " (" + remark + ")") +
                   "; 'vornelix fonts add DIR' registers more fonts");
  }
  listed.resize(std::min<std::size_t>(listed.size(), 5));
  if (json) {
    std::string out = "[";
    for (std::size_t k = 0; k < listed.size(); ++k) {
      if (k > 0) out += ", ";
      out += json_object(face_row(index.entry(listed[k].at)),
                         {{"missing", std::to_string(listed[k].missing)}});
    }
    std::puts((out + "]").c_str());
  } else {
    std::printf("no face draws all %s; the closest:\n", count.c_str());
    for (const Listed& l : listed) {
      const FontEntry& e = index.entry(l.at);
      std::string lacks;
      if (items.size() <= 8) {
        // Name what it lacks when the list is short enough to read.
        const Coverage& c = index.coverage(l.at);
        for (const Need& n : items)
          if (!c.draws(n)) lacks += (lacks.empty() ? " (" : ", ") + need_name(n);
        if (!lacks.empty()) lacks += ")";
      }
      std::printf("  %s / %s  %s #%u  lacks %zu of %zu%s\n", e.family, e.style, e.file, e.index,
                  l.missing, items.size(), lacks.c_str());
    }
  }
  (void)index.save();
  return nothing("no installed face" + where + " draws all of " + what + "; the closest lacks " +
                 std::to_string(listed.front().missing) + " of " + count +
                 (remark.empty() ? "" : " (" + remark + ")"));
}

int list_by_characters(const std::optional<std::string>& family,
                       const std::vector<std::string>& char_values,
                       const std::optional<std::string>& text,
                       const std::optional<std::string>& lang, bool json) {
  // The language for East Asian characters: --lang, else LANG.
  std::string language;
  if (lang)
    language = language_of_tag(*lang);
  else if (const char* env = env_lang())
    language = language_of_tag(env);
  const bool have_language = east_asian_language(language);

  std::vector<Need> items;
  std::vector<std::string> what;
  std::vector<char32_t> no_glyph, asked;  // characters given that need no glyph; all given
  const auto add_char = [&](char32_t cp) {
    asked.push_back(cp);
    if (!needs_glyph(cp)) return no_glyph.push_back(cp);
    items.push_back({{{cp}}, kPlain});
  };
  for (const std::string& v : char_values) {
    const std::optional<char32_t> cp = parse_char(v);
    if (!cp) return fail(char_problem(v));
    add_char(*cp);
    what.push_back(code_point_name(*cp));
  }
  if (text) {
    if (const std::optional<std::string> problem = text_input_problem("--text", *text))
      return fail(*problem);
    for (const Cluster& c : clusters_of(*text)) {
      asked.insert(asked.end(), c.cps.begin(), c.cps.end());
      for (char32_t cp : c.cps)
        if (!needs_glyph(cp)) no_glyph.push_back(cp);
      if (c.needed.empty()) continue;
      items.push_back({c.forms, need_kind(c, have_language)});
    }
    what.push_back("the characters of the text");
  }
  if (lang) {
    const auto cps = language_characters(*lang);
    if (!cps)
      return fail("ICU's locale data knows no standard characters of the language '" + *lang +
                  "' (try a code such as ko, ja, ru or pt_BR)");
    for (char32_t cp : *cps)
      if (needs_glyph(cp)) items.push_back({{{cp}}, kPlain});
    what.push_back("the " + std::to_string(cps->size()) + " standard characters of " + *lang);
  }
  // East Asian single characters rank faces by language as text's clusters do.
  for (Need& n : items)
    if (n.kind == kPlain && have_language && n.forms.size() == 1 && n.forms[0].size() == 1) {
      std::string one;
      append_utf8(one, n.forms[0][0]);
      const std::vector<Cluster> c = clusters_of(one);
      if (!c.empty() && c.front().east_asian) n.kind = kEastAsian;
    }
  // Each distinct item once.
  std::sort(items.begin(), items.end(), [](const Need& a, const Need& b) {
    return a.forms != b.forms ? a.forms < b.forms : a.kind < b.kind;
  });
  items.erase(std::unique(items.begin(), items.end(),
                          [](const Need& a, const Need& b) { return a.forms == b.forms; }),
              items.end());
  std::sort(no_glyph.begin(), no_glyph.end());
  no_glyph.erase(std::unique(no_glyph.begin(), no_glyph.end()), no_glyph.end());
  std::string skipped;
  for (char32_t cp : no_glyph) skipped += (skipped.empty() ? "" : ", ") + code_point_name(cp);
  const std::string why_skipped =
      " needs no glyph of its own (controls and default-ignorable characters such as joiners "
      "and variation selectors are drawn by every face)";
  if (items.empty())
    return fail(skipped.empty() ? "--text holds no character that needs a glyph"
                                : skipped + why_skipped + "; give a character that needs one");
  std::string described;
  for (std::size_t i = 0; i < what.size(); ++i)
    described += (i == 0 ? "" : i + 1 == what.size() ? " and " : ", ") + what[i];
  // Named, as such a character is rarely what was meant.
  std::sort(asked.begin(), asked.end());
  asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
  std::string remark;
  if (const std::string odd = noted(asked, false); !odd.empty()) remark = "asked for " + odd;
  if (!skipped.empty())
    remark += (remark.empty() ? "" : "; ") + skipped + why_skipped + ", so it is not asked for";
  return list_covering(family, items, described, json, remark, language);
}

}  // namespace vx::cli
