// cache: where this user's cache profile is, what it holds, and a rebuild.
#include "base/cli.hpp"
#include "base/output.hpp"
#include "commands/commands.hpp"
#include "facts/cache_state.hpp"
#include "facts/facts.hpp"
#include "facts/library.hpp"
#include "facts/profile_io.hpp"
#include "facts/start.hpp"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace vx::cli {

namespace {

constexpr const char* kHelp = R"(usage: vornelix cache [--rebuild] [--json]

Tells which cache profile the library uses (fccache.ini in HOME, else in
TEMP, else in the current directory, else inside the user profile) and how
many face records it holds; without --rebuild it creates and changes nothing
(a cache not created yet is said to be so). The cache keeps what was read of
each face (its family name in the language LANG chose, its style) while the
file is unchanged. --rebuild drops every record, then reads every registered
font again, so names follow the current LANG.
The cache profile is @cache in `vornelix profile` commands.
When no cache can be kept (HOME, TEMP and the current directory may not be
written, and the user profile is read-only), it says so: every start then
reads every face.
exit status: 0 done, 1 nothing is registered (--rebuild),
             2 usage error, or the rebuild could not run or keep its records
)";

}  // namespace

int cmd_cache(Args& args) {
  if (args.help()) return std::fputs(kHelp, stdout), kFound;
  const bool rebuild = args.flag("--rebuild");
  std::string write_words;  // why the rebuild's records could not be kept
  const bool json = args.flag("--json");
  if (!args.positional().empty()) return fail("cache takes no word arguments (see --help)");
  if (!args.error().empty()) return fail(args.error());
  if (rebuild) {
    const ProfileCheck check = check_user_profile(false);
    if (check.readiness == Readiness::kAbsent) return nothing(check.message);
    if (check.readiness == Readiness::kUnusable) return fail(check.message);
    // Valid records would be reused as they are: a rebuild that reads the
    // fonts again starts from none.
    if (const std::optional<std::string> words = drop_cache_records()) {
      return fail("cannot drop the records of the cache profile" +
                  (words->empty() ? std::string() : ": " + *words) +
                  "; they are kept as they were, and nothing was rebuilt (see 'vornelix "
                  "cache'); move the profile aside and the next build starts a new one");
    }
    if (const int status = start_library(); status != kFound) return status;
    // The build closes the cache, committing its records, and keeps why
    // that failed.
    write_words = build_commit_words();
  }

  // The library's own choice of profile, found as a build would find it, but
  // without creating it: asking where the cache is changes nothing.
  const CacheFacts facts = cache_facts();
  // Counted here rather than by cache_records(), so that a cache that cannot
  // be read is told as such, with its cause, rather than as one of 0 records.
  int records = 0;
  {
    const OpenProfile cache(std::string(kCacheProfileName), false);
    if (!cache.ok() && !cache.absent()) return fail(cache.problem());
    if (cache.ok()) {
      std::string words;
      const std::optional<int> counted = count_cache_records(cache, words);
      if (!counted) {
        return fail("cannot read the cache profile " + facts.file + ": " +
                    (words.empty() ? std::string("its keys cannot be listed") : words));
      }
      records = *counted;
    }
  }
  const bool in_user = facts.in_user;
  const std::string& file = facts.file;
  // The same fact doctor reports: a user profile that is not there yet is
  // not created by asking.
  const bool exists = facts.exists;
  // A rebuild that could keep nothing has not done its work: the next start
  // reads every face again.
  const bool lost = rebuild && entry_count() > 0 && records == 0;
  if (json) {
    std::printf(
        "{\"cache_profile\": %s, \"in_user_profile\": %s, \"exists\": %s, "
        "\"application\": %s, \"records\": %d, \"kept\": %s",
        json_string(file).c_str(), in_user ? "true" : "false", exists ? "true" : "false",
        json_string(kCacheApp).c_str(), records, facts.keeps && !lost ? "true" : "false");
    if (!facts.keeps) std::printf(", \"why_not_kept\": %s", json_string(facts.why_not).c_str());
    if (rebuild) std::printf(", \"rebuilt_faces\": %zu", entry_count());
    std::printf("}\n");
  } else {
    std::string where = in_user ? "the user profile (@user), " + file : file;
    if (!exists) where += " (not created yet)";
    if (!facts.keeps) where += " (nothing can be kept there)";
    std::printf("cache profile: %s\n", where.c_str());
    std::printf("application:   %s\n", kCacheApp);
    std::printf("records:       %d faces\n", records);
    if (rebuild) std::printf("rebuilt:       %zu faces read afresh\n", entry_count());
    if (!facts.keeps && !rebuild) note("no cache can be kept: " + facts.why_not);
    if (rebuild && !lost)
      if (const std::string s = unreadable_summary(registrations(), false); !s.empty()) note(s);
  }
  if (lost)
    return fail("the rebuild read " + std::to_string(entry_count()) +
                " faces, but none could be kept: " +
                (!facts.keeps ? facts.why_not : why_lost(write_words)));
  return kFound;
}

namespace {

constexpr Option kCache[] = {{"--rebuild"}, {"--json"}};

}  // namespace

const OptionTable kCacheTable{"cache", nullptr, kCache};

}  // namespace vx::cli
