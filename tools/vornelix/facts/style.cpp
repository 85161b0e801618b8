/*
 * Fills output rows from a public pattern or from a catalogue entry. Both ways end in
 * describe_row, which derives weight and slant from the style name, so the style has to be set
 * before it runs.
 */
#include "facts/style.hpp"

#include "font_entry.hpp"
#include "select/names.hpp"

namespace vx::cli {

void describe_row(FaceRow& row) {
  const select::StyleDescription d = select::describe_style(style_keys_of(row.style.c_str()));
  row.weight = d.weight;
  row.slant = d.slant;
}

FaceRow row_of(const FcPattern* p) {
  FaceRow r;
  r.family = pattern_string(p, FC_FAMILY);
  r.style = pattern_string(p, FC_STYLE);
  r.file = pattern_string(p, FC_FILE);
  // -1 marks a pattern without an index, as 0 is a real face index.
  if (FcPatternGetInteger(p, FC_INDEX, 0, &r.index) != FcResultMatch) r.index = -1;
  describe_row(r);
  return r;
}

FaceRow face_row(const FontEntry& e) {
  FaceRow r;
  r.family = e.family;
  r.style = e.style;
  r.file = e.file;
  r.index = static_cast<int>(e.index);
  describe_row(r);
  return r;
}

}  // namespace vx::cli
