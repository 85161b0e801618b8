#include "facts/request.hpp"

#include "base/output.hpp"
#include "facts/library.hpp"

namespace vx::cli {

namespace {

constexpr Option kRequest[] = {
    {"--family", Takes::kFamily}, {"--style", Takes::kWord},
    {"--weight", Takes::kWord},   {"--bold"},
    {"--slant", Takes::kWord},    {"--italic"},
    {"--lang", Takes::kWord},     {"--pixelsize", Takes::kWord},
    {"--size", Takes::kWord},     {"--no-outline"},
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
  if (request == nullptr) return fail("out of memory"), nullptr;
  if (family) FcPatternAddString(request.get(), FC_FAMILY, u8(*family));
  if (style) FcPatternAddString(request.get(), FC_STYLE, u8(*style));
  if (lang) FcPatternAddString(request.get(), FC_LANG, u8(*lang));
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
  if (no_outline) FcPatternAddBool(request.get(), FC_OUTLINE, FcFalse);
  FcDefaultSubstitute(request.get());
  return request.release();
}

}  // namespace vx::cli
