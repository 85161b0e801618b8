// What `vornelix cache` asks of the cache profile: how many records it
// holds, dropping them before a rebuild, and why a rebuild kept none.
#pragma once

#include "facts/profile_io.hpp"

#include <optional>
#include <string>

namespace vx::cli {

// The number of records (keys of the cache's application) in `cache`;
// nullopt when the profile cannot be read, with `words` telling why (empty
// when the profile says nothing), which is not a cache of no records.
std::optional<int> count_cache_records(const OpenProfile& cache, std::string& words);

// Drops every record of the cache profile. nullopt when done (the last error
// and the last refusal are cleared then, so that what follows is what the
// rebuild meets); else the words of the failure (may be empty).
std::optional<std::string> drop_cache_records();

// Why the current build could not commit its cache records, in words ("" when
// it could).
std::string build_commit_words();

// Why a rebuild kept none of its records where the next start looks: a cache
// profile that could not be opened meanwhile (the build or this command
// passed it over), else the failed commit with its cause (`write_words`).
std::string why_lost(const std::string& write_words);

}  // namespace vx::cli
