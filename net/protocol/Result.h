#pragma once
// A value or a readable reason why there is none. Decoders, token checks and
// settings loaders return this instead of throwing, so outside bytes can never
// unwind through the frame loop.
#include <string>
#include <utility>
#include <variant>

namespace hw::net {

struct Error {
  std::string message;
};

template <class T>
class Result {
 public:
  Result(T value) : data_(std::move(value)) {}
  Result(Error error) : data_(std::move(error)) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(data_); }
  const T& value() const { return std::get<0>(data_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  /// Empty when ok().
  std::string error() const { return ok() ? std::string() : std::get<1>(data_).message; }

 private:
  std::variant<T, Error> data_;
};

/// The result of an action without a value.
class Status {
 public:
  Status() = default;
  Status(Error error) : message_(std::move(error.message)), ok_(false) {}
  static Status Ok() { return {}; }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& error() const { return message_; }

 private:
  std::string message_;
  bool ok_ = true;
};

}  // namespace hw::net
