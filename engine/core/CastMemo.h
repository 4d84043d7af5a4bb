#pragma once
// What dynamic_cast gives for one concrete component class, remembered per target type. The
// cast walks the class tree and compares type names as strings at every step that does not
// match; component lookups do it for each component of an object, and that was a tenth of a
// headless frame. For one concrete class the cast from Component to a type either always fails
// or always moves the pointer by the same amount, so one cast per (class, type) is enough.
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace hw {

class CastMemo {
 public:
  static constexpr std::ptrdiff_t kNoCast = PTRDIFF_MIN;

  /// The remembered offset for `type` (kNoCast: the cast fails); false when not yet known.
  bool Find(const std::type_info* type, std::ptrdiff_t& offset) const {
    if (slots_.empty()) return false;
    for (std::size_t i = SlotOf(type);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].type == type) {
        offset = slots_[i].offset;
        return true;
      }
      if (!slots_[i].type) return false;
    }
  }

  void Remember(const std::type_info* type, std::ptrdiff_t offset) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    std::size_t i = SlotOf(type);
    while (slots_[i].type && slots_[i].type != type) i = (i + 1) & (slots_.size() - 1);
    if (!slots_[i].type) ++used_;
    slots_[i] = {type, offset};
  }

 private:
  struct Slot {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = kNoCast;
  };

  std::size_t SlotOf(const std::type_info* type) const {
    const auto bits = reinterpret_cast<std::uintptr_t>(type) >> 3;
    return static_cast<std::size_t>(bits * 0x9E3779B97F4A7C15ull >> 32) & (slots_.size() - 1);
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    used_ = 0;
    for (const Slot& s : old) {
      if (s.type) Remember(s.type, s.offset);
    }
  }

  std::vector<Slot> slots_;  ///< Open addressing; the size is a power of two, at most half used.
  std::size_t used_ = 0;
};

}  // namespace hw
