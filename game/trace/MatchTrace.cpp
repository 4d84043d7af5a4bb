/*
 * Turns match events into JSON lines and also keeps them in memory unless told not to. Record
 * builds one object, writes it to the sink if there is one and then stores it; Named and Count
 * search only that store, so they see nothing recorded while keeping was off. FileTraceSink
 * latches its first failure: later lines are dropped, and Flush reports it.
 */
#include "game/trace/MatchTrace.h"

#include <cmath>
#include <cstdio>

#include "engine/core/World.h"

namespace hw {

FileTraceSink::FileTraceSink(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}

FileTraceSink::~FileTraceSink() {
  if (file_) std::fclose(file_);
}

void FileTraceSink::Write(const std::string& line) {
  if (!file_ || failed_) return;
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fputc('\n', file_) == EOF) failed_ = true;
}

bool FileTraceSink::Flush() {
  if (!file_) return false;
  if (std::fflush(file_) != 0 || std::ferror(file_)) failed_ = true;
  return !failed_;
}

void MatchTrace::Record(std::string_view event, Fields fields) {
  Fields line = Fields::object();
  // Milliseconds are plenty for reading and keep the lines short.
  line["t"] = std::round(world_.time().timeAsDouble * 1000.0) / 1000.0;
  line["client"] = client_;
  line["event"] = std::string(event);
  // Copied last, so a field named t, client or event would replace the standard value.
  for (auto& [k, v] : fields.items()) line[k] = v;
  if (sink_) sink_->Write(line.dump());
  if (keep_) events_.push_back(std::move(line));
}

std::vector<MatchTrace::Fields> MatchTrace::Named(std::string_view event) const {
  std::vector<Fields> out;
  for (const auto& e : events_) if (e["event"] == event) out.push_back(e);
  return out;
}

int MatchTrace::Count(std::string_view event) const {
  int n = 0;
  for (const auto& e : events_) if (e["event"] == event) ++n;
  return n;
}

}  // namespace hw
