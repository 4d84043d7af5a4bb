/*
 * Keeps the joinable rooms in one list by creation order and, for each property name and value, in
 * further lists of the same order. Update refiles a room after a change by removing it and filing
 * it anew. Find takes the shortest list that fits and tests its rooms until one passes. The keys a
 * room was filed under are noted beside it, so that Remove can undo the filing.
 */
#include "net/room/RoomMatchIndex.h"

#include "net/protocol/ValueCodec.h"
#include "net/room/Room.h"

namespace hw::net {
namespace {

// Floating zeros compare equal with different bytes; such expectations are checked, not looked up.
bool Indexable(const Value& v) {
  return !v.isNull() && !std::holds_alternative<float>(v.storage()) && !std::holds_alternative<double>(v.storage());
}

}  // namespace

std::string RoomMatchIndex::KeyOf(const std::string& name, const Value& value) {
  std::vector<std::uint8_t> bytes;
  WireWriter w(bytes);
  WriteValue(w, value);
  std::string key = name;
  key.push_back('\0');
  key.append(bytes.begin(), bytes.end());
  return key;
}

void RoomMatchIndex::Remove(Room& room) {
  // The keys noted at filing time are used, since the room's properties may already hold new
  // values by now.
  auto filed = filedUnder_.find(&room);
  if (filed == filedUnder_.end()) return;
  const std::pair<std::uint64_t, Room*> entry{room.creationOrder(), &room};
  joinable_.erase(entry);
  for (const std::string& key : filed->second) {
    auto list = byValue_.find(key);
    if (list == byValue_.end()) continue;
    list->second.erase(entry);
    if (list->second.empty()) byValue_.erase(list);
  }
  filedUnder_.erase(filed);
}

void RoomMatchIndex::Update(Room& room) {
  Remove(room);
  const RoomOptions& o = room.options();
  if (!o.isOpen || !o.isVisible || room.isFull()) return;
  const std::pair<std::uint64_t, Room*> entry{room.creationOrder(), &room};
  joinable_.insert(entry);
  std::vector<std::string>& keys = filedUnder_[&room];
  for (const auto& [name, value] : o.customProperties) {
    if (!Indexable(value)) continue;
    keys.push_back(KeyOf(name, value));
    byValue_[keys.back()].insert(entry);
  }
}

Room* RoomMatchIndex::Find(const Hashtable& expected, std::size_t budget,
                           const std::function<bool(Room&)>& accept) const {
  const ByAge* shortest = &joinable_;
  for (const auto& [name, value] : expected) {
    if (!Indexable(value)) continue;
    auto list = byValue_.find(KeyOf(name, value));
    // No joinable room has this value, so none can match the whole request.
    if (list == byValue_.end()) return nullptr;
    if (list->second.size() < shortest->size()) shortest = &list->second;
  }
  for (const auto& [order, room] : *shortest) {
    // A budget of 2 tests two rooms and stops at the third; rooms that fail the match count too.
    if (budget-- == 0) break;
    if (MatchesProperties(room->options().customProperties, expected) && accept(*room)) return room;
  }
  return nullptr;
}

}  // namespace hw::net
