/*
 * Frames the bridge's requests and answers as length-prefixed byte strings and parses them back.
 * Writer and Reader copy fixed-width fields byte for byte, texts with a 32-bit length, and values
 * as a one-byte tag followed by that kind's payload. AppendFrame wraps whatever a body writes in a
 * length word. On the receiving side TakeFrame cuts one whole frame off the front of the inbox,
 * and ParseRequest or ParseAnswer read its payload, rejecting any bad code, short field or
 * trailing byte.
 */
#include "browser/webkit/wire.h"

#include <cstring>

namespace jlz::webkit::wire {
namespace {

// PutValue writes value.index() as the tag and GetValue reads it as a Tag, so these numbers must
// follow the order of Value's alternatives.
enum class Tag : std::uint8_t { Empty = 0, Int32 = 1, Double = 2, Bool = 3, Text = 4, Object = 5 };

// Little-endian, fixed widths: both ends run on the same machine, but the
// format should not depend on the compiler's layout of structs.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  template <typename T>
  void Put(T value) {
    // Bytes are copied as the machine holds them, sizeof(T) wide, so a uint32_t takes four bytes
    // and a double eight.
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out_.append(bytes, sizeof(T));
  }
  void PutText(std::string_view text) {
    // No terminator is written, so a text with NUL bytes passes whole.
    Put(static_cast<std::uint32_t>(text.size()));
    out_.append(text);
  }
  void PutValue(const Value& value);

 private:
  std::string& out_;
};

void Writer::PutValue(const Value& value) {
  Put(static_cast<std::uint8_t>(value.index()));
  if (const auto* i = std::get_if<std::int32_t>(&value)) Put(*i);
  if (const auto* d = std::get_if<double>(&value)) Put(*d);
  // A bool goes as one byte, 0 or 1, and GetValue rejects any other byte.
  if (const auto* b = std::get_if<bool>(&value)) Put(static_cast<std::uint8_t>(*b));
  if (const auto* t = std::get_if<std::string>(&value)) PutText(*t);
  if (const auto* o = std::get_if<ObjectId>(&value)) Put(o->id);
}

// Every read checks the bytes left; one failed read fails the whole parse.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  template <typename T>
  bool Get(T& value) {
    // A short read fails without consuming anything.
    if (in_.size() < sizeof(T)) return false;
    std::memcpy(&value, in_.data(), sizeof(T));
    in_.remove_prefix(sizeof(T));
    return true;
  }
  bool GetText(std::string& text) {
    std::uint32_t size = 0;
    // The declared size is checked against the bytes left before any copy, so a huge size in a
    // short payload fails at once.
    if (!Get(size) || in_.size() < size) return false;
    text.assign(in_.data(), size);
    in_.remove_prefix(size);
    return true;
  }
  bool GetValue(Value& value);
  bool AtEnd() const { return in_.empty(); }

 private:
  std::string_view in_;
};

bool Reader::GetValue(Value& value) {
  std::uint8_t tag = 0;
  if (!Get(tag)) return false;
  switch (static_cast<Tag>(tag)) {
    case Tag::Empty: value = std::monostate(); return true;
    case Tag::Int32: return Get(value.emplace<std::int32_t>());
    case Tag::Double: return Get(value.emplace<double>());
    case Tag::Bool: {
      std::uint8_t b = 0;
      if (!Get(b) || b > 1) return false;
      value = b == 1;
      return true;
    }
    case Tag::Text: return GetText(value.emplace<std::string>());
    case Tag::Object: return Get(value.emplace<ObjectId>().id);
  }
  // A tag outside the enum falls out of the switch and fails the read.
  return false;
}

// Reserves the length word of a frame and fills it in once the payload is written.
template <typename Body>
void AppendFrame(std::string& out, Body body) {
  const size_t start = out.size();
  // Four zero bytes hold the place of the length, and start is kept because `out` may already hold
  // earlier frames.
  out.append(sizeof(std::uint32_t), '\0');
  Writer writer(out);
  body(writer);
  // The length counts only the payload, so a 10-byte body gives length 10 in a frame of 14 bytes.
  const auto length = static_cast<std::uint32_t>(out.size() - start - sizeof(std::uint32_t));
  std::memcpy(out.data() + start, &length, sizeof length);
}

}  // namespace

void AppendRequest(std::string& out, const Request& request) {
  // This field order is exactly what ParseRequest reads back: seq, op byte, release count and ids,
  // target, name, then argument count and values.
  AppendFrame(out, [&](Writer& w) {
    w.Put(request.seq);
    w.Put(static_cast<std::uint8_t>(request.op));
    w.Put(static_cast<std::uint32_t>(request.releases.size()));
    for (std::uint64_t id : request.releases) w.Put(id);
    w.Put(request.target);
    w.PutText(request.name);
    w.Put(static_cast<std::uint32_t>(request.args.size()));
    for (const Value& arg : request.args) w.PutValue(arg);
  });
}

void AppendAnswer(std::string& out, const Answer& answer) {
  // This field order is what ParseAnswer reads back: seq, status byte, value, then list count and
  // each list as a count followed by its values.
  AppendFrame(out, [&](Writer& w) {
    w.Put(answer.seq);
    w.Put(static_cast<std::uint8_t>(answer.status));
    w.PutValue(answer.value);
    w.Put(static_cast<std::uint32_t>(answer.lists.size()));
    for (const std::vector<Value>& list : answer.lists) {
      w.Put(static_cast<std::uint32_t>(list.size()));
      for (const Value& value : list) w.PutValue(value);
    }
  });
}

Take TakeFrame(std::string& inbox, std::string& payload) {
  std::uint32_t length = 0;
  if (inbox.size() < sizeof length) return Take::NeedMore;
  std::memcpy(&length, inbox.data(), sizeof length);
  // A length over the limit is broken at once, before its payload is awaited.
  if (length > kMaxFrameBytes) return Take::Broken;
  // The subtraction cannot wrap, because the size was already checked to hold the length word.
  if (inbox.size() - sizeof length < length) return Take::NeedMore;
  payload.assign(inbox, sizeof length, length);
  // The taken frame is erased, so the next call starts at the following frame.
  inbox.erase(0, sizeof length + length);
  return Take::Frame;
}

std::optional<Request> ParseRequest(std::string_view payload) {
  Reader r(payload);
  Request request;
  std::uint8_t op = 0;
  std::uint32_t count = 0;
  // Only op codes 1 to 5 are accepted, so 0 and anything above fail the parse.
  if (!r.Get(request.seq) || !r.Get(op) || op < 1 || op > 5 || !r.Get(count)) return std::nullopt;
  request.op = static_cast<Op>(op);
  // Counts are checked against the bytes that can hold them before anything is reserved.
  if (count > payload.size() / sizeof(std::uint64_t)) return std::nullopt;
  request.releases.resize(count);
  for (std::uint64_t& id : request.releases) {
    if (!r.Get(id)) return std::nullopt;
  }
  if (!r.Get(request.target) || !r.GetText(request.name) || !r.Get(count)) return std::nullopt;
  // Each value takes at least its tag byte, so there can be no more values than payload bytes.
  if (count > payload.size()) return std::nullopt;
  request.args.resize(count);
  for (Value& arg : request.args) {
    if (!r.GetValue(arg)) return std::nullopt;
  }
  // Bytes left over after the last argument make the whole request invalid.
  if (!r.AtEnd()) return std::nullopt;
  return request;
}

std::optional<Answer> ParseAnswer(std::string_view payload) {
  Reader r(payload);
  Answer answer;
  std::uint8_t status = 0;
  std::uint32_t count = 0;
  // Status codes above 3 are refused.
  if (!r.Get(answer.seq) || !r.Get(status) || status > 3 || !r.GetValue(answer.value) || !r.Get(count)) {
    return std::nullopt;
  }
  // Lists and values grow as they are read, so a count the bytes cannot
  // hold fails at the end of the payload instead of reserving memory first.
  for (std::uint32_t l = 0; l < count; ++l) {
    std::vector<Value>& list = answer.lists.emplace_back();
    std::uint32_t values = 0;
    if (!r.Get(values)) return std::nullopt;
    for (std::uint32_t v = 0; v < values; ++v) {
      if (!r.GetValue(list.emplace_back())) return std::nullopt;
    }
  }
  if (!r.AtEnd()) return std::nullopt;
  // The status is set only once the whole payload has parsed.
  answer.status = static_cast<Status>(status);
  return answer;
}

}  // namespace jlz::webkit::wire
