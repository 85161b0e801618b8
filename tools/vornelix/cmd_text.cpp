// `vornelix text` and the coverage listings of `vornelix list`. In order:
// reading TEXT, grapheme clusters and the faces that draw them, then the two
// commands (characters.hpp reads --char values and languages).
#include "cmd_text.hpp"

#include "characters.hpp"

#include "coverage.hpp"
#include "output.hpp"
#include "utf8.hpp"

#include "catalogue/catalogue.hpp"
#include "pattern/font_set.hpp"
#include "pattern/pattern.hpp"
#include "select/match.hpp"
#include "select/names.hpp"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace vx::cli {

// ---- Reading TEXT -----------------------------------------------------------

namespace {

// Deleter that lets a unique_ptr own an ICU break iterator, so that every return from clusters_of
// closes it. unique_ptr skips the deleter for a null pointer, so a failed open needs no case of
// its own.
struct BreakDone {
  void operator()(UBreakIterator* b) const noexcept { ubrk_close(b); }
};
struct UTextDone {
  void operator()(UText* t) const noexcept { utext_close(t); }
};

// The usage error for `what` ("TEXT", "--text") when text is not valid
// UTF-8 from byte `bad` on.
int fail_not_utf8(const std::string& what, const std::string& text, std::size_t bad) {
  // "0x" and two digits take five bytes with the terminator. The cast to unsigned char matters
  // where char is signed: without it a byte such as 0xFF would be widened to a negative int and
  // print as 0xFFFFFFFF, cut off by the buffer.
  char byte[8];
  std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[bad]));
  return fail(what + " is not valid UTF-8: byte " + std::string(byte) + " at offset " +
              std::to_string(bad) + " does not begin a valid character");
}

}  // namespace

// ---- Clusters and the faces that draw them ----------------------------------

namespace {

// Characters that a face draws without a glyph of their own: controls, and
// the default-ignorable ones (joiners, variation selectors), which shaping
// hides. A cluster needs every other character it holds.
bool needs_glyph(char32_t cp) {
  // A space is neither a control nor default-ignorable, so a face must map it to draw a cluster
  // that holds one. U+200D (zero width joiner) is default-ignorable and asks nothing of the face.
  const auto c = static_cast<UChar32>(cp);
  return u_charType(c) != U_CONTROL_CHAR &&
         !u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// This and private_use share the signature that json_code_points takes for its filter, so both can
// be passed there as they are.
bool unassigned(char32_t cp) { return u_charType(static_cast<UChar32>(cp)) == U_UNASSIGNED; }
bool private_use(char32_t cp) { return u_charType(static_cast<UChar32>(cp)) == U_PRIVATE_USE_CHAR; }

// offset and length count bytes, not characters, so they go straight into substr on the text.
// needed is the part of cps that passes needs_glyph, in the same order; it is empty for a cluster
// such as a lone newline.
struct Cluster {
  std::size_t offset, length;  // bytes of the text
  std::vector<char32_t> cps;   // all of its characters
  std::vector<char32_t> needed;
};

// The grapheme clusters of valid UTF-8 text, as ICU's character break
// rules find them. Empty when ICU cannot break it (out of memory).
std::vector<Cluster> clusters_of(const std::string& text) {
  std::vector<Cluster> out;
  UErrorCode status = U_ZERO_ERROR;
  // The UText reads the string's bytes in place, so text must stay alive and unchanged while the
  // iterator runs. Its native positions are UTF-8 byte offsets, which is why the break positions
  // below can be used as offsets without conversion.
  const std::unique_ptr<UText, UTextDone> utext(
      utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
  const std::unique_ptr<UBreakIterator, BreakDone> breaks(
      ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
  // One check covers both opens: ICU functions given a status that already holds a failure return
  // without doing anything.
  if (U_FAILURE(status)) return out;
  ubrk_setUText(breaks.get(), utext.get(), &status);
  if (U_FAILURE(status)) return out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  // Each break ends one cluster and starts the next, so the clusters cover the text without gaps;
  // cmd_text relies on that when it joins them by adding lengths. For "e", U+0301, "x" the breaks
  // after 0 are 3 and 4, giving a cluster at offset 0 of length 3 and one at offset 3 of length 1.
  int32_t start = ubrk_first(breaks.get());
  for (int32_t end = ubrk_next(breaks.get()); end != UBRK_DONE;
       start = end, end = ubrk_next(breaks.get())) {
    Cluster c{static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), {}, {}};
    for (std::size_t i = c.offset; i < c.offset + c.length;) {
      char32_t cp = 0;
      const std::size_t n = utf8_char(bytes + i, text.size() - i, cp);
      // Without this exit a length of 0 would leave i where it is and the loop would never end.
      if (n == 0) break;  // the text was checked before
      c.cps.push_back(cp);
      if (needs_glyph(cp)) c.needed.push_back(cp);
      i += n;
    }
    out.push_back(std::move(c));
  }
  return out;
}

// Starts the library for a command that needs installed faces. kFound when
// there are some; otherwise `none` is printed for --json, the reason on
// standard error, and the exit status returned.
int start_with_faces(bool json, const char* none) {
  // The catalogue is counted only once the library has started. `none` has to be a complete JSON
  // value of the kind the command prints on success ("null" for an object, "[]" for a list), so
  // that a program reading standard output can still parse it.
  int status = start_library();
  if (status == kFound && catalogue::entry_count() == 0) {
    hint_if_empty_catalogue();
    status = kNothing;
  }
  if (status != kFound && json) std::puts(none);
  return status;
}

// How a run's face was found.
enum class ChosenBy { kMatch, kFamily, kFallback, kNone };

// These words are printed in both the plain and the JSON output and are named in the help text, so
// changing one changes what callers read.
const char* chosen_word(ChosenBy by) {
  switch (by) {
    case ChosenBy::kMatch: return "match";
    case ChosenBy::kFamily: return "same family";
    case ChosenBy::kFallback: return "fallback";
    case ChosenBy::kNone: break;
  }
  return "none";
}

// face is a position in the CoverageIndex, not a face index within a font file. It is empty
// exactly when by is kNone, as choose_faces sets the two together or leaves both at their
// defaults.
struct Choice {
  std::optional<std::size_t> face;
  ChosenBy by = ChosenBy::kNone;
};

// The style score of the match's exact-family pass: weight counts twice,
// slant once.
int style_score(const select::Request& r, const FontEntry& e) {
  // With the weight worth 2 and the slant 1, a face that agrees only in weight ranks above one
  // that agrees only in slant.
  const select::Score s{
      select::banded_weight_agrees(select::weight_band_of(r.weight), e.style_keys),
      select::slant_agrees(select::slant_range_of(r.slant), e.style_keys)};
  return s.value();
}

// Entry positions ordered by style score, best first, catalogue order
// among equals.
std::vector<std::size_t> by_score(std::vector<std::size_t> faces, const CoverageIndex& index,
                                  const select::Request& r) {
  // Scores are kept by catalogue position so that the comparison can look them up directly, and
  // each is worked out once rather than at every comparison. The stable sort keeps the incoming
  // order among equals, so callers must pass positions in ascending order: {2, 5, 7} with scores
  // 1, 3, 3 becomes {5, 7, 2}.
  std::vector<int> score(index.size(), 0);
  for (std::size_t i : faces) score[i] = style_score(r, index.entry(i));
  std::stable_sort(faces.begin(), faces.end(),
                   [&](std::size_t a, std::size_t b) { return score[a] > score[b]; });
  return faces;
}

// The face for each cluster: the matched face when it has every character
// the cluster needs, else the first that does among the other faces of its
// family, then among every face of the catalogue, each group by style score.
std::vector<Choice> choose_faces(const std::vector<Cluster>& clusters, CoverageIndex& index,
                                 const select::Request& request,
                                 std::optional<std::size_t> matched) {
  // Runs parallel to clusters. A cluster that no stage resolves keeps the default Choice, which is
  // how the callers recognise one that no face draws.
  std::vector<Choice> choices(clusters.size());
  // The positions of the clusters that still lack a face. The stages shrink this list, so a later
  // stage can never replace the choice of an earlier one.
  std::vector<std::size_t> open(clusters.size());
  for (std::size_t i = 0; i < open.size(); ++i) open[i] = i;

  // Each stage resolves what it can of the clusters still open.
  const auto stage = [&](const std::vector<std::size_t>& order, ChosenBy by) {
    if (open.empty() || order.empty()) return;
    std::vector<std::vector<char32_t>> sets;
    // sets is built in the order of open, so found[k] answers for cluster open[k], not for cluster
    // k. If open is {0, 1, 2} and the stage's faces draw the first and the last, choices 0 and 2
    // are filled and open becomes {1}.
    for (std::size_t c : open) sets.push_back(clusters[c].needed);
    const auto found = index.first_having_each(order, sets);
    std::vector<std::size_t> still;
    for (std::size_t k = 0; k < open.size(); ++k) {
      if (found[k])
        choices[open[k]] = {found[k], by};
      else
        still.push_back(open[k]);
    }
    open = std::move(still);
  };

  // Marks the faces already given to a stage, so that each face is searched in one stage only and
  // a run's "chosen by" word is unambiguous.
  std::vector<bool> tried(index.size(), false);
  if (matched) {
    stage({*matched}, ChosenBy::kMatch);
    // Must come before the family loop, which would otherwise take the matched face in again as a
    // member of its own family.
    tried[*matched] = true;
    std::vector<std::size_t> family;
    const char* name = index.entry(*matched).family;
    for (std::size_t i = 0; i < index.size(); ++i)
      if (!tried[i] && equal_ignore_case(index.entry(i).family, name))
        family.push_back(i), tried[i] = true;
    stage(by_score(std::move(family), index, request), ChosenBy::kFamily);
  }
  // Without a matched face nothing has been marked, so this group is the whole catalogue and every
  // cluster is settled by this stage alone.
  std::vector<std::size_t> rest;
  for (std::size_t i = 0; i < index.size(); ++i)
    if (!tried[i]) rest.push_back(i);
  stage(by_score(std::move(rest), index, request), ChosenBy::kFallback);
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

// A run of clusters with the same face (or of clusters no face draws).
struct Run {
  // Bytes of the text again; cps joins the characters of all the run's clusters, repeats included.
  std::size_t offset, length;
  std::vector<char32_t> cps;
  Choice choice;
};

// The run's text for a line: quoted, with characters that show nothing
// (controls, joiners) and quotes as escapes.
std::string shown_text(const std::string& text, const Run& run) {
  std::string out = "\"";
  std::size_t bad = 0;
  // A run starts and ends on cluster boundaries, so its bytes decode on their own; run.cps stands
  // in if they do not. value_or returns a vector by value, which the loop keeps alive. Iterating
  // over a reference into the temporary optional could leave it dangling.
  for (char32_t cp : decode_utf8(text.substr(run.offset, run.length), bad).value_or(run.cps)) {
    // The backslash is escaped along with the quote, so that a backslash in the text cannot be
    // taken for the start of an escape. The characters a, ", U+200D are shown as "a\"<U+200D>".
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
  // Without `all` the result is empty when no character is of note, and callers use that as their
  // test for whether to add a remark. Repeated characters are named each time, so a caller that
  // wants each once must remove duplicates first.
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

// A null keep takes every character. The opening bracket makes the size 1 before the first item,
// so the size tells when a comma is due even if leading characters were filtered out: U+0041 and
// U+E000 filtered by private_use give ["U+E000"].
std::string json_code_points(const std::vector<char32_t>& cps, bool (*keep)(char32_t)) {
  std::string out = "[";
  for (char32_t cp : cps) {
    if (keep != nullptr && !keep(cp)) continue;
    if (out.size() > 1) out += ", ";
    out += "\"" + code_point_name(cp) + "\"";
  }
  return out + "]";
}

// The numbered steps describe the three stages of choose_faces and the ranking in by_score, so a
// change to either belongs here too.
constexpr const char* kTextHelp = R"(usage: vornelix text TEXT [match's options] [--json]

Splits TEXT (UTF-8) into grapheme clusters and tells, run by run, which
installed face draws it. A face draws a cluster when its character map has
every character of it (controls and default-ignorable characters such as
joiners and variation selectors need no glyph). For each cluster:
  1. the face `vornelix match` chooses for the request, when it draws it;
  2. else the first of the other faces of that family that draws it;
  3. else the first of all the other installed faces that draws it.
Within 2 and 3 the faces are ranked by the match's style score (the weight
counts twice, the slant once), catalogue (registration) order among equals.
When match finds no face (without --family, or for a family that is not
installed) every cluster takes step 3.
Clusters that no installed face draws are reported with their code points;
unassigned and private-use characters are named as such.

The request options are those of match: --family, --style, --weight,
--bold, --slant, --italic, --lang, --pixelsize, --size, --no-outline.
Plain output is one run per line: the quoted text, the face (family /
style), its file and face index, and how it was chosen (match, same family,
fallback). --json prints one object with the matched face and the runs.
The characters of each face are kept in the cache profile; a face is read
again only when its file changes.
exit status: 0 every cluster drawn, 1 some cluster no installed face draws,
2 usage error (TEXT that is not valid UTF-8 names the byte offset)
)";

}  // namespace

// Checks the whole command line and the text before starting the library, so a usage error is
// reported without looking at any font. Standard output gets the runs first; the exit status and
// the closing message then depend on whether any cluster was left without a face.
int cmd_text(Args& args) {
  if (args.help()) return std::fputs(kTextHelp, stdout), kFound;
  const bool json = args.flag("--json");
  pattern::PatternPtr request(read_request(args));
  if (request == nullptr) return kUsage;
  const std::vector<std::string> words = args.positional();
  if (!args.error().empty()) return fail(args.error());
  if (words.size() != 1) return fail("text takes exactly one TEXT (see --help)");
  const std::string& text = words[0];
  if (text.empty()) return fail("TEXT is empty");
  std::size_t bad = 0;
  if (!decode_utf8(text, bad)) return fail_not_utf8("TEXT", text, bad);
  const std::vector<Cluster> clusters = clusters_of(text);
  // The text is known to be valid and not empty here, so it has at least one cluster, and an empty
  // result can only mean that ICU failed.
  if (clusters.empty()) return fail("out of memory while splitting TEXT into characters");

  if (const int status = start_with_faces(json, "null"); status != kFound) return status;
  const select::Request r = select::request_of(*request);
  // The positions in matched and choices refer to this index, so the same one has to serve for
  // choosing the faces and for printing them.
  CoverageIndex index;
  std::optional<std::size_t> matched;
  if (const auto selection = select::select_entry(r)) matched = index.position_of(selection->entry);
  const std::vector<Choice> choices = choose_faces(clusters, index, r, matched);
  (void)index.save();

  std::vector<Run> runs;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const Cluster& c = clusters[i];
    // Two empty optionals compare equal, so neighbouring clusters that no face draws also join
    // into one run. If the match draws a, b and c but a three-byte character after b needs a
    // fallback, the runs are offset 0 length 2, offset 2 length 3 and offset 5 length 1.
    if (!runs.empty() && runs.back().choice.face == choices[i].face &&
        runs.back().choice.by == choices[i].by) {
      Run& run = runs.back();
      run.length += c.length;
      run.cps.insert(run.cps.end(), c.cps.begin(), c.cps.end());
    } else {
      runs.push_back({c.offset, c.length, c.cps, choices[i]});
    }
  }

  // Counts clusters, while undrawn_cps collects the characters they need. The two numbers can
  // differ: one cluster may need several characters, and the same character may be missing in
  // several clusters.
  std::size_t undrawn = 0;
  std::vector<char32_t> undrawn_cps;
  for (std::size_t i = 0; i < clusters.size(); ++i)
    if (!choices[i].face) {
      ++undrawn;
      for (char32_t cp : clusters[i].needed) undrawn_cps.push_back(cp);
    }

  if (json) {
    std::string out = "{\"match\": ";
    out += matched ? json_object(face_row(index.entry(*matched))) : "null";
    out += ", \"runs\": [";
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const Run& run = runs[k];
      if (k > 0) out += ", ";
      // The code points list every character of the run, those that need no glyph included. A run
      // without a face gets null for chosen_by rather than the word "none".
      out += "{\"text\": " + json_string(text.substr(run.offset, run.length)) +
             ", \"offset\": " + std::to_string(run.offset) +
             ", \"length\": " + std::to_string(run.length) +
             ", \"code_points\": " + json_code_points(run.cps, nullptr) + ", \"face\": " +
             (run.choice.face ? json_object(face_row(index.entry(*run.choice.face))) : "null") +
             ", \"chosen_by\": " +
             (run.choice.face ? "\"" + std::string(chosen_word(run.choice.by)) + "\"" : "null") +
             ", \"unassigned\": " + json_code_points(run.cps, unassigned) +
             ", \"private_use\": " + json_code_points(run.cps, private_use) + "}";
    }
    out += "]}";
    std::puts(out.c_str());
  } else {
    for (const Run& run : runs) {
      std::string line = shown_text(text, run) + "  ";
      if (run.choice.face) {
        const FontEntry& e = index.entry(*run.choice.face);
        line += std::string(e.family) + " / " + e.style + "  " + e.file + " #" +
                std::to_string(e.index) + "  " + chosen_word(run.choice.by);
        // A drawn run names only its unassigned and private-use characters, whereas an undrawn one
        // names them all, since there they are the answer.
        if (const std::string n = noted(run.cps, false); !n.empty()) line += "  (" + n + ")";
      } else {
        line += "no installed face draws " + noted(run.cps, true);
      }
      std::puts(line.c_str());
    }
  }
  if (undrawn == 0) return kFound;
  // unique removes only neighbouring equals, so the sort has to come first. A character missing in
  // two clusters is then named once, though both clusters are counted.
  std::sort(undrawn_cps.begin(), undrawn_cps.end());
  undrawn_cps.erase(std::unique(undrawn_cps.begin(), undrawn_cps.end()), undrawn_cps.end());
  return nothing("no installed face draws " + std::to_string(undrawn) + " of the " +
                 std::to_string(clusters.size()) + " characters (" + noted(undrawn_cps, true) +
                 "); 'vornelix fonts add DIR' registers more fonts");
}

// ---- list --char, --text, --lang --------------------------------------------

int list_covering(const std::optional<std::string>& family, const std::vector<char32_t>& chars,
                  const std::string& what, bool json, const std::string& remark) {
  // Without a family the pattern stays empty, and an empty pattern lists every installed face.
  pattern::PatternPtr request(FcPatternCreate());
  if (request == nullptr) return fail("out of memory");
  if (family)
    FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family->c_str()));
  if (const int status = start_with_faces(json, "[]"); status != kFound) return status;
  const pattern::FontSetPtr set(FcFontList(nullptr, request.get(), nullptr));
  if (set == nullptr) return fail("out of memory");
  CoverageIndex index;
  // Counted for the whole catalogue and indexed by position, so the result can be looked up with
  // position_of whatever family was asked for.
  const std::vector<std::size_t> missing = index.missing_counts(chars);
  (void)index.save();

  // The listed faces in catalogue order, with what each lacks.
  struct Listed {
    std::size_t at, missing;
  };
  std::vector<Listed> listed;
  for (int i = 0; i < set->nfont; ++i)
    if (const auto at = index.position_of(set->fonts[i]->entry))
      listed.push_back({*at, missing[*at]});
  if (listed.empty()) {
    if (json) std::puts("[]");
    return nothing(list_no_match_reason(family));
  }
  std::vector<Listed> full;
  for (const Listed& l : listed)
    if (l.missing == 0) full.push_back(l);
  const std::string count =
      std::to_string(chars.size()) + (chars.size() == 1 ? " character" : " characters");
  // One face that has everything is enough to leave out all the partial ones; the closest faces
  // are worked out only when full is empty.
  if (!full.empty()) {
    std::vector<FaceRow> rows;
    for (const Listed& l : full) rows.push_back(face_row(index.entry(l.at)));
    if (json)
      print_json(rows, true);
    else
      print_table(rows, "FAMILY (CATALOGUE)");
    if (!remark.empty()) note(remark);
    return kFound;
  }

  // None draws them all: the closest few, fewest missing first.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const Listed& a, const Listed& b) { return a.missing < b.missing; });
  // Taking the minimum means resize can only shorten the list. Missing counts of 4, 1, 1, 9 come
  // out as 1, 1, 4, 9, the two equal ones in catalogue order.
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
      if (chars.size() <= 8) {
        // Name what it lacks when the list is short enough to read.
        const Coverage& c = index.coverage(l.at);
        // The first missing character opens the bracket and the later ones add a comma, so the
        // closing bracket is due only if something was added.
        for (char32_t cp : chars)
          if (!c.has(cp)) lacks += (lacks.empty() ? " (" : ", ") + code_point_name(cp);
        if (!lacks.empty()) lacks += ")";
      }
      std::printf("  %s / %s  %s #%u  lacks %zu of %zu%s\n", e.family, e.style, e.file, e.index,
                  l.missing, chars.size(), lacks.c_str());
    }
  }
  // listed still has a first element here, as an empty list returned earlier, and after the sort
  // that element has the fewest missing. The status is kNothing even though the closest faces were
  // printed.
  return nothing("no installed face" +
                 (family ? " of a family containing \"" + *family + "\"" : std::string()) +
                 " draws all of " + what + "; the closest lacks " +
                 std::to_string(listed.front().missing) + " of " + count +
                 (remark.empty() ? "" : " (" + remark + ")"));
}

int list_by_characters(const std::optional<std::string>& family,
                       const std::vector<std::string>& char_values,
                       const std::optional<std::string>& text,
                       const std::optional<std::string>& lang, bool json) {
  // The three sources add up: a face must have the characters of all of them together. what
  // collects a phrase for each, used only in the message.
  std::vector<char32_t> chars;
  std::vector<std::string> what;
  for (const std::string& v : char_values) {
    const std::optional<char32_t> cp = parse_char(v);
    if (!cp)
      return fail("--char takes U+XXXX, hexadecimal digits or one character, not '" + v + "'");
    chars.push_back(*cp);
    what.push_back(code_point_name(*cp));
  }
  if (text) {
    std::size_t bad = 0;
    const auto cps = decode_utf8(*text, bad);
    if (!cps) return fail_not_utf8("--text", *text, bad);
    if (cps->empty()) return fail("--text is empty");
    // Characters that need no glyph are dropped from the text, so a newline in it does not rule
    // faces out. Values of --char are taken literally, even a joiner.
    for (char32_t cp : *cps)
      if (needs_glyph(cp)) chars.push_back(cp);
    what.push_back("the characters of the text");
  }
  if (lang) {
    const auto cps = language_characters(*lang);
    if (!cps)
      return fail("ICU's locale data knows no standard characters of the language '" + *lang +
                  "' (try a code such as ko, ja, ru or pt_BR)");
    chars.insert(chars.end(), cps->begin(), cps->end());
    what.push_back("the " + std::to_string(cps->size()) + " standard characters of " + *lang);
  }
  // Removing repeats makes the counts printed later count distinct characters: the text "abba"
  // asks for 2, not 4.
  std::sort(chars.begin(), chars.end());
  chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
  if (chars.empty()) return fail("--text holds no character that needs a glyph");
  std::string described;
  // Two phrases become "a and b", three become "a, b and c".
  for (std::size_t i = 0; i < what.size(); ++i)
    described += (i == 0 ? "" : i + 1 == what.size() ? " and " : ", ") + what[i];
  // Named, as such a character is rarely what was meant.
  const std::string odd = noted(chars, false);
  return list_covering(family, chars, described, json, odd.empty() ? "" : "asked for " + odd);
}

}  // namespace vx::cli
