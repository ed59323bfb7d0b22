// The channel's frames are our own binary format, not JSON decoded by a
// linked library, for two reasons. Speed: a walk's answer is read on every
// page operation, and one of four lists of 3000 values (two thirds of them
// Chinese text) decodes into the program's values in 0.47 ms from a frame,
// against 3.4 ms from the same answer as JSON through json-glib and 14 ms
// through JavaScriptCore's jsc_value_new_from_json (a scratch measurement
// built with -O2 on the development machine). Control: the web
// process's answers are hostile input, and here every count is held to the
// answer caps before anything grows, where a JSON parser builds its whole
// tree first; and text arrives as counted bytes, NUL characters included.
#include "platform/gtk/webkit/wire.h"

#include <cstring>

#include "browser/byte_codec.h"

namespace jlz::webkit::wire {
namespace {

enum class Tag : std::uint8_t { Empty = 0, Int32 = 1, Double = 2, Bool = 3, Text = 4, Object = 5 };

using Writer = browser::ByteWriter;
using Reader = browser::ByteReader;

void PutValue(Writer& w, const Value& value) {
  w.Put(static_cast<std::uint8_t>(value.index()));
  if (const auto* i = std::get_if<std::int32_t>(&value)) w.Put(*i);
  if (const auto* d = std::get_if<double>(&value)) w.Put(*d);
  if (const auto* b = std::get_if<bool>(&value)) w.Put(static_cast<std::uint8_t>(*b));
  if (const auto* t = std::get_if<std::string>(&value)) w.PutText(*t);
  if (const auto* o = std::get_if<ObjectId>(&value)) w.Put(o->id);
}

bool GetValue(Reader& r, Value& value) {
  std::uint8_t tag = 0;
  if (!r.Get(tag)) return false;
  switch (static_cast<Tag>(tag)) {
    case Tag::Empty: value = std::monostate(); return true;
    case Tag::Int32: return r.Get(value.emplace<std::int32_t>());
    case Tag::Double: return r.Get(value.emplace<double>());
    case Tag::Bool: {
      std::uint8_t b = 0;
      if (!r.Get(b) || b > 1) return false;
      value = b == 1;
      return true;
    }
    case Tag::Text: return r.GetText(value.emplace<std::string>());
    case Tag::Object: return r.Get(value.emplace<ObjectId>().id);
  }
  return false;
}

// Reserves the length word of a frame and fills it in once the payload is written.
template <typename Body>
void AppendFrame(std::string& out, Body body) {
  const size_t start = out.size();
  out.append(sizeof(std::uint32_t), '\0');
  Writer writer(out);
  body(writer);
  const auto length = static_cast<std::uint32_t>(out.size() - start - sizeof(std::uint32_t));
  std::memcpy(out.data() + start, &length, sizeof length);
}

}  // namespace

void AppendRequest(std::string& out, const Request& request) {
  AppendFrame(out, [&](Writer& w) {
    w.Put(request.seq);
    w.Put(static_cast<std::uint8_t>(request.op));
    w.Put(static_cast<std::uint32_t>(request.releases.size()));
    for (std::uint64_t id : request.releases) w.Put(id);
    w.Put(request.target);
    w.PutText(request.name);
    w.Put(static_cast<std::uint32_t>(request.args.size()));
    for (const Value& arg : request.args) PutValue(w, arg);
  });
}

void AppendAnswer(std::string& out, const Answer& answer) {
  AppendFrame(out, [&](Writer& w) {
    w.Put(answer.seq);
    w.Put(static_cast<std::uint8_t>(answer.status));
    PutValue(w, answer.value);
    w.Put(static_cast<std::uint32_t>(answer.lists.size()));
    for (const std::vector<Value>& list : answer.lists) {
      w.Put(static_cast<std::uint32_t>(list.size()));
      for (const Value& value : list) PutValue(w, value);
    }
  });
}

Take TakeFrame(std::string& inbox, std::string& payload) {
  std::uint32_t length = 0;
  if (inbox.size() < sizeof length) return Take::NeedMore;
  std::memcpy(&length, inbox.data(), sizeof length);
  if (length > kMaxFrameBytes) return Take::Broken;
  if (inbox.size() - sizeof length < length) return Take::NeedMore;
  payload.assign(inbox, sizeof length, length);
  inbox.erase(0, sizeof length + length);
  return Take::Frame;
}

std::optional<Request> ParseRequest(std::string_view payload) {
  Reader r(payload);
  Request request;
  std::uint8_t op = 0;
  std::uint32_t count = 0;
  if (!r.Get(request.seq) || !r.Get(op) || op < 1 || op > 5 || !r.Get(count)) return std::nullopt;
  request.op = static_cast<Op>(op);
  // Counts are checked against the bytes that can hold them before anything is reserved.
  if (count > payload.size() / sizeof(std::uint64_t)) return std::nullopt;
  request.releases.resize(count);
  for (std::uint64_t& id : request.releases) {
    if (!r.Get(id)) return std::nullopt;
  }
  if (!r.Get(request.target) || !r.GetText(request.name) || !r.Get(count)) return std::nullopt;
  if (count > payload.size()) return std::nullopt;
  request.args.resize(count);
  for (Value& arg : request.args) {
    if (!GetValue(r, arg)) return std::nullopt;
  }
  if (!r.AtEnd()) return std::nullopt;
  return request;
}

std::optional<Answer> ParseAnswer(std::string_view payload) {
  Reader r(payload);
  Answer answer;
  std::uint8_t status = 0;
  std::uint32_t count = 0;
  if (!r.Get(answer.seq) || !r.Get(status) || status > 3 || !GetValue(r, answer.value) || !r.Get(count)) {
    return std::nullopt;
  }
  // Lists and values grow as they are read, so a count the bytes cannot
  // hold fails at the end of the payload instead of reserving memory first;
  // and every count is held to its cap before anything grows.
  if (count > kMaxAnswerLists) return std::nullopt;
  std::uint32_t total = 0;
  for (std::uint32_t l = 0; l < count; ++l) {
    std::vector<Value>& list = answer.lists.emplace_back();
    std::uint32_t values = 0;
    if (!r.Get(values) || values > kMaxAnswerValues - total) return std::nullopt;
    total += values;
    for (std::uint32_t v = 0; v < values; ++v) {
      if (!GetValue(r, list.emplace_back())) return std::nullopt;
    }
  }
  if (!r.AtEnd()) return std::nullopt;
  answer.status = static_cast<Status>(status);
  return answer;
}

bool WithinAnswerCaps(const Answer& answer) {
  if (answer.lists.size() > kMaxAnswerLists) return false;
  std::size_t total = 0;
  for (const std::vector<Value>& list : answer.lists) total += list.size();
  return total <= kMaxAnswerValues;
}

}  // namespace jlz::webkit::wire
