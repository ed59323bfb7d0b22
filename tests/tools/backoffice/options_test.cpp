// The command line.
#include <functional>

#include <gtest/gtest.h>

#include "options.h"

namespace backoffice {
namespace {

using std::chrono::milliseconds;

// ParseCommandLine takes the arguments without the program name and returns a ParsedCommandLine.
// On success it holds the Options, on refusal an error text, and it also records whether help or
// version was asked for. The tests cover the defaults, the accepted forms, the refused forms, and
// how help and version end parsing. In these tests, a refused line never produces Options and
// always carries an error, while a help or version request produces neither.
TEST(CommandLine, Defaults) {
  const ParsedCommandLine parsed = ParseCommandLine({});
  ASSERT_TRUE(parsed.options);
  EXPECT_EQ(parsed.options->port, 8700);
  EXPECT_EQ(parsed.options->captcha, "");
  EXPECT_EQ(parsed.options->session_timeout, std::chrono::minutes(20));
  EXPECT_EQ(parsed.options->slow, milliseconds(0));
  EXPECT_FALSE(parsed.options->hang);
  EXPECT_FALSE(parsed.options->truncate);
  EXPECT_EQ(parsed.options->broken_encoding, BrokenEncoding::kNone);
  EXPECT_EQ(parsed.options->captcha_fault, CaptchaFault::kNone);
  EXPECT_EQ(parsed.options->only, "");
}

TEST(CommandLine, AcceptedArguments) {
  struct Case {
    std::vector<std::string> args;
    std::function<bool(const Options&)> holds;
  };
  // Each case pairs an argument list with a check on the resulting Options. A failure prints the
  // first argument and the parser's error.
  const Case cases[] = {
      {{"--port", "9000"}, [](const Options& o) { return o.port == 9000; }},
      {{"--port", "0"}, [](const Options& o) { return o.port == 0; }},
      // Numbers are decimal, a leading zero included.
      {{"--port", "010"}, [](const Options& o) { return o.port == 10; }},
      {{"--captcha", "0123"}, [](const Options& o) { return o.captcha == "0123"; }},
      {{"--captcha", "0123,4567"}, [](const Options& o) { return o.captcha == "0123,4567"; }},
      {{"--session-minutes", "1"}, [](const Options& o) { return o.session_timeout == std::chrono::minutes(1); }},
      {{"--demo-size", "1000,300,200,100"},
       [](const Options& o) {
         return o.demo_size.articles == 1000 && o.demo_size.messages == 300 && o.demo_size.links == 200 &&
                o.demo_size.members == 100;
       }},
      {{"--demo-size", "0,0,0,0"}, [](const Options& o) { return o.demo_size.articles == 0; }},
      {{"--slow", "250"}, [](const Options& o) { return o.slow == milliseconds(250); }},
      {{"--hang"}, [](const Options& o) { return o.hang; }},
      {{"--truncate"}, [](const Options& o) { return o.truncate; }},
      {{"--broken-encoding", "utf8"}, [](const Options& o) { return o.broken_encoding == BrokenEncoding::kUtf8; }},
      {{"--broken-encoding", "invalid"},
       [](const Options& o) { return o.broken_encoding == BrokenEncoding::kInvalid; }},
      {{"--captcha-garbage"}, [](const Options& o) { return o.captcha_fault == CaptchaFault::kGarbage; }},
      {{"--captcha-truncated"}, [](const Options& o) { return o.captcha_fault == CaptchaFault::kTruncated; }},
      {{"--only", "VerifyCode", "--hang", "--port", "1"},
       [](const Options& o) { return o.only == "VerifyCode" && o.hang && o.port == 1; }},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(c.args);
    // ASSERT keeps a refused case from dereferencing empty options.
    ASSERT_TRUE(parsed.options) << c.args[0] << ": " << parsed.error;
    EXPECT_TRUE(c.holds(*parsed.options)) << c.args[0];
  }
}

TEST(CommandLine, RefusedArguments) {
  // A port must be plain decimal digits within 0 to 65535, with no sign, space, hex prefix or
  // suffix. A session of zero minutes is refused, --demo-size needs exactly four counts with a
  // limit on their size, and the two captcha faults cannot be combined. An empty --only, an
  // unknown flag and a bare positional value are all refused.
  const std::vector<std::string> cases[] = {
      {"--port"},
      {"--port", "65536"},
      {"--port", "-1"},
      {"--port", "80x"},
      {"--port", "0x1F90"},
      {"--port", "+9000"},
      {"--port", " 9000"},
      {"--captcha", "123"},
      {"--captcha", "12345"},
      {"--captcha", "12a4"},
      {"--captcha"},
      {"--captcha", "1234,"},
      {"--captcha", "1234,567"},
      {"--captcha", ",1234"},
      {"--session-minutes", "0"},
      {"--demo-size", "1,2,3"},
      {"--demo-size", "1,2,3,4,5"},
      {"--demo-size", "1,2,,4"},
      {"--demo-size", "100001,0,0,0"},
      {"--demo-size"},
      {"--slow", "fast"},
      {"--broken-encoding", "latin1"},
      {"--broken-encoding"},
      {"--captcha-garbage", "--captcha-truncated"},
      {"--only", ""},
      {"--verbose"},
      {"8700"},
  };
  for (const auto& args : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(args);
    EXPECT_FALSE(parsed.options) << args[0];
    EXPECT_FALSE(parsed.help) << args[0];
    EXPECT_FALSE(parsed.error.empty()) << args[0];
  }
}

TEST(CommandLine, HelpAndVersionEndTheLine) {
  struct Case {
    const char* flag;
    bool help, version;
  };
  // Help or version sits between --hang and the unknown --bogus. Parsing stops there, so --bogus
  // raises no error and --hang produces no options.
  for (const Case& c : {Case{"--help", true, false}, Case{"-h", true, false}, Case{"--version", false, true}}) {
    const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>{"--hang", c.flag, "--bogus"});
    EXPECT_EQ(parsed.help, c.help) << c.flag;
    EXPECT_EQ(parsed.version, c.version) << c.flag;
    EXPECT_FALSE(parsed.options) << c.flag;
    EXPECT_TRUE(parsed.error.empty()) << c.flag;
  }
}

}  // namespace
}  // namespace backoffice
