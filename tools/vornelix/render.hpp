// Text pictures for `vornelix show`: HarfBuzz shapes each line in the face it
// is drawn with, FreeType renders anti-aliased coverage, and the lines are
// stacked top to bottom into one 8-bit grey picture.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <hb-ft.h>
#include <hb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::cli {

struct FtLibraryDone {
  void operator()(FT_Library l) const noexcept { FT_Done_FreeType(l); }
};
using FtLibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, FtLibraryDone>;
struct FtFaceDone {
  void operator()(FT_Face f) const noexcept { FT_Done_Face(f); }
};
using FtFacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FtFaceDone>;
struct HbFontDone {
  void operator()(hb_font_t* f) const noexcept { hb_font_destroy(f); }
};
using HbFontPtr = std::unique_ptr<hb_font_t, HbFontDone>;

// The code points of UTF-8 text with the byte offset of each; a malformed
// byte reads as U+FFFD, as HarfBuzz reads it.
std::vector<std::pair<std::size_t, std::uint32_t>> decode_utf8(std::string_view s);

// One face of a font file, opened for shaping and drawing. The FreeType
// library it was opened with must outlive it.
class DrawFace {
 public:
  // Face `index` of `file`; null when FreeType cannot open it.
  static std::unique_ptr<DrawFace> open(FT_Library library, const std::string& file, int index);
  DrawFace(const DrawFace&) = delete;
  DrawFace& operator=(const DrawFace&) = delete;

  // True when the face's character map has a glyph for c.
  bool has_char(std::uint32_t c) const { return FT_Get_Char_Index(ft_.get(), c) != 0; }
  // Sets the size in pixels for the following shaping and drawing. A face
  // of fixed bitmap sizes only takes its nearest size.
  void set_size(int px);
  FT_Face ft() const { return ft_.get(); }
  hb_font_t* hb() const { return hb_.get(); }

 private:
  DrawFace(FtFacePtr ft, HbFontPtr hb) : ft_(std::move(ft)), hb_(std::move(hb)) {}
  FtFacePtr ft_;  // the HarfBuzz font holds a reference of its own as well
  HbFontPtr hb_;
  int px_ = 0;
};

// A paragraph of text in one face and size.
struct Block {
  DrawFace* face;
  int px;
  std::string text;      // UTF-8; '\n' starts a new line
  std::uint8_t tone;     // 255 full ink; less for secondary text
  int space_before = 0;  // extra pixels above the first line
  bool wrap = true;      // break at spaces to fit; otherwise cut at the margin
};

// An 8-bit grey picture, rows top to bottom, `width` bytes a row.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> gray;
};

constexpr int kMargin = 24;  // blank border on every side; nothing is drawn there

// Lays the blocks out top to bottom in a picture `width` pixels wide (dark
// ink on white, or light on near black) and draws them. The same blocks give
// the same pixels. Nullopt when the picture would exceed max_pixels.
std::optional<Picture> compose(const std::vector<Block>& blocks, int width, bool dark,
                               std::size_t max_pixels);

}  // namespace vx::cli
