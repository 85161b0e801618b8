// `vornelix text` and the coverage listings of `vornelix list`. In order:
// reading TEXT, grapheme clusters and the faces that draw them, then the two
// commands (characters.hpp reads --char values and languages).
#include "commands/cmd_text.hpp"
#include "base/char_notes.hpp"
#include "commands/commands.hpp"
#include "facts/library.hpp"
#include "facts/no_match.hpp"
#include "facts/request.hpp"
#include "facts/selection.hpp"
#include "facts/text_faces.hpp"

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
  // A file whose own name is "-" can still be read through a path such as "./-", since the
  // comparison is with the bare "-".
  const bool stdin_ = path == "-";
  std::FILE* f = stdin_ ? stdin : std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    problem = "cannot open " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  // Opening a directory for reading can succeed on Unix and fail only at the first read, so it is
  // caught here with a plainer message. If fstat itself fails, that is no error: the read goes
  // ahead and reports its own trouble.
  if (::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    if (!stdin_) std::fclose(f);
    problem = path + " is a directory";
    return std::nullopt;
  }
  std::string out;
  // The chunk of 64 KiB lives on the heap and is reused for each read. Short reads from a pipe are
  // fine, because exactly the n bytes received are appended.
  std::vector<char> chunk(1 << 16);
  std::size_t n = 0;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0) out.append(chunk.data(), n);
  // A count of 0 ends the loop at the end of the file and on an error alike; ferror tells them
  // apart. The flag and errno are taken before fclose, which closes the stream and may change
  // errno.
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

// A span of clusters with the same face (or of clusters no face draws):
// what `text` calls a run in its output.
struct FaceSpan {
  // Both count bytes in the text, not characters. Merging adds lengths and leaves the offset
  // alone, so a run is right only while its clusters follow one another without gaps.
  std::size_t offset, length;
  // Its face is a position in the CoverageIndex, and is empty when no installed face draws the
  // run.
  Choice choice;
  // Each cluster appends its code points, so a code point can stand here more than once.
  std::vector<char32_t> needed;  // for a run no face draws: what its clusters need
  // Plain output names the language only when this is set; otherwise a Latin run drawn by a
  // Japanese face under --lang ja would be marked as made for ja too.
  bool east_asian = false;       // it holds a cluster ranked by language
};

// The code points of the run's text (valid UTF-8).
std::vector<char32_t> run_code_points(const std::string& text, const FaceSpan& run) {
  std::vector<char32_t> out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  // The bound is the run's end, while the decoder is given all bytes up to the end of the text. A
  // return of 0 would leave i where it is, so the loop stops there instead of spinning.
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
    // The backslash is escaped as well as the quote, so that a backslash in the text cannot be
    // taken for the start of an escape. Both are ASCII, which makes the cast to char lossless.
    if (cp == '"' || cp == '\\')
      out += '\\', out += static_cast<char>(cp);
    else if (!needs_glyph(cp))
      out += "<" + code_point_name(cp) + ">";
    else
      append_utf8(out, cp);
  }
  return out + "\"";
}

// Writes the code points as a JSON array of names. With a null keep all of them go in; otherwise
// just those for which keep returns true, and "[]" when there are none.
std::string json_code_points(const std::vector<char32_t>& cps, bool (*keep)(char32_t)) {
  std::string out = "[";
  for (char32_t cp : cps) {
    if (keep != nullptr && !keep(cp)) continue;
    // A size above 1 means something already follows the opening bracket. Testing the output
    // rather than the position avoids a leading comma when keep drops the first code points.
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

// Works in stages: settle the arguments and the text, split the text into clusters, choose a face
// for each need the clusters point to, merge neighbours with equal choices into runs, then print.
// The exit status comes from the clusters left undrawn.
int cmd_text(Args& args) {
  if (args.help()) return std::fputs(kTextHelp, stdout), kFound;
  const bool json = args.flag("--json");
  const std::optional<std::string> file = args.value("--file");
  PatternPtr request(read_request(args));
  if (request == nullptr) return kUsage;
  const std::vector<std::string> words = args.positional();
  // The error is looked at after the options have been read, so that a complaint from any of those
  // reads is seen before a file or standard input is touched.
  if (!args.error().empty()) return fail(args.error());
  std::string text, what = "TEXT";
  if (file) {
    if (!words.empty()) return fail("text takes TEXT or --file FILE, not both (see --help)");
    std::string problem;
    std::optional<std::string> read = read_all(*file, problem);
    if (!read) return fail(problem);
    text = std::move(*read);
    // This name is used in the messages below, so that they speak of the real source instead of
    // TEXT.
    what = *file == "-" ? "standard input" : *file;
  } else {
    // An unquoted text of several words is refused: `vornelix text good day` arrives as two words.
    // With none given, standard input is not read silently; that takes "-".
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
  // Everything after this relies on valid UTF-8, run_code_points included. Checking before the
  // library starts also spares a usage error that work.
  if (const std::optional<std::string> problem = text_input_problem(what, text))
    return fail(*problem);

  // The language for East Asian text: --lang, else LANG.
  std::string lang;
  // LANG is consulted only when the request names no language; whatever language_of_tag makes of
  // --lang stands, even if it is empty.
  if (const std::string asked = request_language(*request); !asked.empty())
    lang = language_of_tag(asked);
  else if (const char* env = env_lang())
    lang = language_of_tag(env);
  const std::optional<Needs> split = needs_of(text, east_asian_language(lang));
  if (!split) return fail("out of memory while splitting " + what + " into characters");
  // This refers into split, which must therefore stay alive and unchanged to the end of the
  // function.
  const Needs& needs = *split;

  if (const int status = start_with_faces(json, "null"); status != kFound) return status;
  const StyleRequest r = style_request_of(*request);
  CoverageIndex index;
  std::optional<std::size_t> matched;
  // When match finds nothing, matched stays empty; the choice below, the JSON and the message
  // about the family all depend on telling that case apart.
  if (const FontEntry* selected = matched_entry(r)) matched = index.position_of(selected);
  FcChar8* family = nullptr;
  // The string belongs to the request pattern, not to this function, so request must outlive the
  // message on standard error that prints it. Only the first family of the request is looked at.
  const bool named_family =
      FcPatternGetString(request.get(), FC_FAMILY, 0, &family) == FcResultMatch &&
      family != nullptr;
  // The result runs parallel to needs.needs: a cluster finds its choice through its need index, so
  // clusters sharing a need share one decision. A failure to save the index afterwards is ignored,
  // as the choices are already made.
  const std::vector<Choice> need_choices = choose_faces(needs.needs, index, r, matched, lang);
  (void)index.save();

  std::vector<FaceSpan> runs;
  std::size_t undrawn = 0;
  std::vector<char32_t> undrawn_cps;
  for (const Needs::At& c : needs.clusters) {
    const Choice& choice = need_choices[c.need];
    // Only neighbours merge, which keeps the runs in text order: clusters drawn by faces A, A, B,
    // A give three runs, A, B and A.
    if (!runs.empty() && runs.back().choice == choice)
      runs.back().length += c.length;
    else
      runs.push_back({c.offset, c.length, choice, {}, false});
    // Whichever branch ran, the last run now holds this cluster. One cluster of this kind marks
    // the whole run.
    runs.back().east_asian = runs.back().east_asian || needs.needs[c.need].kind == kEastAsian;
    if (!choice.face) {
      ++undrawn;
      // Just the first form is reported, not the alternatives that were also tried, and each need
      // must hold at least one form.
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
      // Offset and length are in bytes. For "aé日", with "é" as one code point, if one face draws
      // the first two and another the third, the runs are offset 0, length 3 (1 + 2 bytes) and
      // offset 3, length 3.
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
  // This goes to standard error, which keeps the JSON on standard output parseable. It does not
  // alter the exit status: if fallback faces draw everything, the command still returns kFound.
  if (named_family && !matched) {
    // The request's family gave nothing: say so, and what was used.
    std::string used;
    // Families are kept in order of first use, each once, however many runs or styles of it were
    // used.
    std::vector<std::string> seen;
    for (const FaceSpan& run : runs)
      if (run.choice.face) {
        const std::string name = index.entry(*run.choice.face).family;
        if (std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
      }
    // With five families, three are named and " and 2 more" follows.
    for (std::size_t k = 0; k < seen.size() && k < 3; ++k) used += (k == 0 ? "" : ", ") + seen[k];
    if (seen.size() > 3) used += " and " + std::to_string(seen.size() - 3) + " more";
    std::fprintf(stderr, "vornelix: the family \"%s\" resolves to no installed face (%s); %s\n",
                 reinterpret_cast<const char*>(family),
                 no_match_reason(request.get(), false).c_str(),
                 used.empty() ? "no fallback face draws the text either"
                              : ("the text went to fallback faces instead: " + used).c_str());
  }
  if (undrawn == 0) return kFound;
  // Sorting comes first because std::unique removes only adjacent duplicates.
  std::sort(undrawn_cps.begin(), undrawn_cps.end());
  undrawn_cps.erase(std::unique(undrawn_cps.begin(), undrawn_cps.end()), undrawn_cps.end());
  // Taken before the list is cut, so the message gives the full count: with 30 distinct code
  // points it says 30 and lists 24.
  const std::size_t distinct = undrawn_cps.size();
  std::string listed;
  if (distinct > 24) {  // the first ones; the lines above name every one
    undrawn_cps.resize(24);
    listed = noted(undrawn_cps, true) + ", ...";
  } else {
    listed = noted(undrawn_cps, true);
  }
  // Clusters are counted each time they occur, code points once: the same undrawable letter three
  // times is 3 clusters but 1 code point.
  return nothing("no installed face draws " + std::to_string(undrawn) + " of the " +
                 clusters_word(needs.clusters.size()) +
                 " (characters as a reader counts them) of " + what + "; they need " +
                 std::to_string(distinct) +
                 (distinct == 1 ? " code point: " : " distinct code points: ") + listed +
                 "; 'vornelix fonts add DIR' registers more fonts");
}

namespace {

// Just the options that belong to this command; those read by read_request come from
// kRequestOptions in the table below. The names must match what cmd_text asks args for.
constexpr Option kText[] = {{"--file", Takes::kFile}, {"--json"}};

}  // namespace

// A const at namespace scope is local to its file unless an earlier declaration says extern, so it
// depends on the header's declaration to be visible elsewhere.
const OptionTable kTextTable{"text", nullptr, kText, kRequestOptions};

}  // namespace vx::cli
