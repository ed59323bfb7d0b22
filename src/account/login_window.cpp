/*
 * Runs the login flow through a browser control placed outside the visible window. A click copies
 * the three entries into the first form of the page the shell's shared page object is attached to,
 * submits it and starts a five-second timer. That tick compares the answer's title with
 * kSuccessTitle. It then either hides this window and shows the console, or explains the failure,
 * reloads the login page and fetches a new captcha. OnCreate registers AskToLogInAgain with the
 * console, which resets this same window when a session lapses.
 */
#include "account/login_window.h"

#include <string>
#include <string_view>

#include "account/captcha.h"
#include "account/register_window.h"
#include "app/application.h"
#include "app/config.h"
#include "console/console_window.h"
#include "console/session.h"
#include "platform/edit_rules.h"
#include "platform/window.h"
#include "resources/constant_data.h"
#include "skin/skin.h"

namespace jlz::account {
namespace {

using platform::ControlKind;
using platform::Window;

page::WebPage& Page() {
  return app::Shell().Page();
}

void OnCreate(Window&) {
  skin::ApplySkin(skin::kProgramSkin);
  console::SetLogInAgain(AskToLogInAgain);
}

// Only emptiness is checked, in this order; the texts go in exactly as typed.
void OnLoginClick(Window& w) {
  const std::string account = w["accountBox"].Text();
  // Each check returns at the first empty box, after its message; nothing is written to the page
  // in that case.
  if (account.empty()) return app::Shell().ShowMessage("请输入帐号！");
  const std::string password = w["passwordBox"].Text();
  if (password.empty()) return app::Shell().ShowMessage("请输入密码！");
  const std::string captcha = w["captchaBox"].Text();
  if (captcha.empty()) return app::Shell().ShowMessage("请输入验证码！");
  // The page object is attached again to the hidden browser on every click, because the
  // registration window attaches the same shared object to its own browser.
  Page().AttachToWindow(w["loginBrowser"].Handle());
  // A page without one form and three text inputs is only logged; the writes and the submission
  // below still run.
  if (Page().FormCount() < 1 || Page().TextInputCount() < 3) {
    app::Shell().host().LogFailure("no-form", "the login page holds " + std::to_string(Page().FormCount()) +
                                                  " forms and " + std::to_string(Page().TextInputCount()) +
                                                  " text inputs where a form with 3 was expected");
  }
  // Inputs and forms are counted from 1 in page order: the first three text inputs take account,
  // password and captcha, then the first form is sent.
  Page().SetTextInputValue(1, account);
  Page().SetTextInputValue(2, password);
  Page().SetTextInputValue(3, captcha);
  Page().SubmitForm(1);
  // The button stays disabled until the tick, so no second submission can start meanwhile.
  w["resultTimer"].SetPeriod(5000);
  w["loginButton"].SetText("登陆中……");
  w["loginButton"].SetEnabled(false);
}

// After a success the console comes back where it was, if a lapsed session
// brought the user here, or opens for the first time.
void OpenConsole() {
  if (platform::Window* console = app::Shell().LiveWindow(console::ConsoleWindow())) {
    console::ResumeAfterLogin(*console);
  } else {
    app::Shell().LoadWindow(console::ConsoleWindow());
  }
}

// The page object still holds the document taken at the click, which shows
// the page the browser displays now: the server's answer.
void OnResultTick(Window& w) {
  // Stopped first, so each submission is judged once.
  w["resultTimer"].SetPeriod(0);
  const std::string title = Page().GetTitle();
  // The full title must match exactly; any other title counts as a refusal.
  if (title == kSuccessTitle) {
    app::Shell().ShowMessage("登陆成功！");
    w.Hide();
    OpenConsole();
    Page().Clear();
    return;
  }
  app::Shell().host().LogFailure("login-refused", "the answer to the login is titled \"" + title + "\"");
  app::Shell().ShowMessage("登陆失败\n" + LoginFailureCause(w["loginBrowser"].Location(), Page().GetBodyOuterText()));
  // The reload below gives a fresh form, and the captcha timer fetches a new picture one second
  // later.
  w["captchaTimer"].SetPeriod(1000);
  w["loginButton"].SetText("登陆");
  w["loginButton"].SetEnabled(true);
  w["loginBrowser"].SetUrl(app::BackOfficeBaseAddress() + kLoginPagePath);
}

// A console left hidden by a lapsed session goes with the login window, so
// that closing it ends the program.
void OnDestroy(Window&) {
  Page().Clear();
  if (platform::Window* console = app::Shell().LiveWindow(console::ConsoleWindow())) {
    app::Shell().DestroyWindow(*console);
  }
}

// Copies the icon record's bytes into the Bytes container the design holds.
platform::Bytes ProgramIcon() {
  const auto icon = resources::RecordBytes(resources::kIconRecord);
  return {icon.begin(), icon.end()};
}

platform::WindowDesign BuildDesign() {
  // captchaTimer's 3000 ms period brings the first picture three seconds after creation;
  // resultTimer stays idle at 0 until a click.
  platform::WindowDesign d{
      .name = "LoginWindow",
      .title = "霁蓝舟建站用户端",
      .placement = platform::Placement::Centred,
      .width = 177,
      .height = 174,
      .minimise_box = false,
      .maximise_box = false,
      .escape_closes = true,
      .icon = ProgramIcon(),
      .on_create = OnCreate,
      .on_destroy = OnDestroy,
  };
  // clang-format off
  d.controls = {
      {.name = "accountLabel",  .kind = ControlKind::Label,  .caption = "帐号：",   .place = {4, 9, 39, 24}},
      {.name = "accountBox",    .kind = ControlKind::Edit,   .place = {44, 9, 120, 24}, .tab_stop = true,
       .on_event = [](Window&) {}},  // text changes need no handling
      {.name = "passwordLabel", .kind = ControlKind::Label,  .caption = "密码：",   .place = {4, 46, 33, 24}},
      {.name = "passwordBox",   .kind = ControlKind::Edit,   .place = {44, 46, 120, 24}, .tab_stop = true,
       .edit = {.max_bytes = 15, .password_char = '0'}},
      {.name = "captchaLabel",  .kind = ControlKind::Label,  .caption = "验证码：", .place = {4, 81, 48, 24}},
      {.name = "captchaBox",    .kind = ControlKind::Edit,   .place = {52, 81, 42, 24}, .tab_stop = true,
       .edit = {.max_bytes = 4}},
      {.name = "captchaPanel",  .kind = ControlKind::DrawPanel, .place = {101, 87, 63, 13},
       .on_event = [](Window& w) { FetchCaptcha(w, "captchaPanel", "captchaTimer"); },
       .tooltip = "看不清？点击图片换一张", .accessible_name = "验证码图片"},
      {.name = "loginButton",   .kind = ControlKind::Button, .caption = "登陆", .place = {5, 113, 83, 32},
       .tab_stop = false, .default_button = true, .on_event = OnLoginClick},
      {.name = "registerButton", .kind = ControlKind::Button, .caption = "注册", .place = {96, 113, 72, 32},
       .tab_stop = true, .on_event = [](Window&) { app::Shell().LoadWindow(RegisterWindow(), app::Modal::Yes); }},
      // Outside the window, to its right: a live browser the user never sees.
      {.name = "loginBrowser",  .kind = ControlKind::Browser,
       .caption = app::BackOfficeBaseAddress() + kLoginPagePath, .place = {192, 32, 376, 424}},
      {.name = "captchaTimer",  .kind = ControlKind::Timer, .period = 3000,
       .on_event = [](Window& w) { FetchCaptcha(w, "captchaPanel", "captchaTimer"); }},
      {.name = "resultTimer",   .kind = ControlKind::Timer, .period = 0, .on_event = OnResultTick},
  };
  // clang-format on
  return d;
}

}  // namespace

std::string LoginFailureCause(const platform::BrowserLocation& answer, std::string_view page_text) {
  // Every browser outcome except Shown maps straight to a fixed cause; only a displayed page is
  // searched for the server's reason.
  switch (answer.outcome) {
    case platform::LoadOutcome::Loading: return "服务器没有及时应答";
    case platform::LoadOutcome::Refused: return "无法连接服务器：连接被拒绝";
    case platform::LoadOutcome::TimedOut: return "无法连接服务器：连接超时";
    case platform::LoadOutcome::Unreachable: return "找不到服务器";
    case platform::LoadOutcome::Failed: return "无法连接服务器";
    case platform::LoadOutcome::Shown: break;
  }
  if (std::string reason = ReasonOnPage(page_text); !reason.empty()) return reason;
  // For example, a shown page titled "错误" with no exclaiming line yields the fixed text followed
  // by "：错误"; an empty title adds nothing.
  return "服务器的应答不是登陆结果页面" + (answer.title.empty() ? std::string() : "：" + answer.title);
}

std::string ReasonOnPage(std::string_view text) {
  // Walks the text line by line; text with no newline is one line, and the last line empties text
  // so the loop ends.
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // For example, "  帐号或密码错误！\r" trims to "帐号或密码错误！" and is returned; full-width and ASCII
    // exclamation marks both count.
    if (line.ends_with("！") || line.ends_with("!")) return platform::LimitToBytes(line, kReasonMaxBytes);
  }
  return {};
}

void AskToLogInAgain() {
  platform::Window* login = app::Shell().FirstWindow();
  // Nothing happens once the start-up window is gone.
  if (login == nullptr) return;
  Window& w = *login;
  w["captchaBox"].SetText("");
  w["loginButton"].SetText("登陆");
  w["loginButton"].SetEnabled(true);
  // A pending result tick is cancelled so that an earlier submission is not judged after the
  // reset.
  w["resultTimer"].SetPeriod(0);
  // A fresh server session: the login page first, its captcha a second later.
  w["loginBrowser"].SetUrl(app::BackOfficeBaseAddress() + kLoginPagePath);
  w["captchaTimer"].SetPeriod(1000);
  w.Show();
  w.Activate();
}

const platform::WindowDesign& LoginWindow() {
  // Built on the first call and the same object returned after; its address is how LiveWindow
  // finds this window.
  static const platform::WindowDesign design = BuildDesign();
  return design;
}

}  // namespace jlz::account
