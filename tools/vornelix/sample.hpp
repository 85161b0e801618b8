// What a specimen shows of a face, decided by what its character map can
// draw, never by its name: a Latin pangram, a line of the Chinese,
// Japanese or Korean script it covers best, or, for a face that has neither
// (symbols, dingbats, another script), a row of its own characters.
#pragma once

#include "render.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vx::cli {

inline constexpr const char* kPangram = "The quick brown fox jumps over the lazy dog. 0123456789";

// A sample line and the script it shows ("Latin", "Chinese", "Japanese",
// "Korean" or "the face's own characters").
struct SampleLine {
  std::string text;
  const char* script;
};

// The default sample lines for the face: the pangram when the face maps at
// least half of its letters; the Chinese, Japanese or Korean line of which
// it maps the largest share (at least half; on a tie the earlier of
// simplified Chinese, Japanese, Korean, traditional Chinese); and when
// neither, a row of its own characters (own_characters). Never empty.
std::vector<SampleLine> sample_lines(const DrawFace& face);

// Up to `count` characters that the face maps to a glyph with ink, in code
// point order, those above U+00A0 first (ASCII is what every face has; a
// symbol face shows itself past it), separated by blanks. Empty when the
// face maps nothing that draws.
std::string own_characters(const DrawFace& face, std::size_t count);

}  // namespace vx::cli
