#include "render.hpp"

#include FT_OUTLINE_H

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace vx::cli {

namespace {

struct HbBufferDone {
  void operator()(hb_buffer_t* b) const noexcept { hb_buffer_destroy(b); }
};
using HbBufferPtr = std::unique_ptr<hb_buffer_t, HbBufferDone>;

// A glyph of a shaped line: its pen position from the line's origin, in
// 26.6 pixels (y up, as FreeType and HarfBuzz count).
struct Placed {
  unsigned gid;
  hb_position_t x, y;
};

// A shaped line. Glyphs are in visual order; `logical` lists each glyph's
// character offset and advance in reading order, which is what line breaking
// measures.
struct Shaped {
  std::vector<Placed> glyphs;
  struct Step {
    unsigned cluster;  // byte offset of the glyph's first character
    hb_position_t advance;
  };
  std::vector<Step> logical;
};

enum class Bidi : std::uint8_t { kL, kR, kEN, kN };  // left, right, digit, neutral

Bidi bidi_of(hb_unicode_funcs_t* funcs, std::uint32_t c) {
  if (c >= '0' && c <= '9') return Bidi::kEN;
  const hb_script_t script = hb_unicode_script(funcs, c);
  if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN)
    return Bidi::kN;
  return hb_script_get_horizontal_direction(script) == HB_DIRECTION_RTL ? Bidi::kR : Bidi::kL;
}

// Shapes text in runs of one direction. The levels follow a small subset of
// the bidirectional algorithm, enough for a specimen: the paragraph reads in
// the direction of its first letter; digits after left-to-right letters (or
// at the start of such a paragraph) are left-to-right text, other digits a
// left-to-right number inside right-to-left text; neutral characters between
// two sides of one direction take it, others the paragraph's; then runs are
// reversed from the highest level down, as the algorithm reorders.
Shaped shape(const DrawFace& face, std::string_view text) {
  hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
  const auto chars = decode_utf8(text);
  std::vector<Bidi> type(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) type[i] = bidi_of(funcs, chars[i].second);
  Bidi paragraph = Bidi::kL;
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

  struct Run {
    std::size_t begin, end;
    int level;
  };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const int level = level_of(type[i]);
    if (runs.empty() || runs.back().level != level) runs.push_back({chars[i].first, 0, level});
    runs.back().end = i + 1 < chars.size() ? chars[i + 1].first : text.size();
  }

  Shaped out;
  std::vector<std::pair<std::vector<Placed>, hb_position_t>> visual_runs;  // glyphs, width
  for (const Run& run : runs) {
    HbBufferPtr buffer(hb_buffer_create());
    // The whole text is context, so that joining at run edges is right.
    hb_buffer_add_utf8(buffer.get(), text.data(), static_cast<int>(text.size()),
                       static_cast<unsigned>(run.begin), static_cast<int>(run.end - run.begin));
    hb_buffer_set_direction(buffer.get(), run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer.get());
    hb_shape(face.hb(), buffer.get(), nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer.get(), &n);
    std::vector<Placed> glyphs;
    std::vector<Shaped::Step> steps;
    hb_position_t pen = 0;
    for (unsigned i = 0; i < n; ++i) {
      glyphs.push_back({info[i].codepoint, pen + pos[i].x_offset, pos[i].y_offset});
      steps.push_back({info[i].cluster, pos[i].x_advance});
      pen += pos[i].x_advance;
    }
    if (hb_buffer_get_direction(buffer.get()) == HB_DIRECTION_RTL)
      std::reverse(steps.begin(), steps.end());
    out.logical.insert(out.logical.end(), steps.begin(), steps.end());
    visual_runs.emplace_back(std::move(glyphs), pen);
  }
  int top = base;
  for (const Run& run : runs) top = std::max(top, run.level);
  for (int level = top; level >= 1; --level)
    for (std::size_t i = 0; i < runs.size();) {
      std::size_t j = i;
      while (j < runs.size() && runs[j].level >= level) ++j;
      std::reverse(visual_runs.begin() + static_cast<std::ptrdiff_t>(i),
                   visual_runs.begin() + static_cast<std::ptrdiff_t>(j));
      i = j == i ? i + 1 : j;
    }
  hb_position_t pen = 0;
  for (const auto& [glyphs, width] : visual_runs) {
    for (const Placed& g : glyphs) out.glyphs.push_back({g.gid, g.x + pen, g.y});
    pen += width;
  }
  return out;
}

// Where a line starts in the text when the previous one ended at `at`.
std::size_t skip_spaces(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

// Breaks one paragraph into lines no wider than `avail` (26.6): at the last
// space before the first character, in reading order, that does not fit,
// else inside the word (a line always takes at least one character).
std::vector<std::vector<Placed>> break_lines(const DrawFace& face, std::string_view text,
                                             hb_position_t avail, bool wrap) {
  std::vector<std::vector<Placed>> lines;
  std::size_t start = 0;
  do {
    const std::string_view rest = text.substr(start);
    Shaped s = shape(face, rest);
    std::size_t over = s.logical.size();
    hb_position_t width = 0;
    for (std::size_t i = 0; wrap && i < s.logical.size(); ++i)
      if ((width += s.logical[i].advance) > avail) {
        over = i;
        break;
      }
    if (over == s.logical.size()) {
      lines.push_back(std::move(s.glyphs));
      break;
    }
    const unsigned cut = s.logical[over].cluster;
    // A space may overhang the edge: the break can fall on the glyph that does not fit.
    std::size_t end = rest.substr(0, cut + 1).find_last_of(' ');
    if (end == std::string_view::npos || end == 0) {
      end = cut;
      if (end == 0)  // not even the first character fits: it takes the line alone
        for (const Shaped::Step& step : s.logical)
          if (step.cluster > 0) {
            end = step.cluster;
            break;
          }
      if (end == 0) end = rest.size();
    }
    std::string_view line = rest.substr(0, end);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    lines.push_back(shape(face, line).glyphs);
    start = skip_spaces(text, start + end);
  } while (start < text.size());
  return lines;
}

struct Line {
  DrawFace* face;
  int px;
  std::uint8_t tone;
  int baseline;  // picture row
  std::vector<Placed> glyphs;
};

// Adds the glyph's coverage to the picture inside the content box, blending
// towards `ink`.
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
      std::uint8_t& p = pic.gray[static_cast<std::size_t>(y) * pic.width + x];
      p = static_cast<std::uint8_t>((p * (255u - cover) + ink * cover + 127u) / 255u);
    }
  }
}

void draw(Picture& pic, const Line& line, std::uint8_t ink) {
  line.face->set_size(line.px);
  FT_Face ft = line.face->ft();
  for (const Placed& g : line.glyphs) {
    // Unhinted, like HarfBuzz's advances, so that spacing and shapes agree.
    if (FT_Load_Glyph(ft, g.gid, FT_LOAD_NO_HINTING) != 0) continue;
    const hb_position_t pen_x = kMargin * 64 + g.x;
    const int ix = pen_x >> 6, iy = g.y >> 6;  // arithmetic shifts: floor
    if (ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
      FT_Outline_Translate(&ft->glyph->outline, pen_x & 63, g.y & 63);
    if (ft->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0)
      continue;
    blend(pic, ft->glyph->bitmap, ix + ft->glyph->bitmap_left,
          line.baseline - iy - ft->glyph->bitmap_top, ink);
  }
}

}  // namespace

std::vector<std::pair<std::size_t, std::uint32_t>> decode_utf8(std::string_view s) {
  std::vector<std::pair<std::size_t, std::uint32_t>> out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    std::uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + k]);
      ok = (t & 0xC0) == 0x80;
      cp = (cp << 6) | (t & 0x3F);
    }
    out.emplace_back(i, ok ? cp : 0xFFFD);
    i += ok ? len : 1;
  }
  return out;
}

std::unique_ptr<DrawFace> DrawFace::open(FT_Library library, const std::string& file, int index) {
  FT_Face raw = nullptr;
  if (FT_New_Face(library, file.c_str(), index, &raw) != 0) return nullptr;
  FtFacePtr ft(raw);
  HbFontPtr hb(hb_ft_font_create_referenced(ft.get()));
  if (hb == nullptr) return nullptr;
  hb_ft_font_set_load_flags(hb.get(), FT_LOAD_NO_HINTING);
  return std::unique_ptr<DrawFace>(new DrawFace(std::move(ft), std::move(hb)));
}

void DrawFace::set_size(int px) {
  if (px == px_) return;
  px_ = px;
  FT_Face f = ft_.get();
  if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(px)) != 0 && f->num_fixed_sizes > 0) {
    int best = 0;
    for (int i = 1; i < f->num_fixed_sizes; ++i)
      if (std::abs(f->available_sizes[i].height - px) <
          std::abs(f->available_sizes[best].height - px))
        best = i;
    FT_Select_Size(f, best);
  }
  hb_ft_font_changed(hb_.get());
}

std::optional<Picture> compose(const std::vector<Block>& blocks, int width, bool dark,
                               std::size_t max_pixels) {
  const hb_position_t avail = static_cast<hb_position_t>(width - 2 * kMargin) * 64;
  std::vector<Line> lines;
  int y = kMargin;
  for (const Block& b : blocks) {
    b.face->set_size(b.px);
    const FT_Size_Metrics& m = b.face->ft()->size->metrics;
    // Faces with no vertical metrics still get a line of their size.
    const int ascent = m.ascender > 0 ? static_cast<int>((m.ascender + 63) >> 6) : b.px * 4 / 5;
    const int descent = m.descender < 0 ? static_cast<int>((-m.descender + 63) >> 6) : b.px / 5;
    const int leading = b.px / 5;
    y += b.space_before;
    std::string_view rest = b.text;
    for (;;) {
      const std::size_t nl = rest.find('\n');
      for (auto& glyphs : break_lines(*b.face, rest.substr(0, nl), avail, b.wrap)) {
        lines.push_back({b.face, b.px, b.tone, y + ascent, std::move(glyphs)});
        y += ascent + descent + leading;
      }
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
    }
  }
  Picture pic;
  pic.width = width;
  pic.height = y + kMargin;
  if (static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height) > max_pixels)
    return std::nullopt;
  const std::uint8_t paper = dark ? 24 : 255;
  pic.gray.assign(static_cast<std::size_t>(pic.width) * pic.height, paper);
  for (const Line& line : lines) {
    const std::uint8_t ink = dark ? static_cast<std::uint8_t>(24 + line.tone * 211 / 255)
                                  : static_cast<std::uint8_t>(255 - line.tone);
    draw(pic, line, ink);
  }
  return pic;
}

}  // namespace vx::cli
