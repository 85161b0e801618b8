// What the tool can learn of the whole setup, for `vornelix doctor` and for
// the one-line hints of match, list, show and fonts add: the registered
// files that give no face and why, faces registered twice, what each generic
// family name resolves to here, where the cache is kept (or why it is not),
// and cache names read under another LANG.
#pragma once

#include "facts/profile_io.hpp"

#include "select/names.hpp"
#include "vx.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vx::cli {

class CoverageIndex;  // facts/coverage.hpp

// Why a registered file gives the catalogue no face.
enum class FileTrouble {
  kGone,          // no such file, or its value names no path
  kNotRegular,    // a directory, a FIFO, a device
  kUnreadable,    // may not be read
  kNotThisBuild,  // a font format this build does not read
  kNotAFont,      // no FreeType reads it
  kNoFamily,      // read, but no face has a family name
};

struct TroubledFile {
  std::string path;  // as registered (the value)
  std::string key;
  FileTrouble trouble;
  std::string format;  // kNotThisBuild: "OpenType with CFF outlines", "PCF", ...
};

// What plain checks of the file system find wrong with a registered path
// (kGone for "", kNotRegular, kUnreadable), or nullopt when it may be opened.
std::optional<FileTrouble> file_trouble(const std::string& path);

// The registered files that give no face, in registration order; while the
// library is up, files that give its catalogue a face are taken as fine
// without a look. With `catalogue` (the library is up) files that this build
// opens but that give the catalogue no face count too.
std::vector<TroubledFile> troubled_files(const std::vector<Registration>& entries, bool catalogue);

// One line on the registered files that give no face: "N of M registered
// font files cannot be read (1 missing, 1 unreadable: /a/b.ttf); ..." with
// the commands that help. Files that are gone, not regular files or
// unreadable always count; with `faces` (the library is up) also files that
// this build opens without a face or does not read, which the everyday
// notes leave to `vornelix doctor`. Empty when no file counts.
std::string unreadable_summary(const std::vector<Registration>& entries, bool faces);

// The format of a font file that some FreeType reads: "OpenType with CFF
// outlines", "PCF", "BDF", ... (FreeType's format names); empty when no
// FreeType module reads it. The file must be a regular file.
std::string font_format_of(const std::string& path);

// Whether a format is OpenType with CFF outlines (counted apart: whole font
// packages come so).
inline bool is_cff_opentype(const std::string& format) {
  return format == "OpenType with CFF outlines";
}

// Family and style as one case-folded key.
std::string name_key(const char* family, const char* style);
// What tells apart faces of one family and style beyond their names: the
// glyph count, and for a bitmap face the size of its first strike and its
// character set ("" when the face cannot be opened).
std::string face_strike(FT_Face face);
std::string face_strike(FT_Library library, const std::string& file, long index);

// Two catalogue faces of the same family and style (and, for bitmap faces,
// size) from different files: the first registered wins every tie, so the
// later file is never chosen.
struct DuplicateFace {
  std::string family, style, first, again;  // files: the first, the later
};
std::vector<DuplicateFace> duplicate_faces();

// What a generic family name resolves to with the current catalogue.
struct GenericAnswer {
  std::string name;  // as a user types it: "monospace", "sans", ...
  const select::GenericGroup* group = nullptr;
  std::string family, style, file;  // the chosen face; family empty: none
  bool stand_in = false;            // chosen by the stand-in pass
  // When it resolves to nothing: installed families that would serve (for
  // monospace those whose faces FreeType reports as fixed-width).
  std::vector<std::string> candidates;
};
// The request names tried, one per generic group.
const std::vector<std::string>& generic_names();
GenericAnswer resolve_generic(const std::string& name);

// "monospace stands for Courier, which is not installed; installed
// fixed-width families: A, B; try --family 'A'" for an answer that resolves to
// nothing.
std::string generic_hint(const GenericAnswer& answer);

// The families of the catalogue, each once, in catalogue order.
std::vector<std::string> installed_families();

// A family name in double quotes, a trailing or leading blank told in words
// ("\"Times New Roman\" with one trailing blank").
std::string shown_family(const std::string& family);

// Catalogue names that the cache kept from a build under another LANG: how
// many faces the current LANG names otherwise, one example, and the LANG
// that gives every kept name, when one of the usual ones does.
struct LangDrift {
  int renamed = 0;
  std::string kept, current;  // an example: the kept name, today's name
  std::string cache_lang;     // "ko_KR", ...; empty when none matches
};
std::optional<LangDrift> lang_drift();
// "the cache kept family names read under LANG=ko_KR: 1 face is named
// otherwise under LANG=C (\"한국어\" is \"Lang English\" now); a request by
// either name finds them, ...".
std::string lang_drift_hint(const LangDrift& drift);

// Where the cache is and whether the library can keep one, so that a start
// need not read every face.
struct CacheFacts {
  std::string file;      // the profile file the records go to (or the user profile's)
  bool exists = false;   // the file is there
  bool in_user = false;  // kept inside the user profile
  bool keeps = true;     // records can be written there
  std::string why_not;   // when !keeps: what may not be written, and what to do
};
CacheFacts cache_facts();
// How many face records the cache that the next build uses holds; 0 when
// there is none. Creates nothing.
int cache_records();

// The scripts of the language that LANG names (its standard characters,
// grouped by script: "Hangul", "Han", "Latin") that no installed face draws
// whole, each with the face that draws most of it. Empty for LANG=C or
// POSIX, a language that ICU does not know, or when every script is drawn.
// Reads the coverage of every face through `coverage`, which it makes when
// the language has characters of a script to look for (after the library
// started); it keeps nothing itself: whether what it read is kept is the
// asker's to say (CoverageIndex::save).
struct ScriptGap {
  std::string script;
  std::size_t characters = 0, best_lacks = 0;  // of the script; the closest face lacks
  std::string best_family;                     // the closest face, "" when none has any
};
std::vector<ScriptGap> script_gaps(const std::string& language,
                                   std::optional<CoverageIndex>& coverage);
// The language part of LANG ("ko_KR" of "ko_KR.UTF-8"); empty for C, POSIX
// or no LANG.
std::string lang_language();

// The current LANG as a user reads it: "C" when unset or empty.
std::string current_lang();

}  // namespace vx::cli
