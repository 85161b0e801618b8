// Runs the vornelix executable (VX_TOOL) in the current environment, which a
// TestEnv set, and collects its exit status and output.
#pragma once

#include "support/files.hpp"
#include "support/test_env.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace vx::test {

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Starts VX_TOOL with args and the file actions given; -1 when it cannot
// be started. The caller waits for it.
inline pid_t spawn_tool(const std::vector<std::string>& args,
                        const posix_spawn_file_actions_t& actions) {
  std::vector<std::string> words{VX_TOOL};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, VX_TOOL, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  return pid;
}

// Standard output and error go through files in the test's directory;
// standard input is `stdin_path` (/dev/null by default). A non-empty `cwd`
// is the tool's working directory.
inline Outcome run_tool(const std::vector<std::string>& args, const TestEnv& env,
                        const std::string& cwd = {}, const std::string& stdin_path = "/dev/null") {
  const std::string out_path = env.dir().str("stdout"), err_path = env.dir().str("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  Outcome r;
  if (const pid_t pid = spawn_tool(args, actions); pid != -1) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = file_bytes(out_path);
  r.err = file_bytes(err_path);
  return r;
}

}  // namespace vx::test
