/*
 * Queues additions and removals of installed-font entries in one profile batch and words the
 * failures for the command. Each add, remove and commit passes its result through Batch::done,
 * which keeps the reason when it is a failure. write_failed and commit_failed read that reason
 * later, so call them only after one of those returned false.
 */
#include "facts/font_list.hpp"

#include "base/cli.hpp"
#include "facts/profile_io.hpp"

#include "catalogue/scan.hpp"
#include "platform/platform.hpp"
#include "platform/profile_access.hpp"
#include "platform/profile_failure.hpp"

#include <string_view>

namespace vx::cli {

struct FontListWrites::Batch {
  platform::ProfileWriteBatch batch{platform::HINI_USERPROFILE};
  platform::ProfileFailure why = platform::ProfileFailure::kNone;  // of the last call that failed
  // A success leaves `why` as it was, so an earlier reason survives later calls that work; only
  // another failure replaces it.
  bool done(platform::ProfileFailure failure) {
    if (failure != platform::ProfileFailure::kNone) why = failure;
    return failure == platform::ProfileFailure::kNone;
  }
};

FontListWrites::FontListWrites() : batch_(std::make_unique<Batch>()) {}

// Defined here because unique_ptr needs the complete Batch to destroy it, and the header only
// declares that type.
FontListWrites::~FontListWrites() = default;

bool FontListWrites::add(const std::string& file) {
  // The value is the path with its terminating NUL.
  return batch_->done(platform::profile_write(platform::HINI_USERPROFILE,
                                              catalogue::kInstalledFontsApp, file.c_str(),
                                              std::string_view(file.c_str(), file.size() + 1)));
}

bool FontListWrites::remove(const std::string& key) {
  return batch_->done(platform::profile_delete(platform::HINI_USERPROFILE,
                                               catalogue::kInstalledFontsApp, key.c_str()));
}

bool FontListWrites::commit() { return batch_->done(batch_->batch.commit()); }

bool regular_file(const std::string& path) { return platform::regular_file(path.c_str()); }

int FontListWrites::write_failed() const {
  return fail(profile_problem(platform::error_of(batch_->why),
                              "the user profile " + user_profile_path().path,
                              user_profile_path().path, true));
}

int FontListWrites::commit_failed() const {
  const platform::ULONG error = platform::error_of(batch_->why);
  const std::string words = platform::profile_error_words(error);
  // The store error adds no words of its own, since the sentence already says that the profile
  // cannot be written.
  return fail("cannot write the user profile" +
              (words.empty() || error == platform::kErrorStore ? "" : ": " + words) +
              "; the changes were not saved");
}

}  // namespace vx::cli
