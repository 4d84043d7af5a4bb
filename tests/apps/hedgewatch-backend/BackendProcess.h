#pragma once
// The real hedgewatch-backend as a child process on a free loopback port, and
// a bare HTTP caller that speaks its operations.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/ServerProcess.h"

namespace hw::test {

using Json = nlohmann::json;

inline std::string BackendBinary() { return BuiltProgram("apps/hedgewatch-backend/hedgewatch-backend"); }

/// The backend binary as a child process; the port is the one its listening line names.
class BackendProcess : public ServerProcess {
 public:
  explicit BackendProcess(std::vector<std::string> args) : ServerProcess(BackendBinary(), std::move(args)) {}

  /// Reads stderr until the listening line; 0 if the server ended first.
  int WaitForPort() { return port_ = WaitForNumberAfter("127.0.0.1:", "listening on http"); }
  /// Sends `signal` and returns the exit code (-1 when killed by it).
  int Signal(int signal) { return Stop(signal); }
  /// All of stderr once the process has ended (or what has come so far, after WaitExit).
  std::string Output() { return RestOfOutput(); }
  int port() const { return port_; }

 private:
  int port_ = 0;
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
