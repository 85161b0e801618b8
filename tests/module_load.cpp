// The shared library as a loadable module: loading and unloading run
// nothing of its own and touch no file.

#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

namespace {

TEST(Module, LoadAndUnloadTouchNoFile) {
  vx::test::TestEnv env;
  const auto is_empty = [](const std::string& dir) { return std::filesystem::is_empty(dir); };
  // This program does not link the library: dlopen maps it and runs any
  // initialiser it has, dlclose any finaliser.
  void* handle = ::dlopen(VX_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  EXPECT_NE(::dlsym(handle, "FcInit"), nullptr);
  EXPECT_EQ(::dlsym(handle, "_FcInit"), nullptr);
  EXPECT_EQ(::dlclose(handle), 0);
  EXPECT_TRUE(is_empty(env.home()));
  EXPECT_TRUE(is_empty(env.temp()));
  EXPECT_FALSE(std::filesystem::exists(env.user_ini()));
}

}  // namespace
