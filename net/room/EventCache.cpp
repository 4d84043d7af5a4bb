#include "net/room/EventCache.h"

#include <algorithm>

#include "net/protocol/ViewIds.h"

namespace hw::net {

void EventCache::RemoveViews(std::span<const std::int32_t> viewIds) {
  std::erase_if(events_, [&](const CachedEvent& e) {
    return std::find(viewIds.begin(), viewIds.end(), e.viewId) != viewIds.end();
  });
}

void EventCache::RemoveCallsFrom(std::int32_t sender) {
  std::erase_if(events_, [&](const CachedEvent& e) { return e.kind == CachedEvent::Kind::Rpc && e.sender == sender; });
}

void EventCache::RemoveSceneViews() {
  std::erase_if(events_, [](const CachedEvent& e) { return IsSceneViewId(e.viewId); });
}

}  // namespace hw::net
