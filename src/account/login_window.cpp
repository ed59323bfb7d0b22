#include "account/login_window.h"

#include <string>

#include "account/captcha.h"
#include "account/register_window.h"
#include "app/application.h"
#include "app/config.h"
#include "console/console_window.h"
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
}

// Only emptiness is checked, in this order; the texts go in exactly as typed.
void OnLoginClick(Window& w) {
  const std::string account = w["accountBox"].Text();
  if (account.empty()) return app::Shell().ShowMessage("请输入帐号！");
  const std::string password = w["passwordBox"].Text();
  if (password.empty()) return app::Shell().ShowMessage("请输入密码！");
  const std::string captcha = w["captchaBox"].Text();
  if (captcha.empty()) return app::Shell().ShowMessage("请输入验证码！");
  Page().AttachToWindow(w["loginBrowser"].Handle());
  if (Page().FormCount() < 1 || Page().TextInputCount() < 3) {
    app::Shell().host().LogFailure("no-form", "the login page holds " + std::to_string(Page().FormCount()) +
                                                  " forms and " + std::to_string(Page().TextInputCount()) +
                                                  " text inputs where a form with 3 was expected");
  }
  Page().SetTextInputValue(1, account);
  Page().SetTextInputValue(2, password);
  Page().SetTextInputValue(3, captcha);
  Page().SubmitForm(1);
  w["resultTimer"].SetPeriod(5000);
  w["loginButton"].SetText("登陆中……");
  w["loginButton"].SetEnabled(false);
}

// The page object still holds the document taken at the click, which shows
// the page the browser displays now: the server's answer.
void OnResultTick(Window& w) {
  w["resultTimer"].SetPeriod(0);
  const std::string title = Page().GetTitle();
  if (title == kSuccessTitle) {
    app::Shell().ShowMessage("登陆成功！");
    w.Hide();
    app::Shell().LoadWindow(console::ConsoleWindow());
    Page().Clear();
    return;
  }
  app::Shell().host().LogFailure("login-refused", "the answer to the login is titled \"" + title + "\"");
  app::Shell().ShowMessage("登陆失败");
  w["captchaTimer"].SetPeriod(1000);
  w["loginButton"].SetText("登陆");
  w["loginButton"].SetEnabled(true);
  w["loginBrowser"].SetUrl(app::BackOfficeBaseAddress() + kLoginPagePath);
}

void OnDestroy(Window&) {
  Page().Clear();
}

platform::Bytes ProgramIcon() {
  const auto icon = resources::RecordBytes(resources::kIconRecord);
  return {icon.begin(), icon.end()};
}

platform::WindowDesign BuildDesign() {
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
       .accessible_name = "验证码图片"},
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

const platform::WindowDesign& LoginWindow() {
  static const platform::WindowDesign design = BuildDesign();
  return design;
}

}  // namespace jlz::account
