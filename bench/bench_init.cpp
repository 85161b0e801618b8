// Start-up through the exported calls: FcInit then FcFini over n installed
// font files, warm (every cache record valid), cold (no cache file), and cold
// with the cache kept in the user profile (no cache file can be made). The
// files are hard links to a few real fonts in a temporary directory, listed
// in a temporary user profile, so every face is read from disk as an
// application's would be.
//
//   bench_init [--benchmark_filter=...] [--sizes=1000,4000]
#include "vornelix.h"

#include "platform/platform.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::vector<int> g_sizes = {1000, 4000};
std::string g_root;

// A few fonts of this machine, else the test fixtures.
std::vector<fs::path> source_fonts() {
  std::vector<fs::path> fonts;
  std::error_code ec;
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu", VX_FIXTURES}) {
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      const std::string ext = e.path().extension().string();
      if (ext == ".ttf" || ext == ".ttc") fonts.push_back(e.path());
    }
    if (fonts.size() >= 4) break;
  }
  std::sort(fonts.begin(), fonts.end());
  if (fonts.size() > 8) fonts.resize(8);
  return fonts;
}

// n font files below dir/fonts-n, each listed in the user profile dir/user-n.ini.
std::string make_installation(int n) {
  const std::string dir = g_root + "/set-" + std::to_string(n);
  fs::create_directories(dir + "/fonts");
  fs::create_directories(dir + "/home");
  const std::vector<fs::path> sources = source_fonts();
  if (sources.empty()) return std::string();
  ::setenv("USER_INI", (dir + "/user.ini").c_str(), 1);
  for (int i = 0; i < n; ++i) {
    const fs::path& src = sources[static_cast<std::size_t>(i) % sources.size()];
    const std::string file = dir + "/fonts/f" + std::to_string(i) + src.extension().string();
    std::error_code ec;
    fs::create_hard_link(src, file, ec);
    if (ec) fs::copy_file(src, file, ec);
    (void)vx::platform::PrfWriteProfileData(vx::platform::HINI_USERPROFILE, "PM_Fonts",
                                            file.c_str(), file.c_str(),
                                            static_cast<vx::platform::ULONG>(file.size() + 1));
  }
  return dir;
}

const std::string& installation(int n) {
  static std::vector<std::pair<int, std::string>> made;
  for (const auto& m : made)
    if (m.first == n) return m.second;
  made.emplace_back(n, make_installation(n));
  return made.back().second;
}

// Points the library at installation n: its user profile, its HOME for the
// cache, and no TEMP.
void use(const std::string& dir) {
  ::setenv("USER_INI", (dir + "/user.ini").c_str(), 1);
  ::setenv("HOME", (dir + "/home").c_str(), 1);
  ::unsetenv("TEMP");
  fs::current_path(dir);
}

void init_once(benchmark::State& state) {
  if (!FcInit()) state.SkipWithError("FcInit failed");
  FcFini();
}

void BM_InitWarm(benchmark::State& state) {
  const std::string& dir = installation(static_cast<int>(state.range(0)));
  use(dir);
  init_once(state);  // makes the cache
  for (auto _ : state) init_once(state);
}

void BM_InitCold(benchmark::State& state) {
  const std::string& dir = installation(static_cast<int>(state.range(0)));
  use(dir);
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove(dir + "/home/fccache.ini", ec);
    state.ResumeTiming();
    init_once(state);
  }
}

// No cache file can be made (a directory stands where each would be), so the
// records go into the user profile: the build's writes there must be batched.
// Each round starts from a fresh copy of the profile that lists the fonts
// and holds no records (a newly named user profile is opened afresh).
void BM_InitColdInUserProfile(benchmark::State& state) {
  const std::string& dir = installation(static_cast<int>(state.range(0)));
  use(dir);
  std::error_code ec;
  fs::remove(dir + "/home/fccache.ini", ec);
  fs::create_directories(dir + "/home/fccache.ini");
  fs::create_directories(dir + "/fccache.ini");
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string copy = dir + "/round-" + std::to_string(round++ % 2) + ".ini";
    fs::remove(copy, ec);
    fs::copy_file(dir + "/user.ini", copy, ec);
    ::setenv("USER_INI", copy.c_str(), 1);
    state.ResumeTiming();
    init_once(state);
  }
  ::setenv("USER_INI", (dir + "/user.ini").c_str(), 1);
  fs::remove(dir + "/home/fccache.ini", ec);
  fs::remove(dir + "/fccache.ini", ec);
}

void register_all() {
  for (const int n : g_sizes) {
    benchmark::RegisterBenchmark("BM_InitWarm", BM_InitWarm)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark("BM_InitCold", BM_InitCold)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark("BM_InitColdInUserProfile", BM_InitColdInUserProfile)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--sizes=", 8) != 0) continue;
    g_sizes.clear();
    for (const char* p = argv[i] + 8; *p != 0;) {
      char* end = nullptr;
      const long n = std::strtol(p, &end, 10);
      if (end == p || n <= 0) return 2;
      g_sizes.push_back(static_cast<int>(n));
      p = *end == ',' ? end + 1 : end;
    }
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    --i;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  g_root = (fs::temp_directory_path() / "vx-bench-init-XXXXXX").string();
  if (::mkdtemp(g_root.data()) == nullptr) return 1;
  const fs::path cwd = fs::current_path();
  register_all();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::current_path(cwd);
  std::error_code ec;
  fs::remove_all(g_root, ec);
  return 0;
}
