#include "facts/font_list.hpp"

#include "base/cli.hpp"
#include "facts/profile_io.hpp"

#include "catalogue/scan.hpp"
#include "platform/platform.hpp"

namespace vx::cli {

struct FontListWrites::Batch {
  platform::ProfileBatch batch{platform::HINI_USERPROFILE};
};

FontListWrites::FontListWrites() : batch_(std::make_unique<Batch>()) {}

FontListWrites::~FontListWrites() = default;

bool FontListWrites::add(const std::string& file) {
  return platform::PrfWriteProfileData(platform::HINI_USERPROFILE, catalogue::kInstalledFontsApp,
                                       file.c_str(), file.c_str(),
                                       static_cast<platform::ULONG>(file.size() + 1));
}

bool FontListWrites::remove(const std::string& key) {
  return platform::PrfWriteProfileData(platform::HINI_USERPROFILE, catalogue::kInstalledFontsApp,
                                       key.c_str(), nullptr, 0);
}

bool FontListWrites::commit() { return batch_->batch.commit(); }

bool regular_file(const std::string& path) { return platform::regular_file(path.c_str()); }

int write_failed() {
  return fail(profile_problem(platform::WinGetLastError(0),
                              "the user profile " + user_profile_path().path,
                              user_profile_path().path, true));
}

// After a batch of writes failed to commit: why, in the library's words.
int commit_failed() {
  const platform::ULONG error = platform::WinGetLastError(0);
  const std::string words = platform::profile_error_words(error);
  return fail("cannot write the user profile" +
              (words.empty() || error == platform::kErrorStore ? "" : ": " + words) +
              "; the changes were not saved");
}

}  // namespace vx::cli
