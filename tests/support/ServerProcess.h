#pragma once
// A server program of this build (hedgewatch-relay, hedgewatch-backend, ...)
// as a child process, its stderr read by the test: to learn the port it
// bound from its listening line, and to check what it logged.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace hw::test {

/// `relative` below the build directory the tests are told about (HW_TEST_BIN_DIR).
inline std::string BuiltProgram(const std::string& relative) {
  const char* dir = std::getenv("HW_TEST_BIN_DIR");
  return std::string(dir ? dir : ".") + "/" + relative;
}

class ServerProcess {
 public:
  ServerProcess(const std::string& binary, std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      std::vector<char*> argv{const_cast<char*>(binary.c_str())};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    stderr_ = fdopen(fds[0], "r");
  }
  ~ServerProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stderr_) fclose(stderr_);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  /// Reads stderr until a line holds `marker` (and `lineHolds`, when given) and gives the number right
  /// after `marker`; 0 if the program ended first.
  int WaitForNumberAfter(std::string_view marker, std::string_view lineHolds = {}) {
    const std::string m(marker), also(lineHolds);
    char line[1024];
    while (stderr_ && fgets(line, sizeof line, stderr_)) {
      output_ += line;
      if (!also.empty() && !std::strstr(line, also.c_str())) continue;
      if (const char* at = std::strstr(line, m.c_str())) return std::atoi(at + m.size());
    }
    return 0;
  }
  /// Sends `signal` and returns the exit code (-1 if it did not exit normally).
  int Stop(int signal) {
    kill(pid_, signal);
    return WaitExit();
  }
  int WaitExit() {
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  /// Everything read so far and the rest until the program closes stderr (call after it ended).
  std::string RestOfOutput() {
    char line[1024];
    while (stderr_ && fgets(line, sizeof line, stderr_)) output_ += line;
    return output_;
  }
  pid_t pid() const { return pid_; }
  /// What stderr has said so far, without waiting for more.
  const std::string& seen() const { return output_; }

 private:
  pid_t pid_ = -1;
  FILE* stderr_ = nullptr;
  std::string output_;
  bool exited_ = false;
};

}  // namespace hw::test
