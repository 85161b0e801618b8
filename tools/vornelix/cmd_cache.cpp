// cache: where this user's cache profile is, what it holds, and a rebuild.
#include "cli.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/state.hpp"

#include <cstdio>
#include <filesystem>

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

  // The library's own choice of profile, opened as a build would open it.
  char name[catalogue::kPathSize] = "";
  catalogue::cache_open(name);
  int records = 0;
  const catalogue::KeyList keys =
      catalogue::profile_list_keys(catalogue::g_state.cache_profile, catalogue::kCacheApp);
  keys.for_each([&](const char*) { ++records; });
  catalogue::cache_close();

  // Profile names use both separators; show the file as this system names it.
  for (char* c = name; *c != '\0'; ++c)
    if (*c == '\\') *c = '/';
  std::error_code ec;
  const std::string where = name[0] == '\0' ? std::string("the user profile (@user)")
                            : std::filesystem::path(name).is_absolute()
                                ? std::string(name)
                                : (std::filesystem::current_path(ec) / name).string();
  std::printf("cache profile: %s\n", where.c_str());
  std::printf("application:   %s\n", catalogue::kCacheApp);
  std::printf("records:       %d faces\n", records);
  if (rebuild) {
    int faces = 0;
    for (const catalogue::FontEntry* e = catalogue::g_state.first_entry; e != nullptr; e = e->next)
      ++faces;
    std::printf("rebuilt:       %d installed faces read\n", faces);
  }
  return kFound;
}

}  // namespace vx::cli
