/*
 * Stores replay entries under rising sequence numbers and keeps two indexes in step with them, one
 * by view and one by the sender of buffered calls. A removal starts from one index, takes its set
 * of numbers out whole, then clears the entries and the other index. CountBytes carries size
 * changes to this cache's total and to the shared one.
 */
#include "net/room/EventCache.h"

#include "net/protocol/ViewIds.h"

namespace hw::net {
namespace {

// Bookkeeping per entry (map node, index slots), so a flood of empty calls is not free.
constexpr std::size_t kEntryOverheadBytes = 96;

}  // namespace

// Gives back this cache's share, so the shared total must outlive the cache.
EventCache::~EventCache() { CountBytes(0, bytes_); }

void EventCache::CountBytes(std::size_t added, std::size_t removed) {
  bytes_ = bytes_ + added - removed;
  if (sharedTotal_) *sharedTotal_ = *sharedTotal_ + added - removed;
}

std::size_t EventCache::CostOf(std::size_t payloadBytes) { return payloadBytes + kEntryOverheadBytes; }

void EventCache::Add(CachedEvent event, std::size_t extraBytes) {
  const std::uint64_t seq = nextSeq_++;
  // Sized before the event is moved into its entry below; 100 payload bytes count as 196.
  const std::size_t size = CostOf(event.bytes.size() + extraBytes);
  byView_[event.viewId].insert(seq);
  if (event.kind == CachedEvent::Kind::Rpc) callsBySender_[event.sender].insert(seq);
  CountBytes(size, 0);
  entries_.emplace(seq, Entry{std::move(event), size});
}

// Leaves byView_ alone: RemoveViews has already taken the view's set out of it.
void EventCache::Erase(std::uint64_t seq) {
  auto it = entries_.find(seq);
  if (it == entries_.end()) return;
  const CachedEvent& e = it->second.event;
  if (e.kind == CachedEvent::Kind::Rpc) {
    auto calls = callsBySender_.find(e.sender);
    if (calls != callsBySender_.end()) {
      calls->second.erase(seq);
      // HasCallsFrom only tests for the key, so an empty set must not stay.
      if (calls->second.empty()) callsBySender_.erase(calls);
    }
  }
  CountBytes(0, it->second.bytes);
  entries_.erase(it);
}

void EventCache::RemoveViews(std::span<const std::int32_t> viewIds) {
  for (std::int32_t viewId : viewIds) {
    auto list = byView_.find(viewId);
    if (list == byView_.end()) continue;
    const std::set<std::uint64_t> seqs = std::move(list->second);
    byView_.erase(list);
    for (std::uint64_t seq : seqs) Erase(seq);
  }
}

void EventCache::RemoveCallsFrom(std::int32_t sender) {
  auto calls = callsBySender_.find(sender);
  if (calls == callsBySender_.end()) return;
  const std::set<std::uint64_t> seqs = std::move(calls->second);
  callsBySender_.erase(calls);
  for (std::uint64_t seq : seqs) {
    auto it = entries_.find(seq);
    if (it == entries_.end()) continue;
    auto list = byView_.find(it->second.event.viewId);
    if (list != byView_.end()) {
      list->second.erase(seq);
      if (list->second.empty()) byView_.erase(list);
    }
    CountBytes(0, it->second.bytes);
    entries_.erase(it);
  }
}

void EventCache::RemoveSceneViews() {
  // Collected first because RemoveViews erases from byView_, which would break this loop.
  std::vector<std::int32_t> sceneViews;
  for (const auto& [viewId, seqs] : byView_) {
    if (IsSceneViewId(viewId)) sceneViews.push_back(viewId);
  }
  RemoveViews(sceneViews);
}

}  // namespace hw::net
