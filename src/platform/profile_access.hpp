// The typed profile calls for the catalogue and the tool: opening and
// closing, keys, values, writes and batches, each failure a ProfileFailure
// value that the caller holds. The Prf* calls (profile.cpp) are shells over
// these that report the failure through the last error instead.
#pragma once

#include "vx.hpp"

#include "platform/platform.hpp"
#include "platform/profile_failure.hpp"

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vx::platform {

// A call's value, or why there is none.
template <class T>
class ProfileResult {
 public:
  ProfileResult(T value) noexcept : value_(std::move(value)) {}  // NOLINT: implicit by design
  ProfileResult(ProfileFailure why) noexcept : why_(why) {}      // NOLINT: implicit by design
  [[nodiscard]] bool ok() const noexcept { return value_.has_value(); }
  explicit operator bool() const noexcept { return ok(); }
  // kNone when there is a value.
  [[nodiscard]] ProfileFailure failure() const noexcept { return why_; }
  [[nodiscard]] T& operator*() noexcept { return *value_; }
  [[nodiscard]] const T& operator*() const noexcept { return *value_; }
  [[nodiscard]] T* operator->() noexcept { return &*value_; }
  [[nodiscard]] const T* operator->() const noexcept { return &*value_; }

 private:
  std::optional<T> value_;
  ProfileFailure why_ = ProfileFailure::kNone;
};

// The keys of one application in key-list order, in the form the store
// lists them and every reader walks them: each name followed by a NUL, back
// to back. Owns its copy, so writes made while walking it change nothing.
class ProfileKeys {
 public:
  ProfileKeys() = default;
  explicit ProfileKeys(std::string packed) noexcept : packed_(std::move(packed)) {}

  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string_view*;
    using reference = std::string_view;
    iterator() noexcept = default;
    iterator(const std::string* packed, std::size_t at) noexcept : packed_(packed), at_(at) {}
    std::string_view operator*() const noexcept {
      const std::string_view all(*packed_);
      return all.substr(at_, all.find('\0', at_) - at_);
    }
    iterator& operator++() noexcept {
      const std::size_t end = packed_->find('\0', at_);
      at_ = end == std::string::npos ? packed_->size() : end + 1;
      return *this;
    }
    iterator operator++(int) noexcept {
      iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) noexcept { return a.at_ == b.at_; }

   private:
    const std::string* packed_ = nullptr;
    std::size_t at_ = 0;
  };
  [[nodiscard]] iterator begin() const noexcept { return {&packed_, 0}; }
  [[nodiscard]] iterator end() const noexcept { return {&packed_, packed_.size()}; }
  [[nodiscard]] bool empty() const noexcept { return packed_.empty(); }
  // The names, each NUL-terminated, without a closing empty name.
  [[nodiscard]] const std::string& packed() const noexcept { return packed_; }

 private:
  std::string packed_;
};

// Opens the profile file `name` as PrfOpenProfile does; close it with
// profile_close. kInvalidArgument for a null or empty name, else why the
// file was refused.
[[nodiscard]] ProfileResult<HINI> profile_open(const char* name) noexcept;
// Commits the pending writes of a file profile and closes it, as
// PrfCloseProfile does: kNone, or why the writes are not in the file (the
// handle is closed all the same); kInvalidHandle for an unknown handle or
// HINI_USERPROFILE.
[[nodiscard]] ProfileFailure profile_close(HINI ini) noexcept;

// The keys of `app` (an absent application has none).
[[nodiscard]] ProfileResult<ProfileKeys> profile_keys(HINI ini, const char* app) noexcept;
// The same as a view of the packed names, borrowed: valid until the next
// call on the handle. For readers that copy the list at once.
[[nodiscard]] ProfileResult<std::string_view> profile_key_names(HINI ini, const char* app) noexcept;

// The whole value under (app, key); kNotFound when the key is absent.
[[nodiscard]] ProfileResult<std::string> profile_value(HINI ini, const char* app,
                                                       const char* key) noexcept;
// The same as a view, borrowed: into the handle's collected writes or read
// snapshot, or into `scratch`; valid until the next call on the handle (and
// while scratch lives).
[[nodiscard]] ProfileResult<std::string_view> profile_lookup(HINI ini, const char* app,
                                                             const char* key,
                                                             std::string& scratch) noexcept;

// Stores `value` under (app, key), or deletes the key when value is null
// (an absent key too), as PrfWriteProfileData does: kNone once written or
// collected, kReadOnly for a profile that serves reads only,
// kInvalidArgument for an empty name or a row too long for the store.
[[nodiscard]] ProfileFailure profile_write(HINI ini, const char* app, const char* key,
                                           const std::string_view* value) noexcept;
[[nodiscard]] inline ProfileFailure profile_write(HINI ini, const char* app, const char* key,
                                                  std::string_view value) noexcept {
  return profile_write(ini, app, key, &value);
}
[[nodiscard]] inline ProfileFailure profile_delete(HINI ini, const char* app,
                                                   const char* key) noexcept {
  return profile_write(ini, app, key, nullptr);
}

// Ends a batch of `ini` (profile_batch_begin): kNone, or why the writes
// collected since the outermost begin are not in the file (they are lost);
// kNone while an outer batch is still open.
[[nodiscard]] ProfileFailure profile_batch_commit(HINI ini) noexcept;

// A batch of `ini` (see ProfileBatch) whose commit says why it failed.
class ProfileWriteBatch {
 public:
  explicit ProfileWriteBatch(HINI ini) noexcept : ini_(ini) { profile_batch_begin(ini); }
  ~ProfileWriteBatch() { (void)commit(); }
  ProfileWriteBatch(const ProfileWriteBatch&) = delete;
  ProfileWriteBatch& operator=(const ProfileWriteBatch&) = delete;
  // Ends the batch once; kNone when the collected writes are in the file
  // (or an outer batch goes on), else why none of them is.
  [[nodiscard]] ProfileFailure commit() noexcept {
    if (!done_) why_ = profile_batch_commit(ini_);
    done_ = true;
    return why_;
  }

 private:
  HINI ini_;
  bool done_ = false;
  ProfileFailure why_ = ProfileFailure::kNone;
};

// Why the user profile cannot be used now: kNone, kReadOnly when it serves
// reads only, or why it cannot be opened.
[[nodiscard]] ProfileFailure user_profile_failure_now() noexcept;

}  // namespace vx::platform
