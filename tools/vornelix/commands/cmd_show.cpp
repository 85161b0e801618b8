// show: pictures of what the library chooses, drawn in the chosen faces
// themselves; captions are set in installed faces too (a sans one when there
// is one, others for the characters it lacks), never in a font of the
// tool's own. The command decides what a page shows (page.hpp lays it out,
// render.hpp draws it, png_write.hpp writes it).
#include "base/characters.hpp"
#include "base/cli.hpp"
#include "base/output.hpp"
#include "base/utf8.hpp"
#include "commands/commands.hpp"
#include "facts/coverage.hpp"
#include "facts/library.hpp"
#include "facts/no_match.hpp"
#include "facts/request.hpp"
#include "facts/selection.hpp"
#include "facts/start.hpp"
#include "facts/style.hpp"
#include "pictures/face_shelf.hpp"
#include "pictures/page.hpp"
#include "pictures/png_write.hpp"
#include "pictures/render.hpp"
#include "pictures/sample.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <span>

namespace vx::cli {

namespace {

constexpr const char* kShowHelpBefore =
    R"(usage: vornelix show [request options] [--text T] [--size PX] [-o FILE]
       vornelix show --list [--family F] [--limit N] [--size PX] [-o FILE]

Draws what the library chooses into a PNG file. The first form asks for the
best face as `match` does and draws a specimen: a caption (family, style,
file, face index, the pass that chose the face, and how many characters of
the sample the face lacks) and the sample at several sizes, each line led by
its size. A missing character shows as the face's missing-glyph box, or as a
plain box where that glyph is blank. --list draws a sheet with one row per
installed face (of the families containing F): the family and style set in
the face itself (or, for a face that cannot draw its name, in caption type),
a short line in its own script where that is not Latin, and its file below.
Colour glyphs are drawn in colour (the file is then RGB, else grey).

request options (as for match):
  --family F, --style S, --weight N, --bold, --slant N, --italic, --lang L,
  --pixelsize X, --no-outline, --sort
options:
)";

// The table's `--size` is the request option (points, as match tells it);
// show reads it as the sample's size in pixels, and its help says so.
constexpr Option kShowSize[] = {{"--size", Takes::kWord, nullptr, "PX",
                                 "draw the sample at this one size in pixels (the default is\n"
                                 "12, 18, 24, 36 and 48; a face of bitmap strikes shows\n"
                                 "each strike, or the one nearest PX); with --list the size\n"
                                 "of the names"}};

constexpr Option kShow[] = {
    {"--sort"},
    {"--list", Takes::kNothing, nullptr, nullptr,
     "a sheet of the installed faces instead of a specimen"},
    {"--text", Takes::kWord, nullptr, "T",
     "the sample text (UTF-8; a newline in T starts a line; it\n"
     "must hold more than blanks); default: what the face is\n"
     "for: its emoji (a colour emoji face), a Latin pangram and\n"
     "the digits, a Chinese, Japanese or Korean line in the\n"
     "face's own language, a line of its script (Arabic,\n"
     "Devanagari, Greek, ...), its math or symbol ranges, or\n"
     "else a row of its own characters"},
    {"--limit", Takes::kWord, nullptr, "N",
     "with --list: at most N faces a file (default 40); more go to\n"
     "FILE-2.png, FILE-3.png, ..."},
    {"-o", Takes::kFile, nullptr, "FILE",
     "the PNG file to write (default specimen.png); the path of\n"
     "every file written is printed"},
    {"--width", Takes::kWord, nullptr, "PX",
     "the picture's width (default 960; a sheet without --width\n"
     "narrows to what it holds, in two columns when names are short)"},
    {"--dark", Takes::kNothing, nullptr, nullptr, "light text on a dark background"}};

constexpr const char* kShowHelpAfter =
    R"(Captions are set in an installed sans face; a character it lacks comes from
another installed face that has it. The file appears complete or not at all.
Equal requests over the same fonts give equal bytes.
exit status: 0 written, 1 nothing matched, 2 usage error or the file cannot
be written
)";

// The help's option lines in its order: --text, --size, --list, then the rest.
std::string show_help() {
  const std::span<const Option> own(kShow);
  return kShowHelpBefore + option_lines(own.subspan(2, 1), 19) + option_lines(kShowSize, 19) +
         option_lines(own.subspan(1, 1), 19) + option_lines(own.subspan(3), 19) + kShowHelpAfter;
}

constexpr int kDefaultSizes[] = {12, 18, 24, 36, 48};
constexpr int kDefaultWidth = 960;
constexpr int kDefaultLimit = 40;
constexpr std::size_t kMaxPixels = std::size_t{1} << 27;  // 128 MiB of picture
constexpr std::size_t kOwnCharacters = 24;                // a sheet row's own characters

// Options both forms share.
struct Common {
  std::string output = "specimen.png";
  int width = kDefaultWidth;
  bool width_given = false;
  bool dark = false;
  std::optional<int> size;
};

// Reads -o, --width, --dark and --size; false after a message.
bool read_common(Args& args, Common& c) {
  const auto output = args.value("-o");
  const auto width = args.value("--width");
  const auto size = args.value("--size");
  c.dark = args.flag("--dark");
  if (output) {
    if (output->empty()) return fail("-o needs a FILE"), false;
    c.output = *output;
  }
  if (width) {
    const auto v = parse_int(*width);
    if (!v || *v < 200 || *v > 8000)
      return fail("--width takes a number of pixels from 200 to 8000, not '" + *width + "'"), false;
    c.width = *v;
    c.width_given = true;
  }
  if (size) {
    const auto v = parse_int(*size);
    if (!v || *v < 4 || *v > 400)
      return fail("--size takes a number of pixels from 4 to 400, not '" + *size + "'"), false;
    c.size = *v;
  }
  return true;
}

// The name of page `page` (from 0) of a sheet: FILE, then FILE-2.png, ...
std::string page_path(const std::string& path, std::size_t page) {
  if (page == 0) return path;
  const std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1))
    dot = path.size();
  return path.substr(0, dot) + "-" + std::to_string(page + 1) + path.substr(dot);
}

// Encodes and writes the pictures; an exit status.
int write_pictures(const std::vector<std::pair<std::string, Picture>>& pictures) {
  std::vector<OutputFile> files;
  for (const auto& [path, picture] : pictures) {
    files.push_back({path, png_encode(picture)});
    if (files.back().bytes.empty()) return fail("out of memory while encoding " + path);
  }
  std::string error;
  if (!write_files(files, &error)) return fail("cannot write " + error + "; nothing was written");
  return kFound;
}

// "13, 16 and 20 px".
std::string strike_list(const std::vector<int>& strikes) {
  std::string out;
  for (std::size_t i = 0; i < strikes.size(); ++i)
    out += (i == 0 ? "" : i + 1 == strikes.size() ? " and " : ", ") + std::to_string(strikes[i]);
  return out + " px";
}

std::string face_text(const std::string& file, int index) {
  return file + ", face " + std::to_string(index < 0 ? 0 : index);
}

// Why nothing was drawn for the request, in one line; kNothing.
int report_show_no_match(const FcPattern* request, bool sort) {
  if (entry_count() == 0) return hint_if_empty_catalogue(), kNothing;
  return nothing(no_match_reason(request, sort) + "; nothing written");
}

// The lines of a --text sample: split at newlines, lines of blanks dropped.
std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (;;) {
    const std::size_t nl = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, nl - at);
    if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(std::move(line));
    if (nl == text.size()) break;
    at = nl + 1;
  }
  return lines;
}

int show_specimen(Args& args) {
  Common common;
  if (!read_common(args, common)) return kUsage;
  const auto text = args.value("--text");
  const bool sort = args.flag("--sort");
  PatternPtr request(read_request(args));
  if (request == nullptr) return kUsage;
  if (!args.positional().empty()) return fail("show takes no file or word arguments (see --help)");
  if (!args.error().empty()) return fail(args.error());
  std::vector<std::string> given;
  if (text) {
    // The check `text` makes: a byte that begins no valid character is a
    // usage error, not a box in the picture.
    if (const auto problem = text_input_problem("--text", *text)) return fail(*problem);
    given = text_lines(*text);
    if (given.empty())
      return fail("--text needs a sample with something to draw, not only blanks and newlines");
  }

  if (const int status = start_library(); status != kFound) return status;
  const std::optional<ChosenFace> chosen = choose_face(*request, sort);
  if (!chosen) return report_show_no_match(request.get(), sort);
  const vx::FontEntry& entry = *chosen->entry;
  const std::string family = entry.family, style = entry.style, file = entry.file;
  const int index = static_cast<int>(entry.index);

  FaceShelf shelf;
  if (!shelf.start()) return fail("FreeType could not start");
  DrawFace* face = shelf.open(file, index);
  if (face == nullptr) return fail("cannot open " + face_text(file, index) + " with FreeType");
  DrawFace* caption = shelf.caption();
  if (caption == nullptr) caption = face;

  Specimen specimen;
  specimen.face = face;
  // Text is shaped as the language asked for, else as the sample's, else as
  // the one the face is made for.
  SpecimenText said = specimen_text(*face, std::move(given), request_language(*request));
  specimen.lines = std::move(said.lines);
  const std::vector<std::string>& scripts = said.scripts;
  // Characters that need no glyph of their own (joiners, variation
  // selectors) are not counted.
  std::set<char32_t> seen, missing;
  for (const std::string& line : specimen.lines)
    for (const auto& [at, c] : decode_utf8(line))
      if (needs_glyph(c) && seen.insert(c).second && !face->has_char(c)) missing.insert(c);
  std::string sample;
  for (std::size_t i = 0; i < scripts.size(); ++i)
    sample += (i == 0 ? "" : i + 1 == scripts.size() ? " and " : ", ") + scripts[i];

  const std::string& pass = chosen->how;
  std::string lacking = std::to_string(missing.size()) + " of " + std::to_string(seen.size()) +
                        (seen.size() == 1 ? " character" : " characters") + " missing";
  int listed = 0;
  for (char32_t c : missing) {
    if (++listed > 8) {
      lacking += " ...";
      break;
    }
    lacking += (listed == 1 ? ": " : " ") + code_point_name(c);
  }

  // A face of bitmaps that are drawn as they are shows its strikes (the one
  // nearest --size), each labelled with its true size.
  specimen.sizes = specimen_sizes(*face, common.size, kDefaultSizes);
  const std::vector<int> strikes = face->color() ? std::vector<int>{} : face->strikes();

  // A family name in a script the caption face lacks is set in the face it
  // names, when that face can draw it.
  specimen.caption = {
      {face_title(family, style), 20, kFullInk, 0, {face}},
      {face_text(file, index), 13, kSecondaryInk, 4},
      {pass, 13, kSecondaryInk},
      {lacking + (sample.empty() ? "" : "; sample: " + sample) +
           (strikes.empty() ? "" : "; bitmap strikes: " + strike_list(strikes)),
       13, kSecondaryInk},
  };
  const Page page = layout_specimen(specimen, shelf.captions(caption), common.width);
  std::optional<Picture> picture = render(page, common.dark, kMaxPixels);
  if (!picture) return fail("the picture would be too large; draw fewer or smaller sizes");
  const int status = write_pictures({{common.output, *picture}});
  if (status != kFound) return status;
  std::printf("%s  %dx%d  %s / %s  %s\n", common.output.c_str(), picture->width, picture->height,
              family.c_str(), style.c_str(), lacking.c_str());
  return kFound;
}

int show_list(Args& args) {
  Common common;
  if (!read_common(args, common)) return kUsage;
  const auto family = args.value("--family");
  const auto limit_text = args.value("--limit");
  if (!args.positional().empty()) return fail("show takes no file or word arguments (see --help)");
  if (!args.error().empty()) return fail(args.error());
  int limit = kDefaultLimit;
  if (limit_text) {
    const auto v = parse_int(*limit_text);
    if (!v || *v < 1 || *v > 1000)
      return fail("--limit takes a number of faces from 1 to 1000, not '" + *limit_text + "'");
    limit = *v;
  }

  PatternPtr request(FcPatternCreate());
  if (request == nullptr) return fail("out of memory");
  if (family)
    FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family->c_str()));
  if (const int status = start_library(); status != kFound) return status;
  std::vector<FaceRow> rows;
  {
    FontSetPtr set(FcFontList(nullptr, request.get(), nullptr));
    if (set == nullptr) return fail("out of memory");
    for (int i = 0; i < set->nfont; ++i) rows.push_back(row_of(set->fonts[i]));
  }
  if (rows.empty()) {
    if (entry_count() == 0) return hint_if_empty_catalogue(), kNothing;
    return nothing(list_no_match_reason(family) + "; nothing written");
  }

  FaceShelf shelf;
  if (!shelf.start()) return fail("FreeType could not start");
  DrawFace* caption = shelf.caption();
  if (caption == nullptr) return fail("no installed face can be opened to draw the sheet");
  const CaptionFaces captions = shelf.captions(caption);
  const std::size_t per_page = static_cast<std::size_t>(limit);
  const std::size_t pages = (rows.size() + per_page - 1) / per_page;

  std::vector<std::pair<std::string, Picture>> pictures;
  for (std::size_t page = 0; page < pages; ++page) {
    const std::size_t first = page * per_page, end = std::min(rows.size(), first + per_page);
    std::vector<std::unique_ptr<DrawFace>> page_faces;  // this page's rows; closed after it
    Sheet sheet;
    sheet.name_px = common.size.value_or(24);
    sheet.heading = {std::to_string(rows.size()) + " installed face" +
                         (rows.size() == 1 ? "" : "s") +
                         (family ? " of families containing \"" + *family + "\"" : ""),
                     15, kSecondaryInk};
    if (pages > 1)
      sheet.heading.text +=
          ", " + std::to_string(first + 1) + " to " + std::to_string(end) + " here";
    for (std::size_t i = first; i < end; ++i) {
      const FaceRow& row = rows[i];
      SheetRow r;
      page_faces.push_back(shelf.open_own(row.file, row.index));
      r.face = page_faces.back().get();
      r.name = face_title(row.family, row.style);
      r.file = face_text(row.file, row.index);
      if (r.face == nullptr) {
        r.name += " (cannot be opened)";
      } else {
        // A short line in the face's own script (CJK, Arabic, emoji, its
        // symbols); a face that cannot draw its name shows its characters.
        r.glyphs = sheet_glyphs(*r.face, r.name, kOwnCharacters);
      }
      sheet.rows.push_back(std::move(r));
    }
    const Page laid = layout_sheet(sheet, captions, common.width, !common.width_given);
    std::optional<Picture> picture = render(laid, common.dark, kMaxPixels);
    if (!picture) return fail("the sheet would be too large; use a smaller --limit or --size");
    pictures.emplace_back(page_path(common.output, page), std::move(*picture));
  }
  const int status = write_pictures(pictures);
  if (status != kFound) return status;
  for (std::size_t page = 0; page < pages; ++page) {
    const std::size_t first = page * per_page, end = std::min(rows.size(), first + per_page);
    std::printf("%s  %dx%d  faces %zu to %zu of %zu\n", pictures[page].first.c_str(),
                pictures[page].second.width, pictures[page].second.height, first + 1, end,
                rows.size());
  }
  return kFound;
}

}  // namespace

int cmd_show(Args& args) {
  if (args.help()) return std::fputs(show_help().c_str(), stdout), kFound;
  return args.flag("--list") ? show_list(args) : show_specimen(args);
}

const OptionTable kShowTable{"show", nullptr, kShow, kRequestOptions};

}  // namespace vx::cli
