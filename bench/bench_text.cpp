// `vornelix text` and coverage against their floors, measured in the same
// run. The commands run in this process as the executable runs them (the
// tool's code is linked in), their output sent to /dev/null:
//
//   text.warm        `vornelix text --family "DejaVu Sans" TEXT` + FcFini,
//                    every library record and the matched face's coverage
//                    kept; floor: `vornelix match --family "DejaVu Sans"` +
//                    FcFini (both warm)                            target 1.5
//   coverage.cold    on a built catalogue whose coverage records were
//                    deleted (outside the timing): the coverage of every
//                    face read and kept (`list --char`'s pass and save);
//                    floor: a cold FcInit + FcFini of the same faces
//                    after removing the cache file                 target 1.5
//   text.1mb         `vornelix text --file F` of 1 MB of Latin, Greek and
//                    Cyrillic text with accents (warm); floor: ICU's
//                    grapheme cluster breaks over the same bytes, the
//                    least any split of the text costs           target 8
//
//   bench_text [--sizes=1000,16000] [--benchmark_repetitions=5] ...
//
// Each installation is a temporary directory of hard links to this
// machine's DejaVu fonts (VX_BENCH_FONT_DIR names others; else the test
// fonts) taken in turn until the number of faces is reached, listed in a
// temporary user profile, with HOME pointing at a temporary directory for
// the cache. The table at the end gives the medians and the ratios.
#include "bench_support.hpp"
#include "commands/cmd_text.hpp"
#include "commands/commands.hpp"
#include "facts/coverage.hpp"

#include "catalogue/cache_profile.hpp"
#include "facts/profile_io.hpp"
#include "platform/platform.hpp"

#include <benchmark/benchmark.h>

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<int> g_sizes = {1000, 16000};
std::string g_root;
constexpr const char* kFamily = "DejaVu Sans";
constexpr const char* kText = "Hello, world: the quick brown fox jumps over the lazy dog.";

// ---- Installations ---------------------------------------------------------

struct Installation {
  std::string dir;
  bool ok = false;
};
std::map<int, Installation> g_installations;

void use(const Installation& inst) {
  ::setenv("USER_INI", (inst.dir + "/user.ini").c_str(), 1);
  ::setenv("HOME", (inst.dir + "/home").c_str(), 1);
  ::unsetenv("TEMP");
  ::unsetenv("XDG_CONFIG_HOME");
}

const Installation& installation(int n) {
  auto it = g_installations.find(n);
  if (it != g_installations.end()) return it->second;
  Installation inst;
  inst.dir = g_root + "/set-" + std::to_string(n);
  fs::create_directories(inst.dir + "/fonts");
  fs::create_directories(inst.dir + "/home");
  const std::vector<fs::path> sources = vx::bench::source_font_paths(VX_FIXTURES);
  std::vector<std::string> files;
  std::error_code ec;
  for (std::size_t k = 0; !sources.empty() && static_cast<int>(files.size()) < n; ++k) {
    const fs::path& src = sources[k % sources.size()];
    // One staged copy per source, so that every link stays on one file system.
    const fs::path staged = inst.dir + "/src-" + std::to_string(k % sources.size()) + ".ttf";
    if (k < sources.size()) fs::copy_file(src, staged, fs::copy_options::overwrite_existing, ec);
    const std::string file = inst.dir + "/fonts/f" + std::to_string(k) + ".ttf";
    fs::create_hard_link(staged, file, ec);
    if (ec) break;
    files.push_back(file);
  }
  use(inst);
  if (static_cast<int>(files.size()) == n) {
    vx::platform::ProfileBatch batch(vx::platform::HINI_USERPROFILE);
    bool written = true;
    for (const std::string& file : files)
      written = written && vx::platform::PrfWriteProfileData(
                               vx::platform::HINI_USERPROFILE, "PM_Fonts", file.c_str(),
                               file.c_str(), static_cast<vx::platform::ULONG>(file.size() + 1));
    inst.ok = batch.commit() && written;
  }
  vx::platform::profiles_release_memory(true);  // the user profile of another size is next
  return g_installations.emplace(n, inst).first->second;
}

const Installation* prepare(benchmark::State& state) {
  FcFini();
  vx::platform::profiles_release_memory(true);
  const Installation& inst = installation(static_cast<int>(state.range(0)));
  if (!inst.ok) {
    state.SkipWithError("the installation could not be made");
    return nullptr;
  }
  use(inst);
  return &inst;
}

// Standard output and error go to /dev/null while it lives, as a quiet run
// of the executable would have them (and no spinner runs).
class Quiet {
 public:
  Quiet() {
    std::fflush(stdout), std::fflush(stderr);
    out_ = ::dup(1), err_ = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1), ::dup2(null, 2);
    ::close(null);
  }
  ~Quiet() {
    std::fflush(stdout), std::fflush(stderr);
    ::dup2(out_, 1), ::dup2(err_, 2);
    ::close(out_), ::close(err_);
  }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  int out_, err_;
};

// One run of a command as main() runs it: the command, then FcFini.
int run_command(int (*command)(vx::cli::Args&), std::vector<std::string> words) {
  vx::cli::Args args(std::move(words));
  const int status = command(args);
  FcFini();
  return status;
}

void run_warm(benchmark::State& state, int (*command)(vx::cli::Args&),
              std::vector<std::string> words) {
  if (prepare(state) == nullptr) return;
  Quiet quiet;
  if (run_command(command, words) != vx::cli::kFound) {  // makes whatever is not kept yet
    state.SkipWithError("the command found nothing");
    return;
  }
  for (auto _ : state)
    if (run_command(command, words) != vx::cli::kFound) {
      state.SkipWithError("the command found nothing");
      break;
    }
}

void BM_TextWarm(benchmark::State& state) {
  run_warm(state, vx::cli::cmd_text, {"--family", kFamily, kText});
}
void BM_MatchWarm(benchmark::State& state) {
  run_warm(state, vx::cli::cmd_match, {"--family", kFamily});
}

// 1 MB of text that DejaVu Sans draws, written once.
const std::string& megabyte_file() {
  static std::string path;
  if (!path.empty()) return path;
  const std::string line =
      "Ce\u0301zanne et l\u2019\u00e9t\u00e9, \u03b1\u03b2\u03b3 \u0436\u0438\u0437\u043d\u044c "
      "and the quick brown fox. ";
  std::string text;
  while (text.size() + line.size() <= (1u << 20)) text += line;
  path = g_root + "/megabyte.txt";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size()) path.clear();
  if (f != nullptr) std::fclose(f);
  return path;
}

void BM_TextMegabyte(benchmark::State& state) {
  const std::string& file = megabyte_file();
  if (file.empty()) return state.SkipWithError("the text file could not be written");
  run_warm(state, vx::cli::cmd_text, {"--family", kFamily, "--file", file});
}

// The floor: ICU's grapheme cluster breaks over the bytes of the same file.
void BM_BreakMegabyte(benchmark::State& state) {
  const std::string& file = megabyte_file();
  std::string text;
  if (std::FILE* f = file.empty() ? nullptr : std::fopen(file.c_str(), "rb")) {
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
  }
  if (text.empty()) return state.SkipWithError("the text file could not be read");
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    UBreakIterator* breaks = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    ubrk_setUText(breaks, ut, &status);
    std::size_t clusters = 0;
    for (int32_t at = ubrk_first(breaks); at != UBRK_DONE; at = ubrk_next(breaks)) ++clusters;
    benchmark::DoNotOptimize(clusters);
    ubrk_close(breaks);
    utext_close(ut);
    if (U_FAILURE(status)) return state.SkipWithError("ICU could not break the text");
  }
}

// Deletes every coverage record of the cache profile, in one batch.
bool drop_coverage() {
  vx::cli::OpenProfile cache(std::string(vx::cli::kCacheProfileName), false);
  if (!cache.ok()) return false;
  vx::platform::ProfileBatch batch(cache.handle());
  for (const std::string& k : vx::cli::profile_keys(cache.handle(), vx::cli::kCoverageApp))
    (void)vx::platform::PrfWriteProfileData(cache.handle(), vx::cli::kCoverageApp, k.c_str(),
                                            nullptr, 0);
  return batch.commit();
}

void BM_CoverageCold(benchmark::State& state) {
  if (prepare(state) == nullptr) return;
  const std::vector<char32_t> chars = {U'A'};
  for (auto _ : state) {
    state.PauseTiming();
    const bool ready = FcInit() == FcTrue && drop_coverage();
    state.ResumeTiming();
    if (!ready) {
      state.SkipWithError("no catalogue or no cache profile");
      break;
    }
    std::size_t computed = 0;
    {
      vx::cli::CoverageIndex index(false);
      benchmark::DoNotOptimize(index.missing_counts(chars));
      if (!index.save()) state.SkipWithError("the coverage could not be kept");
      computed = index.computed();
    }
    state.PauseTiming();
    FcFini();
    if (computed != static_cast<std::size_t>(state.range(0)))
      state.SkipWithError("not every face's coverage was read");
    state.ResumeTiming();
  }
}

void BM_InitCold(benchmark::State& state) {
  const Installation* inst = prepare(state);
  if (inst == nullptr) return;
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove(inst->dir + "/home/fccache.ini", ec);
    fs::remove(inst->dir + "/home/fccache.ini-journal", ec);
    state.ResumeTiming();
    const bool ok = FcInit() == FcTrue;
    FcFini();
    if (!ok) {
      state.SkipWithError("FcInit failed");
      break;
    }
  }
}

// ---- The table ---------------------------------------------------------------

class Collect : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::vector<double>> times;  // seconds per iteration, by name
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
        times[r.benchmark_name()].push_back(r.real_accumulated_time /
                                            static_cast<double>(r.iterations));
    ConsoleReporter::ReportRuns(runs);
  }
};

void print_table(const Collect& c) {
  const struct {
    const char *row, *ours, *floor;
    double target;
  } rows[] = {{"text.warm", "BM_TextWarm", "BM_MatchWarm", 1.5},
              {"coverage.cold", "BM_CoverageCold", "BM_InitCold", 1.5},
              {"text.1mb", "BM_TextMegabyte", "BM_BreakMegabyte", 8}};
  std::printf("\n%-15s %7s %12s %12s %7s %7s\n", "row", "faces", "vornelix", "floor", "ratio",
              "target");
  for (const auto& r : rows)
    for (int n : g_sizes) {
      const auto find = [&](const char* name) {
        const std::string key = std::string(name) + "/" + std::to_string(n);
        for (const auto& [k, v] : c.times)
          if (k.rfind(key, 0) == 0) return vx::bench::median(v);
        return 0.0;
      };
      const double ours = find(r.ours), floor = find(r.floor);
      if (ours == 0 || floor == 0) continue;
      std::printf("%-15s %7d %10.2fms %10.2fms %7.2f %7.2f\n", r.row, n, ours * 1e3, floor * 1e3,
                  ours / floor, r.target);
    }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  bool repetitions = false, interleave = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
      g_sizes.clear();
      for (const char* p = argv[i] + 8; *p != '\0';) {
        g_sizes.push_back(std::atoi(p));
        p = std::strchr(p, ',');
        if (p == nullptr) break;
        ++p;
      }
      continue;
    }
    repetitions = repetitions || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    interleave = interleave || std::strncmp(argv[i], "--benchmark_enable_random", 25) == 0;
    args.push_back(argv[i]);
  }
  static char reps[] = "--benchmark_repetitions=5";
  static char shuffle[] = "--benchmark_enable_random_interleaving=true";
  if (!repetitions) args.push_back(reps);
  if (!interleave) args.push_back(shuffle);

  std::string templ = (fs::temp_directory_path() / "vx-bench-text-XXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr) return 1;
  g_root = templ;

  for (int n : g_sizes) {
    benchmark::RegisterBenchmark("BM_TextWarm", BM_TextWarm)->Arg(n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_MatchWarm", BM_MatchWarm)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CoverageCold", BM_CoverageCold)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_InitCold", BM_InitCold)->Arg(n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_TextMegabyte", BM_TextMegabyte)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BreakMegabyte", BM_BreakMegabyte)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  Collect collect;
  benchmark::RunSpecifiedBenchmarks(&collect);
  print_table(collect);
  FcFini();
  std::error_code ec;
  fs::remove_all(g_root, ec);
  return 0;
}
