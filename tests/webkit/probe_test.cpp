// The page probe as a person or a program uses it: one line in, one JSON
// line out at once, handles printed and taken back, refusals and errors
// that do not stop it, and exit 0 at the end of its input.

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "webkit_test_support.h"

namespace jlz::webkit::testing {
namespace {

// The probe as a child process with its standard input and output piped.
class ProbeProcess {
 public:
  explicit ProbeProcess(const std::string& address) {
    const gchar* argv[] = {JLZ_PAGEPROBE, address.c_str(), nullptr};
    started_ = g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                        nullptr, &pid_, &in_, &out_, nullptr, nullptr);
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
  ProbeProcess probe(server.Url("/mixed.html"));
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

}  // namespace
}  // namespace jlz::webkit::testing
