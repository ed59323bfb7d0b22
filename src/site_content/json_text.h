#pragma once
// The little JSON the export writes: objects, arrays, text and whole
// numbers, pretty enough to read. Text goes in as UTF-8 and is escaped as
// JSON asks (quotes, backslashes, control characters); nothing else is
// changed, so every byte of a value comes back from a JSON reader.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jlz::site_content {

class JsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // An object's member name; the value written next belongs to it.
  void Key(std::string_view name);
  void Text(std::string_view utf8);
  void Number(std::int64_t value);

  const std::string& str() const { return out_; }

 private:
  void BeforeValue();
  void Close(char bracket);

  std::string out_;
  // Per open object or array: whether it holds a value yet.
  std::vector<bool> filled_;
  bool after_key_ = false;
};

// `text` as a JSON string, quotes included.
std::string JsonQuoted(std::string_view text);

}  // namespace jlz::site_content
