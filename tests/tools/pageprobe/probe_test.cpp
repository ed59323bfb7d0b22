// The page probe as a person or a program uses it: one line in, one JSON
// line out at once, handles printed and taken back, refusals and errors
// that do not stop it, and exit 0 at the end of its input.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "webkit_test_support.h"

namespace jlz::webkit::testing {
namespace {

enum class Display { Given, Withheld };

// The probe as a child process with its standard input and output piped.
class ProbeProcess {
 public:
  explicit ProbeProcess(const std::vector<std::string>& args, Display display = Display::Given) {
    std::vector<const gchar*> argv = {JLZ_PAGEPROBE};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    gchar** env = g_get_environ();
    if (display == Display::Withheld) env = g_environ_unsetenv(env, "DISPLAY");
    started_ = g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv.data()), env, G_SPAWN_DO_NOT_REAP_CHILD,
                                        nullptr, nullptr, &pid_, &in_, &out_, nullptr, nullptr);
    g_strfreev(env);
  }
  ~ProbeProcess() {
    if (!started_) return;
    CloseInput();
    if (Exit() == -1) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
  }
  bool started() const { return started_; }

  // Writes one line and reads the one answer line, waiting at most 20 s.
  std::string Ask(const std::string& line) {
    const std::string sent = line + "\n";
    if (write(in_, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) return "(write failed)";
    return ReadLine();
  }
  // Writes bytes as they are, in one write.
  bool Send(const std::string& bytes) {
    return write(in_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // Reads one line of its output, waiting at most 20 s.
  std::string ReadLine() {
    std::string answer;
    for (char c = 0; c != '\n';) {
      pollfd readable{out_, POLLIN, 0};
      if (poll(&readable, 1, 20000) <= 0 || read(out_, &c, 1) != 1) return "(no answer)";
      if (c != '\n') answer += c;
    }
    return answer;
  }
  void CloseInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }
  // The exit code, waiting at most 10 s; -1 while it has not ended.
  int Exit() {
    for (int round = 0; !exited_ && round < 1000; ++round) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
      } else {
        g_usleep(10000);
      }
    }
    return exited_ ? code_ : -1;
  }

 private:
  bool started_ = false;
  bool exited_ = false;
  int code_ = 0;
  GPid pid_ = 0;
  int in_ = -1;
  int out_ = -1;
};

TEST(ProbeTest, AnswersEachLineAtOnceAndEndsWithItsInput) {
  PageServer server;
  server.Start();
  ProbeProcess probe({server.Url("/mixed.html")});
  ASSERT_TRUE(probe.started());
  const std::pair<const char*, const char*> exchanges[] = {
      {"TextInputCount", R"({"op": "TextInputCount", "result": 4})"},
      {"GetTextInputName 1", R"({"op": "GetTextInputName", "result": "account"})"},
      {"GetTextInputName 0", R"({"op": "GetTextInputName", "refused": "below 1"})"},
      {"GetTextInputName 5", R"({"op": "GetTextInputName", "refused": "above count"})"},
      {"GetTextInput 2", R"({"op": "GetTextInput", "result": {"handle": 1}})"},
      {R"(GetMemberText #1 "ID")", R"({"op": "GetMemberText", "result": "t2"})"},
      {R"(GetMemberText #7 "id")", R"({"op": "GetMemberText", "error": "no handle #7"})"},
      {R"(SetTextInputValue 1 "中文\"q\u0e01")", R"({"op": "SetTextInputValue", "result": null})"},
      {"GetTextInputValue 1", R"({"op": "GetTextInputValue", "result": "中文\"q?"})"},
      {"IsCheckboxChecked 1", R"({"op": "IsCheckboxChecked", "result": false})"},
      {"GetSelectOptionText 1 2", R"({"op": "GetSelectOptionText", "result": "b"})"},
      {"GetElementFromPoint -5 -5", R"({"op": "GetElementFromPoint", "result": null})"},
      {"NoSuchOperation 1", R"({"op": "NoSuchOperation", "error": "no such operation"})"},
      {"SetTextInputValue 1", R"({"op": "SetTextInputValue", "error": "needs at least 2 arguments"})"},
      {"GetSelectOptionText 1 x",
       R"({"op": "GetSelectOptionText", "error": "argument 2 is not a JSON value or a handle"})"},
      {"wait 20", R"({"op": "wait", "result": null})"},
      {"attach", R"({"op": "attach", "result": true})"},
      {R"x(RunScript "alert('hi')")x", R"({"op": "RunScript", "result": null, "dialogs": ["hi"]})"},
      {"TextInputCount", R"({"op": "TextInputCount", "result": 4})"},
  };
  for (const auto& [line, expected] : exchanges) EXPECT_EQ(probe.Ask(line), expected) << line;
  probe.CloseInput();
  EXPECT_EQ(probe.Exit(), 0);
}

// Everything it printed until it ended (bounded), and its exit code.
std::pair<std::vector<std::string>, int> RunToEnd(ProbeProcess& probe) {
  probe.CloseInput();
  std::vector<std::string> lines;
  for (int i = 0; i < 1000; ++i) {
    std::string line = probe.ReadLine();
    if (line == "(no answer)") break;
    lines.push_back(std::move(line));
  }
  return {lines, probe.Exit()};
}

TEST(ProbeTest, HelpListAndVersionNeedNoDisplay) {
  ProbeProcess help({"--help"}, Display::Withheld);
  const auto [help_lines, help_code] = RunToEnd(help);
  EXPECT_EQ(help_code, 0);
  ASSERT_FALSE(help_lines.empty());
  EXPECT_EQ(help_lines[0], "usage: pageprobe [--show] ADDRESS < operations");

  ProbeProcess version({"--version"}, Display::Withheld);
  const auto [version_lines, version_code] = RunToEnd(version);
  EXPECT_EQ(version_code, 0);
  EXPECT_EQ(version_lines, std::vector<std::string>{"pageprobe 1.0"});

  ProbeProcess list({"--list"}, Display::Withheld);
  const auto [ops, list_code] = RunToEnd(list);
  EXPECT_EQ(list_code, 0);
  ASSERT_EQ(ops.size(), 175u);
  EXPECT_EQ(ops[0], R"({"slot": 0, "name": "destructor", "params": [], "result": "none"})");
  EXPECT_EQ(ops[111], R"({"slot": 111, "name": "SetTextInputValue", "params": ["int32", "text"], "result": "none"})");
  EXPECT_EQ(ops[143], R"({"slot": 143, "name": "GetElementByNameOrId", "params": ["text", "optional int32", )"
                      R"("optional int32"], "result": "object"})");

  // With a display, --help is still help, not an address.
  ProbeProcess shown_help({"--help"});
  EXPECT_EQ(RunToEnd(shown_help).second, 0);
  ProbeProcess wrong({"--no-such-flag", "http://127.0.0.1/"}, Display::Withheld);
  EXPECT_EQ(RunToEnd(wrong).second, 2);
}

TEST(ProbeTest, CommandLinesThatNeedNoPage) {
  // The first line printed and the exit code; a wrong command line prints its
  // usage on standard error, nothing on standard output, and exits 2.
  struct Case {
    std::vector<std::string> args;
    const char* first_line;
    int code;
  };
  const char* usage = "usage: pageprobe [--show] ADDRESS < operations";
  const std::string address = "http://127.0.0.1/";
  const Case cases[] = {
      {{"-h"}, usage, 0},
      {{"--show", "--help"}, usage, 0},
      {{"--help", address}, usage, 0},
      {{"--show", "--version"}, "pageprobe 1.0", 0},
      {{}, nullptr, 2},
      {{"--show"}, nullptr, 2},
      {{address, address}, nullptr, 2},
      {{"-"}, nullptr, 2},
      {{"--show=yes", address}, nullptr, 2},
      {{"--show=no", address}, nullptr, 2},
      {{"--list=no"}, nullptr, 2},
      {{"--no-such-flag", "--help"}, nullptr, 2},
      {{"-?"}, nullptr, 2},
      {{"--help-all"}, nullptr, 2},
      {{"--sh", address}, nullptr, 2},
  };
  for (const Case& c : cases) {
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    ProbeProcess probe(c.args, Display::Withheld);
    ASSERT_TRUE(probe.started()) << shown;
    const auto [lines, code] = RunToEnd(probe);
    EXPECT_EQ(code, c.code) << shown;
    if (c.first_line == nullptr) {
      EXPECT_TRUE(lines.empty()) << shown;
    } else {
      ASSERT_FALSE(lines.empty()) << shown;
      EXPECT_EQ(lines[0], c.first_line) << shown;
    }
  }
}

TEST(ProbeTest, APageThatFailsToLoadGivesOneErrorLineAndExitsNonZero) {
  // A port the system handed out a moment ago, closed again: nothing listens there.
  int closed_port = 0;
  {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
    closed_port = ntohs(address.sin_port);
    close(fd);
  }
  const std::string addresses[] = {"http://127.0.0.1:" + std::to_string(closed_port) + "/page.html",
                                   "http://127.0.0.1:1/page.html",  // a port the engine refuses to use
                                   "not an address", "ftp://127.0.0.1/file"};
  for (const std::string& address : addresses) {
    ProbeProcess probe({address});
    const auto [lines, code] = RunToEnd(probe);
    EXPECT_EQ(code, 1) << address;
    ASSERT_EQ(lines.size(), 1u) << address;
    EXPECT_EQ(lines[0].rfind(R"({"op": "load", "error": ")", 0), 0u) << lines[0];
  }
}

// A line that is no UTF-8 text gets an error line of its own; the lines
// before and after it are answered, all arriving in one read, and the exit
// status says that something was wrong with the input.
TEST(ProbeTest, ALineThatIsNoTextGetsAnErrorLineAndTheOthersTheirAnswers) {
  PageServer server;
  server.Start();
  const std::string bad_lines[] = {std::string("TextInputCount\0", 15), "TextInputCount \xff",
                                   "GetTextInputName \"\xe4\xb8\""};
  for (const std::string& bad : bad_lines) {
    ProbeProcess probe({server.Url("/mixed.html")});
    ASSERT_TRUE(probe.started());
    ASSERT_TRUE(probe.Send("TextInputCount\n" + bad + "\nGetTextInputName 1\n"));
    const auto [lines, code] = RunToEnd(probe);
    const std::vector<std::string> expected = {R"({"op": "TextInputCount", "result": 4})",
                                               R"({"op": null, "error": "line 2 is not UTF-8 text"})",
                                               R"({"op": "GetTextInputName", "result": "account"})"};
    EXPECT_EQ(lines, expected) << bad.size() << " bytes";
    EXPECT_EQ(code, 1);
  }
  RecordProperty("fault", "page probe: a NUL byte, an invalid byte or a cut sequence in a line of its input");
  RecordProperty("bound", "an error line for that line, the others answered, exit status 1");
  RecordProperty("measured", "3 of 3 such lines answered with an error line between the answers of their neighbours");
}

// A page with more inputs than one walk's answer may carry: its catalogue
// fails, and "attach" says so instead of answering true over empty lists.
TEST(ProbeTest, AttachAnswersFalseWhenThePageCannotBeCatalogued) {
  PageServer server;
  server.routes().Get("/many-inputs", [](const httplib::Request&, httplib::Response& r) {
    std::string page = "<html><head><title>many</title></head><body><form>";
    // Hidden inputs: as many elements for the catalogue as visible ones, but
    // nothing to lay out, so the page loads in seconds even on a busy machine.
    for (int i = 0; i < 300000; ++i) page += "<input type=hidden>";
    r.set_content(page + "</form></body></html>", "text/html");
  });
  server.Start();
  struct Case {
    std::string address;
    const char* answer;
  };
  const Case cases[] = {{server.Url("/many-inputs"), R"({"op": "attach", "result": false})"},
                        {server.Url("/mixed.html"), R"({"op": "attach", "result": true})"}};
  std::string answered;
  for (const Case& c : cases) {
    ProbeProcess probe({c.address});
    ASSERT_TRUE(probe.started());
    // The big page's load and its two catalogues (the probe's first attach
    // and this one) take their time: up to a minute for the answer.
    ASSERT_TRUE(probe.Send("attach\n"));
    std::string answer = probe.ReadLine();
    for (int tries = 0; tries < 2 && answer == "(no answer)"; ++tries) answer = probe.ReadLine();
    EXPECT_EQ(answer, c.answer) << c.address;
    if (answered.empty()) answered = answer;
  }
  RecordProperty("fault", "page probe: attach on a page of 300,000 hidden inputs, too many to catalogue");
  RecordProperty("bound", "attach answers false");
  RecordProperty("measured", answered);
}

// A shown page answers for a point, a hidden one never does: the box and
// the input at the top left of values.html.
TEST(ProbeTest, AShownPageFindsTheElementAtAPoint) {
  PageServer server;
  server.Start();
  ProbeProcess probe({"--show", server.Url("/values.html")});
  ASSERT_TRUE(probe.started());
  EXPECT_EQ(probe.Ask("GetElementFromPoint 20 12"), R"({"op": "GetElementFromPoint", "result": {"handle": 1}})");
  EXPECT_EQ(probe.Ask(R"(GetMemberText #1 "id")"), R"({"op": "GetMemberText", "result": "box"})");
  EXPECT_EQ(probe.Ask("GetElementFromPoint 20 40"), R"({"op": "GetElementFromPoint", "result": {"handle": 2}})");
  EXPECT_EQ(probe.Ask(R"(GetMemberText #2 "id")"), R"({"op": "GetMemberText", "result": "t1"})");
  EXPECT_EQ(probe.Ask("GetElementFromPoint 5000 5000"), R"({"op": "GetElementFromPoint", "result": null})");
  probe.CloseInput();
  EXPECT_EQ(probe.Exit(), 0);
  ProbeProcess hidden({server.Url("/values.html")});
  EXPECT_EQ(hidden.Ask("GetElementFromPoint 20 12"), R"({"op": "GetElementFromPoint", "result": null})");
}

}  // namespace
}  // namespace jlz::webkit::testing
