// The channel's format and strings, without a display: every value kind
// survives a round trip, and anything short, oversized or malformed is
// refused rather than read past its end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gtk/webkit/json_string.h"
#include "platform/gtk/webkit/wire.h"

namespace jlz::webkit::wire {
namespace {

Request SampleRequest() {
  Request request;
  request.seq = 7;
  request.op = Op::Call;
  request.releases = {3, 4};
  request.target = 9;
  request.name = "getElementById";
  request.args = {Value(),     Value(std::int32_t{-5}),       Value(2.5),
                  Value(true), Value(std::string("a\0b", 3)), Value(ObjectId{11})};
  return request;
}

std::string PayloadOf(const std::string& frame) {
  std::string inbox = frame, payload;
  EXPECT_EQ(TakeFrame(inbox, payload), Take::Frame);
  EXPECT_TRUE(inbox.empty());
  return payload;
}

TEST(WireTest, RequestsAndAnswersSurviveARoundTrip) {
  const Request request = SampleRequest();
  std::string frame;
  AppendRequest(frame, request);
  const auto parsed = ParseRequest(PayloadOf(frame));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->seq, request.seq);
  EXPECT_EQ(parsed->op, request.op);
  EXPECT_EQ(parsed->releases, request.releases);
  EXPECT_EQ(parsed->target, request.target);
  EXPECT_EQ(parsed->name, request.name);
  EXPECT_EQ(parsed->args, request.args);

  std::string answer_frame;
  AppendAnswer(answer_frame, Answer{7, Status::Stale, Value(std::string("x"))});
  const auto answer = ParseAnswer(PayloadOf(answer_frame));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->status, Status::Stale);
  EXPECT_EQ(answer->value, Value(std::string("x")));

  Answer walked{8, Status::Ok, Value()};
  walked.lists = {{Value(ObjectId{12}), Value(3.0)}, {}, {Value(std::string("y"))}};
  std::string walked_frame;
  AppendAnswer(walked_frame, walked);
  const std::string walked_payload = PayloadOf(walked_frame);
  const auto walked_answer = ParseAnswer(walked_payload);
  ASSERT_TRUE(walked_answer.has_value());
  EXPECT_EQ(walked_answer->lists, walked.lists);
  for (size_t cut = 0; cut < walked_payload.size(); ++cut) {
    EXPECT_FALSE(ParseAnswer(walked_payload.substr(0, cut)).has_value()) << "cut at " << cut;
  }
  std::string many_lists = walked_payload;
  many_lists.replace(6, 4, "\xFF\xFF\xFF\x7F");  // after seq, status and an empty value: the list count
  EXPECT_FALSE(ParseAnswer(many_lists).has_value());
}

TEST(WireTest, ShortOrMalformedPayloadsAreRefused) {
  std::string frame;
  AppendRequest(frame, SampleRequest());
  const std::string payload = PayloadOf(frame);
  for (size_t cut = 0; cut < payload.size(); ++cut) {
    EXPECT_FALSE(ParseRequest(payload.substr(0, cut)).has_value()) << "cut at " << cut;
  }
  EXPECT_FALSE(ParseRequest(payload + "x").has_value()) << "trailing bytes";
  std::string huge_count = payload;
  huge_count[5] = '\xFF';  // the release count's low byte: more releases than bytes
  huge_count[6] = '\xFF';
  EXPECT_FALSE(ParseRequest(huge_count).has_value());
  std::string bad_op = payload;
  bad_op[4] = 9;
  EXPECT_FALSE(ParseRequest(bad_op).has_value());
  std::string answer;
  AppendAnswer(answer, Answer{1, Status::Ok, Value(true)});
  std::string bad_tag = PayloadOf(answer);
  bad_tag[5] = 42;  // the value's tag
  EXPECT_FALSE(ParseAnswer(bad_tag).has_value());
}

// Everything the web process sends is hostile: an answer may carry at most
// so many lists and values in all, whatever its bytes could hold, so that a
// frame of one-byte values cannot cost the program forty times its size.
TEST(WireTest, AnswersOverTheCapsOfListsOrValuesAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> list_sizes;
    bool read;
  };
  const std::vector<Case> cases = {
      {"no lists", {}, true},
      {"as many lists as the cap", std::vector<std::uint32_t>(kMaxAnswerLists, 1), true},
      {"one list more", std::vector<std::uint32_t>(kMaxAnswerLists + 1, 0), false},
      {"as many values as the cap", {kMaxAnswerValues}, true},
      {"one value more", {kMaxAnswerValues + 1}, false},
      {"the values of two lists together over the cap", {kMaxAnswerValues / 2, kMaxAnswerValues / 2 + 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Answer answer{5, Status::Ok, Value()};
    for (std::uint32_t size : c.list_sizes) answer.lists.emplace_back(size, Value(true));
    EXPECT_EQ(WithinAnswerCaps(answer), c.read);
    std::string frame;
    AppendAnswer(frame, answer);
    const auto read = ParseAnswer(PayloadOf(frame));
    EXPECT_EQ(read.has_value(), c.read);
    if (read) {
      EXPECT_EQ(read->lists.size(), c.list_sizes.size());
    }
  }
  // A count far beyond the cap is refused before anything is read: the
  // list's count of a payload that claims four thousand million values.
  std::string claims("\1\0\0\0\0\0\1\0\0\0\xFF\xFF\xFF\xFF", 14);
  EXPECT_FALSE(ParseAnswer(claims + std::string(1 << 20, '\0')).has_value());
}

TEST(WireTest, FramesAreTakenWholeAndOversizedOnesBreakTheChannel) {
  std::string two;
  AppendAnswer(two, Answer{1, Status::Ok, Value()});
  AppendAnswer(two, Answer{2, Status::Ok, Value()});
  std::string inbox = two.substr(0, two.size() - 1), payload;
  EXPECT_EQ(TakeFrame(inbox, payload), Take::Frame);
  EXPECT_EQ(TakeFrame(inbox, payload), Take::NeedMore);
  inbox += two.back();
  EXPECT_EQ(TakeFrame(inbox, payload), Take::Frame);
  std::string oversized("\xFF\xFF\xFF\xFF", 4);
  EXPECT_EQ(TakeFrame(oversized, payload), Take::Broken);
}

TEST(JsonStringTest, KeepsWhatThePlainConversionLoses) {
  struct Case {
    const char* json;
    std::optional<std::string> utf8;
  };
  const Case cases[] = {
      {R"("plain")", "plain"},
      {R"("q\"b\\s\/n\nt\tr\rb\bf\f")", "q\"b\\s/n\nt\tr\rb\bf\f"},
      {R"("a\u0000b")", std::string("a\0b", 3)},
      {R"("\u4e2d文")", "中文"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("x\ud800y")", "x\xEF\xBF\xBDy"},  // a lone high surrogate
      {R"("x\udc00")", "x\xEF\xBF\xBD"},    // a lone low surrogate
      {R"("\ud800\u0041")",
       "\xEF\xBF\xBD"
       "A"},  // a high one before no low one
      {R"("bad\q")", std::nullopt},
      {R"("\u12")", std::nullopt},
      {R"("unterminated\")", std::nullopt},
      {R"(plain)", std::nullopt},
      {R"(")", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonStringToUtf8(c.json), c.utf8) << c.json;
}

}  // namespace
}  // namespace jlz::webkit::wire
