#pragma once
// The byte form that the program and its browser host exchange: fixed
// widths in the machine's order (both ends run on one machine, but the form
// must not depend on the compiler's layout of structs), texts as a 32-bit
// length and their bytes. Every read checks the bytes left, so one failed
// read fails the whole parse.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace jlz::browser {

class ByteWriter {
 public:
  explicit ByteWriter(std::string& out) : out_(out) {}
  template <typename T>
  void Put(T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out_.append(bytes, sizeof(T));
  }
  void PutText(std::string_view text) {
    Put(static_cast<std::uint32_t>(text.size()));
    out_.append(text);
  }

 private:
  std::string& out_;
};

class ByteReader {
 public:
  explicit ByteReader(std::string_view in) : in_(in) {}
  template <typename T>
  bool Get(T& value) {
    if (in_.size() < sizeof(T)) return false;
    std::memcpy(&value, in_.data(), sizeof(T));
    in_.remove_prefix(sizeof(T));
    return true;
  }
  bool GetText(std::string& text) {
    std::uint32_t size = 0;
    if (!Get(size) || in_.size() < size) return false;
    text.assign(in_.data(), size);
    in_.remove_prefix(size);
    return true;
  }
  // A count that cannot exceed the bytes left, so nothing huge is reserved.
  bool GetCount(std::uint32_t& count) { return Get(count) && count <= in_.size(); }
  bool AtEnd() const { return in_.empty(); }

 private:
  std::string_view in_;
};

}  // namespace jlz::browser
