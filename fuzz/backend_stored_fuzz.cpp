// libFuzzer target for stored JSON: a branch read back from the database and
// the client's file of unsent writes. Any bytes decode or give an error; what
// decodes dumps to text that decodes to the same value.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>

#include "backend/client/WriteQueue.h"
#include "backend/protocol/CheckedJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hw::backend;
  const DataLimits limits;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto doc = DecodeStoredDocument(text, limits)) {
    const std::string dumped = DumpJson(*doc);
    auto again = DecodeStoredDocument(dumped, limits);
    if (!again || DumpJson(*again) != dumped) std::abort();
    (void)CheckWrittenValue(*doc, 2, limits);
  }
  std::deque<QueuedWrite> queue;
  if (DecodeWriteQueue(text, queue)) {
    for (const auto& w : queue) {
      if (!w.body.is_object()) std::abort();
    }
  }
  return 0;
}
