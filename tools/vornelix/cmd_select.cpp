// match, list and query: the library's answers, as an application gets them.
#include "cli.hpp"
#include "output.hpp"

#include "pattern/font_set.hpp"
#include "pattern/pattern.hpp"

#include <cstdio>
#include <memory>

namespace vx::cli {

namespace {

using pattern::FontSetPtr;
using pattern::PatternPtr;

// Views the same bytes as the library's unsigned character type. The result is valid only while s
// lives unchanged, and the text ends at the first NUL.
const FcChar8* u8(const std::string& s) { return reinterpret_cast<const FcChar8*>(s.c_str()); }

// Turns a library answer into rows for printing. A null set and an empty one both give no rows, so
// a caller that must tell failure from "nothing found" has to test the set itself, as cmd_list
// does. The set stays the caller's to free.
std::vector<FaceRow> rows_of(const FcFontSet* set) {
  std::vector<FaceRow> rows;
  if (set == nullptr) return rows;
  for (int i = 0; i < set->nfont; ++i)
    if (set->fonts[i] != nullptr) rows.push_back(row_of(set->fonts[i]));
  return rows;
}

constexpr const char* kMatchHelp = R"(usage: vornelix match [options]

Asks the library for the best installed face, as an application would: the
request is built with the public API, FcDefaultSubstitute fills the unset
weight (100), pixel size (12.5) and size (12.0), and FcFontMatch answers.

options:
  --family F       family name (generic names: sans, serif, monospace, ...)
  --style S        style name (carried, not used for choosing)
  --weight N       weight: 80 regular, 100 medium, 200 bold
  --bold           the same as --weight 200
  --slant N        slant: 0 roman, 100 italic, 110 oblique
  --italic         the same as --slant 100
  --lang L         language of the request (used by --sort's fallback)
  --pixelsize X    size in pixels
  --size X         size in points
  --no-outline     ask for non-outline faces (nothing matches then)
  --sort           use FcFontSort: on no match retry with a serif fallback
  --explain        show which pass chose the face and every candidate's score
  --json           print one JSON object
exit status: 0 a face was found, 1 nothing matched, 2 usage or input error
)";

constexpr const char* kListHelp = R"(usage: vornelix list [--family F] [--json]

Lists the installed faces whose family contains F (every face without
--family), in catalogue order, as FcFontList answers.
exit status: 0 at least one face, 1 none, 2 usage error
)";

constexpr const char* kQueryHelp = R"(usage: vornelix query FILE [--index N] [--json]

Describes face N (default 0) of FILE straight from FreeType, as
FcFreeTypeQuery does, and tells how many faces the file holds.
exit status: 0 described, 2 the file cannot be opened as a font or usage error
)";

}  // namespace

// Called after an empty answer, to tell "nothing matched" from "nothing is installed": it asks for
// the whole system set and speaks only when that has no faces. The text goes to standard error, so
// it cannot mix with JSON on standard output.
void hint_if_empty_catalogue() {
  FontSetPtr all(FcConfigGetFonts(nullptr, FcSetSystem));
  if (all != nullptr && all->nfont == 0)
    std::fprintf(stderr,
                 "vornelix: no fonts are installed; register some with "
                 "'vornelix fonts add /usr/share/fonts' (they go to \"PM_Fonts\" of the user "
                 "profile)\n");
}

// Builds the pattern that match and show share. A null result means the message has already been
// printed, so callers just return kUsage; otherwise the caller owns the pattern. Unknown words and
// args.error() are not looked at here, and callers must check them afterwards.
FcPattern* read_request(Args& args) {
  const auto family = args.value("--family");
  const auto style = args.value("--style");
  const auto weight = args.value("--weight");
  const auto slant = args.value("--slant");
  const auto lang = args.value("--lang");
  const auto pixelsize = args.value("--pixelsize");
  const auto size = args.value("--size");
  const bool bold = args.flag("--bold"), italic = args.flag("--italic");
  const bool no_outline = args.flag("--no-outline");

  PatternPtr request(FcPatternCreate());
  if (request == nullptr) return fail("out of memory"), nullptr;
  if (family) FcPatternAddString(request.get(), FC_FAMILY, u8(*family));
  if (style) FcPatternAddString(request.get(), FC_STYLE, u8(*style));
  if (lang) FcPatternAddString(request.get(), FC_LANG, u8(*lang));
  // The table refers to the optionals above instead of copying them, so it must not outlive them.
  // An option that was not given adds nothing, which leaves its property for the defaults to fill.
  const struct {
    const std::optional<std::string>& text;
    const char* name;
    const char* option;
  } ints[] = {{weight, FC_WEIGHT, "--weight"}, {slant, FC_SLANT, "--slant"}};
  for (const auto& o : ints) {
    if (!o.text) continue;
    const auto v = parse_int(*o.text);
    if (!v)
      return fail(std::string(o.option) + " takes a whole number, not '" + *o.text + "'"), nullptr;
    FcPatternAddInteger(request.get(), o.name, *v);
  }
  // When --weight is given too, its value has already been added, and this adds a second one under
  // the same name. The same holds for --slant and --italic.
  if (bold) FcPatternAddInteger(request.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
  if (italic) FcPatternAddInteger(request.get(), FC_SLANT, FC_SLANT_ITALIC);
  const struct {
    const std::optional<std::string>& text;
    const char* name;
    const char* option;
  } doubles[] = {{pixelsize, FC_PIXEL_SIZE, "--pixelsize"}, {size, FC_SIZE, "--size"}};
  for (const auto& o : doubles) {
    if (!o.text) continue;
    const auto v = parse_double(*o.text);
    if (!v) return fail(std::string(o.option) + " takes a number, not '" + *o.text + "'"), nullptr;
    FcPatternAddDouble(request.get(), o.name, *v);
  }
  if (no_outline) FcPatternAddBool(request.get(), FC_OUTLINE, FcFalse);
  // This has to come after all the options, since it fills only what is still unset: with --weight
  // 200 the weight stays 200, and without it becomes 100.
  FcDefaultSubstitute(request.get());
  return request.release();
}

// All argument errors are reported before init_with_progress, so a mistyped option does not cost a
// start of the library. Building the request comes earlier still, as it needs no installed fonts.
int cmd_match(Args& args) {
  if (args.help()) return std::fputs(kMatchHelp, stdout), kFound;
  const bool sort = args.flag("--sort");
  const bool json = args.flag("--json"), explain = args.flag("--explain");
  PatternPtr request(read_request(args));
  if (request == nullptr) return kUsage;
  if (!args.positional().empty()) return fail("match takes no file or word arguments (see --help)");
  if (!args.error().empty()) return fail(args.error());
  if (sort && explain) return fail("--explain shows FcFontMatch; leave out --sort");

  if (!init_with_progress()) return fail("the font library could not start (FreeType or memory)");
  if (explain) return explain_match(request.get(), json);

  std::vector<FaceRow> rows;
  if (sort) {
    // The API wants a place for its result code, but the outcome is judged by whether a face came
    // back.
    FcResult result = FcResultNoMatch;
    FontSetPtr set(FcFontSort(nullptr, request.get(), FcFalse, nullptr, &result));
    rows = rows_of(set.get());
  } else {
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, request.get(), &result));
    if (match != nullptr) rows.push_back(row_of(match.get()));
  }
  // With --json a failed match still prints a value, null, so a reader of standard output gets
  // valid JSON; the exit status tells the rest.
  if (rows.empty()) {
    hint_if_empty_catalogue();
    if (json) std::puts("null");
    return kNothing;
  }
  if (json)
    print_json(rows, false);
  else
    print_table(rows);
  return kFound;
}

int cmd_list(Args& args) {
  if (args.help()) return std::fputs(kListHelp, stdout), kFound;
  const auto family = args.value("--family");
  const bool json = args.flag("--json");
  if (!args.positional().empty()) return fail("list takes no word arguments (see --help)");
  if (!args.error().empty()) return fail(args.error());
  // Unlike read_request, this leaves out FcDefaultSubstitute: the pattern holds the family or
  // nothing, so no default weight or size becomes part of the question.
  PatternPtr request(FcPatternCreate());
  if (request == nullptr) return fail("out of memory");
  if (family) FcPatternAddString(request.get(), FC_FAMILY, u8(*family));
  if (!init_with_progress()) return fail("the font library could not start (FreeType or memory)");
  FontSetPtr set(FcFontList(nullptr, request.get(), nullptr));
  if (set == nullptr) return fail("out of memory");
  const std::vector<FaceRow> rows = rows_of(set.get());
  // JSON is printed even for no rows, while the table is left out altogether then.
  if (json)
    print_json(rows, true);
  else if (!rows.empty())
    print_table(rows, false);
  if (rows.empty()) hint_if_empty_catalogue();
  return rows.empty() ? kNothing : kFound;
}

int cmd_query(Args& args) {
  if (args.help()) return std::fputs(kQueryHelp, stdout), kFound;
  const auto index_text = args.value("--index");
  const bool json = args.flag("--json");
  const std::vector<std::string> files = args.positional();
  if (!args.error().empty()) return fail(args.error());
  if (files.size() != 1) return fail("query takes exactly one FILE (see --help)");
  int index = 0;
  if (index_text) {
    const auto v = parse_int(*index_text);
    // The index is cast to unsigned for the query, where -1 would turn into 4294967295, so
    // negative numbers stop here.
    if (!v || *v < 0) return fail("--index takes a face number from 0, not '" + *index_text + "'");
    index = *v;
  }
  if (!init_with_progress()) return fail("the font library could not start (FreeType or memory)");
  int count = 0;
  PatternPtr face(FcFreeTypeQuery(u8(files[0]), static_cast<unsigned>(index), nullptr, &count));
  if (face == nullptr)
    return fail("cannot read face " + std::to_string(index) + " of " + files[0] +
                ": missing, unreadable, past its last face, or a format this library does not "
                "read (TrueType and Type 1 are read)");
  FaceRow row = row_of(face.get());
  // The path as typed and the number asked for replace whatever the query reported, so the output
  // names the face the way the user did.
  row.file = files[0];
  row.index = index;
  // The face object is printed inside a wrapper written by hand, giving {"faces": 3, "face": ...}
  // for a collection of three; the closing brace must follow print_json.
  if (json) {
    std::printf("{\"faces\": %d, \"face\": ", count);
    print_json({row}, false);
    std::printf("}\n");
  } else {
    std::printf("faces in file: %d\n", count);
    print_table({row});
  }
  return kFound;
}

}  // namespace vx::cli
