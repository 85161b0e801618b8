// match, list and query: the library's answers, as an application gets them.
// In this order: rows and help texts; why nothing matched; the request read
// from the options; the three commands.
#include "base/cli.hpp"
#include "base/output.hpp"
#include "commands/cmd_text.hpp"
#include "commands/commands.hpp"
#include "facts/explain.hpp"
#include "facts/facts.hpp"
#include "facts/library.hpp"
#include "facts/no_match.hpp"
#include "facts/profile_io.hpp"
#include "facts/request.hpp"
#include "facts/selection.hpp"
#include "facts/start.hpp"
#include "facts/style.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace vx::cli {

namespace {

namespace fs = std::filesystem;

// Copies the set into printable rows in its own order. A null set gives no rows and null entries
// are skipped, so callers need to test only for an empty result.
std::vector<FaceRow> rows_of(const FcFontSet* set) {
  std::vector<FaceRow> rows;
  if (set == nullptr) return rows;
  for (int i = 0; i < set->nfont; ++i)
    if (set->fonts[i] != nullptr) rows.push_back(row_of(set->fonts[i]));
  return rows;
}

// The first part of the help; match_help puts the option lines between this and kMatchHelpAfter.
constexpr const char* kMatchHelpBefore = R"(usage: vornelix match [options]

Asks the library for the best installed face, as an application would: the
request is built with the public API, FcDefaultSubstitute fills the unset
weight (100), pixel size (12.5) and size (12.0), and FcFontMatch answers.
The answer carries the face's family (the catalogue's name for it), style,
file and face index, the weight and slant that its style name describes
(the reading the match uses), and the requested pixel size.

options:
)";

// Serves both the help text and kMatchTable, so an option added here appears in both, but
// cmd_match still has to read it.
constexpr Option kMatch[] = {
    {"--sort", Takes::kNothing, nullptr, nullptr,
     "use FcFontSort: on no match retry with a serif fallback"},
    {"--explain", Takes::kNothing, nullptr, nullptr,
     "show each pass, what it compares and every candidate's score"},
    {"--json", Takes::kNothing, nullptr, nullptr,
     "print one JSON object (null when nothing matched)"},
};

constexpr const char* kMatchHelpAfter =
    R"(Faces that score the same are told apart by registration order: the first
registered wins (see `vornelix fonts add --help`).
exit status: 0 a face was found, 1 nothing matched, 2 usage or input error
)";

// The options come from the tables rather than from fixed text, with the shared request options
// before those of match itself.
std::string match_help() {
  return kMatchHelpBefore + option_lines(kRequestOptions, 19) + option_lines(kMatch, 19) +
         kMatchHelpAfter;
}

constexpr const char* kListHelp = R"(usage: vornelix list [--family F] [--json]
       vornelix list [--family F] (--char C... | --text TEXT | --lang L) [--json]
       vornelix list --families

Lists the installed faces whose family contains F (every face without
--family), in catalogue order (registration order), as FcFontList answers.
With --char (repeatable), --text or --lang only the faces that draw every
one of those characters: C is U+XXXX, hexadecimal digits or the character
itself; L a language such as ko, pt_BR or sr-Latn, whose standard
characters (ICU's exemplar set, both cases by the simple case mappings)
are asked for. A face draws a character of TEXT (a grapheme cluster) as
`vornelix text` says: as given or in its composed or decomposed form.
Controls and default-ignorable characters (joiners, variation selectors)
need no glyph and are left out, whether given by --char or in TEXT. With
East Asian characters the faces made for the language (--lang, else LANG)
come first. When no face draws them all, the closest five are shown with
how many they lack (in JSON as "missing"), and the exit status is 1; when
no face draws any of them, that is said instead (JSON: []).
FAMILY is the catalogue's name for the face: the family of its name table in
the language LANG chooses, which can differ from FreeType's own family name
(`vornelix query FILE` shows both). WEIGHT and SLANT are what the style name
describes, as the match reads it. --families prints each installed family
once, one a line.
exit status: 0 at least one face, 1 none, 2 usage error or unusable user profile
)";

constexpr const char* kQueryHelp = R"(usage: vornelix query FILE [--index N] [--json]

Describes face N (default 0) of FILE straight from FreeType, as
FcFreeTypeQueryFace does, and tells how many faces the file holds. The family
is FreeType's; when FILE is registered, the catalogue's name for the face (the
one match and list use) is shown too. WEIGHT and SLANT are what the style name
describes. Nothing is registered or created.
exit status: 0 described, 2 the file cannot be read as a font or usage error
)";

// The registration of `file` (compared as real paths), or null.
const Registration* registered(const std::vector<Registration>& entries, const std::string& file) {
  // Both sides are resolved to real paths, so a relative name or a symbolic link finds the
  // registration of the file it leads to. The error_code overloads report trouble without
  // throwing.
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(fs::absolute(file, ec), ec);
  // The pointer returned leads into entries and is good only while that vector lives unchanged.
  for (const Registration& r : entries) {
    if (r.path.empty()) continue;
    std::error_code ec2;
    // The plain comparison comes first, so a path spelled exactly as registered matches without a
    // look at the disk.
    if (r.path == file || fs::weakly_canonical(r.path, ec2) == real) return &r;
  }
  return nullptr;
}

}  // namespace

// Builds the request and checks the options before the library starts, so a usage error is
// reported without starting it. The request then goes to explain_match, FcFontSort or FcFontMatch.
int cmd_match(Args& args) {
  if (args.help()) return std::fputs(match_help().c_str(), stdout), kFound;
  const bool sort = args.flag("--sort");
  const bool json = args.flag("--json"), explain = args.flag("--explain");
  // A null request ends the command with kUsage, and no message is added here.
  PatternPtr request(read_request(args));
  if (request == nullptr) return kUsage;
  if (!args.positional().empty()) return fail("match takes no file or word arguments (see --help)");
  if (!args.error().empty()) return fail(args.error());
  // explain_match follows the passes of FcFontMatch, which would not account for an order that
  // FcFontSort made.
  if (sort && explain) return fail("--explain shows FcFontMatch; leave out --sort");

  // With --json, standard output gets "null" even when the start fails, so a program reading it
  // still finds a valid document.
  if (const int status = start_library(); status != kFound) {
    if (json) std::puts("null");
    return status;
  }
  if (explain) return explain_match(request.get(), json);

  std::vector<FaceRow> rows;
  if (sort) {
    FcResult result = FcResultNoMatch;
    // FcFalse asks for the whole order without trimming faces that add no new characters, and the
    // null argument says that their combined character set is not wanted.
    FontSetPtr set(FcFontSort(nullptr, request.get(), FcFalse, nullptr, &result));
    rows = rows_of(set.get());
  } else {
    FcResult result = FcResultNoMatch;
    // Whether something matched is judged by the rows alone; the FcResult is not looked at. A null
    // match leaves rows empty and takes the same way out as an empty sort.
    PatternPtr match(FcFontMatch(nullptr, request.get(), &result));
    if (match != nullptr) rows.push_back(row_of(match.get()));
  }
  if (rows.empty()) {
    if (json) std::puts("null");
    // sort is passed on so that the report can fit the search that was made.
    return report_no_match(request.get(), sort);
  }
  // The answer carries the requested pixel size; the size in points it
  // does not, so it is not shown.
  double pixelsize = 0;
  // The size is read back from the request and put on every row. If the request holds none, the
  // rows keep what they had.
  if (FcPatternGetDouble(request.get(), FC_PIXEL_SIZE, 0, &pixelsize) == FcResultMatch)
    for (FaceRow& r : rows) r.pixelsize = pixelsize;
  if (json)
    print_json(rows, false);
  else
    print_table(rows);
  // Unreadable registered files earn only a note after the answer; the exit status stays kFound.
  if (const std::string s = unreadable_summary(registrations(), false); !s.empty()) note(s);
  return kFound;
}

// Has three ways to answer: the coverage listing, the bare family names, and the plain list of
// faces from FcFontList.
int cmd_list(Args& args) {
  if (args.help()) return std::fputs(kListHelp, stdout), kFound;
  const auto family = args.value("--family");
  const bool json = args.flag("--json");
  const bool families = args.flag("--families");
  // Each call of value() takes the next --char, so the loop below gathers them in the order given
  // until none is left.
  std::vector<std::string> char_values;
  while (const auto c = args.value("--char")) char_values.push_back(*c);
  const auto text = args.value("--text");
  const auto lang = args.value("--lang");
  if (!args.positional().empty()) return fail("list takes no word arguments (see --help)");
  if (!args.error().empty()) return fail(args.error());
  // This branches off before the library starts, because the coverage listing builds its own
  // pattern and does its own start. An empty --text still counts as given, since the optional is
  // tested and not its contents.
  if (!char_values.empty() || text || lang)
    return list_by_characters(family, char_values, text, lang, json);
  PatternPtr request(FcPatternCreate());
  if (request == nullptr) return fail("out of memory");
  if (family) FcPatternAddString(request.get(), FC_FAMILY, u8(*family));
  if (const int status = start_library(); status != kFound) {
    if (json) std::puts("[]");
    return status;
  }
  if (families) {
    // One name a line, for scripts and the shell's completion.
    for (const std::string& f : installed_families()) std::printf("%s\n", f.c_str());
    // The status depends on whether the catalogue has entries, not on how many names were printed.
    return entry_count() == 0 ? kNothing : kFound;
  }
  FontSetPtr set(FcFontList(nullptr, request.get(), nullptr));
  // A null set is a failure, while a set without faces is a valid answer that is dealt with
  // further down.
  if (set == nullptr) return fail("out of memory");
  const std::vector<FaceRow> rows = rows_of(set.get());
  // JSON is printed even when there are no rows, so a reader always gets a document; the table is
  // left out then, as it would be headings alone.
  if (json)
    print_json(rows, true);
  else if (!rows.empty())
    print_table(rows, "FAMILY (CATALOGUE)");
  if (rows.empty()) {
    // Each of these says what it knows of the registered files itself.
    if (entry_count() == 0) return hint_if_empty_catalogue(), kNothing;
    return nothing(list_no_match_reason(family));
  }
  if (const std::string s = unreadable_summary(registrations(), false); !s.empty()) note(s);
  return kFound;
}

// Describes the face from the file itself first, and only then looks in the catalogue for the name
// it has there. A file that is not registered is therefore described just as well.
int cmd_query(Args& args) {
  if (args.help()) return std::fputs(kQueryHelp, stdout), kFound;
  const auto index_text = args.value("--index");
  const bool json = args.flag("--json");
  const std::vector<std::string> files = args.positional();
  if (!args.error().empty()) return fail(args.error());
  if (files.size() != 1) return fail("query takes exactly one FILE (see --help)");
  const std::string& file = files[0];
  int index = 0;
  if (index_text) {
    const auto v = parse_int(*index_text);
    if (!v) return fail("--index takes a face number from 0, not '" + *index_text + "'");
    index = *v;
  }

  // The catalogue's own FreeType setup, without starting the library: a
  // query registers nothing and creates no file.
  const LibraryPtr library = make_library();
  if (library == nullptr) return fail("FreeType could not start");
  // Looked at before FreeType opens the file, so the message can name the cause instead of calling
  // a missing file an unreadable font.
  if (const std::optional<FileTrouble> trouble = file_trouble(file)) {
    if (*trouble == FileTrouble::kGone) return fail("no such file: " + file);
    if (*trouble == FileTrouble::kNotRegular) return fail(file + " is not a regular file");
    return fail(file + " cannot be read (permission denied)");
  }
  const FT_Long count = count_faces(library.get(), file.c_str());
  // Zero faces and a failed count are treated alike: the file is no font that can be read.
  if (count <= 0)
    return fail(file + " is not a font file that this build reads; this build reads " +
                formats_read());
  // Needs the count from above. For a file of 3 faces, --index 3 is refused with "goes from 0 to
  // 2".
  if (index >= count)
    return fail(file + " holds " + std::to_string(count) + (count == 1 ? " face" : " faces") +
                ": --index goes from 0 to " + std::to_string(count - 1));
  // library, face and described are declared in this order so that they are released in reverse: a
  // FreeType face must go before the library it belongs to.
  const FacePtr face = open_face(library.get(), file.c_str(), index);
  // A face that did not open gives a null pattern, so the one test below covers both failures.
  PatternPtr described(face ? query_face(face.get()) : nullptr);
  if (described == nullptr)
    return fail("cannot read face " + std::to_string(index) + " of " + file);
  FaceRow row = row_of(described.get());
  // The row shows the file as the user spelled it and the index that was asked for.
  row.file = file;
  row.index = index;
  // The printing below dereferences row.weight and row.slant without a test, so both must be set
  // by the time this returns.
  describe_row(row);

  // The catalogue's name, when the file is registered and the library can
  // read the list; never starting a build that would create the profile.
  std::optional<std::string> catalogue_family;
  // Together with catalogue_family this tells three cases apart: not registered, registered with a
  // name, and registered but without such a face.
  bool in_list = false;
  if (check_user_profile(false).readiness == Readiness::kReady) {
    const std::vector<Registration> entries = registrations();
    // FcInit runs only once the file is known to be registered, so a query for another file never
    // starts the library.
    if (const Registration* r = registered(entries, file)) {
      in_list = true;
      // The registered path is used for the lookup, since the name the user typed may be a link or
      // a relative path.
      if (FcInit() == FcTrue) catalogue_family = catalogue_family_of(r->path, index);
    }
  }

  if (json) {
    std::vector<std::pair<std::string, std::string>> extra;
    // Extra values are ready-made JSON text, so a string has to be quoted by json_string first.
    // The member is left out altogether when the name is not known.
    if (catalogue_family) extra.emplace_back("catalogue_family", json_string(*catalogue_family));
    std::printf("{\"faces\": %ld, \"registered\": %s, \"face\": %s}\n", static_cast<long>(count),
                in_list ? "true" : "false", json_object(row, extra).c_str());
    return kFound;
  }
  std::printf("file:              %s\n", file.c_str());
  // The index counts from 0, so the last face of 3 shows as "2 of 3 in the file (0 to 2)".
  std::printf("face:              %d of %ld in the file (0 to %ld)\n", index,
              static_cast<long>(count), static_cast<long>(count - 1));
  std::printf("FreeType family:   %s\n", row.family.c_str());
  if (catalogue_family)
    std::printf("catalogue family:  %s (the name that match and list use)\n",
                catalogue_family->c_str());
  else if (in_list)
    std::printf("catalogue family:  - (registered, but the catalogue has no such face)\n");
  else
    std::printf("catalogue family:  - (not registered; 'vornelix fonts add %s' adds it)\n",
                file.c_str());
  // A missing style prints as "-", so the line never ends in a bare label.
  std::printf("style:             %s\n", row.style.empty() ? "-" : row.style.c_str());
  std::printf("weight:            %d (%s, as the style name reads)\n", *row.weight,
              weight_words(*row.weight));
  std::printf("slant:             %d (%s)\n", *row.slant, slant_words(*row.slant));
  return kFound;
}

namespace {

// --family takes a value and --families takes none. cmd_list reads the same names, so the two must
// be changed together.
constexpr Option kList[] = {{"--family", Takes::kFamily}, {"--families"},
                            {"--char", Takes::kWord},     {"--text", Takes::kWord},
                            {"--lang", Takes::kWord},     {"--json"}};
constexpr Option kQuery[] = {{"--index", Takes::kWord}, {"--json"}};

}  // namespace

// Only match names kRequestOptions as a second set, because it is the one command here that calls
// read_request.
const OptionTable kMatchTable{"match", nullptr, kMatch, kRequestOptions};
const OptionTable kListTable{"list", nullptr, kList};
const OptionTable kQueryTable{"query", nullptr, kQuery};

}  // namespace vx::cli
