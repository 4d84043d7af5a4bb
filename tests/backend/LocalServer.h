#pragma once
// The HTTP server with a service on a SQLite file, run on a thread of the test
// process: for client tests that need a real server they can stop and start.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "backend/server/HttpServer.h"
#include "tests/backend/ServiceFixture.h"

namespace hw::test {

class LocalServer {
 public:
  /// `port` 0 picks a free one; port() tells it.
  LocalServer(const std::string& database, int port = 0, backend::ServiceSettings settings = CheapSettings()) {
    auto store = backend::OpenStore({database, true, 4});
    if (!store) return;
    service_ = std::make_unique<backend::BackendService>(std::move(*store), std::move(settings));
    backend::HttpServerOptions options;
    options.port = port;
    options.threads = 16;
    server_ = std::make_unique<backend::HttpServer>(*service_, options);
    std::string error;
    port_ = server_->Bind(error);
    if (port_ == 0) return;
    thread_ = std::thread([this] { server_->Run(); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!server_->isRunning() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  ~LocalServer() {
    if (server_) server_->Stop();
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  backend::BackendService& service() { return *service_; }

 private:
  std::unique_ptr<backend::BackendService> service_;
  std::unique_ptr<backend::HttpServer> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace hw::test
