/*
 * Gives ENet a malloc and free that keep small blocks on thread-local stacks, one per 64-byte size
 * class. A header before each block records its class, because Free is not told the size. Each
 * thread touches only its own lists, so no lock is needed, and a block freed on another thread
 * simply joins that thread's list.
 */
#include "net/transport/EnetMemory.h"

#include <enet/enet.h>

#include <cstdint>
#include <cstdlib>

namespace hw::net::enet {
namespace {

constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 8;             // blocks of up to 512 bytes are kept
constexpr std::size_t kHeaderBytes = 16;        // the block's class, keeping malloc's alignment
constexpr std::uint32_t kKeptPerClass = 4096;   // a burst's worth; more goes back to the C library
constexpr std::uint32_t kUnpooled = 0;

// The link lives in the freed block's own bytes, so a waiting block costs no extra memory.
struct FreeBlock {
  FreeBlock* next;
};

struct ThreadLists {
  FreeBlock* head[kClasses] = {};
  std::uint32_t count[kClasses] = {};
  ~ThreadLists() {
    for (FreeBlock* first : head) {
      while (first) {
        FreeBlock* next = first->next;
        std::free(reinterpret_cast<std::uint8_t*>(first) - kHeaderBytes);
        first = next;
      }
    }
  }
};

thread_local ThreadLists tLists;

void* Allocate(std::size_t size) {
  // Rounds up to whole classes: 64 bytes give class 1, 65 give 2, 512 give 8, and 513 give 9,
  // which is not pooled. Zero bytes count as class 1.
  const std::size_t sizeClass = size == 0 ? 1 : (size + kClassBytes - 1) / kClassBytes;
  std::uint32_t tag = kUnpooled;
  std::size_t bytes = size;
  if (sizeClass <= kClasses) {
    ThreadLists& lists = tLists;
    const std::size_t i = sizeClass - 1;
    if (FreeBlock* block = lists.head[i]) {
      // The header still holds the class from the first allocation, so it is not written again.
      lists.head[i] = block->next;
      --lists.count[i];
      return block;
    }
    tag = static_cast<std::uint32_t>(sizeClass);
    bytes = sizeClass * kClassBytes;
  }
  auto* raw = static_cast<std::uint8_t*>(std::malloc(bytes + kHeaderBytes));
  if (!raw) return nullptr;
  *reinterpret_cast<std::uint32_t*>(raw) = tag;
  return raw + kHeaderBytes;
}

void Free(void* memory) {
  if (!memory) return;
  auto* raw = static_cast<std::uint8_t*>(memory) - kHeaderBytes;
  const std::uint32_t tag = *reinterpret_cast<const std::uint32_t*>(raw);
  ThreadLists& lists = tLists;
  if (tag == kUnpooled || tag > kClasses || lists.count[tag - 1] >= kKeptPerClass) {
    std::free(raw);
    return;
  }
  auto* block = static_cast<FreeBlock*>(memory);
  block->next = lists.head[tag - 1];
  lists.head[tag - 1] = block;
  ++lists.count[tag - 1];
}

}  // namespace

bool UsePooledMemory() {
  ENetCallbacks callbacks{};
  callbacks.malloc = &Allocate;
  callbacks.free = &Free;
  return enet_initialize_with_callbacks(ENET_VERSION, &callbacks) == 0;
}

}  // namespace hw::net::enet
