#pragma once
// The rooms of one partition that a random join may pick (open, visible, not
// full), oldest first, and indexed by each custom property value. A request
// walks the shortest list among the values it expects and checks at most a
// bounded number of candidates, so its cost does not grow with rooms x properties.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "net/protocol/Value.h"

namespace hw::net {

class Room;

class RoomMatchIndex {
 public:
  /// Files the room under its current state; call after its properties, flags or seats change.
  void Update(Room& room);
  void Remove(Room& room);
  /// The oldest joinable room matching `expected` for which `accept` holds, looking at no more
  /// than `budget` candidates; null when none was found.
  Room* Find(const Hashtable& expected, std::size_t budget, const std::function<bool(Room&)>& accept) const;
  std::size_t joinableCount() const { return joinable_.size(); }
  /// Filed as joinable (for consistency checks).
  bool Contains(const Room& room) const { return filedUnder_.count(&room) != 0; }

 private:
  using ByAge = std::set<std::pair<std::uint64_t, Room*>>;
  static std::string KeyOf(const std::string& name, const Value& value);

  ByAge joinable_;
  std::unordered_map<std::string, ByAge> byValue_;
  std::unordered_map<const Room*, std::vector<std::string>> filedUnder_;
};

}  // namespace hw::net
