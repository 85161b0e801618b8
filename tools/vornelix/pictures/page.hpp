// The pages of `vornelix show`: what a specimen or a sheet shows, set in
// faces that can draw it, and the layout that turns it into positioned runs
// (render.hpp draws them). The command decides what to show; nothing here
// reads the catalogue or opens a face by itself.
//
// Divisions: caption faces (the fallback), the models, the layouts.
#pragma once

#include "pictures/render.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::cli {

constexpr std::uint8_t kFullInk = 255, kSecondaryInk = 200;

// ---- Caption faces ---------------------------------------------------------

// A stretch of text and the face that sets it.
struct Piece {
  DrawFace* face;
  std::string text;
};

// An installed face that maps every one of `chars`, or null when none does.
// The face stays the finder's.
using FaceFinder = std::function<DrawFace*(const std::vector<char32_t>& chars)>;

// Sets caption text in faces that can draw it: the caption face when it has
// every character; else one face for the whole text, the first of `prefer`
// and then the finder's; else character by character, each in the caption
// face when it has it, else in the face that drew the last fallback
// character, else in the first of `prefer` and then the finder's face that
// has it. A character no face has stays in the caption face, as its box.
class CaptionFaces {
 public:
  CaptionFaces(DrawFace* caption, FaceFinder finder)
      : caption_(caption), finder_(std::move(finder)) {}
  DrawFace* face() const { return caption_; }
  std::vector<Piece> set(std::string_view text, const std::vector<DrawFace*>& prefer = {}) const;

 private:
  DrawFace* caption_;
  FaceFinder finder_;
};

// ---- What a page shows -------------------------------------------------------

// A face's name for a caption: the family, then the words of the style that
// the family does not end with already ("NanumSquare Bold" and "Bold" give
// "NanumSquare Bold"; "DejaVu Sans Condensed" and "Condensed Bold" give
// "DejaVu Sans Condensed Bold"), words compared ignoring ASCII case.
std::string face_title(std::string_view family, std::string_view style);

// A caption line (wrapped at blanks when it is too wide).
struct CaptionLine {
  std::string text;
  int px = 13;
  std::uint8_t tone = kSecondaryInk;
  int space_before = 0;
  std::vector<DrawFace*> prefer = {};  // faces to try before the installed ones
};

// A specimen: the caption, then every sample line at each size, each line
// led by its size in the caption face.
struct Specimen {
  std::vector<CaptionLine> caption;
  DrawFace* face = nullptr;        // sets the samples
  std::vector<std::string> lines;  // the sample lines, none empty
  std::vector<int> sizes;
};

// One face on a sheet: its name set in the face itself when the face can
// draw it, otherwise in caption faces; then `glyphs` (a short line in its
// own script, or a row of its own characters) in the face, when there are
// any; the file below in caption type.
struct SheetRow {
  DrawFace* face = nullptr;  // null when the face cannot be opened
  std::string name;
  std::string glyphs;
  std::string file;
};

struct Sheet {
  CaptionLine heading;
  std::vector<SheetRow> rows;
  int name_px = 24;
};

// ---- Layouts -----------------------------------------------------------------

constexpr int kLabelPx = 12;    // the size labels of a specimen
constexpr int kFilePx = 13;     // the file line of a sheet row
constexpr int kColumnGap = 48;  // between the columns of a sheet
constexpr int kMinPx = 4;       // a word too wide for the line is set no smaller

// Lays a specimen out on a page `width` pixels wide. Lines break at blanks
// only; a word wider than the line is set smaller on a line of its own; a
// line that reads right to left is set against the right margin. The gap
// between two sizes is larger than the gap between two lines of one.
Page layout_specimen(const Specimen& specimen, const CaptionFaces& captions, int width);

// Lays a sheet out: two columns when the widest row fits half of `width`,
// else one; with `fit` the page narrows to what it holds.
Page layout_sheet(const Sheet& sheet, const CaptionFaces& captions, int width, bool fit);

}  // namespace vx::cli
