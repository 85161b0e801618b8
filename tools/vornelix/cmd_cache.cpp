// cache: where this user's cache profile is, what it holds, and a rebuild.
#include "cli.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/catalogue.hpp"
#include "platform/platform.hpp"

#include <cstdio>
#include <filesystem>
#include <string>

namespace vx::cli {

namespace {

constexpr const char* kHelp = R"(usage: vornelix cache [--rebuild]

Tells which cache profile the library uses (fccache.ini in HOME, else in
TEMP, else in the current directory, else inside the user profile) and how
many face records it holds. --rebuild first reads every installed font again
(FcInitReinitialize), rewriting their records.
exit status: 0 done, 2 usage error or the rebuild could not run
)";

}  // namespace

int cmd_cache(Args& args) {
  if (args.help()) return std::fputs(kHelp, stdout), kFound;
  const bool rebuild = args.flag("--rebuild");
  if (!args.positional().empty()) return fail("cache takes no word arguments (see --help)");
  if (!args.error().empty()) return fail(args.error());
  if (rebuild && FcInitReinitialize() != FcTrue)
    return fail("the rebuild could not run (FreeType or memory)");

  // The library's own choice of profile, found as a build would find it, but
  // without creating it: asking where the cache is changes nothing.
  const catalogue::CacheLocation location = catalogue::cache_location();
  int records = 0;
  const auto count = [&](platform::HINI ini) {
    catalogue::profile_list_keys(ini, catalogue::kCacheApp).for_each([&](const char*) {
      ++records;
    });
  };
  if (location.kind == catalogue::CacheKind::kUserProfile) {
    count(platform::HINI_USERPROFILE);
  } else if (location.kind == catalogue::CacheKind::kExisting) {
    const platform::HINI ini = platform::PrfOpenProfile(0, location.name);
    if (ini != platform::kNoProfile) {
      count(ini);
      (void)platform::PrfCloseProfile(ini);
    }
  }

  // Profile names use both separators; show the file as this system names it.
  const std::string name = platform::profile_file_name(location.name);
  std::error_code ec;
  std::string where = location.kind == catalogue::CacheKind::kUserProfile
                          ? std::string("the user profile (@user)")
                      : std::filesystem::path(name).is_absolute()
                          ? name
                          : (std::filesystem::current_path(ec) / name).string();
  if (location.kind == catalogue::CacheKind::kToBeCreated) where += " (not created yet)";
  std::printf("cache profile: %s\n", where.c_str());
  std::printf("application:   %s\n", catalogue::kCacheApp);
  std::printf("records:       %d faces\n", records);
  if (rebuild) std::printf("rebuilt:       %zu installed faces read\n", catalogue::entry_count());
  return kFound;
}

}  // namespace vx::cli
