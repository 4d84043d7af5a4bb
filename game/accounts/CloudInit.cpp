/*
 * Checks the backend's dependencies and, when they are available, subscribes two logging listeners
 * and starts push messaging. The subscription ids are kept so that OnDestroy can remove them.
 */
#include "game/accounts/CloudInit.h"

#include "backend/client/BackendClient.h"
#include "engine/core/World.h"

namespace hw {

using backend::BackendClient;

void CloudInit::Start() {
  Ref<CloudInit> self(this);
  world().Local<BackendClient>().CheckAndFixDependencies([self](backend::DependencyStatus status) {
    // The answer may come after this component has been destroyed.
    if (!self) return;
    if (status != backend::DependencyStatus::Available) {
      self->log().Error("Пуш-сообщения не запущены: бэкенд недоступен (статус " +
                        std::to_string(static_cast<int>(status)) + ")");
      return;
    }
    BackendClient& client = self->world().Local<BackendClient>();
    // The listeners capture the log rather than the component, so they never dereference the
    // component.
    Log* log = &self->log();
    self->tokenListener_ = client.pushTokenReceived.Add([log](const std::string&) {
      log->Info("Получен токен устройства для пуш-сообщений");
    });
    self->messageListener_ = client.pushMessageReceived.Add([log](const backend::PushMessage& m) {
      if (!m.title.empty()) log->Info("Получен пуш внутри игры: " + m.title);
    });
    // Marks the two ids as real; while it is false, OnDestroy has nothing to remove.
    self->listening_ = true;
    client.StartPush();
    self->log().Info("Пуш-сообщения запущены");
  });
}

void CloudInit::OnDestroy() {
  if (!listening_) return;
  if (auto* client = world().TryLocal<BackendClient>()) {
    client->pushTokenReceived.Remove(tokenListener_);
    client->pushMessageReceived.Remove(messageListener_);
  }
}

}  // namespace hw
