#pragma once
// The match trace: the history of a match as JSON lines, one event a line,
// {"t": game seconds, "client": n, "event": name, ...fields}. Tools, replays
// and tests read it, so event names and fields only ever get added to.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

class World;

/// Where the lines of one or more clients' traces go, in the order they happen.
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void Write(const std::string& line) = 0;
};

/// Appends lines to a file; several Worlds stepped in turn can share one.
class FileTraceSink : public TraceSink {
 public:
  explicit FileTraceSink(const std::string& path);
  ~FileTraceSink() override;
  bool ok() const { return file_ != nullptr && !failed_; }
  void Write(const std::string& line) override;
  /// Pushes what is buffered to the file; false when any line could not be written
  /// (a full disk), so a run that needs its trace can fail instead of keeping half of it.
  bool Flush();

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

class MatchTrace {
 public:
  using Fields = nlohmann::ordered_json;

  explicit MatchTrace(World& world) : world_(world) {}

  /// The number this client has in the trace (0 alone or for the first client).
  void SetClient(int client) { client_ = client; }
  int client() const { return client_; }
  void SetSink(std::shared_ptr<TraceSink> sink) { sink_ = std::move(sink); }
  /// Events are also kept in memory for tests; off for long runs that only write the file.
  void SetKeepInMemory(bool keep) { keep_ = keep; }

  void Record(std::string_view event, Fields fields = Fields::object());

  const std::vector<Fields>& events() const { return events_; }
  std::vector<Fields> Named(std::string_view event) const;
  int Count(std::string_view event) const;

 private:
  World& world_;
  int client_ = 0;
  bool keep_ = true;
  std::shared_ptr<TraceSink> sink_;
  std::vector<Fields> events_;
};

}  // namespace hw
