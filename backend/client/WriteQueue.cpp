/*
 * Keeps an ordered queue of writes in memory and mirrors it to a file holding a JSON array. Load
 * fills the queue at start; Append and PopFront change the deque first and then rewrite the whole
 * file through Persist, so their result tells whether the disk has caught up with memory.
 */
#include "backend/client/WriteQueue.h"

#include <filesystem>

#include "backend/client/PrivateFile.h"

namespace hw::backend {

WriteQueue::WriteQueue(std::string path) : path_(std::move(path)) {}

// Entries decoded before a bad one stay in `out`, so a caller must drop it on false, as Load does
// with its local deque.
bool DecodeWriteQueue(std::string_view text, std::deque<QueuedWrite>& out) {
  auto root = ParseLimitedJson(text, 256u * 1024 * 1024, 64);
  if (!root || !root->is_array()) return false;
  for (const auto& e : *root) {
    if (!e.is_object()) return false;
    auto seq = e.find("seq"), op = e.find("op"), body = e.find("body"), token = e.find("token");
    if (seq == e.end() || !seq->is_number_unsigned() || op == e.end() || !op->is_string() || body == e.end() ||
        !body->is_object() || token == e.end() || !token->is_string()) {
      return false;
    }
    out.push_back({seq->get<std::uint64_t>(), op->get<std::string>(), *body, token->get<std::string>()});
  }
  return true;
}

void WriteQueue::Load(std::string& problem) {
  if (path_.empty()) return;
  auto text = ReadFileText(path_);
  // A missing file means an empty queue, which is the state Persist leaves after the last pop.
  if (!text) return;
  std::deque<QueuedWrite> loaded;
  if (!DecodeWriteQueue(*text, loaded)) {
    std::error_code ec;
    std::filesystem::rename(path_, path_ + ".corrupt", ec);
    problem = "the queue of unsent writes " + path_ + " does not decode; set aside as .corrupt";
    return;
  }
  entries_ = std::move(loaded);
  // With stored entries 4 and 7 the next write gets 8, so numbers still queued are not given out
  // again.
  for (const auto& e : entries_) nextSeq_ = std::max(nextSeq_, e.seq + 1);
}

bool WriteQueue::Persist() const {
  if (path_.empty()) return true;
  if (entries_.empty()) {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    return !ec;
  }
  Json all = Json::array();
  for (const auto& e : entries_) all.push_back({{"seq", e.seq}, {"op", e.op}, {"body", e.body}, {"token", e.token}});
  return WritePrivateFile(path_, DumpJson(all));
}

bool WriteQueue::Append(QueuedWrite entry) {
  if (entry.seq == 0) entry.seq = nextSeq_;
  nextSeq_ = std::max(nextSeq_, entry.seq + 1);
  entries_.push_back(std::move(entry));
  return Persist();
}

bool WriteQueue::PopFront() {
  if (entries_.empty()) return true;
  entries_.pop_front();
  return Persist();
}

}  // namespace hw::backend
