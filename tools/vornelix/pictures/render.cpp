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

struct HbBufferDone {
  void operator()(hb_buffer_t* b) const noexcept { hb_buffer_destroy(b); }
};
using HbBufferPtr = std::unique_ptr<hb_buffer_t, HbBufferDone>;

enum class Bidi : std::uint8_t { kL, kR, kEN, kN };  // left, right, digit, neutral

Bidi bidi_of(hb_unicode_funcs_t* funcs, char32_t c) {
  if (c >= '0' && c <= '9') return Bidi::kEN;
  const hb_script_t script = hb_unicode_script(funcs, c);
  if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN)
    return Bidi::kN;
  return hb_script_get_horizontal_direction(script) == HB_DIRECTION_RTL ? Bidi::kR : Bidi::kL;
}

struct UBreakDone {
  void operator()(UBreakIterator* b) const noexcept { ubrk_close(b); }
};
struct UTextDone {
  void operator()(UText* t) const noexcept { utext_close(t); }
};

// Byte offsets inside text at which a grapheme cluster longer than
// kMaxClusterChars code points is cut, every kMaxClusterChars code points.
// HarfBuzz's work on one cluster grows with the square of its length (60,000
// combining marks on one letter took half a minute); a cut piece is shaped
// as a cluster of its own, as the stream-safe form of text cuts a run of
// more than 30 marks. No cluster of real text comes near the limit.
constexpr std::size_t kMaxClusterChars = 32;

std::vector<std::size_t> long_cluster_cuts(
    std::string_view text, const std::vector<std::pair<std::size_t, char32_t>>& chars) {
  std::vector<std::size_t> cuts;
  if (chars.size() <= kMaxClusterChars) return cuts;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, UTextDone> utext(
      utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
  std::unique_ptr<UBreakIterator, UBreakDone> breaks(
      ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
  if (U_FAILURE(status)) {
    // Without ICU's boundaries, cut blindly: the text still draws.
    for (std::size_t i = kMaxClusterChars; i < chars.size(); i += kMaxClusterChars)
      cuts.push_back(chars[i].first);
    return cuts;
  }
  ubrk_setUText(breaks.get(), utext.get(), &status);
  // Walk code points and boundaries together (a UTF-8 UText's indexes are
  // byte offsets).
  std::size_t i = 0;
  for (int32_t end = ubrk_next(breaks.get()); end != UBRK_DONE && U_SUCCESS(status);
       end = ubrk_next(breaks.get())) {
    const std::size_t cluster_start = i;
    while (i < chars.size() && chars[i].first < static_cast<std::size_t>(end)) {
      if (i > cluster_start && (i - cluster_start) % kMaxClusterChars == 0)
        cuts.push_back(chars[i].first);
      ++i;
    }
  }
  return cuts;
}

// The script a run is shaped as: a character's own, or for common and
// inherited ones (blanks, digits, marks) that of the letter before them, or
// at the start the first letter after.
std::vector<hb_script_t> scripts_of(hb_unicode_funcs_t* funcs,
                                    const std::vector<std::pair<std::size_t, char32_t>>& chars) {
  std::vector<hb_script_t> out(chars.size(), HB_SCRIPT_COMMON);
  const auto real = [](hb_script_t s) {
    return s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN;
  };
  hb_script_t last = HB_SCRIPT_INVALID;
  std::size_t leading = 0;  // characters before the first letter
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const hb_script_t s = hb_unicode_script(funcs, chars[i].second);
    if (real(s)) {
      if (last == HB_SCRIPT_INVALID)
        for (std::size_t k = 0; k < leading; ++k) out[k] = s;
      last = s;
    } else if (last == HB_SCRIPT_INVALID) {
      ++leading;
    }
    out[i] = last == HB_SCRIPT_INVALID ? HB_SCRIPT_COMMON : last;
  }
  return out;
}

// Shapes text in runs of one direction and script, with the script, the
// direction and the face's language set (so that Arabic joins and Indic
// clusters form). The levels follow a small subset of
// the bidirectional algorithm, enough for a specimen: the paragraph reads in
// the direction given, or else of its first letter; digits after left-to-right letters (or
// at the start of such a paragraph) are left-to-right text, other digits a
// left-to-right number inside right-to-left text; neutral characters between
// two sides of one direction take it, others the paragraph's; then runs are
// reversed from the highest level down, as the algorithm reorders.
Shaped shape_levels(const DrawFace& face, int px, std::string_view text, Direction direction) {
  hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
  const auto chars = decode_utf8(text);
  std::vector<Bidi> type(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) type[i] = bidi_of(funcs, chars[i].second);
  Bidi paragraph = direction == Direction::kRightToLeft ? Bidi::kR : Bidi::kL;
  if (direction == Direction::kAuto)
    for (Bidi t : type)
      if (t == Bidi::kL || t == Bidi::kR) {
        paragraph = t;
        break;
      }
  Bidi strong = paragraph;
  for (Bidi& t : type) {
    if (t == Bidi::kL || t == Bidi::kR) strong = t;
    if (t == Bidi::kEN && strong == Bidi::kL) t = Bidi::kL;
  }
  const auto side = [](Bidi t) { return t == Bidi::kEN ? Bidi::kR : t; };
  for (std::size_t i = 0; i < type.size();) {
    if (type[i] != Bidi::kN) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < type.size() && type[j] == Bidi::kN) ++j;
    const Bidi before = i == 0 ? paragraph : side(type[i - 1]);
    const Bidi after = j == type.size() ? paragraph : side(type[j]);
    for (std::size_t k = i; k < j; ++k) type[k] = before == after ? before : paragraph;
    i = j;
  }
  const int base = paragraph == Bidi::kR ? 1 : 0;
  const auto level_of = [base](Bidi t) {
    if (t == Bidi::kEN) return 2;  // a number inside right-to-left text
    return base + ((t == Bidi::kR) != (base == 1) ? 1 : 0);
  };
  const std::vector<hb_script_t> script = scripts_of(funcs, chars);
  const std::vector<std::size_t> cuts = long_cluster_cuts(text, chars);

  // Runs of one level and script; a run of one level is shaped in pieces
  // where a long cluster is cut, the pieces of one run kept together for
  // the reordering.
  struct Segment {
    std::size_t begin, end;
    int level;
    hb_script_t script;
  };
  std::vector<Segment> runs;
  std::size_t next_cut = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const int level = level_of(type[i]);
    bool cut = false;
    while (next_cut < cuts.size() && cuts[next_cut] <= chars[i].first)
      cut |= cuts[next_cut++] == chars[i].first;
    if (runs.empty() || runs.back().level != level || runs.back().script != script[i] || cut)
      runs.push_back({chars[i].first, 0, level, script[i]});
    runs.back().end = i + 1 < chars.size() ? chars[i + 1].first : text.size();
  }

  Shaped out;
  std::vector<std::pair<std::vector<Glyph>, hb_position_t>> visual_runs;  // glyphs, width
  const hb_position_t em = static_cast<hb_position_t>(px) * 64;
  // A colour strike's positions come at the strike's size: scaled to px.
  const double k = face.scale();
  const auto sized = [k](hb_position_t v) {
    return k == 1.0 ? v : static_cast<hb_position_t>(std::lround(v * k));
  };
  for (const Segment& run : runs) {
    HbBufferPtr buffer(hb_buffer_create());
    // The whole text is context, so that joining at run edges is right.
    hb_buffer_add_utf8(buffer.get(), text.data(), static_cast<int>(text.size()),
                       static_cast<unsigned>(run.begin), static_cast<int>(run.end - run.begin));
    hb_buffer_set_direction(buffer.get(), run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer.get(), run.script);
    hb_buffer_set_language(buffer.get(), face.language());
    hb_shape(face.hb(), buffer.get(), nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer.get(), &n);
    std::vector<Glyph> glyphs;
    hb_position_t pen = 0;
    for (unsigned i = 0; i < n; ++i) {
      // A missing glyph without ink becomes a box of one em, never a blank.
      if (info[i].codepoint == 0 && face.blank_missing_glyph()) {
        glyphs.push_back({0, pen, 0, true});
        pen += em;
        continue;
      }
      glyphs.push_back({info[i].codepoint, pen + sized(pos[i].x_offset), sized(pos[i].y_offset)});
      pen += sized(pos[i].x_advance);
    }
    visual_runs.emplace_back(std::move(glyphs), pen);
  }
  int top = base;
  for (const Segment& run : runs) top = std::max(top, run.level);
  for (int level = top; level >= 1; --level)
    for (std::size_t i = 0; i < runs.size();) {
      std::size_t j = i;
      while (j < runs.size() && runs[j].level >= level) ++j;
      std::reverse(visual_runs.begin() + static_cast<std::ptrdiff_t>(i),
                   visual_runs.begin() + static_cast<std::ptrdiff_t>(j));
      i = j == i ? i + 1 : j;
    }
  for (const auto& [glyphs, width] : visual_runs) {
    for (const Glyph& g : glyphs) out.glyphs.push_back({g.gid, g.x + out.width, g.y, g.box});
    out.width += width;
  }
  return out;
}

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

// The bitmap scaled by k: each pixel of the result the mean of the source
// pixels under it (the nearest one when k enlarges).
Rgba scaled(const Rgba& in, double k) {
  Rgba out;
  out.width = std::max(1, static_cast<int>(std::lround(in.width * k)));
  out.height = std::max(1, static_cast<int>(std::lround(in.height * k)));
  if (in.width == 0 || in.height == 0) return {};
  out.px.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
  const auto span = [k](int t, int limit) {
    int first = static_cast<int>(t / k), last = static_cast<int>(std::ceil((t + 1) / k));
    first = std::min(first, limit - 1);
    last = std::clamp(last, first + 1, limit);
    return std::pair{first, last};
  };
  for (int ty = 0; ty < out.height; ++ty) {
    const auto [y0, y1] = span(ty, in.height);
    for (int tx = 0; tx < out.width; ++tx) {
      const auto [x0, x1] = span(tx, in.width);
      unsigned sum[4] = {};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          for (int c = 0; c < 4; ++c)
            sum[c] += in.px[(static_cast<std::size_t>(y) * in.width + x) * 4 + c];
      const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      for (int c = 0; c < 4; ++c)
        out.px[(static_cast<std::size_t>(ty) * out.width + tx) * 4 + c] =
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
      // A strike drawn at another size: its bitmap and bearings scaled.
      composite(pic, scaled(rgba_of(bm, ink), k), ix + static_cast<int>(std::lround(left * k)),
                run.baseline - iy - static_cast<int>(std::lround(top * k)));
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

bool right_to_left(std::string_view text) {
  hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
  for (const auto& [at, c] : decode_utf8(text)) {
    const Bidi t = bidi_of(funcs, c);
    if (t == Bidi::kL || t == Bidi::kR) return t == Bidi::kR;
  }
  return false;
}

Shaped shape(DrawFace& face, int px, std::string_view text, Direction direction) {
  face.set_size(px);
  return shape_levels(face, px, text, direction);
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
