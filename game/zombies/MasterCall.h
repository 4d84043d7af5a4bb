#pragma once
// The usual shape of a zombie's networked step: alone (or on an object that
// is not networked) it runs here at once; the master sends it to every client
// (itself included) by remote call; any other client leaves it to the master.
#include <string>
#include <utility>

#include "engine/core/World.h"
#include "game/common/NetRole.h"
#include "net/views/NetworkView.h"

namespace hw {

template <class Local, class... Args>
void RunFromMaster(World& world, NetworkView* view, const std::string& method, RpcTarget target, Local&& local,
                   const Args&... args) {
  const NetRole role = RoleOf(world);
  if (role == NetRole::Alone || !view) std::forward<Local>(local)();
  else if (role == NetRole::Master) view->RPC(method, target, args...);
}

}  // namespace hw
