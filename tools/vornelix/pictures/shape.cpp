// Shaping one line of text in one face with HarfBuzz: the line split into
// runs of one bidirectional level and script, each shaped, in visual order.
#include "pictures/render.hpp"

#include "base/utf8.hpp"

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

}  // namespace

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

}  // namespace vx::cli
