#pragma once
// What a later joiner is replayed, in the order it happened: instantiations of
// live objects, buffered calls, and destructions of scene views. Entries go
// when their view is destroyed, when a leaver's calls are cleaned up, and
// (for scene views) when the level changes.
//
// Entries are kept in arrival order under a sequence number and indexed by
// view and by the sender of buffered calls, so removing what belongs to one
// object or one leaver costs its own entries, not a walk of the whole cache.
// The cache also counts its bytes (entries and the stored instantiations it is
// told about) so a room can be limited in memory, not only in entries.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

namespace hw::net {

struct CachedEvent {
  enum class Kind : std::uint8_t { Instantiate, Rpc, SceneViewDestroyed };
  Kind kind = Kind::Rpc;
  std::int32_t viewId = 0;  ///< Root view of an instantiation; the call's or destroyed scene view.
  std::int32_t sender = 0;
  std::vector<std::uint8_t> bytes;  ///< Encoded, sender stamped. Empty for instantiations (kept with the live object).
};

class EventCache {
 public:
  /// `sharedTotal`, when given, is a count of bytes over several caches that this one adds to.
  explicit EventCache(std::size_t* sharedTotal = nullptr) : sharedTotal_(sharedTotal) {}
  ~EventCache();
  EventCache(const EventCache&) = delete;
  EventCache& operator=(const EventCache&) = delete;
  /// `extraBytes`: memory held elsewhere on behalf of this entry (an instantiation's stored bytes).
  void Add(CachedEvent event, std::size_t extraBytes = 0);
  /// What an entry of `payloadBytes` (its bytes plus extra bytes) adds to bytes().
  static std::size_t CostOf(std::size_t payloadBytes);
  /// Every entry about any of these views.
  void RemoveViews(std::span<const std::int32_t> viewIds);
  /// Every buffered call `sender` made.
  void RemoveCallsFrom(std::int32_t sender);
  /// Every entry about a scene view (ids that belong to the level).
  void RemoveSceneViews();

  /// Calls `visit(const CachedEvent&)` for every entry in the order they were added.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const auto& [seq, entry] : entries_) visit(entry.event);
  }
  std::size_t size() const { return entries_.size(); }
  /// Bytes of the entries plus what they were added with.
  std::size_t bytes() const { return bytes_; }
  /// True while `sender` has buffered calls here.
  bool HasCallsFrom(std::int32_t sender) const { return callsBySender_.count(sender) != 0; }

 private:
  struct Entry {
    CachedEvent event;
    std::size_t bytes = 0;
  };
  void Erase(std::uint64_t seq);
  void CountBytes(std::size_t added, std::size_t removed);

  std::map<std::uint64_t, Entry> entries_;
  std::unordered_map<std::int32_t, std::set<std::uint64_t>> byView_;
  std::unordered_map<std::int32_t, std::set<std::uint64_t>> callsBySender_;
  std::uint64_t nextSeq_ = 1;
  std::size_t bytes_ = 0;
  std::size_t* sharedTotal_ = nullptr;
};

}  // namespace hw::net
