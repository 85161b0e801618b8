// What a specimen shows of a face, decided by what its character map draws
// and the language it says it is made for: a colour emoji face its emoji; a
// Latin pangram; a line of the Chinese, Japanese or Korean script it covers
// (in the face's own language where it names one); a line of its own script
// (Arabic, Devanagari, Greek, ...); the ranges that make a symbol or math
// face (arrows, operators, Greek, ...); or else a row of its own characters.
#pragma once

#include "pictures/render.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vx::cli {

inline constexpr const char* kPangram = "The quick brown fox jumps over the lazy dog. 0123456789";

// A sample line, the script or range it shows ("Latin", "Chinese",
// "Japanese", "Korean", "Arabic", "emoji", "arrows", ..., or "the face's own
// characters") and the language it is shaped as (a BCP 47 tag; empty for no
// particular language).
struct SampleLine {
  std::string text;
  const char* script;
  std::string language = {};
};

// The default sample lines for the face, never empty:
// - a colour face that maps the common emoji: lines of its emoji (sequences
//   with skin tones, joiners, flags and keycaps among them), nothing else;
// - the pangram when the face maps at least half of its letters;
// - the Chinese, Japanese or Korean line of the language the face is made
//   for (face_language.hpp) when it maps half of it, else the one of which
//   it maps the largest share (at least half; on a tie the earlier of
//   simplified Chinese, Japanese, Korean, traditional Chinese);
// - the line of another script (Arabic, Hebrew, Devanagari, Greek, ...) that
//   the face maps at least half of and of whose script it maps more
//   characters than of Latin (Greek in a Latin face is not its purpose);
// - a math face (more characters of math ranges than of Latin): after
//   those, lines of its math ranges;
// - when none of the above: a line for each symbol range the face has
//   (Greek, arrows, operators, ...), at most six; else its own characters.
std::vector<SampleLine> sample_lines(const DrawFace& face);

// A short line in the face's own script for a sheet row: the start of its
// sample lines other than the pangram, at most 24 characters, cut at a
// blank; empty for a face whose sample is Latin only.
std::string short_sample(const DrawFace& face);

// Up to `count` characters that the face maps to a glyph with ink: those of
// its own script first (the one other than Latin of which it maps most),
// then those above U+00A0 (ASCII is what every face has; a symbol face shows
// itself past it), then the rest, each in code point order, separated by
// blanks; combining marks are left out (alone they would only show on
// dotted circles). Empty when the face maps nothing that draws.
std::string own_characters(const DrawFace& face, std::size_t count);

// What a specimen of the face says: the `given` lines when there are any,
// else the face's sample lines, with the scripts those show (each once, in
// order); and the language they are shaped as, which is also set on the
// face: `language` when not empty, else the first sample line's, else the
// one the face is made for.
struct SpecimenText {
  std::vector<std::string> lines;
  std::vector<std::string> scripts;
  std::string language;
};
SpecimenText specimen_text(DrawFace& face, std::vector<std::string> given, std::string language);

// The sizes a specimen draws the face at. A face of bitmaps that are drawn
// as they are shows its strikes (only the one nearest `size`, when given);
// any other face is drawn at `size`, else at each of `defaults`.
std::vector<int> specimen_sizes(DrawFace& face, std::optional<int> size,
                                std::span<const int> defaults);

// What a sheet row draws beside a face's name: its short sample; for a face
// that cannot draw its name and has none, up to `count` of its own
// characters, else "(draws no character)". The face is shaped as the
// language it is made for.
std::string sheet_glyphs(DrawFace& face, const std::string& name, std::size_t count);

}  // namespace vx::cli
