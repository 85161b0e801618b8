#include "pictures/render.hpp"

#include "base/utf8.hpp"

#include FT_OUTLINE_H

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace vx::cli {

namespace {

// The byte of channel c of pixel (x, y).
std::uint8_t& at(Picture& pic, int x, int y, int c = 0) {
  return pic.pixels[(static_cast<std::size_t>(y) * pic.width + x) * pic.channels + c];
}

// Adds the glyph's coverage to the picture inside the content box, blending
// towards `ink` (every channel of an RGB picture alike).
void blend(Picture& pic, const FT_Bitmap& bm, int left, int top, std::uint8_t ink) {
  if (bm.pitch < 0) return;  // bottom-up bitmaps do not come from rendering outlines
  const int x_end = pic.width - kMargin;
  for (unsigned row = 0; row < bm.rows; ++row) {
    const int y = top + static_cast<int>(row);
    if (y < 0 || y >= pic.height) continue;
    const unsigned char* src = bm.buffer + static_cast<std::size_t>(row) * bm.pitch;
    for (unsigned col = 0; col < bm.width; ++col) {
      const int x = left + static_cast<int>(col);
      if (x < kMargin || x >= x_end) continue;
      unsigned cover = 0;
      if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
        cover = bm.num_grays == 256 ? src[col] : src[col] * 255u / (bm.num_grays - 1u);
      else if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
        cover = (src[col >> 3] >> (7 - (col & 7))) & 1u ? 255u : 0u;
      if (cover == 0) continue;
      for (int c = 0; c < pic.channels; ++c) {
        std::uint8_t& p = at(pic, x, y, c);
        p = static_cast<std::uint8_t>((p * (255u - cover) + ink * cover + 127u) / 255u);
      }
    }
  }
}

// A glyph bitmap as premultiplied RGBA, 4 bytes a pixel: a colour bitmap
// (FreeType's BGRA is premultiplied too) as it is, a coverage one in `ink`.
struct Rgba {
  int width = 0, height = 0;
  std::vector<std::uint8_t> px;
};

Rgba rgba_of(const FT_Bitmap& bm, std::uint8_t ink) {
  Rgba out;
  if (bm.pitch < 0) return out;
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.px.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
  for (unsigned row = 0; row < bm.rows; ++row) {
    const unsigned char* src = bm.buffer + static_cast<std::size_t>(row) * bm.pitch;
    std::uint8_t* dst = out.px.data() + static_cast<std::size_t>(row) * out.width * 4;
    for (unsigned col = 0; col < bm.width; ++col, dst += 4) {
      if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
        dst[0] = src[col * 4 + 2], dst[1] = src[col * 4 + 1], dst[2] = src[col * 4];
        dst[3] = src[col * 4 + 3];
        continue;
      }
      unsigned cover = 0;
      if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
        cover = bm.num_grays == 256 ? src[col] : src[col] * 255u / (bm.num_grays - 1u);
      else if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
        cover = (src[col >> 3] >> (7 - (col & 7))) & 1u ? 255u : 0u;
      const auto v = static_cast<std::uint8_t>((ink * cover + 127u) / 255u);
      dst[0] = dst[1] = dst[2] = v;
      dst[3] = static_cast<std::uint8_t>(cover);
    }
  }
  return out;
}

// A box of pixels: columns x0 to x1 and rows y0 to y1, the ends excluded.
struct Box {
  int x0, y0, x1, y1;
};

// The part `box` of the bitmap scaled by k (box in the scaled bitmap's own
// pixels, cut to its size): each pixel of the result the mean of the source
// pixels under it (the nearest one when k enlarges). *at receives where the
// part starts in the scaled bitmap. Only the part is computed, so that a
// small strike scaled far up costs no more than the pixels it covers.
Rgba scaled(const Rgba& in, double k, Box box, std::pair<int, int>* at) {
  Rgba out;
  if (in.width == 0 || in.height == 0) return {};
  const int width = std::max(1, static_cast<int>(std::lround(in.width * k)));
  const int height = std::max(1, static_cast<int>(std::lround(in.height * k)));
  box = {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, width),
         std::min(box.y1, height)};
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return {};
  *at = {box.x0, box.y0};
  out.width = box.x1 - box.x0;
  out.height = box.y1 - box.y0;
  out.px.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
  const auto span = [k](int t, int limit) {
    int first = static_cast<int>(t / k), last = static_cast<int>(std::ceil((t + 1) / k));
    first = std::min(first, limit - 1);
    last = std::clamp(last, first + 1, limit);
    return std::pair{first, last};
  };
  for (int ty = box.y0; ty < box.y1; ++ty) {
    const auto [y0, y1] = span(ty, in.height);
    for (int tx = box.x0; tx < box.x1; ++tx) {
      const auto [x0, x1] = span(tx, in.width);
      unsigned sum[4] = {};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          for (int c = 0; c < 4; ++c)
            sum[c] += in.px[(static_cast<std::size_t>(y) * in.width + x) * 4 + c];
      const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      for (int c = 0; c < 4; ++c)
        out.px[(static_cast<std::size_t>(ty - box.y0) * out.width + (tx - box.x0)) * 4 + c] =
            static_cast<std::uint8_t>((sum[c] + n / 2) / n);
    }
  }
  return out;
}

// Lays premultiplied RGBA over the picture inside the content box; a grey
// picture takes the colour's luminance.
void composite(Picture& pic, const Rgba& img, int left, int top) {
  const int x_end = pic.width - kMargin;
  for (int row = 0; row < img.height; ++row) {
    const int y = top + row;
    if (y < 0 || y >= pic.height) continue;
    for (int col = 0; col < img.width; ++col) {
      const int x = left + col;
      if (x < kMargin || x >= x_end) continue;
      const std::uint8_t* s = img.px.data() + (static_cast<std::size_t>(row) * img.width + col) * 4;
      const unsigned a = s[3];
      if (a == 0) continue;
      if (pic.channels == 3) {
        for (int c = 0; c < 3; ++c) {
          std::uint8_t& p = at(pic, x, y, c);
          p = static_cast<std::uint8_t>(std::min(255u, s[c] + (p * (255u - a) + 127u) / 255u));
        }
      } else {
        const unsigned luma = (s[0] * 77u + s[1] * 150u + s[2] * 29u) >> 8;
        std::uint8_t& p = at(pic, x, y);
        p = static_cast<std::uint8_t>(std::min(255u, luma + (p * (255u - a) + 127u) / 255u));
      }
    }
  }
}

// Fills the outline of a box one em wide in place of a missing glyph that
// has no ink: 0.1 to 0.9 em across, the baseline to 0.8 em up.
void draw_box(Picture& pic, int left, int baseline, int px, std::uint8_t ink) {
  const int x0 = left + px / 10, x1 = left + px * 9 / 10, y0 = baseline - px * 4 / 5;
  const int stroke = std::max(1, px / 14);
  for (int y = y0; y < baseline; ++y) {
    if (y < 0 || y >= pic.height) continue;
    for (int x = std::max(x0, kMargin); x < std::min(x1, pic.width - kMargin); ++x)
      if (y < y0 + stroke || y >= baseline - stroke || x < x0 + stroke || x >= x1 - stroke)
        for (int c = 0; c < pic.channels; ++c) at(pic, x, y, c) = ink;
  }
}

void draw(Picture& pic, const Run& run, std::uint8_t ink) {
  run.face->set_size(run.px);
  FT_Face ft = run.face->ft();
  const double k = run.face->scale();
  // Unhinted, like HarfBuzz's advances, so that spacing and shapes agree;
  // colour glyphs in colour.
  const FT_Int32 flags = FT_LOAD_NO_HINTING | (run.face->color() ? FT_LOAD_COLOR : 0);
  for (const Glyph& g : run.shaped.glyphs) {
    const hb_position_t pen_x = run.x * 64 + g.x;
    const int ix = pen_x >> 6, iy = g.y >> 6;  // arithmetic shifts: floor
    if (g.box) {
      draw_box(pic, ix, run.baseline - iy, run.px, ink);
      continue;
    }
    if (FT_Load_Glyph(ft, g.gid, flags) != 0) continue;
    if (ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
      FT_Outline_Translate(&ft->glyph->outline, pen_x & 63, g.y & 63);
    if (ft->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0)
      continue;
    const FT_Bitmap& bm = ft->glyph->bitmap;
    const int left = ft->glyph->bitmap_left, top = ft->glyph->bitmap_top;
    if (bm.pixel_mode != FT_PIXEL_MODE_BGRA && k == 1.0) {
      blend(pic, bm, ix + left, run.baseline - iy - top, ink);
    } else if (k == 1.0) {
      composite(pic, rgba_of(bm, ink), ix + left, run.baseline - iy - top);
    } else {
      // A strike drawn at another size: its bitmap and bearings scaled, as
      // much of it as lands inside the content box.
      const int x = ix + static_cast<int>(std::lround(left * k));
      const int y = run.baseline - iy - static_cast<int>(std::lround(top * k));
      std::pair<int, int> at{0, 0};
      const Rgba part = scaled(rgba_of(bm, ink), k,
                               {kMargin - x, -y, pic.width - kMargin - x, pic.height - y}, &at);
      composite(pic, part, x + at.first, y + at.second);
    }
  }
}

}  // namespace

bool glyph_has_ink(FT_Face face, FT_UInt gid) {
  FT_Int32 flags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING;
  if (!FT_IS_SCALABLE(face)) {
    // Bitmaps are read at a strike: the current one, or the first.
    if (face->num_fixed_sizes == 0) return false;
    if (face->size == nullptr || face->size->metrics.y_ppem == 0) (void)FT_Select_Size(face, 0);
    flags = FT_LOAD_NO_HINTING | (FT_HAS_COLOR(face) ? FT_LOAD_COLOR : 0);
  }
  if (FT_Load_Glyph(face, gid, flags) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) return slot->outline.n_points > 0;
  return slot->bitmap.rows > 0 && slot->bitmap.width > 0;
}

std::unique_ptr<DrawFace> DrawFace::open(FT_Library library, const std::string& file, int index) {
  FacePtr ft = open_face(library, file.c_str(), index < 0 ? 0 : index);
  if (ft == nullptr) return nullptr;
  // A face without a Unicode map (a symbol or custom encoding) draws
  // through the map it has: its own characters are that map's codes.
  if (ft->charmap == nullptr && ft->num_charmaps > 0)
    (void)FT_Set_Charmap(ft.get(), ft->charmaps[0]);
  const bool blank = !glyph_has_ink(ft.get(), 0);  // the missing glyph
  HbFontPtr hb(hb_ft_font_create_referenced(ft.get()));
  if (hb == nullptr) return nullptr;
  hb_ft_font_set_load_flags(hb.get(), FT_LOAD_NO_HINTING);
  return std::unique_ptr<DrawFace>(new DrawFace(std::move(ft), std::move(hb), blank));
}

namespace {

int ppem_of(const FT_Bitmap_Size& size) {
  return size.y_ppem > 0 ? static_cast<int>((size.y_ppem + 32) >> 6) : size.height;
}

}  // namespace

void DrawFace::set_size(int px) {
  if (px == px_) return;
  px_ = px;
  scale_ = 1.0;
  FT_Face f = ft_.get();
  if (FT_IS_SCALABLE(f) || f->num_fixed_sizes == 0) {
    (void)FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(px));
  } else {
    int best = 0;
    if (color()) {
      // The smallest strike at least px (scaled down stays sharp), else the
      // largest.
      for (int i = 1; i < f->num_fixed_sizes; ++i) {
        const int have = ppem_of(f->available_sizes[best]), size = ppem_of(f->available_sizes[i]);
        if ((have < px && size > have) || (size >= px && size < have)) best = i;
      }
    } else {
      for (int i = 1; i < f->num_fixed_sizes; ++i)
        if (std::abs(ppem_of(f->available_sizes[i]) - px) <
            std::abs(ppem_of(f->available_sizes[best]) - px))
          best = i;
    }
    (void)FT_Select_Size(f, best);
    if (color()) scale_ = static_cast<double>(px) / std::max(1, ppem_of(f->available_sizes[best]));
  }
  hb_ft_font_changed(hb_.get());
}

int DrawFace::drawn_px() const {
  const FT_Face f = ft_.get();
  if (FT_IS_SCALABLE(f) || color() || f->size == nullptr || f->size->metrics.y_ppem == 0)
    return px_;
  return f->size->metrics.y_ppem;
}

std::vector<int> DrawFace::strikes() const {
  const FT_Face f = ft_.get();
  std::vector<int> out;
  if (FT_IS_SCALABLE(f)) return out;
  for (int i = 0; i < f->num_fixed_sizes; ++i) out.push_back(ppem_of(f->available_sizes[i]));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

int DrawFace::ascent() const {
  const FT_Pos a = ft_->size->metrics.ascender;
  return a > 0 ? static_cast<int>(std::lround(a * scale_ / 64.0 + 0.49)) : px_ * 4 / 5;
}

int DrawFace::descent() const {
  const FT_Pos d = ft_->size->metrics.descender;
  return d < 0 ? static_cast<int>(std::lround(-d * scale_ / 64.0 + 0.49)) : px_ / 5;
}

std::optional<Picture> render(const Page& page, bool dark, std::size_t max_pixels) {
  Picture pic;
  pic.width = page.width;
  pic.height = page.height;
  for (const Run& run : page.runs)
    if (run.face->color()) pic.channels = 3;
  if (pic.width <= 0 || pic.height <= 0 ||
      static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height) *
              static_cast<std::size_t>(pic.channels) >
          max_pixels)
    return std::nullopt;
  const std::uint8_t paper = dark ? 24 : 255;
  pic.pixels.assign(static_cast<std::size_t>(pic.width) * pic.height * pic.channels, paper);
  for (const Run& run : page.runs) {
    const std::uint8_t ink = dark ? static_cast<std::uint8_t>(24 + run.tone * 211 / 255)
                                  : static_cast<std::uint8_t>(255 - run.tone);
    draw(pic, run, ink);
  }
  return pic;
}

}  // namespace vx::cli
