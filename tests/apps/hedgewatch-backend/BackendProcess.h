#pragma once
// The real hedgewatch-backend as a child process on a free loopback port, and
// a bare HTTP caller that speaks its operations.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace hw::test {

using Json = nlohmann::json;

inline std::string BackendBinary() {
  const char* dir = std::getenv("HW_TEST_BIN_DIR");
  return std::string(dir ? dir : ".") + "/apps/hedgewatch-backend/hedgewatch-backend";
}

class BackendProcess {
 public:
  explicit BackendProcess(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string binary = BackendBinary();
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
  ~BackendProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stderr_) fclose(stderr_);
  }
  BackendProcess(const BackendProcess&) = delete;
  BackendProcess& operator=(const BackendProcess&) = delete;

  /// Reads stderr until the listening line; 0 if the server ended first.
  int WaitForPort() {
    static constexpr const char* kHost = "127.0.0.1:";
    char line[1024];
    while (stderr_ && fgets(line, sizeof line, stderr_)) {
      output_ += line;
      if (!std::strstr(line, "listening on http")) continue;
      if (const char* at = std::strstr(line, kHost)) return port_ = std::atoi(at + std::strlen(kHost));
    }
    return 0;
  }
  int Signal(int signal) {
    kill(pid_, signal);
    return WaitExit();
  }
  /// The exit code, or -1 when killed by a signal.
  int WaitExit() {
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  /// All of stderr once the process has ended (or what has come so far, after WaitExit).
  std::string Output() {
    char line[1024];
    while (stderr_ && fgets(line, sizeof line, stderr_)) output_ += line;
    return output_;
  }
  int port() const { return port_; }
  /// What stderr has said up to the listening line, without waiting for more.
  const std::string& seen() const { return output_; }

 private:
  pid_t pid_ = -1;
  FILE* stderr_ = nullptr;
  std::string output_;
  int port_ = 0;
  bool exited_ = false;
};

/// Runs the binary to its end: exit code and stderr+stdout.
inline std::pair<int, std::string> RunBackend(const std::vector<std::string>& args) {
  std::string command = BackendBinary();
  for (const auto& a : args) command += " '" + a + "'";
  command += " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buf[1024];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  const int status = p ? pclose(p) : -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

/// One caller of the HTTP operations; keeps the session token of its last sign-in.
class Caller {
 public:
  explicit Caller(int port) : http_("127.0.0.1", port) {
    http_.set_connection_timeout(2, 0);
    http_.set_read_timeout(10, 0);
  }
  struct Answer {
    int status = 0;  ///< 0: no answer.
    Json body;
    int code() const { return body.contains("error") ? body["error"].value("code", -1) : 0; }
  };
  Answer Raw(const std::string& op, const std::string& body, const std::string& token) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto r = http_.Post(("/v1/" + op).c_str(), headers, body, "application/json");
    if (!r) return {};
    return {r->status, Json::parse(r->body, nullptr, false)};
  }
  Answer Call(const std::string& op, const Json& body = Json::object()) { return Raw(op, body.dump(), token); }
  Answer SignUp(const std::string& email, const std::string& password = "secret1", bool create = true) {
    auto a = Call(create ? "auth/register" : "auth/signin", {{"email", email}, {"password", password}});
    if (a.status == 200) {
      token = a.body["token"];
      uid = a.body["uid"];
    }
    return a;
  }
  Json Read(const std::string& path) {
    auto a = Call("db/get", {{"path", path}});
    return a.status == 200 && a.body.value("exists", false) ? a.body["value"] : Json();
  }
  std::string token;
  std::string uid;

 private:
  httplib::Client http_;
};

}  // namespace hw::test
