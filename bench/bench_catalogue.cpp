// The pruning of the cache profile over catalogues of growing size, against
// the nested walk that compares every entry's key with the stored keys in
// turn. Every stored key belongs to an entry, so nothing is deleted and the
// runs repeat alike. The ratios printed at the end are the time per entry at
// each size over the time per entry at the smallest: about 1 for work that
// grows linearly. The key list alone (BM_ProfileListKeys) is read into a
// buffer that grows by 512 bytes per query, each query copying the list
// again, so its share grows with the list; the rest of the pruning (compare
// BM_CachePrune with BM_ProfileListKeys) stays linear, the nested walk does
// not.
#include "vx.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/lifecycle.hpp"
#include "catalogue/state.hpp"
#include "platform/platform.hpp"
#include "select/names.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using vx::FontEntry;
using vx::catalogue::kCacheApp;
using vx::platform::HINI;

constexpr int kSizes[] = {500, 2000, 8000};

// A cache profile in a temporary directory holding the records of n faces,
// and the catalogue list of those faces.
class Catalogue {
 public:
  Catalogue(const std::string& dir, int n)
      : entries_(static_cast<std::size_t>(n)), files_(static_cast<std::size_t>(n)) {
    const std::string name = dir + "/cache-" + std::to_string(n) + ".ini";
    HINI ini = vx::platform::PrfOpenProfile(1, name.c_str());
    const std::vector<std::uint8_t> record(vx::catalogue::kRecordSize, 0);
    for (int i = 0; i < n; ++i) {
      FontEntry& e = entries_[static_cast<std::size_t>(i)];
      std::string& file = files_[static_cast<std::size_t>(i)];
      file = "/usr/share/fonts/truetype/family" + std::to_string(10000 + i / 2) + ".ttf";
      e.file = file.c_str();
      e.index = static_cast<std::uint32_t>(i % 2);
      e.next = i + 1 < n ? &entries_[static_cast<std::size_t>(i) + 1] : nullptr;
      char key[vx::catalogue::kKeySize];
      if (vx::catalogue::format_cache_key(e.file, e.index, key))
        (void)vx::platform::PrfWriteProfileData(ini, kCacheApp, key, record.data(),
                                                vx::catalogue::kRecordSize);
    }
    (void)vx::platform::PrfCloseProfile(ini);
    ini_ = vx::platform::PrfOpenProfile(1, name.c_str());
  }
  ~Catalogue() { (void)vx::platform::PrfCloseProfile(ini_); }
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  // Makes this the process catalogue with its profile open, as during init.
  void install() {
    (void)vx::catalogue::entries_set_for_testing({&entries_.front(), &entries_.back()});
  }
  static void uninstall() { (void)vx::catalogue::entries_set_for_testing({nullptr, nullptr}); }
  HINI ini() const { return ini_; }

 private:
  std::vector<FontEntry> entries_;
  std::vector<std::string> files_;  // the entries' paths; never resized
  HINI ini_ = vx::platform::kNoProfile;
};

std::map<int, Catalogue*> g_catalogues;

void set_per_entry(benchmark::State& state) {
  state.counters["per_entry"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The baseline: for each entry, a walk of the key list from its start to
// the first key equal ignoring case.
void BM_NestedWalk(benchmark::State& state) {
  Catalogue& c = *g_catalogues.at(static_cast<int>(state.range(0)));
  c.install();
  for (auto _ : state) {
    const auto keys = vx::catalogue::profile_list_keys(c.ini(), kCacheApp);
    std::size_t found = 0;
    char key[vx::catalogue::kKeySize];
    for (const FontEntry* e = vx::catalogue::current().first_entry; e != nullptr; e = e->next) {
      if (!vx::catalogue::format_cache_key(e->file, e->index, key)) continue;
      bool hit = false;
      keys.for_each([&](const char* stored) {
        if (!hit && vx::equal_ignore_case(stored, key)) hit = true;
      });
      found += hit ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
  }
  Catalogue::uninstall();
  set_per_entry(state);
}

void BM_ProfileListKeys(benchmark::State& state) {
  Catalogue& c = *g_catalogues.at(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto keys = vx::catalogue::profile_list_keys(c.ini(), kCacheApp);
    benchmark::DoNotOptimize(keys.data());
  }
  set_per_entry(state);
}

void BM_CachePrune(benchmark::State& state) {
  Catalogue& c = *g_catalogues.at(static_cast<int>(state.range(0)));
  c.install();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        vx::catalogue::cache_prune(c.ini(), vx::catalogue::current().first_entry));
  Catalogue::uninstall();
  set_per_entry(state);
}

BENCHMARK(BM_NestedWalk)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);
BENCHMARK(BM_ProfileListKeys)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);
BENCHMARK(BM_CachePrune)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);

// Prints as usual, then each run's time per entry over that of the same
// benchmark at the smallest size.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      const std::string name = r.benchmark_name();
      const std::size_t slash = name.find('/');
      const int n = std::atoi(name.c_str() + slash + 1);
      times_.push_back({name.substr(0, slash), n, r.GetAdjustedCPUTime() / n});
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nCPU time per entry as a multiple of the same benchmark's at %d entries:\n",
                kSizes[0]);
    for (const auto& t : times_) {
      for (const auto& base : times_)
        if (base.name == t.name && base.n == kSizes[0] && base.per_entry > 0)
          std::printf("  %-20s %6d  %6.2f\n", t.name.c_str(), t.n, t.per_entry / base.per_entry);
    }
  }

 private:
  struct Time {
    std::string name;
    int n;
    double per_entry;
  };
  std::vector<Time> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::string dir = (std::filesystem::temp_directory_path() / "vx-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) return 1;
  ::setenv("USER_INI", (dir + "/user.ini").c_str(), 1);
  {
    std::vector<std::unique_ptr<Catalogue>> owned;
    for (const int n : kSizes) {
      owned.push_back(std::make_unique<Catalogue>(dir, n));
      g_catalogues[n] = owned.back().get();
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
  }
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
