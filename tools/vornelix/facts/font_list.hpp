// Changes to the installed-font list ("PM_Fonts" of the user profile) for
// `vornelix fonts`: writes gathered into one commit, and the words for a
// write or a commit that failed.
#pragma once

#include "font_entry.hpp"

#include <cstddef>
#include <memory>
#include <string>

namespace vx::cli {

// The catalogue completes a value into kPathSize bytes, its NUL included.
constexpr std::size_t kMaxFontPath = kPathSize - 1;

// The writes of one command, committed together: by commit(), else at the
// end of its life.
class FontListWrites {
 public:
  FontListWrites();
  ~FontListWrites();
  FontListWrites(const FontListWrites&) = delete;
  FontListWrites& operator=(const FontListWrites&) = delete;

  // Registers `file` (its key and value are the path). False on failure.
  bool add(const std::string& file);
  // Unregisters the entry `key`. False on failure.
  bool remove(const std::string& key);
  bool commit();

  // After add or remove failed: why, with the user profile's path; kUsage.
  int write_failed() const;
  // After commit failed: why, in the library's words; kUsage.
  int commit_failed() const;

 private:
  struct Batch;
  std::unique_ptr<Batch> batch_;
};

// Whether `path` is a regular file, as the catalogue asks it.
bool regular_file(const std::string& path);

}  // namespace vx::cli
