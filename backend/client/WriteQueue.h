#pragma once
// The client's writes in the order they were made, kept on disk until the
// server has answered them, so that writes made offline (or before a crash)
// are delivered when the server is reachable again. Each entry carries the
// session token it was made under: a sign-out queued after a user's writes
// revokes the session only after they are delivered.
#include <cstdint>
#include <deque>
#include <string>

#include "backend/protocol/CheckedJson.h"

namespace hw::backend {

struct QueuedWrite {
  std::uint64_t seq = 0;
  std::string op;
  Json body;
  std::string token;
};

class WriteQueue {
 public:
  /// `path` empty: kept in memory only.
  explicit WriteQueue(std::string path);
  /// Entries found on disk at start; a file that does not decode is set aside
  /// as <path>.corrupt and reported in `problem`.
  void Load(std::string& problem);
  /// Durable when it returns true. An entry without a seq gets the next one.
  bool Append(QueuedWrite entry);
  bool PopFront();
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  const QueuedWrite& front() const { return entries_.front(); }
  std::uint64_t nextSeq() const { return nextSeq_; }

 private:
  bool Persist() const;

  std::string path_;
  std::deque<QueuedWrite> entries_;
  std::uint64_t nextSeq_ = 1;
};

/// Decodes the queue file's text; false when it is not a queue.
bool DecodeWriteQueue(std::string_view text, std::deque<QueuedWrite>& out);

}  // namespace hw::backend
