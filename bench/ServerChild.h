#pragma once
// A server program as a child process of a scale run: started with its
// arguments, its stderr read until it names its port ("listening on udp
// 127.0.0.1:<port>"), then drained by a thread that hands each later line to
// a callback. Stopped with a signal when destroyed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace hw::bench {

inline constexpr const char* kListeningOn = "listening on udp 127.0.0.1:";

class ServerChild {
 public:
  /// `inChild` runs in the child before the program starts (affinity, priority).
  ServerChild(const std::vector<std::string>& argv, std::function<void(const char* line)> onLine, int stopSignal,
              const std::function<void()>& inChild = {})
      : stopSignal_(stopSignal) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      if (inChild) inChild();
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(fds[1]);
    err_ = fdopen(fds[0], "r");
    char line[2048];
    while (fgets(line, sizeof line, err_)) {
      if (const char* at = std::strstr(line, kListeningOn)) {
        port_ = static_cast<std::uint16_t>(std::atoi(at + std::strlen(kListeningOn)));
        break;
      }
      std::fputs(line, stderr);  // whatever it said before listening: why it did not
    }
    drain_ = std::thread([this, onLine = std::move(onLine)] {
      char l[2048];
      while (fgets(l, sizeof l, err_)) {
        if (onLine) onLine(l);
      }
    });
  }
  ~ServerChild() {
    if (pid_ > 0) {
      kill(pid_, stopSignal_);
      waitpid(pid_, nullptr, 0);
    }
    if (drain_.joinable()) drain_.join();
    if (err_) fclose(err_);
  }
  ServerChild(const ServerChild&) = delete;
  ServerChild& operator=(const ServerChild&) = delete;

  std::uint16_t port() const { return port_; }
  pid_t pid() const { return pid_; }

 private:
  int stopSignal_;
  pid_t pid_ = -1;
  FILE* err_ = nullptr;
  std::uint16_t port_ = 0;
  std::thread drain_;
};

}  // namespace hw::bench
