// Coverage records: the input is a stored value of the tool's coverage
// records (the characters and language facts of a face), as any profile
// may hold it.
//
// Decoded against the status block it carries (so that the status check
// passes and the rest is read), and against another status (refused).
// Checked: a value that decodes holds sorted ranges that are apart and end
// at U+10FFFF at the latest; its facts encode to a value that decodes to the
// same facts; the language block alone decodes the same way; the queries of
// the set agree with one another.
#include "fuzz_support.hpp"

#include "facts/coverage.hpp"
#include "facts/face_language.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using vx::cli::CodeRange;
using vx::cli::Coverage;
using vx::cli::FaceFacts;
constexpr std::size_t kStatus = vx::platform::kStatusSize;

void check_set(const Coverage& c) {
  std::size_t size = 0;
  const CodeRange* before = nullptr;
  for (const CodeRange& r : c.ranges()) {
    VX_FUZZ_CHECK(r.first <= r.last && r.last <= 0x10FFFF);
    if (before != nullptr) VX_FUZZ_CHECK(before->last + 1 < r.first);
    VX_FUZZ_CHECK(c.has(r.first) && c.has(r.last));
    if (r.first > 0) VX_FUZZ_CHECK(!c.has(r.first - 1));
    size += static_cast<std::size_t>(r.last - r.first) + 1;
    before = &r;
  }
  VX_FUZZ_CHECK(c.size() == size);
  VX_FUZZ_CHECK(c.count_in(0, 0x10FFFF) == size);
  VX_FUZZ_CHECK(c.empty() == (size == 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string value(reinterpret_cast<const char*>(data), size);
  std::uint8_t status[kStatus] = {};
  if (size >= 4 + kStatus) std::memcpy(status, data + 4, kStatus);
  const std::optional<FaceFacts> facts = vx::cli::coverage_record_decode(value, status);
  if (facts) {
    check_set(facts->coverage);
    const std::string again = vx::cli::coverage_record_encode(*facts, status);
    VX_FUZZ_CHECK(vx::cli::coverage_record_decode(again, status) == facts);
    // Another file's status refuses the value.
    std::uint8_t other[kStatus];
    std::memcpy(other, status, kStatus);
    other[vx::platform::kStatusMtimeOffset] ^= 1;
    VX_FUZZ_CHECK(!vx::cli::coverage_record_decode(value, other));
    // A need of the first range's ends is drawn; one with a code point it
    // lacks is not.
    if (!facts->coverage.empty()) {
      const CodeRange r = facts->coverage.ranges().front();
      VX_FUZZ_CHECK(facts->coverage.draws({{{r.first, r.last}}}));
      if (r.last < 0x10FFFF)
        VX_FUZZ_CHECK(!facts->coverage.draws({{{r.first, r.last + 1}}}));
    }
  }
  // The language block on its own: anything that decodes encodes back the same.
  const std::string_view tail =
      std::string_view(value).substr(std::min<std::size_t>(size, 4 + kStatus));
  if (const auto language = vx::cli::face_language_decode(tail)) {
    VX_FUZZ_CHECK(vx::cli::face_language_encode(*language) == tail);
    (void)vx::cli::face_made_for(*language);
    for (const char* lang : {"zh-CN", "zh-TW", "zh-HK", "ja", "ko", "hi", ""}) {
      const int rank = vx::cli::language_rank(*language, lang);
      VX_FUZZ_CHECK(rank >= 0 && rank <= 3);
    }
  }
  return 0;
}
