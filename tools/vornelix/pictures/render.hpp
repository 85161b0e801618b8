// Text pictures for `vornelix show`: the faces that draw, HarfBuzz shaping
// of one line in one face, and drawing a page of positioned runs into one
// picture with FreeType's anti-aliased coverage: 8-bit grey, or RGB where a
// colour face (CBDT, sbix, COLR) draws. Where the runs go is the layout's
// business (page.hpp), not this file's.
#pragma once

#include "facts/library.hpp"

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

struct HbFontDone {
  void operator()(hb_font_t* f) const noexcept { hb_font_destroy(f); }
};
using HbFontPtr = std::unique_ptr<hb_font_t, HbFontDone>;

// True when glyph `gid` of the face has ink: an outline with points, or a
// bitmap with pixels (a face of bitmaps only is read at its current strike,
// or its first). False when it cannot be loaded.
bool glyph_has_ink(FT_Face face, FT_UInt gid);

// One face of a font file, opened for shaping and drawing. The FreeType
// library it was opened with must outlive it.
class DrawFace {
 public:
  // Face `index` of `file`, through the catalogue's checks (a regular file
  // that FreeType opens); null otherwise.
  static std::unique_ptr<DrawFace> open(FT_Library library, const std::string& file, int index);
  DrawFace(const DrawFace&) = delete;
  DrawFace& operator=(const DrawFace&) = delete;

  // True when the face's character map has a glyph for c.
  bool has_char(char32_t c) const { return FT_Get_Char_Index(ft_.get(), c) != 0; }
  // True when the missing glyph draws nothing: a missing character is then
  // drawn as a plain em box, so that it is never mistaken for a blank.
  bool blank_missing_glyph() const { return blank_missing_; }
  // Sets the size in pixels for the following shaping and drawing. A face
  // of fixed bitmap sizes only takes one of its strikes: a colour one (emoji)
  // the smallest at least px, scaled to px; another the nearest, drawn as it
  // is (its true size is drawn_px).
  void set_size(int px);
  // The size the glyphs are drawn at after set_size: px, or for a face of
  // bitmaps that are not scaled, its strike's.
  int drawn_px() const;
  // The sizes of a face of bitmaps only (its strikes, in pixels per em, each
  // once, in ascending order); empty for a scalable face.
  std::vector<int> strikes() const;
  // True when the face draws in colour (CBDT, sbix or COLR glyphs).
  bool color() const { return FT_HAS_COLOR(ft_.get()); }
  // How much a colour strike is scaled at the current size: 1 for every other
  // face.
  double scale() const { return scale_; }
  // Ascent and descent in whole pixels at the current size; a face without
  // vertical metrics gets 0.8 and 0.2 of the size.
  int ascent() const;
  int descent() const;
  FT_Face ft() const { return ft_.get(); }
  hb_font_t* hb() const { return hb_.get(); }
  // The language text in this face is shaped as (a BCP 47 tag: "ar", "hi",
  // "zh-TW"); HarfBuzz's default language system until one is set, whatever
  // the process locale.
  void set_language(std::string_view tag) {
    language_ = hb_language_from_string(tag.data(), static_cast<int>(tag.size()));
  }
  hb_language_t language() const { return language_; }

 private:
  DrawFace(FacePtr ft, HbFontPtr hb, bool blank_missing)
      : ft_(std::move(ft)), hb_(std::move(hb)), blank_missing_(blank_missing) {}
  FacePtr ft_;  // the HarfBuzz font holds a reference of its own as well
  HbFontPtr hb_;
  bool blank_missing_;
  int px_ = 0;
  double scale_ = 1.0;
  hb_language_t language_ = HB_LANGUAGE_INVALID;
};

// A shaped glyph: its pen position from the run's origin in 26.6 pixels
// (y up, as FreeType and HarfBuzz count). `box`: a missing glyph without
// ink, drawn as a plain box one em wide.
struct Glyph {
  unsigned gid;
  hb_position_t x, y;
  bool box = false;
};

// One line of text shaped in one face and size: glyphs in visual order and
// the advance of the whole (26.6).
struct Shaped {
  std::vector<Glyph> glyphs;
  hb_position_t width = 0;
};
// The direction of the paragraph a line belongs to: given, or (kAuto) that
// of the line's own first letter.
enum class Direction : std::uint8_t { kAuto, kLeftToRight, kRightToLeft };
Shaped shape(DrawFace& face, int px, std::string_view text, Direction direction = Direction::kAuto);

// True when text reads right to left: its first letter is of a
// right-to-left script (Arabic, Hebrew, ...).
bool right_to_left(std::string_view text);

// Text set on a page: one face, size and tone, its pen origin in whole
// pixels (the left edge and the baseline).
struct Run {
  DrawFace* face = nullptr;
  int px = 0;
  std::uint8_t tone = 255;  // 255 full ink; less for secondary text
  int x = 0, baseline = 0;
  std::string text;  // what the run sets, for the reader of a layout
  Shaped shaped;
  int right() const { return x + static_cast<int>((shaped.width + 63) >> 6); }
};

// A laid-out page: its size in pixels and the runs on it.
struct Page {
  int width = 0, height = 0;
  std::vector<Run> runs;
};

// A picture, rows top to bottom: 8-bit grey (channels 1) or RGB (channels
// 3), `width * channels` bytes a row.
struct Picture {
  int width = 0, height = 0;
  int channels = 1;
  std::vector<std::uint8_t> pixels;
};

constexpr int kMargin = 24;  // blank border on every side; nothing is drawn there

// Draws the page's runs, dark ink on white or light on near black; colour
// glyphs in their own colours, in an RGB picture (a page without a colour
// face stays grey). The same page gives the same pixels. Nullopt when the
// picture would take more than max_pixels bytes (a pixel of an RGB picture
// counts three times).
std::optional<Picture> render(const Page& page, bool dark, std::size_t max_pixels);

}  // namespace vx::cli
