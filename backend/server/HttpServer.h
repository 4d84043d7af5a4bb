#pragma once
// The backend over HTTP+JSON (cpp-httplib; HTTPS with a certificate and key).
// Every operation is POST /v1/<operation> with a JSON object body and the
// session token in "Authorization: Bearer <token>"; GET /v1/health answers
// {"ok": true}. Bodies past the limit are refused before they are read whole.
// The request log carries method, path, status and time, never bodies,
// tokens or passwords.
#include <functional>
#include <memory>
#include <string>

#include "backend/service/BackendService.h"

namespace httplib {
class Server;
}

namespace hw::backend {

struct HttpServerOptions {
  std::string bindAddress = "127.0.0.1";
  int port = 0;
  std::string tlsCertificate;
  std::string tlsKey;
  int threads = 64;
  /// Told each served request: "POST /v1/db/set 200 3ms".
  std::function<void(const std::string&)> requestLog;
};

class HttpServer {
 public:
  HttpServer(BackendService& service, HttpServerOptions options);
  ~HttpServer();
  /// Binds; the port (the chosen one for port 0), or 0 with `error` set.
  int Bind(std::string& error);
  /// Serves until Stop(); returns when stopped.
  void Run();
  void Stop();
  bool isRunning() const;
  bool tls() const { return !options_.tlsCertificate.empty(); }

 private:
  void Route();

  BackendService& service_;
  HttpServerOptions options_;
  std::unique_ptr<httplib::Server> server_;
};

}  // namespace hw::backend
