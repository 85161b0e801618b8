// The one case folding: ASCII letters only, the answers of the "C" locale,
// whatever locale the host application set.
#include "vx.hpp"

#include "pattern/pattern.hpp"
#include "select/match.hpp"
#include "support/pattern_ptr.hpp"
#include "support/test_catalogue.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <memory>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

int sign_of(int v) { return (v > 0) - (v < 0); }

TEST(CompareIgnoreCase, AnswersOfTheCLocale) {
  const struct {
    const char *a, *b;
    int sign;
  } cases[] = {
      {"Sans", "SANS", 0},
      {"a", "B", -1},
      {"", "", 0},
      {"", "a", -1},
      {"ab", "a", 1},
      {"_", "A", -1},  // folded to lower case, as strcasecmp does
      {"[", "a", -1},
      {"\xC9tude", "\xE9tude", -1},  // no folding beyond ASCII
      {"I", "\xFD", -1},             // ...not even in a Turkish locale
      {"Times New Roman", "times new roman", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    EXPECT_EQ(sign_of(vx::compare_ignore_case(c.a, c.b)), c.sign);
    EXPECT_EQ(sign_of(FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(c.a),
                                         reinterpret_cast<const FcChar8*>(c.b))),
              c.sign);
    EXPECT_EQ(vx::equal_ignore_case(c.a, c.b), c.sign == 0);
  }
  EXPECT_TRUE(vx::starts_with_ignore_case("ja_JP.UTF-8", "JA_jp"));
  EXPECT_FALSE(vx::starts_with_ignore_case("ja", "ja_JP"));
  EXPECT_TRUE(vx::ends_with_ignore_case("C:\\PSFONTS\\cour.ofm", ".OFM"));
  EXPECT_FALSE(vx::ends_with_ignore_case("ofm", ".OFM"));
}

// Sets a single-byte Turkish locale for the test's lifetime: there 'I' and
// 'i' fold to letters outside ASCII. Made with localedef into the test's
// directory when the system has none.
class TurkishLocale {
 public:
  explicit TurkishLocale(const vx::test::TestEnv& env) {
    if (use()) return;
    const std::string dir = env.dir().str("locales");
    std::filesystem::create_directories(dir);
    const std::string out = dir + "/" + kName;
    std::string a0 = "localedef", a1 = "-i", a2 = "tr_TR", a3 = "-f", a4 = "ISO-8859-9";
    std::string a5 = out;
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "localedef", nullptr, nullptr, argv, environ) != 0) return;
    int status = 0;
    ::waitpid(pid, &status, 0);
    locpath_ = std::make_unique<vx::test::ScopedEnv>("LOCPATH", dir.c_str());
    (void)use();
  }
  ~TurkishLocale() { std::setlocale(LC_ALL, "C"); }
  TurkishLocale(const TurkishLocale&) = delete;
  TurkishLocale& operator=(const TurkishLocale&) = delete;
  bool active() const { return active_; }

 private:
  static constexpr const char* kName = "tr_TR.ISO-8859-9";
  bool use() { return active_ = std::setlocale(LC_ALL, kName) != nullptr; }
  std::unique_ptr<vx::test::ScopedEnv> locpath_;
  bool active_ = false;
};

TEST(CaseFolding, TheApplicationsLocaleNeverChangesAnAnswer) {
  vx::test::TestEnv env;
  const TurkishLocale turkish(env);
  if (!turkish.active())
    GTEST_SKIP() << "no single-byte Turkish locale, and localedef could not make one "
                    "(Debian package locales)";
  const auto* upper = reinterpret_cast<const FcChar8*>("ARIAL ITALIC");
  const auto* lower = reinterpret_cast<const FcChar8*>("arial italic");
  EXPECT_EQ(FcStrCmpIgnoreCase(upper, lower), 0);
  EXPECT_NE(FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>("I"),
                               reinterpret_cast<const FcChar8*>("\xFD")),
            0);
  EXPECT_TRUE(vx::contains_ignore_case("Arial Italic", "ITALIC"));

  // A family spelled in capitals matches by equality, as its containment does.
  vx::test::TestCatalogue catalogue{{"Courier", "Regular"}, {"Arial", "Italic"}};
  vx::test::PatternPtr request(FcPatternCreate());
  ASSERT_TRUE(
      FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("ARIAL")));
  ASSERT_TRUE(FcPatternAddInteger(request.get(), FC_SLANT, FC_SLANT_ITALIC));
  FcDefaultSubstitute(request.get());
  const auto chosen = vx::select::select_entry(vx::select::request_of(*request));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->pass, vx::select::Pass::kExactFamily);
  EXPECT_EQ(catalogue.position(chosen->entry), 1);
  // Patterns equal by family ignoring case.
  vx::test::PatternPtr a(FcPatternCreate()), b(FcPatternCreate());
  FcPatternAddString(a.get(), FC_FAMILY, upper);
  FcPatternAddString(b.get(), FC_FAMILY, lower);
  EXPECT_TRUE(FcPatternEqual(a.get(), b.get()));
}

}  // namespace
