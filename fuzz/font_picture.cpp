// Font picture: the input is a font file, drawn as `vornelix show` draws a
// face. The bytes go to a private file in the scratch directory, which the
// tool's own face opener reads (as show opens an installed face's file).
//
// For each of the file's first faces: a specimen of its default sample lines
// (in its script and language; the colour emoji of a colour face; a line for
// each strike of a face of bitmaps) at a small size, a specimen of a fixed
// text (right-to-left words with digits, a cluster long enough to be shaped
// in pieces, an emoji sequence) at another, and a sheet with a row for every
// face drawn, on a dark page. The face sets its own captions, as it does
// when no installed face can; the missing-character search finds nothing.
// Each picture is drawn into memory; the first specimen of each face is
// encoded as PNG.
//
// Checked: a page is refused only when it is larger than the limit; a drawn
// picture has the page's size and a byte per channel for every pixel; the
// PNG of a face's default specimen starts with the signature, and its header has the page's size
// and colour type; nothing is printed on stdout or stderr meanwhile. The sanitizers see any write
// outside a picture.
//
// Every count the target chooses is bounded (faces, strikes, sizes, the
// width, the picture's bytes), so that no input makes a run slow by what it
// asks for.
#include "fuzz_support.hpp"

#include "facts/library.hpp"
#include "pictures/page.hpp"
#include "pictures/png_write.hpp"
#include "pictures/render.hpp"
#include "pictures/sample.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Only a build with AddressSanitizer has its runtime to send reports.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_HAVE_SANITIZER_INTERFACE 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(VX_HAVE_SANITIZER_INTERFACE)
#define VX_HAVE_SANITIZER_INTERFACE 1
#endif
#ifdef VX_HAVE_SANITIZER_INTERFACE
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

namespace cli = vx::cli;

constexpr FT_Long kMaxFaces = 3;
constexpr std::size_t kMaxStrikes = 4;  // rows of a face of bitmaps
constexpr int kSamplePx = 9, kTextPx = 13, kNamePx = 12;
constexpr int kWidth = 240;  // the narrowest page show draws is 200
constexpr std::size_t kMaxPixels = std::size_t{1} << 22;
// Hebrew and Arabic words with digits between them, a letter with 40
// combining marks (more than one cluster is shaped in), a family emoji.
constexpr const char* kText =
    "\u05E9\u05DC\u05D5\u05DD 123 \u0645\u0631\u062D\u0628\u0627 45\n"
    "a\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301"
    "\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301"
    "\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301 x\n"
    "\U0001F468\u200D\U0001F469\u200D\U0001F467 \u0031\uFE0F\u20E3 Ab";

// stdout and stderr go to a file while a picture is drawn; whatever lands
// there was printed by the code under test. Sanitizer reports keep going to
// the real stderr.
class Silence {
 public:
  Silence() {
    const std::string path = vx::fuzz::scratch_dir() + "/printed";
    sink_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    saved_out_ = ::dup(1);
    saved_err_ = ::dup(2);
    VX_FUZZ_CHECK(sink_ >= 0 && saved_out_ >= 0 && saved_err_ >= 0);
#ifdef VX_HAVE_SANITIZER_INTERFACE
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(saved_err_)));
#endif
  }

  void begin() {
    std::fflush(stdout);
    std::fflush(stderr);
    VX_FUZZ_CHECK(::ftruncate(sink_, 0) == 0 && ::lseek(sink_, 0, SEEK_SET) == 0);
    VX_FUZZ_CHECK(::dup2(sink_, 1) == 1 && ::dup2(sink_, 2) == 2);
  }

  // Puts stdout and stderr back; a failed check when anything was printed.
  void end() {
    std::fflush(stdout);
    std::fflush(stderr);
    VX_FUZZ_CHECK(::dup2(saved_out_, 1) == 1 && ::dup2(saved_err_, 2) == 2);
    struct stat st {};
    VX_FUZZ_CHECK(::fstat(sink_, &st) == 0);
    if (st.st_size != 0) {
      char text[512] = {};
      const ssize_t n = ::pread(sink_, text, sizeof text - 1, 0);
      std::fprintf(stderr, "printed while drawing: %.*s\n",
                   static_cast<int>(std::max<ssize_t>(n, 0)), text);
    }
    VX_FUZZ_CHECK(st.st_size == 0);
  }

 private:
  int sink_ = -1, saved_out_ = -1, saved_err_ = -1;
};

struct State {
  vx::cli::LibraryPtr library;
  std::string font_path;
  std::unique_ptr<Silence> silence;
};

State& state() {
  static State s = [] {
    vx::fuzz::isolate_environment();
    State st;
    st.library = cli::make_library();
    VX_FUZZ_CHECK(st.library != nullptr);
    st.font_path = vx::fuzz::scratch_dir() + "/face";
    st.silence = std::make_unique<Silence>();
    return st;
  }();
  return s;
}

void write_font(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  VX_FUZZ_CHECK(fd >= 0);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    VX_FUZZ_CHECK(n > 0);
    done += static_cast<std::size_t>(n);
  }
  VX_FUZZ_CHECK(::close(fd) == 0);
}

std::uint32_t big_endian(const std::vector<unsigned char>& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
         std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Draws the page, and with `encode` encodes it, checking what can be checked
// of both. Compressing takes most of a run's time and is libpng's own work,
// so only one picture of each face is encoded.
void draw(const cli::Page& page, bool dark, bool encode) {
  const std::optional<cli::Picture> picture = cli::render(page, dark, kMaxPixels);
  if (!picture) {
    VX_FUZZ_CHECK(page.width <= 0 || page.height <= 0 ||
                  static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height) >
                      kMaxPixels / 3);
    return;
  }
  VX_FUZZ_CHECK(picture->width == page.width && picture->height == page.height);
  VX_FUZZ_CHECK(picture->channels == 1 || picture->channels == 3);
  VX_FUZZ_CHECK(picture->pixels.size() == static_cast<std::size_t>(picture->width) *
                                              static_cast<std::size_t>(picture->height) *
                                              static_cast<std::size_t>(picture->channels));
  if (!encode) return;
  const std::vector<unsigned char> png = cli::png_encode(*picture);
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  VX_FUZZ_CHECK(png.size() > 33 && std::memcmp(png.data(), kSignature, sizeof kSignature) == 0);
  VX_FUZZ_CHECK(std::memcmp(png.data() + 12, "IHDR", 4) == 0);
  VX_FUZZ_CHECK(big_endian(png, 16) == static_cast<std::uint32_t>(page.width));
  VX_FUZZ_CHECK(big_endian(png, 20) == static_cast<std::uint32_t>(page.height));
  VX_FUZZ_CHECK(png[24] == 8 && png[25] == (picture->channels == 3 ? 2 : 0));
}

// The specimen show draws for the face: its caption, then its lines (the
// default samples, or `text`'s lines) at `px`, or a row per strike for a
// face of bitmaps that are drawn as they are.
void draw_specimen(cli::DrawFace& face, int index, const cli::CaptionFaces& captions,
                   const char* text, int px, bool encode) {
  cli::Specimen specimen;
  specimen.face = &face;
  std::vector<std::string> given;
  if (text != nullptr) {
    const std::string all = text;
    for (std::size_t at = 0; at <= all.size();) {
      const std::size_t nl = std::min(all.find('\n', at), all.size());
      given.push_back(all.substr(at, nl - at));
      at = nl + 1;
    }
  }
  cli::SpecimenText said = cli::specimen_text(face, std::move(given), "");
  VX_FUZZ_CHECK(!said.lines.empty());
  if (text == nullptr)
    for (const std::string& line : said.lines) VX_FUZZ_CHECK(!line.empty());
  specimen.lines = std::move(said.lines);
  const std::vector<std::string>& scripts = said.scripts;

  // The default specimen at its one size, or the strikes of a face of
  // bitmaps (at most a few); the text at its size, or the nearest strike.
  const int defaults[] = {px};
  specimen.sizes =
      cli::specimen_sizes(face, text != nullptr ? std::optional<int>(px) : std::nullopt, defaults);
  if (specimen.sizes.size() > kMaxStrikes) specimen.sizes.resize(kMaxStrikes);
  std::string sample;
  for (const std::string& s : scripts) sample += (sample.empty() ? "" : ", ") + s;
  const FT_Face ft = face.ft();
  specimen.caption = {
      {cli::face_title(ft->family_name != nullptr ? ft->family_name : "",
                       ft->style_name != nullptr ? ft->style_name : ""),
       20,
       cli::kFullInk,
       0,
       {&face}},
      {"face.ttf, face " + std::to_string(index), 13, cli::kSecondaryInk, 4},
      {"sample: " + sample, 13, cli::kSecondaryInk},
  };
  draw(cli::layout_specimen(specimen, captions, kWidth), false, encode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  State& st = state();
  write_font(st.font_path, data, size);
  const FT_Long faces =
      std::min(cli::count_faces(st.library.get(), st.font_path.c_str()), kMaxFaces);
  st.silence->begin();
  std::vector<std::unique_ptr<cli::DrawFace>> drawn;
  cli::Sheet sheet;
  sheet.heading = {"faces of the file", 15, cli::kSecondaryInk};
  sheet.name_px = kNamePx;
  for (FT_Long i = 0; i < faces; ++i) {
    const int index = static_cast<int>(i);
    std::unique_ptr<cli::DrawFace> face =
        cli::DrawFace::open(st.library.get(), st.font_path, index);
    if (face == nullptr) continue;
    // The face sets its own captions, as when no installed face can.
    const cli::CaptionFaces captions(face.get(), [](const std::vector<char32_t>&) {
      return static_cast<cli::DrawFace*>(nullptr);
    });
    draw_specimen(*face, index, captions, nullptr, kSamplePx, true);
    draw_specimen(*face, index, captions, kText, kTextPx, false);

    cli::SheetRow row;
    row.face = face.get();
    const FT_Face ft = face->ft();
    row.name = cli::face_title(ft->family_name != nullptr ? ft->family_name : "",
                               ft->style_name != nullptr ? ft->style_name : "");
    row.file = "face.ttf, face " + std::to_string(index);
    row.glyphs = cli::sheet_glyphs(*face, row.name, 24);
    sheet.rows.push_back(std::move(row));
    drawn.push_back(std::move(face));
  }
  if (!drawn.empty()) {
    const cli::CaptionFaces captions(drawn.front().get(), nullptr);
    draw(cli::layout_sheet(sheet, captions, kWidth, true), true, false);
  }
  st.silence->end();
  return 0;
}
