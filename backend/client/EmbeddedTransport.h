#pragma once
// The embedded backend: the service core in-process, on a SQLite file. Calls
// go straight to BackendService::Handle on the calling thread.
#include <memory>

#include "backend/client/BackendTransport.h"

namespace hw::backend {

class EmbeddedTransport final : public BackendTransport {
 public:
  explicit EmbeddedTransport(std::shared_ptr<BackendService> service) : service_(std::move(service)) {}
  Reply Call(const Request& request) override {
    Request local = request;
    local.address = "embedded";
    return service_->Handle(local);
  }
  void Interrupt() override { service_->Stop(); }

 private:
  std::shared_ptr<BackendService> service_;
};

}  // namespace hw::backend
