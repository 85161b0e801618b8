/*
 * Turns the request options of a command line into a pattern ready for matching. kRequest
 * describes the options, and read_request asks for the same names one by one, so an option added
 * to the table has no effect until it is read there as well. The pattern stays in a PatternPtr
 * while it is filled, so an early return on a malformed number releases it. Default substitution
 * comes last, once the user's own values are in place.
 */
#include "facts/request.hpp"

#include "base/output.hpp"
#include "facts/library.hpp"

namespace vx::cli {

namespace {

constexpr Option kRequest[] = {
    {"--family", Takes::kFamily, nullptr, "F",
     "family name (generic names: sans, serif, monospace, ...)"},
    {"--style", Takes::kWord, nullptr, "S", "style name (carried, not used for choosing)"},
    {"--weight", Takes::kWord, nullptr, "N", "weight: 80 regular, 100 medium, 200 bold"},
    {"--bold", Takes::kNothing, nullptr, nullptr, "the same as --weight 200"},
    {"--slant", Takes::kWord, nullptr, "N", "slant: 0 roman, 100 italic, 110 oblique"},
    {"--italic", Takes::kNothing, nullptr, nullptr, "the same as --slant 100"},
    {"--lang", Takes::kWord, nullptr, "L", "language of the request (used by --sort's fallback)"},
    {"--pixelsize", Takes::kWord, nullptr, "X",
     "size in pixels (a decimal number such as 12 or 12.5)"},
    {"--size", Takes::kWord, nullptr, "X", "size in points (a decimal number)"},
    {"--no-outline", Takes::kNothing, nullptr, nullptr,
     "ask for non-outline faces (nothing matches then)"},
};

}  // namespace

const std::span<const Option> kRequestOptions(kRequest);

FcPattern* read_request(Args& args) {
  const auto family = args.value("--family");
  const auto style = args.value("--style");
  const auto weight = args.value("--weight");
  const auto slant = args.value("--slant");
  const auto lang = args.value("--lang");
  const auto pixelsize = args.value("--pixelsize");
  const auto size = args.value("--size");
  const bool bold = args.flag("--bold"), italic = args.flag("--italic");
  const bool no_outline = args.flag("--no-outline");

  PatternPtr request(FcPatternCreate());
  // The comma operator drops the status that fail() returns, so the caller gets a null pattern
  // after the message is printed.
  if (request == nullptr) return fail("out of memory"), nullptr;
  if (family) FcPatternAddString(request.get(), FC_FAMILY, u8(*family));
  if (style) FcPatternAddString(request.get(), FC_STYLE, u8(*style));
  if (lang) FcPatternAddString(request.get(), FC_LANG, u8(*lang));
  // Each row ties an option's text to its property and to the spelling used in the message. The
  // texts are references to the locals above, not copies.
  const struct {
    const std::optional<std::string>& text;
    const char* name;
    const char* option;
  } ints[] = {{weight, FC_WEIGHT, "--weight"}, {slant, FC_SLANT, "--slant"}};
  for (const auto& o : ints) {
    if (!o.text) continue;
    const auto v = parse_int(*o.text);
    if (!v)
      return fail(std::string(o.option) + " takes a whole number from 0 in decimal digits, not '" +
                  *o.text + "'"),
             nullptr;
    FcPatternAddInteger(request.get(), o.name, *v);
  }
  // Added after the numbers: --weight 100 --bold adds 100 first and FC_WEIGHT_BOLD second.
  if (bold) FcPatternAddInteger(request.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
  if (italic) FcPatternAddInteger(request.get(), FC_SLANT, FC_SLANT_ITALIC);
  const struct {
    const std::optional<std::string>& text;
    const char* name;
    const char* option;
  } doubles[] = {{pixelsize, FC_PIXEL_SIZE, "--pixelsize"}, {size, FC_SIZE, "--size"}};
  for (const auto& o : doubles) {
    if (!o.text) continue;
    const auto v = parse_decimal(*o.text);
    if (!v)
      return fail(std::string(o.option) +
                  " takes a decimal number from 0, such as 12 or 12.5 (no sign, exponent or "
                  "hexadecimal), not '" +
                  *o.text + "'"),
             nullptr;
    FcPatternAddDouble(request.get(), o.name, *v);
  }
  // Added only on request; without the flag, FC_OUTLINE is not set here.
  if (no_outline) FcPatternAddBool(request.get(), FC_OUTLINE, FcFalse);
  FcDefaultSubstitute(request.get());
  // Gives up ownership, so the PatternPtr does not destroy what the caller receives.
  return request.release();
}

}  // namespace vx::cli
