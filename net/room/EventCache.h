#pragma once
// What a later joiner is replayed, in the order it happened: instantiations of
// live objects, buffered calls, and destructions of scene views. Entries go
// when their view is destroyed, when a leaver's calls are cleaned up, and
// (for scene views) when the level changes.
#include <cstdint>
#include <span>
#include <vector>

namespace hw::net {

struct CachedEvent {
  enum class Kind : std::uint8_t { Instantiate, Rpc, SceneViewDestroyed };
  Kind kind = Kind::Rpc;
  std::int32_t viewId = 0;  ///< Root view of an instantiation; the call's or destroyed scene view.
  std::int32_t sender = 0;
  std::vector<std::uint8_t> bytes;  ///< Encoded, sender stamped. Empty for instantiations (built from the live object).
};

class EventCache {
 public:
  void Add(CachedEvent event) { events_.push_back(std::move(event)); }
  /// Every entry about any of these views.
  void RemoveViews(std::span<const std::int32_t> viewIds);
  /// Every buffered call `sender` made.
  void RemoveCallsFrom(std::int32_t sender);
  /// Every entry about a scene view (ids that belong to the level).
  void RemoveSceneViews();

  const std::vector<CachedEvent>& events() const { return events_; }
  std::size_t size() const { return events_.size(); }

 private:
  std::vector<CachedEvent> events_;
};

}  // namespace hw::net
