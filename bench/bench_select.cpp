// Selection over a synthetic catalogue of 2000 faces, against baseline walks
// of the same list that do one string test per entry: strcasecmp for the
// equality passes, strcasestr for the containment ones. The ratios printed at
// the end show that a pass costs about one such test per entry: a match that
// misses walks the list once by equality and once by containment (twice by
// equality for a generic name), a listing walks it once by containment.
#include "vx.hpp"

#include "catalogue/lifecycle.hpp"
#include "catalogue/state.hpp"
#include "pattern/font_set.hpp"
#include "pattern/pattern.hpp"
#include "select/list.hpp"
#include "select/match.hpp"
#include "select/names.hpp"

#include <benchmark/benchmark.h>

#include <strings.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vx::FontEntry;

constexpr int kFamilies = 500;
constexpr const char* kStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
constexpr int kEntries = kFamilies * 4;

// Installs the synthetic list as the process catalogue for the whole run.
class SyntheticCatalogue {
 public:
  SyntheticCatalogue() {
    for (int i = 0; i < kEntries; ++i) {
      char file[64], family[32];
      std::snprintf(file, sizeof file, "/fonts/family%04d-%d.ttf", i / 4, i % 4);
      std::snprintf(family, sizeof family, "Family %04d", i / 4);
      FontEntry* e = vx::make_font_entry(file, family, kStyles[i % 4], 0);
      if (!entries_.empty()) entries_.back()->next = e;
      entries_.push_back(e);
    }
    (void)vx::catalogue::entries_set_for_testing({entries_.front(), entries_.back()});
  }
  ~SyntheticCatalogue() {
    (void)vx::catalogue::entries_set_for_testing({nullptr, nullptr});
    for (FontEntry* e : entries_) vx::deallocate(e);
  }

 private:
  std::vector<FontEntry*> entries_;
};

FcPattern* make_request(const char* family, int weight, int slant) {
  FcPattern* p = vx::pattern::create();
  if (p == nullptr) return nullptr;
  vx::pattern::set_string(p->family, family);
  p->weight = weight;
  p->slant = slant;
  vx::pattern::default_substitute(p);
  return p;
}

void set_per_entry(benchmark::State& state) {
  state.counters["entries"] = kEntries;
  state.counters["per_entry"] = benchmark::Counter(
      static_cast<double>(kEntries),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The baseline: one strcasecmp per entry, the least any walk can cost.
void BM_Baseline_StrcasecmpWalk(benchmark::State& state) {
  const char* wanted = "Family 0499";
  for (auto _ : state) {
    int equal = 0;
    for (const FontEntry* e = vx::catalogue::g_state.first_entry; e != nullptr; e = e->next)
      equal += strcasecmp(e->family, wanted) == 0 ? 1 : 0;
    benchmark::DoNotOptimize(equal);
  }
  set_per_entry(state);
}

// The same walk with the C runtime's case-insensitive substring search, the
// cost of one containment test per entry.
void BM_Baseline_StrcasestrWalk(benchmark::State& state) {
  const char* wanted = "Missing Face";
  for (auto _ : state) {
    int found = 0;
    for (const FontEntry* e = vx::catalogue::g_state.first_entry; e != nullptr; e = e->next)
      found += strcasestr(e->family, wanted) != nullptr ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  set_per_entry(state);
}

void run_match(benchmark::State& state, const char* family, int weight, int slant) {
  FcPattern* req = make_request(family, weight, slant);
  if (req == nullptr) {
    state.SkipWithError("no request");
    return;
  }
  for (auto _ : state) {
    FcResult code;
    FcPattern* got = vx::select::match(req, &code);
    benchmark::DoNotOptimize(got);
    vx::pattern::destroy(got);
  }
  vx::pattern::destroy(req);
  set_per_entry(state);
}

// The winner is the last family: the exact pass walks the whole list.
void BM_FontMatch_LastFamily(benchmark::State& state) { run_match(state, "Family 0499", 200, 100); }
// No family fits: the exact and the containment pass both walk every entry.
void BM_FontMatch_NoFit(benchmark::State& state) { run_match(state, "Missing Face", 100, 0); }
// A generic name without its substitute: all three passes walk every entry.
void BM_FontMatch_GenericNoFit(benchmark::State& state) { run_match(state, "SANS", 100, 0); }

void run_list(benchmark::State& state, const char* family) {
  FcPattern* req = make_request(family, 100, 0);
  if (req == nullptr) {
    state.SkipWithError("no request");
    return;
  }
  for (auto _ : state) {
    FcFontSet* set = vx::select::list(req);
    benchmark::DoNotOptimize(set);
    vx::pattern::font_set_destroy(set);
  }
  vx::pattern::destroy(req);
  set_per_entry(state);
}

// Four faces listed out of 2000: the cost is the containment test per entry.
void BM_FontList_OneFamily(benchmark::State& state) { run_list(state, "family 0499"); }
// Nothing listed: the walk alone.
void BM_FontList_NoFit(benchmark::State& state) { run_list(state, "Missing Face"); }

BENCHMARK(BM_Baseline_StrcasecmpWalk);
BENCHMARK(BM_Baseline_StrcasestrWalk);
BENCHMARK(BM_FontMatch_LastFamily);
BENCHMARK(BM_FontMatch_NoFit);
BENCHMARK(BM_FontMatch_GenericNoFit);
BENCHMARK(BM_FontList_OneFamily);
BENCHMARK(BM_FontList_NoFit);

// Prints as usual, then each benchmark's time as a multiple of the baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration)
        times_.emplace_back(r.benchmark_name(), r.GetAdjustedCPUTime());
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double equality = 0, containment = 0;
    for (const auto& [name, t] : times_) {
      if (name == "BM_Baseline_StrcasecmpWalk") equality = t;
      if (name == "BM_Baseline_StrcasestrWalk") containment = t;
    }
    if (equality <= 0 || containment <= 0) return;
    std::printf(
        "\nCPU time as a multiple of the baseline walks (one strcasecmp, one strcasestr per "
        "entry):\n");
    for (const auto& [name, t] : times_)
      std::printf("  %-30s %6.2f  %6.2f\n", name.c_str(), t / equality, t / containment);
  }

 private:
  std::vector<std::pair<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SyntheticCatalogue catalogue;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
