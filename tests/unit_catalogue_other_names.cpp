// A face's family names in every language: read from its name table, kept
// beside its cache record, used while the file is unchanged, read from the
// file when the cache has none (a cache from before), and gone with the
// record.
#include "vx.hpp"

#include "catalogue/freetype.hpp"
#include "catalogue/other_names.hpp"
#include "pattern/pattern.hpp"
#include "support/catalogue_env.hpp"
#include "support/pattern_ptr.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vx::platform::HINI;
using vx::test::key_of;
using vx::test::ScopedEnv;

std::vector<std::string> unpacked(const char* packed, std::size_t size) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < size; at += std::strlen(packed + at) + 1)
    out.emplace_back(packed + at);
  return out;
}

// The family of the best match for `family`, or "" for none.
std::string match_family(const char* family) {
  vx::test::PatternPtr req(FcPatternCreate());
  FcPatternAddString(req.get(), "family", vx::test::u8(family));
  FcDefaultSubstitute(req.get());
  vx::test::PatternPtr got(FcFontMatch(nullptr, req.get(), nullptr));
  return got != nullptr ? got->family : "";
}

TEST(FaceOtherNames, EnglishFirstThenTheTableOrderEachOnce) {
  const vx::catalogue::LibraryPtr library = vx::catalogue::make_library();
  ASSERT_NE(library, nullptr);
  const auto names_of = [&](const char* fixture_name, std::size_t room) {
    const vx::catalogue::FacePtr face =
        vx::catalogue::open_face(library.get(), vx::test::fixture(fixture_name).c_str(), 0);
    EXPECT_NE(face, nullptr);
    char packed[vx::catalogue::kFaceNamesRoom];
    const std::size_t size = vx::catalogue::face_other_names(face.get(), nullptr, packed, room);
    return unpacked(packed, size);
  };
  EXPECT_EQ(names_of("names-lang.ttf", vx::catalogue::kFaceNamesRoom),
            (std::vector<std::string>{"Lang English", "繁體名", "日本語名", "한국어", "简体名"}));
  // Two English records of one name: once.
  EXPECT_EQ(names_of("names-two-english.ttf", vx::catalogue::kFaceNamesRoom).size(), 2u);
  // A name that does not fit whole is left out, never cut.
  EXPECT_EQ(names_of("names-lang.ttf", 20), (std::vector<std::string>{"Lang English"}));
  // Type 1: no name table, no names.
  EXPECT_TRUE(names_of("type1.pfb", vx::catalogue::kFaceNamesRoom).empty());
}

class OtherNamesCatalogue : public vx::test::CatalogueTest {};

TEST_F(OtherNamesCatalogue, KeptWithTheRecordAndUsedWhileTheFileIsUnchanged) {
  const std::string font = copy_fixture("names-lang.ttf", "lang.ttf");
  install("lang", font);
  {
    ScopedEnv korean("LANG", "ko_KR.UTF-8");
    ASSERT_EQ(FcInit(), FcTrue);
  }
  // Built under a Korean LANG: the face is "한국어", and answers to its
  // other names too.
  EXPECT_EQ(match_family("한국어"), "한국어");
  EXPECT_EQ(match_family("lang english"), "한국어");
  EXPECT_EQ(match_family("日本語名"), "한국어");
  ASSERT_NE(vx::catalogue::current().first_entry, nullptr);
  EXPECT_EQ(vx::catalogue::stored_names_language(*vx::catalogue::current().first_entry),
            vx::catalogue::Language::kKorean);

  // The stored value is what a warm build uses: one written by hand with
  // the file's status words is read as it stands.
  std::vector<std::uint8_t> value;
  with_cache([&](HINI ini) {
    std::uint8_t data[2048];
    vx::platform::ULONG length = sizeof data;
    ASSERT_TRUE(vx::platform::PrfQueryProfileData(ini, vx::catalogue::kNamesApp,
                                                  key_of(font, 0).c_str(), data, &length));
    ASSERT_GE(length, 14u);
    value.assign(data, data + 14);
    for (const char c : std::string("Kept By Hand")) value.push_back(static_cast<std::uint8_t>(c));
    value.push_back(0);
    ASSERT_TRUE(vx::platform::PrfWriteProfileData(ini, vx::catalogue::kNamesApp,
                                                  key_of(font, 0).c_str(), value.data(),
                                                  static_cast<vx::platform::ULONG>(value.size())));
  });
  ASSERT_EQ(FcInitReinitialize(), FcTrue);
  EXPECT_EQ(match_family("Kept By Hand"), "한국어");
  EXPECT_EQ(match_family("Lang English"), "");

  // A value whose status words are not the file's is not used: the file
  // itself gives the names.
  with_cache([&](HINI ini) {
    value[3] ^= 0xFF;
    ASSERT_TRUE(vx::platform::PrfWriteProfileData(ini, vx::catalogue::kNamesApp,
                                                  key_of(font, 0).c_str(), value.data(),
                                                  static_cast<vx::platform::ULONG>(value.size())));
  });
  ASSERT_EQ(FcInitReinitialize(), FcTrue);
  EXPECT_EQ(match_family("Kept By Hand"), "");
  EXPECT_EQ(match_family("Lang English"), "한국어");
  EXPECT_EQ(vx::catalogue::stored_names_language(*vx::catalogue::current().first_entry),
            std::nullopt);

  // A cache from before the names were kept: the file gives them.
  with_cache([&](HINI ini) {
    ASSERT_TRUE(vx::platform::PrfWriteProfileData(ini, vx::catalogue::kNamesApp,
                                                  key_of(font, 0).c_str(), nullptr, 0));
  });
  ASSERT_EQ(FcInitReinitialize(), FcTrue);
  EXPECT_EQ(match_family("Lang English"), "한국어");
}

TEST_F(OtherNamesCatalogue, GoWithTheRecordOfAFaceNoLongerInstalled) {
  const std::string font = copy_fixture("names-lang.ttf", "lang.ttf");
  const std::string other = copy_fixture("family-helvetica-regular.ttf", "helvetica.ttf");
  install("lang", font);
  install("helvetica", other);
  ASSERT_EQ(FcInit(), FcTrue);
  with_cache([&](HINI ini) { EXPECT_EQ(keys_of(ini, vx::catalogue::kNamesApp).size(), 2u); });
  ASSERT_TRUE(vx::platform::PrfWriteProfileData(vx::platform::HINI_USERPROFILE, "PM_Fonts", "lang",
                                                nullptr, 0));
  ASSERT_EQ(FcInitReinitialize(), FcTrue);
  with_cache([&](HINI ini) {
    EXPECT_EQ(keys_of(ini, vx::catalogue::kNamesApp), std::vector<std::string>{key_of(other, 0)});
  });
  EXPECT_EQ(match_family("Lang English"), "");
}

}  // namespace
