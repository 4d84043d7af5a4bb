#pragma once
// The serialisation stream of a network view: the owner writes its observed
// components' state into it each send tick, the other clients read the same
// values back in the same order.
#include <string>
#include <vector>

#include "net/client/NetValue.h"

namespace hw {

class NetworkStream {
 public:
  /// A stream to write into.
  NetworkStream() = default;
  /// A stream that reads `values` back.
  explicit NetworkStream(std::vector<NetValue> values) : values_(std::move(values)), isWriting_(false) {}

  bool IsWriting() const { return isWriting_; }
  bool IsReading() const { return !isWriting_; }
  int Count() const { return static_cast<int>(values_.size()); }

  template <class T>
  void SendNext(const T& v) {
    if (isWriting_) values_.push_back(ToNetValue(v));
  }

  /// The next value read as T. A missing value or one of another type gives T{}
  /// and marks the stream as damaged, so a bad packet cannot crash the reader.
  template <class T>
  T ReceiveNext() {
    if (isWriting_ || next_ >= values_.size()) return Fail<T>("nothing left to read");
    const NetValue& v = values_[next_];
    if (!NetArg<T>::Is(v)) return Fail<T>(std::string("expected ") + NetArg<T>::Name() + ", got " + NetValueTypeName(v));
    ++next_;
    return NetArg<T>::From(v);
  }

  /// The next value without consuming it (a null value when nothing is left).
  NetValue PeekNext() const { return next_ < values_.size() ? values_[next_] : NetValue(); }

  /// Writes `v` when writing, otherwise reads into it: one call serves both directions.
  template <class T>
  void Serialize(T& v) {
    if (isWriting_) SendNext(v);
    else v = ReceiveNext<T>();
  }

  /// False once a read asked for a value that was not there or of another type.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::vector<NetValue>& values() const { return values_; }
  std::vector<NetValue> TakeValues() { return std::move(values_); }

 private:
  template <class T>
  T Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    next_ = values_.size();
    return T{};
  }

  std::vector<NetValue> values_;
  size_t next_ = 0;
  bool isWriting_ = true;
  std::string error_;
};

}  // namespace hw

#include "net/protocol/Result.h"

namespace hw {

/// The bytes of one view's stream update, and back. Decoding refuses damaged input.
net::Result<net::ByteArray> EncodeStreamValues(const std::vector<NetValue>& values);
net::Result<std::vector<NetValue>> DecodeStreamValues(const net::ByteArray& bytes);

}  // namespace hw
