#pragma once
// One log per World: three levels, lines kept as written (rich-text tags included)
// and captured so tests can read them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;
  int frame = 0;        ///< Frame count when written.
  double time = 0.0;    ///< Game time when written.
};

class Log {
 public:
  void Info(std::string text) { Write(LogLevel::Info, std::move(text)); }
  void Warning(std::string text) { Write(LogLevel::Warning, std::move(text)); }
  void Error(std::string text) { Write(LogLevel::Error, std::move(text)); }
  void Write(LogLevel level, std::string text);

  const std::vector<LogLine>& lines() const { return lines_; }
  /// True when some captured line contains `fragment`, at `level` or, with no level, at any.
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  int Count(std::string_view fragment) const;
  void Clear() { lines_.clear(); }

  /// Lines also go to stderr with this prefix when set (programs set it, tests leave it off).
  void EchoToStderr(bool on, std::string prefix = "") { echo_ = on; prefix_ = std::move(prefix); }
  /// Lowest level that is echoed.
  void SetEchoLevel(LogLevel level) { echoLevel_ = level; }
  /// At most this many lines are kept; the oldest half goes when it is passed. [Limit: >= 2]
  void SetCaptureLimit(size_t limit) { captureLimit_ = limit < 2 ? 2 : limit; }
  void SetClock(std::function<void(int&, double&)> clock) { clock_ = std::move(clock); }

 private:
  std::vector<LogLine> lines_;
  std::function<void(int&, double&)> clock_;
  size_t captureLimit_ = 200000;
  bool echo_ = false;
  LogLevel echoLevel_ = LogLevel::Info;
  std::string prefix_;
};

}  // namespace hw
