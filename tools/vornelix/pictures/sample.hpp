// What a specimen shows of a face, decided by what its character map draws
// and the language it says it is made for: a colour emoji face its emoji; a
// Latin pangram; a line of the Chinese, Japanese or Korean script it covers
// (in the face's own language where it names one); a line of its own script
// (Arabic, Devanagari, Greek, ...); the ranges that make a symbol or math
// face (arrows, operators, Greek, ...); or else a row of its own characters.
#pragma once

#include "pictures/render.hpp"

#include <cstdint>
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

}  // namespace vx::cli
