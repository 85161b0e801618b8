// The character-set converter over glibc's iconv.
#include "vx.hpp"

#include "platform/platform.hpp"

#include <cstring>

#include <iconv.h>
#include <langinfo.h>

namespace vx::platform {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// The code-set names that the library asks for, and the glibc tables that
// serve them. Fonts' name records in the East Asian encodings were written
// with the Windows code pages, which are supersets of the national standards:
// CP949 (Unified Hangul) holds every Wansung (EUC-KR) code, GBK every GB 2312
// code, and CP950 is Big5 as fonts use it. IBM943 is IBM's own Shift-JIS table.
struct CodeSetName {
  const char* asked;
  const char* table;
};
constexpr CodeSetName kCodeSets[] = {
    {"UTF-8", "UTF-8"},   {"UCS-2BE", "UCS-2BE"}, {"IBM-943", "IBM943"},
    {"IBM-949", "CP949"}, {"IBM-950", "CP950"},   {"IBM-1381", "GBK"},
};

// The empty name stands for the code set of the current locale, as the
// process set it; this layer never calls setlocale itself. Other names are
// handed to iconv as they stand.
const char* table_for(const char* name) noexcept {
  if (name[0] == '\0') return nl_langinfo(CODESET);
  for (const CodeSetName& c : kCodeSets) {
    if (std::strcmp(name, c.asked) == 0) return c.table;
  }
  return name;
}

iconv_t open_converter(const char* to, const char* from) noexcept {
  if (to == nullptr || from == nullptr) return kNoConverter;
  return iconv_open(table_for(to), table_for(from));
}

}  // namespace

Converter::Converter(const char* to, const char* from) noexcept : cd_(open_converter(to, from)) {}

Converter::~Converter() {
  if (ok()) iconv_close(static_cast<iconv_t>(cd_));
}

bool Converter::ok() const noexcept { return static_cast<iconv_t>(cd_) != kNoConverter; }

std::size_t Converter::convert(const char* in, std::size_t in_len, char* out,
                               std::size_t out_room) noexcept {
  if (!ok() || out == nullptr || out_room == 0) return 0;
  if (in == nullptr) in_len = 0;
  auto cd = static_cast<iconv_t>(cd_);
  // Every call starts in the initial shift state, whatever an earlier call left.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in_at = const_cast<char*>(in);  // iconv's signature; the input is not written
  std::size_t in_left = in_len;
  char* out_at = out;
  std::size_t out_left = out_room;
  // iconv stops by itself at each of the three limits: before a rejected
  // sequence (EILSEQ), before an incomplete one at the end (EINVAL), and after
  // the last whole character that fits (E2BIG). What it produced is kept.
  const std::size_t result = iconv(cd, &in_at, &in_left, &out_at, &out_left);
  if (result != static_cast<std::size_t>(-1) && in_left == 0) {
    // The whole input went through: close a stateful output if there is room.
    iconv(cd, nullptr, nullptr, &out_at, &out_left);
  }
  return out_room - out_left;
}

}  // namespace vx::platform
