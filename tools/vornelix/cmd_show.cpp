// show: pictures of what the library chooses, drawn in the chosen faces
// themselves; captions are set in an installed face too (a sans one when
// there is one), never in a font of the tool's own.
#include "cli.hpp"
#include "output.hpp"
#include "png_write.hpp"
#include "render.hpp"

#include "catalogue/catalogue.hpp"
#include "pattern/font_set.hpp"
#include "pattern/pattern.hpp"
#include "select/list.hpp"
#include "select/match.hpp"
#include "select/names.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>

namespace vx::cli {

namespace {

using pattern::FontSetPtr;
using pattern::PatternPtr;

constexpr const char* kShowHelp =
    R"(usage: vornelix show [request options] [--text T] [--size PX] [-o FILE]
       vornelix show --list [--family F] [--limit N] [--size PX] [-o FILE]

Draws what the library chooses into a PNG file. The first form asks for the
best face as `match` does and draws a specimen: a caption (family, style,
file, face index, the pass that chose the face, and how many characters of
the sample the face lacks) and the sample text at several sizes. Characters
the face lacks show as its missing-glyph box. --list draws a sheet with one
row per installed face (of the families containing F): the family and style
set in the face itself and its file in small plain type.

request options (as for match):
  --family F, --style S, --weight N, --bold, --slant N, --italic, --lang L,
  --pixelsize X, --no-outline, --sort
options:
  --text T         the sample text (a newline in T starts a line); default: a
                   pangram and the digits, and a line in the script of a
                   Chinese, Japanese or Korean family name
  --size PX        draw the sample at this one size in pixels (the default is
                   12, 18, 24, 36 and 48); with --list the size of the names
  --list           a sheet of the installed faces instead of a specimen
  --limit N        with --list: at most N faces a file (default 40); more go to
                   FILE-2.png, FILE-3.png, ...
  -o FILE          the PNG file to write (default specimen.png); the path of
                   every file written is printed
  --width PX       the picture's width (default 960)
  --dark           light text on a dark background
The file appears complete or not at all. Equal requests over the same fonts
give equal bytes.
exit status: 0 written, 1 nothing matched, 2 usage error or the file cannot
be written
)";

constexpr const char* kPangram = "The quick brown fox jumps over the lazy dog. 0123456789";
constexpr int kDefaultSizes[] = {12, 18, 24, 36, 48};
constexpr int kDefaultWidth = 960;
constexpr int kDefaultLimit = 40;
// The limit handed to compose: 2^27 is 134217728 pixels, which at the default width of 960 allows
// a height of 139810.
constexpr std::size_t kMaxPixels = std::size_t{1} << 27;  // 128 MiB of grey
constexpr std::uint8_t kFullInk = 255, kSecondaryInk = 165;

// A line in the script of a family name that is Japanese, Korean or Chinese,
// or nothing. Kana tell Japanese from Chinese.
const char* script_sample(const std::string& family) {
  // The whole name is scanned before deciding, because scripts mix: a name with both kana and Han
  // characters is Japanese, so kana are tested first. Hangul comes next, and Han characters alone
  // give the Chinese line. A name with none of these gives null, and the caller adds no line.
  bool han = false, kana = false, hangul = false;
  for (const auto& [at, c] : decode_utf8(family)) {
    han |= (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF);
    kana |= c >= 0x3040 && c <= 0x30FF;
    hangul |= c >= 0xAC00 && c <= 0xD7AF;
  }
  if (kana) return "いろはにほへと ちりぬるを 日本語の文字";
  if (hangul) return "다람쥐 헌 쳇바퀴에 타고파";
  if (han) return "天地人 日月山川 上下大小 永";
  return nullptr;
}

// True when the face has a glyph for every character of text.
bool covers(const DrawFace& face, const std::string& text) {
  for (const auto& [at, c] : decode_utf8(text))
    if (!face.has_char(c)) return false;
  return true;
}

// At least four digits, more when needed: 0x41 gives U+0041 and 0x1F600 gives U+1F600. The longest
// 32-bit value takes ten characters and the NUL, which fits the buffer.
std::string hex_code(std::uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// The face that sets captions: the first installed face of a family
// containing "sans" whose style names no weight or slant (the library's own
// answer for "sans" tells only bold from not bold, and may be a light face),
// else that answer, else the first installed face.
std::optional<FaceRow> caption_face() {
  // The first hit in catalogue order wins, so the choice depends on that order but is the same on
  // each run over the same catalogue. The library must have been started before this is called.
  for (const FontEntry& e : catalogue::entries())
    if (e.style_keys == 0 && vx::contains_ignore_case(e.family, "sans"))
      return FaceRow{e.family, e.style, e.file, static_cast<int>(e.index)};
  PatternPtr request(FcPatternCreate());
  if (request == nullptr) return std::nullopt;
  FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans"));
  FcDefaultSubstitute(request.get());
  FcResult result = FcResultNoMatch;
  PatternPtr sans(FcFontMatch(nullptr, request.get(), &result));
  if (sans != nullptr) return row_of(sans.get());
  FontSetPtr all(FcConfigGetFonts(nullptr, FcSetSystem));
  // No face at all is a normal answer here. Callers then fall back on the faces they are drawing.
  if (all == nullptr || all->nfont == 0) return std::nullopt;
  return row_of(all->fonts[0]);
}

// Options both forms share.
struct Common {
  // These values stand when an option is absent. size has no default of its own because the two
  // forms differ: a specimen then uses five sizes, a sheet uses 24 pixels.
  std::string output = "specimen.png";
  int width = kDefaultWidth;
  bool dark = false;
  std::optional<int> size;
};

// Reads -o, --width, --dark and --size; false after a message.
bool read_common(Args& args, Common& c) {
  // Fills c as it goes, so after a false return it may be half set and must not be used. Range
  // checks are made here once, and the drawing code relies on them.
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
  // The number goes before the extension: out/sheet.png becomes out/sheet-2.png for page 1. It
  // goes at the very end when there is no real extension, which covers a dot in a directory
  // (a.b/sheet gives a.b/sheet-2) and a leading dot (.png gives .png-2).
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
  // All pictures are encoded before the first is written, so running out of memory on the last
  // page leaves no earlier page on disk. Empty bytes are how png_encode reports failure. The whole
  // list then goes to write_files in one call.
  std::vector<OutputFile> files;
  for (const auto& [path, picture] : pictures) {
    files.push_back({path, png_encode(picture)});
    if (files.back().bytes.empty()) return fail("out of memory while encoding " + path);
  }
  std::string error;
  if (!write_files(files, &error)) return fail("cannot write " + error + "; nothing was written");
  return kFound;
}

// A negative index is shown as face 0, the same reading show_list uses when it opens the face.
std::string face_text(const FaceRow& row) {
  return row.file + ", face " + std::to_string(row.index < 0 ? 0 : row.index);
}

// Goes from request to chosen face, then to caption lines, blocks, one picture and one file. Each
// stage returns its own exit status on failure, and the file is written last, so no earlier
// failure leaves output behind.
int show_specimen(Args& args) {
  Common common;
  if (!read_common(args, common)) return kUsage;
  const auto text = args.value("--text");
  const bool sort = args.flag("--sort");
  PatternPtr request(read_request(args));
  if (request == nullptr) return kUsage;
  if (!args.positional().empty()) return fail("show takes no file or word arguments (see --help)");
  if (!args.error().empty()) return fail(args.error());

  if (const int status = start_library(); status != kFound) return status;
  // The passes FcFontMatch and FcFontSort run, called directly so that the
  // caption can name the pass; --sort retries once as FcFontSort does.
  select::Request wanted = select::request_of(*request);
  std::optional<select::Selection> chosen = select::select_entry(wanted);
  const char* fallback = nullptr;
  // Only the family is replaced; weight, slant and the rest of the request hold for the retry. A
  // non-null fallback later marks that the retry took place, so the caption can say so.
  if (!chosen && sort) {
    fallback = wanted.family = select::fallback_family(request->lang);
    chosen = select::select_entry(wanted);
  }
  if (!chosen) {
    // One line: why nothing can match at all, else that nothing matched.
    if (catalogue::entry_count() == 0) return hint_if_empty_catalogue(), kNothing;
    return nothing(no_match_reason(request.get(), sort) + "; nothing written");
  }
  // From here on the face comes from the catalogue entry, so the caption and the glyphs drawn
  // describe the same file and index.
  const vx::FontEntry& entry = *chosen->entry;
  const FaceRow face{entry.family, entry.style, entry.file, static_cast<int>(entry.index)};

  // Declared before the faces so that it is destroyed after them; a FreeType face must not be used
  // or released once its library is gone.
  FtLibraryPtr library;
  {
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) != 0) return fail("FreeType could not start");
    library.reset(raw);
  }
  std::unique_ptr<DrawFace> sample = DrawFace::open(library.get(), face.file, face.index);
  if (sample == nullptr) return fail("cannot open " + face_text(face) + " with FreeType");
  std::unique_ptr<DrawFace> caption_owner;
  if (const auto row = caption_face())
    caption_owner = DrawFace::open(library.get(), row->file, row->index);
  // A plain pointer that owns nothing: when no caption face is found or it does not open, the
  // captions are set in the sample face, so from here on caption is never null.
  DrawFace* caption = caption_owner != nullptr ? caption_owner.get() : sample.get();

  // The script line joins only the default text. A given --text is drawn exactly as it stands.
  std::string sample_text = text ? *text : kPangram;
  if (!text)
    if (const char* line = script_sample(face.family)) sample_text += std::string("\n") + line;
  // Counts distinct characters, not occurrences: for "aab" in a face without b, seen has 2 and
  // missing has 1. Newlines only separate lines and are left out. The insert comes before
  // has_char, so each character is looked up once.
  std::set<std::uint32_t> seen, missing;
  for (const auto& [at, c] : decode_utf8(sample_text))
    if (c != '\n' && seen.insert(c).second && !sample->has_char(c)) missing.insert(c);

  std::string pass = std::string("chosen by the ") + select::pass_name(chosen->pass) +
                     " pass, score " + std::to_string(chosen->score.value()) + " of " +
                     std::to_string(select::kPerfectScore);
  if (fallback != nullptr)
    pass = "nothing matched, so --sort retried with \"" + std::string(fallback) + "\": " + pass;
  std::string lacking = std::to_string(missing.size()) + " of " + std::to_string(seen.size()) +
                        (seen.size() == 1 ? " character" : " characters") + " missing";
  // Names at most eight characters, lowest code first as the set is ordered. With ten missing, the
  // ninth turn adds the dots and stops, while the count in front still says ten.
  int listed = 0;
  for (std::uint32_t c : missing) {
    if (++listed > 8) {
      lacking += " ...";
      break;
    }
    lacking += (listed == 1 ? ": " : " ") + hex_code(c);
  }

  std::vector<int> sizes;
  if (common.size)
    sizes.push_back(*common.size);
  else
    sizes.assign(std::begin(kDefaultSizes), std::end(kDefaultSizes));
  std::string size_text;
  for (int px : sizes) size_text += (size_text.empty() ? "" : ", ") + std::to_string(px);

  // A family name in a script the caption face lacks is set in the face it names.
  const std::string title = face.family + "  " + face.style;
  // The sample face takes over only when it helps: the caption face must lack something in the
  // title and the sample face must have all of it. If both lack something, the caption face stays.
  DrawFace* title_face =
      !covers(*caption, title) && covers(*sample, title) ? sample.get() : caption;
  // The blocks hold plain pointers to faces, so both face owners must stay alive until compose has
  // returned.
  std::vector<Block> blocks = {
      {title_face, 20, title, kFullInk},
      {caption, 13, face_text(face) + "; " + size_text + " px", kSecondaryInk, 4},
      {caption, 13, pass, kSecondaryInk},
      {caption, 13, lacking, kSecondaryInk},
  };
  for (int px : sizes) blocks.push_back({sample.get(), px, sample_text, kFullInk, 12});

  // An empty result is taken to mean that the picture would pass kMaxPixels, which many long lines
  // at large sizes can cause.
  std::optional<Picture> picture = compose(blocks, common.width, common.dark, kMaxPixels);
  if (!picture) return fail("the picture would be too large; draw fewer or smaller sizes");
  const int status = write_pictures({{common.output, *picture}});
  if (status != kFound) return status;
  // Printed only after the file is written, so a path on standard output stands for a finished
  // file.
  std::printf("%s  %dx%d  %s / %s  %s\n", common.output.c_str(), picture->width, picture->height,
              face.family.c_str(), face.style.c_str(), lacking.c_str());
  return kFound;
}

// Collects all rows first, then draws them page by page and writes the pages together at the end,
// so a failure on a later page does not leave a partial set of sheets.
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
    // The lower bound matters beyond sense: limit becomes the divisor when pages are counted.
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
    // The set is needed only while the rows are made, so the inner scope frees it before any
    // drawing begins.
    FontSetPtr set(FcFontList(nullptr, request.get(), nullptr));
    if (set == nullptr) return fail("out of memory");
    for (int i = 0; i < set->nfont; ++i) rows.push_back(row_of(set->fonts[i]));
  }
  if (rows.empty()) {
    if (catalogue::entry_count() == 0) return hint_if_empty_catalogue(), kNothing;
    std::fprintf(stderr, "vornelix: no installed face%s; nothing written\n",
                 family ? (" of a family containing \"" + *family + "\"").c_str() : "");
    return kNothing;
  }

  FtLibraryPtr library;
  {
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) != 0) return fail("FreeType could not start");
    library.reset(raw);
  }
  const auto caption_row = caption_face();
  // This may stay null. Rows are then captioned in their own faces, and the header borrows one of
  // those.
  std::unique_ptr<DrawFace> caption =
      caption_row ? DrawFace::open(library.get(), caption_row->file, caption_row->index) : nullptr;
  const int name_px = common.size.value_or(24);
  const std::size_t per_page = static_cast<std::size_t>(limit);
  // Rounds up: 85 faces at 40 a page give (85 + 39) / 40 = 3 pages, the last with 5 faces. rows is
  // not empty here, so there is at least one page.
  const std::size_t pages = (rows.size() + per_page - 1) / per_page;

  std::vector<std::pair<std::string, Picture>> pictures;
  for (std::size_t page = 0; page < pages; ++page) {
    const std::size_t first = page * per_page, end = std::min(rows.size(), first + per_page);
    // Faces live for one page only, which keeps the number open at once to the page's rows and the
    // caption face. The blocks point at them, so both belong to the same turn of the loop. Growth
    // of the vector moves the owners, not the faces.
    std::vector<std::unique_ptr<DrawFace>> faces;
    std::vector<Block> blocks;
    std::string header = std::to_string(rows.size()) + " installed face" +
                         (rows.size() == 1 ? "" : "s") +
                         (family ? " of families containing \"" + *family + "\"" : "");
    // Positions are counted from 1 for the reader: the second page of 85 faces at 40 a page says
    // "41 to 80 here".
    if (pages > 1)
      header += ", " + std::to_string(first + 1) + " to " + std::to_string(end) + " here";
    for (std::size_t i = first; i < end; ++i) {
      const FaceRow& row = rows[i];
      faces.push_back(DrawFace::open(library.get(), row.file, row.index < 0 ? 0 : row.index));
      // own is null when the file does not open. The row is then still drawn in the caption face
      // with a note, so a broken font shows up in the sheet instead of vanishing from it.
      DrawFace* own = faces.back().get();
      DrawFace* plain = caption != nullptr ? caption.get() : own;
      if (plain == nullptr) continue;  // neither face opens: nothing can draw this row
      std::string name = row.family + "  " + row.style;
      if (own == nullptr) name += "  (cannot be opened)";
      blocks.push_back({own != nullptr ? own : plain, name_px, name, kFullInk, 10, false});
      blocks.push_back({plain, 11, face_text(row), kSecondaryInk, 2, false});
    }
    // Without a caption face, the header takes the first face of this page that opened.
    DrawFace* header_face = caption != nullptr ? caption.get() : nullptr;
    for (const auto& f : faces)
      if (header_face == nullptr) header_face = f.get();
    // The header is put in front only now, because its face may be known only after the rows were
    // opened. If no face was found, every row was skipped too and the page has no blocks.
    if (header_face != nullptr)
      blocks.insert(blocks.begin(), Block{header_face, 15, header, kSecondaryInk});
    std::optional<Picture> picture = compose(blocks, common.width, common.dark, kMaxPixels);
    if (!picture) return fail("the sheet would be too large; use a smaller --limit or --size");
    // Finished pictures are kept in memory until all pages are composed, so a sheet that proves
    // too large stops the command before anything is written.
    pictures.emplace_back(page_path(common.output, page), std::move(*picture));
  }
  const int status = write_pictures(pictures);
  if (status != kFound) return status;
  // The ranges are worked out by the same formula as in the drawing loop and must stay in step
  // with it, or the printed face numbers would not fit the pages.
  for (std::size_t page = 0; page < pages; ++page) {
    const std::size_t first = page * per_page, end = std::min(rows.size(), first + per_page);
    std::printf("%s  %dx%d  faces %zu to %zu of %zu\n", pictures[page].first.c_str(),
                pictures[page].second.width, pictures[page].second.height, first + 1, end,
                rows.size());
  }
  return kFound;
}

}  // namespace

// --list is read here and decides the form; the chosen function then reads the remaining options
// for itself.
int cmd_show(Args& args) {
  if (args.help()) return std::fputs(kShowHelp, stdout), kFound;
  return args.flag("--list") ? show_list(args) : show_specimen(args);
}

}  // namespace vx::cli
