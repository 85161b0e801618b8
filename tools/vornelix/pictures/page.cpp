#include "pictures/page.hpp"

#include "facts/library.hpp"

#include "base/utf8.hpp"

#include <algorithm>
#include <set>

namespace vx::cli {

namespace {

bool covers(const DrawFace& face, const std::vector<char32_t>& chars) {
  return std::all_of(chars.begin(), chars.end(), [&](char32_t c) { return face.has_char(c); });
}

// A word: text between blanks, in one or more faces.
using Word = std::vector<Piece>;

// Splits pieces at blanks into words; runs of blanks count as one.
std::vector<Word> words_of(const std::vector<Piece>& pieces) {
  std::vector<Word> words(1);
  for (const Piece& piece : pieces) {
    std::size_t at = 0;
    while (at <= piece.text.size()) {
      const std::size_t blank = std::min(piece.text.find(' ', at), piece.text.size());
      if (blank > at) {
        Word& w = words.back();
        if (!w.empty() && w.back().face == piece.face)
          w.back().text += piece.text.substr(at, blank - at);
        else
          w.push_back({piece.face, piece.text.substr(at, blank - at)});
      }
      if (blank == piece.text.size()) break;
      if (!words.back().empty()) words.emplace_back();
      at = blank + 1;
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

hb_position_t width_of(const Word& word, int px) {
  hb_position_t w = 0;
  for (const Piece& p : word) w += shape(*p.face, px, p.text).width;
  return w;
}

// A line being set: its words at one size.
struct LineWords {
  std::vector<const Word*> words;
  int px;
};

// Breaks words into lines no wider than `avail` (26.6), at blanks only. A
// word that is wider alone gets a line of its own at the largest size (down
// to kMinPx) at which it fits.
std::vector<LineWords> break_words(const std::vector<Word>& words, int px, hb_position_t avail) {
  std::vector<LineWords> lines;
  hb_position_t used = 0;
  for (const Word& word : words) {
    const hb_position_t w = width_of(word, px);
    if (!lines.empty() && lines.back().px == px && !lines.back().words.empty()) {
      const hb_position_t blank = shape(*lines.back().words.back()->back().face, px, " ").width;
      if (used + blank + w <= avail) {
        lines.back().words.push_back(&word);
        used += blank + w;
        continue;
      }
    }
    // Where nothing fits (a label column wider than the page leaves no
    // room), the word is set at kMinPx at once.
    int size = px;
    for (hb_position_t now = w; now > avail && size > kMinPx; now = width_of(word, size))
      size = avail <= 0
                 ? kMinPx
                 : std::max(kMinPx,
                            std::min(size - 1,
                                     static_cast<int>(static_cast<long long>(size) * avail / now)));
    lines.push_back({{&word}, size});
    used = size == px ? w : avail + 1;  // nothing joins a word set smaller
  }
  return lines;
}

// Sets the lines of words from (x, y), the top of the first line; the first
// line is led by `label` at label_x when one is given. Returns the top of
// the line after the last, line gap included.
int set_lines(std::vector<Run>& out, const std::vector<Word>& words, int px, std::uint8_t tone,
              int x, int y, int avail, const Piece* label = nullptr, int label_x = 0) {
  const std::vector<LineWords> lines =
      break_words(words, px, static_cast<hb_position_t>(avail) * 64);
  // Every line of the words reads in the direction of their first letter,
  // also a line that a break starts with a word of the other direction.
  std::string all;
  for (const Word& word : words)
    for (const Piece& piece : word) all += piece.text + ' ';
  const bool rtl = right_to_left(all);
  const Direction direction = rtl ? Direction::kRightToLeft : Direction::kLeftToRight;
  for (const LineWords& line : lines) {
    // Consecutive pieces in one face share a run; the blank between two words
    // goes with the word before it.
    std::vector<Run> runs;
    for (std::size_t i = 0; i < line.words.size(); ++i)
      for (std::size_t k = 0; k < line.words[i]->size(); ++k) {
        const Piece& piece = (*line.words[i])[k];
        if (runs.empty() || runs.back().face != piece.face)
          runs.push_back({piece.face, line.px, tone, 0, 0, "", {}});
        runs.back().text += piece.text;
        if (k + 1 == line.words[i]->size() && i + 1 < line.words.size()) runs.back().text += ' ';
      }
    int ascent = 0, descent = 0;
    if (&line != &lines.front()) label = nullptr;
    if (label != nullptr) {
      label->face->set_size(kLabelPx);
      ascent = label->face->ascent(), descent = label->face->descent();
    }
    for (Run& run : runs) {
      run.face->set_size(run.px);
      ascent = std::max(ascent, run.face->ascent());
      descent = std::max(descent, run.face->descent());
    }
    const int baseline = y + ascent;
    if (label != nullptr)
      out.push_back({label->face, kLabelPx, kSecondaryInk, label_x, baseline, label->text,
                     shape(*label->face, kLabelPx, label->text)});
    hb_position_t pen = static_cast<hb_position_t>(x) * 64;
    for (Run& run : runs) {
      run.shaped = shape(*run.face, run.px, run.text, direction);
      run.x = static_cast<int>(pen >> 6);
      run.baseline = baseline;
      pen = static_cast<hb_position_t>(run.x) * 64 + run.shaped.width;
    }
    // A line that reads right to left ends at the right edge. Its runs are
    // one face each and in reading order: they go from the right leftwards.
    if (rtl) {
      hb_position_t right = static_cast<hb_position_t>(x + avail) * 64;
      for (Run& run : runs) {
        right -= run.shaped.width;
        run.x = static_cast<int>(right >> 6);
        right = static_cast<hb_position_t>(run.x) * 64;
      }
    }
    for (Run& run : runs) out.push_back(std::move(run));
    y += ascent + descent + px / 5;
  }
  return y;
}

std::vector<Word> one_face_words(DrawFace* face, const std::string& text) {
  return words_of({{face, text}});
}

int natural_width(const std::vector<Word>& words, int px) {
  if (words.empty()) return 0;
  hb_position_t w = 0;
  for (const Word& word : words) w += width_of(word, px);
  w += static_cast<hb_position_t>(words.size() - 1) *
       shape(*words.front().front().face, px, " ").width;
  return static_cast<int>((w + 63) >> 6);
}

}  // namespace

// ---- Caption faces ---------------------------------------------------------

std::string face_title(std::string_view family, std::string_view style) {
  const auto words = [](std::string_view s) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < s.size()) {
      const std::size_t blank = std::min(s.find(' ', at), s.size());
      if (blank > at) out.emplace_back(s.substr(at, blank - at));
      at = blank + 1;
    }
    return out;
  };
  const std::vector<std::string> f = words(family), st = words(style);
  // The longest start of the style that the family ends with.
  std::size_t repeated = 0;
  for (std::size_t k = std::min(f.size(), st.size()); k > 0 && repeated == 0; --k) {
    bool same = true;
    for (std::size_t i = 0; i < k && same; ++i)
      same = equal_ignore_case(f[f.size() - k + i].c_str(), st[i].c_str());
    if (same) repeated = k;
  }
  std::string out(family);
  for (std::size_t i = repeated; i < st.size(); ++i) out += (out.empty() ? "" : " ") + st[i];
  return out;
}

std::vector<Piece> CaptionFaces::set(std::string_view text,
                                     const std::vector<DrawFace*>& prefer) const {
  const auto decoded = decode_utf8(text);
  std::vector<char32_t> chars;
  {
    std::set<char32_t> seen;
    for (const auto& [at, c] : decoded)
      if (c != ' ' && seen.insert(c).second) chars.push_back(c);
  }
  if (covers(*caption_, chars)) return {{caption_, std::string(text)}};
  for (DrawFace* f : prefer)
    if (f != nullptr && covers(*f, chars)) return {{f, std::string(text)}};
  if (finder_)
    if (DrawFace* f = finder_(chars)) return {{f, std::string(text)}};

  std::vector<Piece> pieces;
  DrawFace* fallback = nullptr;
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const auto [at, c] = decoded[i];
    const std::size_t end = i + 1 < decoded.size() ? decoded[i + 1].first : text.size();
    DrawFace* face = nullptr;
    if (c == ' ' && !pieces.empty())
      face = pieces.back().face;
    else if (caption_->has_char(c))
      face = caption_;
    else if (fallback != nullptr && fallback->has_char(c))
      face = fallback;
    else {
      for (DrawFace* f : prefer)
        if (face == nullptr && f != nullptr && f->has_char(c)) face = f;
      if (face == nullptr && finder_) face = finder_({c});
      if (face != nullptr) fallback = face;
    }
    if (face == nullptr) face = caption_;
    if (pieces.empty() || pieces.back().face != face) pieces.push_back({face, ""});
    pieces.back().text += text.substr(at, end - at);
  }
  return pieces;
}

// ---- Layouts -----------------------------------------------------------------

Page layout_specimen(const Specimen& specimen, const CaptionFaces& captions, int width) {
  Page page;
  page.width = width;
  const int avail = width - 2 * kMargin;
  int y = kMargin;
  for (const CaptionLine& line : specimen.caption) {
    y += line.space_before;
    y = set_lines(page.runs, words_of(captions.set(line.text, line.prefer)), line.px, line.tone,
                  kMargin, y, avail);
  }
  // The size labels take a column of their own, as wide as the widest.
  int label_width = 0;
  for (int px : specimen.sizes) {
    const Shaped s = shape(*captions.face(), kLabelPx, std::to_string(px) + " px");
    label_width = std::max(label_width, static_cast<int>((s.width + 63) >> 6));
  }
  const int text_x = kMargin + label_width + kLabelPx;
  for (std::size_t k = 0; k < specimen.sizes.size(); ++k) {
    const int px = specimen.sizes[k];
    // Between sizes: more than twice the gap between lines of one size.
    y += k == 0 ? 16 : px / 2 + 12;
    const Piece label{captions.face(), std::to_string(px) + " px"};
    for (const std::string& text : specimen.lines)
      y = set_lines(page.runs, one_face_words(specimen.face, text), px, kFullInk, text_x, y,
                    width - kMargin - text_x, &label, kMargin);
  }
  page.height = y + kMargin;
  return page;
}

Page layout_sheet(const Sheet& sheet, const CaptionFaces& captions, int width, bool fit) {
  // Every row's lines as words, and the width they take unbroken.
  struct RowText {
    std::vector<std::pair<std::vector<Word>, int>> lines;  // words, size
    std::vector<std::uint8_t> tones;
    int natural = 0;
  };
  std::vector<RowText> rows;
  int widest = 0;
  for (const SheetRow& row : sheet.rows) {
    RowText t;
    std::vector<char32_t> name_chars;
    for (const auto& [at, c] : decode_utf8(row.name))
      if (c != ' ') name_chars.push_back(c);
    const bool own = row.face != nullptr && covers(*row.face, name_chars);
    t.lines.push_back(
        {own ? one_face_words(row.face, row.name) : words_of(captions.set(row.name, {row.face})),
         sheet.name_px});
    t.tones.push_back(kFullInk);
    if (row.face != nullptr && !row.glyphs.empty()) {
      t.lines.push_back({one_face_words(row.face, row.glyphs), sheet.name_px});
      t.tones.push_back(kFullInk);
    }
    t.lines.push_back({words_of(captions.set(row.file)), kFilePx});
    t.tones.push_back(kSecondaryInk);
    for (const auto& [words, px] : t.lines)
      t.natural = std::max(t.natural, natural_width(words, px));
    widest = std::max(widest, t.natural);
    rows.push_back(std::move(t));
  }
  const std::vector<Word> heading =
      words_of(captions.set(sheet.heading.text, sheet.heading.prefer));
  const int heading_width = natural_width(heading, sheet.heading.px);

  const int avail = width - 2 * kMargin;
  const bool two = rows.size() > 1 && 2 * widest + kColumnGap <= avail;
  const int column =
      two ? (fit ? widest : (avail - kColumnGap) / 2) : (fit ? std::min(widest, avail) : avail);
  const int content = two ? 2 * column + kColumnGap : column;
  Page page;
  page.width =
      fit ? std::max(200, std::min(width, std::max(content, heading_width) + 2 * kMargin)) : width;

  int y = set_lines(page.runs, heading, sheet.heading.px, sheet.heading.tone, kMargin,
                    kMargin + sheet.heading.space_before, page.width - 2 * kMargin);
  const int top = y + 6;
  const std::size_t left_rows = two ? (rows.size() + 1) / 2 : rows.size();
  int bottom = top;
  y = top;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i == left_rows) y = top;
    const int x = i < left_rows ? kMargin : kMargin + column + kColumnGap;
    if (y != top) y += 10;  // between rows
    for (std::size_t l = 0; l < rows[i].lines.size(); ++l)
      y = set_lines(page.runs, rows[i].lines[l].first, rows[i].lines[l].second, rows[i].tones[l], x,
                    y, column);
    bottom = std::max(bottom, y);
  }
  page.height = bottom + kMargin;
  return page;
}

}  // namespace vx::cli
