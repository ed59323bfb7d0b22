#pragma once
// The bridge's own channel between the program and the web-process
// extension: one socket per page, carrying length-prefixed frames. A request
// names its target object by handle, a member by name and its arguments as
// values; nothing in it is ever turned into script text. Both sides compile
// this file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace jlz::webkit::wire {

// A handle in the page's table. 0 stands for the main frame's current document.
struct ObjectId {
  std::uint64_t id = 0;
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
};
inline constexpr std::uint64_t kCurrentDocument = 0;

// Text travels as UTF-8 and may hold NUL characters.
using Value = std::variant<std::monostate, std::int32_t, double, bool, std::string, ObjectId>;

enum class Op : std::uint8_t {
  Get = 1,
  Put = 2,
  Call = 3,
  Release = 4,  // only hands back handles; it is never answered
  Walk = 5,     // runs a walk (its program's bytes in `name`, its inputs in `args`) from the target
};

enum class Status : std::uint8_t {
  Ok = 0,
  Missing = 1,  // no member of that name
  Failed = 2,   // the member threw, refused the value or is not callable
  Stale = 3,    // the handle belongs to a page that is gone
};

struct Request {
  std::uint32_t seq = 0;
  Op op = Op::Get;
  std::vector<std::uint64_t> releases;  // handles given back before the operation runs
  std::uint64_t target = kCurrentDocument;
  std::string name;  // UTF-8
  std::vector<Value> args;
};

struct Answer {
  std::uint32_t seq = 0;
  Status status = Status::Ok;
  Value value;
  std::vector<std::vector<Value>> lists;  // a walk's output lists
};

// A frame bigger than this is a broken peer, not a page. The extension
// answers a failure instead of sending one.
inline constexpr std::uint32_t kMaxFrameBytes = 64u << 20;
// The most lists and values one answer may carry. A read value costs the
// program some forty bytes however few it took on the wire, so without a
// cap a frame of one-byte values would cost forty times its size. A walk
// has a handful of lists, and the largest (a catalogue) one value per
// element of a page, which is a few thousand for the back office's pages.
inline constexpr std::uint32_t kMaxAnswerLists = 256;
inline constexpr std::uint32_t kMaxAnswerValues = 1u << 18;

// Appends one whole frame (length and payload) to `out`.
void AppendRequest(std::string& out, const Request& request);
void AppendAnswer(std::string& out, const Answer& answer);

enum class Take { Frame, NeedMore, Broken };
// Moves the first complete frame's payload out of `inbox`.
Take TakeFrame(std::string& inbox, std::string& payload);

// Nothing when the payload is malformed, or an answer is over the caps above.
std::optional<Request> ParseRequest(std::string_view payload);
std::optional<Answer> ParseAnswer(std::string_view payload);
// Whether an answer is within the caps above (its frame's size aside).
bool WithinAnswerCaps(const Answer& answer);

}  // namespace jlz::webkit::wire
