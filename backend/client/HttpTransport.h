#pragma once
// The client's HTTP(S) transport to hedgewatch-backend (cpp-httplib).
// https:// addresses check the server's certificate, against `caCertificate`
// when one is given (a self-signed test server), else the system's store.
#include <memory>
#include <string>

#include "backend/client/BackendTransport.h"

namespace httplib {
class Client;
}

namespace hw::backend {

struct HttpTransportOptions {
  std::string url;            ///< "http://127.0.0.1:8787" or "https://…"
  std::string caCertificate;  ///< PEM file; empty: the system's certificates.
  int connectTimeoutMillis = 2000;
  int readTimeoutMillis = 30000;  ///< Above the longest push poll.
};

class HttpTransport final : public BackendTransport {
 public:
  explicit HttpTransport(HttpTransportOptions options);
  ~HttpTransport() override;
  Reply Call(const Request& request) override;
  void Interrupt() override;

 private:
  HttpTransportOptions options_;
  std::unique_ptr<httplib::Client> client_;
};

/// Whether `url` is an http:// or https:// address with a host.
bool IsBackendUrl(const std::string& url);

}  // namespace hw::backend
