// Characters as the tool reads them: a --char value, the standard characters
// of a language from ICU's locale data, checked text input, and text split
// into grapheme clusters with what each one asks of a face.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vx::cli {

// A --char value: "U+4E2D", hexadecimal digits ("4E2D", "0x4E2D"), or one
// character itself ("中"; a single letter or digit is that character). nullopt
// for anything else, surrogates and values past U+10FFFF.
std::optional<char32_t> parse_char(const std::string& value);

// Why parse_char refuses `value`, as one line for the user: past U+10FFFF, a
// surrogate, not UTF-8 (with the offset of the byte), or not a character at
// all. The value is quoted only when it is valid UTF-8, with controls as
// escapes; raw bytes are never echoed.
std::string char_problem(const std::string& value);

// The standard characters of a language (its exemplar set in ICU's locale
// data: "ko", "pt_BR", "sr-Latn"), letters of both cases by the simple
// (one-to-one) case mappings, so that Turkish İ adds i and not i + U+0307.
// nullopt when ICU knows no such language.
std::optional<std::vector<char32_t>> language_characters(const std::string& lang);

// The one check of text a command is given (`text`, `show --text`, `list
// --text`): nullopt when it is not empty and valid UTF-8, else the message
// that says why, naming `what` ("TEXT", "--text") and, for bad UTF-8, the
// byte and its offset.
std::optional<std::string> text_input_problem(const std::string& what, const std::string& text);

// Whether a face needs a glyph of its own for the character: not for
// controls and default-ignorable characters (joiners, variation selectors,
// tags), which shaping hides. The one rule of every command and output.
bool needs_glyph(char32_t cp);

// How a cluster asks to be drawn: as text, as text on purpose (U+FE0E), or
// as a colour emoji (U+FE0F, an emoji sequence, or a character whose
// default presentation is emoji, as ICU's emoji properties say).
enum class Presentation { kText, kTextSelected, kEmoji };

struct Cluster {
  std::size_t offset, length;    // bytes of the text
  std::vector<char32_t> cps;     // all of its characters
  std::vector<char32_t> needed;  // those that need a glyph, in order
  // The cluster's forms a face may draw, each as the characters that need
  // a glyph, distinct: as given, its composed (NFC) and decomposed (NFD)
  // forms. A face draws the cluster when it has every character of one.
  std::vector<std::vector<char32_t>> forms;
  Presentation presentation = Presentation::kText;
  // Of the Han, kana, Hangul and bopomofo scripts or CJK punctuation, whose
  // forms differ by language (Chinese, Japanese, Korean).
  bool east_asian = false;
};

// The grapheme clusters of valid UTF-8 text, as ICU's character break rules
// find them, in linear time. Empty when ICU cannot break it (out of memory)
// or the text is empty.
std::vector<Cluster> clusters_of(const std::string& text);
// The same, one cluster at a time, without keeping them: `each` sees every
// cluster in order (a cluster it may move from). False when ICU cannot
// break the text.
bool for_each_cluster(const std::string& text, const std::function<void(Cluster&)>& each);

}  // namespace vx::cli
