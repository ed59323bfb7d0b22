#include "account/register_window.h"

#include <random>

#include "account/captcha.h"
#include "account/login_window.h"
#include "app/application.h"
#include "app/config.h"
#include "platform/window.h"

namespace jlz::account {
namespace {

using platform::ControlKind;
using platform::InputFilter;
using platform::Window;

// A six-digit region code followed by an eight-digit birth date.
constexpr char kIdentityPrefix[] = "11010119800101";
constexpr char kFreeMailDomain[] = "qq.com";
constexpr char kFillerName[] = "霁蓝舟";
constexpr int kFieldCount = 9;
// What the title of the server's answer says when the account was created.
constexpr char kRegistrationDoneMark[] = "注册成功";
// The server's answer to the registration is awaited this long at most; a
// browser still busy then counts as no answer.
constexpr int kFirstLookMs = 2000;
constexpr int kLookAgainMs = 500;
constexpr int kAnswerBoundMs = 30000;

std::int64_t DrawFromDevice(std::int64_t low, std::int64_t high) {
  static std::mt19937_64 engine{std::random_device{}()};
  return std::uniform_int_distribution<std::int64_t>(low, high)(engine);
}

DrawNumber& NumberSource() {
  static DrawNumber draw = DrawFromDevice;
  return draw;
}

// How long the flow has waited for the registration's answer. One
// registration window is open at a time (it is modal).
int answer_waited_ms = 0;

page::WebPage& Page() {
  return app::Shell().Page();
}

// The first entry that is too short, in GBK bytes, is reported; nothing else changes.
bool EntriesAcceptable(Window& w) {
  struct Rule {
    const char* box;
    size_t at_most;
    const char* message;
  };
  const Rule rules[] = {{"accountBox", 5, "帐号输入不规范！"},
                        {"passwordBox", 5, "密码输入不规范！"},
                        {"contactBox", 4, "联系QQ输入不规范！"},
                        {"captchaBox", 3, "验证码错误！"}};
  for (const Rule& rule : rules) {
    if (w[rule.box].Text().size() <= rule.at_most) {
      app::Shell().ShowMessage(rule.message);
      return false;
    }
  }
  return true;
}

// Whether the page attached offers the registration form: one form and the
// nine text inputs the flow writes.
bool OffersRegistrationForm() {
  return Page().FormCount() >= 1 && Page().TextInputCount() >= kFieldCount;
}

// Whether the browser shows the server's word that the account was created:
// a page that could be read, without the form, whose title says so. A page
// that cannot be read (its web process ended, the server never answered) is
// no such word, and neither is any other page.
bool ShowsRegistrationDone(Window& w) {
  if (!Page().AttachToWindow(w["browser"].Handle())) return false;
  return !OffersRegistrationForm() && Page().GetTitle().find(kRegistrationDoneMark) != std::string::npos;
}

// A registration that cannot have happened is reported as such: the window
// stays open, ready for another try with a fresh captcha.
void ReportFailure(Window& w) {
  app::Shell().ShowMessage("注册失败！");
  Page().Clear();
  w["registerButton"].SetText("注册");
  w["registerButton"].SetEnabled(true);
  w["captchaTimer"].SetPeriod(1000);
}

void WriteFields(Window& w) {
  const DrawNumber& draw = NumberSource();
  // Each box is read, and each number drawn, just before its write.
  Page().SetTextInputValue(1, w["accountBox"].Text());
  Page().SetTextInputValue(2, w["passwordBox"].Text());
  Page().SetTextInputValue(3, w["passwordBox"].Text());
  Page().SetTextInputValue(4, kFillerName);
  Page().SetTextInputValue(5, IdentityFiller(draw));
  Page().SetTextInputValue(6, NumberFiller(draw));
  Page().SetTextInputValue(7, w["contactBox"].Text());
  Page().SetTextInputValue(8, EmailFiller(draw));
  Page().SetTextInputValue(9, w["captchaBox"].Text());
}

void OnRegisterClick(Window& w) {
  if (!EntriesAcceptable(w)) return;
  Page().AttachToWindow(w["browser"].Handle());
  if (!OffersRegistrationForm()) return ReportFailure(w);
  WriteFields(w);
  Page().SubmitForm(1);
  answer_waited_ms = 0;
  w["completionTimer"].SetPeriod(kFirstLookMs);
  w["registerButton"].SetText("注册中");
  w["registerButton"].SetEnabled(false);
}

// Two seconds after the submission, and again while the browser is still
// loading the server's answer, within a bound: a slow server's answer is
// judged once it has come, not before. A browser that then still shows the
// registration form got it back from the server, or never got an answer:
// that registration failed, and saying otherwise would send the user off
// with an account that does not exist.
void OnCompletionTick(Window& w) {
  answer_waited_ms += w["completionTimer"].Period();
  if (w["browser"].Busy() && answer_waited_ms < kAnswerBoundMs) return w["completionTimer"].SetPeriod(kLookAgainMs);
  w["completionTimer"].SetPeriod(0);
  if (!ShowsRegistrationDone(w)) return ReportFailure(w);
  app::Shell().ShowMessage("注册成功！你的帐号是：" + w["accountBox"].Text() + "你的密码是：" +
                           w["passwordBox"].Text());
  Page().Clear();
  app::Shell().DestroyWindow(w);
}

// However the window closes, its captcha fetch has replaced the one of the
// server session that the login window shows (the two share one cookie
// store), and a post uses the captcha up: the login window fetches a fresh
// one a second later, or its next login would be refused.
void OnDestroy(Window&) {
  if (Window* login = app::Shell().LiveWindow(LoginWindow())) (*login)["captchaTimer"].SetPeriod(1000);
}

platform::WindowDesign BuildDesign() {
  platform::WindowDesign d{
      .name = "RegisterWindow",
      .title = "",
      .accessible_name = "注册新帐号",
      .placement = platform::Placement::Fixed,
      .left = 50,
      .top = 50,
      .width = 261,
      .height = 226,
      .minimise_box = false,
      .maximise_box = false,
      .escape_closes = true,
      .on_destroy = OnDestroy,
  };
  const platform::EditOptions digits{.filter = InputFilter::DigitsAndMinus};
  // clang-format off
  d.controls = {
      {.name = "group",          .kind = ControlKind::GroupBox, .caption = "以下均为必填项：", .place = {2, 8, 249, 184}},
      {.name = "accountLabel",   .kind = ControlKind::Label, .caption = "注册帐号：", .place = {8, 26, 60, 24}, .parent = "group"},
      {.name = "accountBox",     .kind = ControlKind::Edit, .place = {70, 27, 88, 24}, .parent = "group", .tab_stop = true,
       .edit = {.max_bytes = 15}},
      {.name = "accountHint",    .kind = ControlKind::Label, .caption = "（至少6个字符）", .place = {160, 26, 86, 24}, .parent = "group"},
      {.name = "passwordLabel",  .kind = ControlKind::Label, .caption = "注册密码：", .place = {8, 60, 62, 24}, .parent = "group"},
      {.name = "passwordHint",   .kind = ControlKind::Label, .caption = "（至少6个字符）", .place = {160, 58, 86, 24}, .parent = "group"},
      {.name = "captchaPanel",   .kind = ControlKind::DrawPanel, .place = {117, 120, 63, 14}, .parent = "group",
       .accessible_name = "验证码图片"},
      {.name = "registerButton", .kind = ControlKind::Button, .caption = "注册", .place = {40, 152, 88, 24}, .parent = "group",
       .tab_stop = true, .default_button = true, .on_event = OnRegisterClick},
      {.name = "webLink",        .kind = ControlKind::HyperLink, .caption = "网页注册", .place = {150, 156, 64, 16}, .parent = "group",
       .address = app::kMakerRegistrationPage},  // the link opens its address itself
      {.name = "captchaTimer",   .kind = ControlKind::Timer, .parent = "group", .period = 3000,
       .on_event = [](Window& w) { FetchCaptcha(w, "captchaPanel", "captchaTimer"); }},
      {.name = "completionTimer", .kind = ControlKind::Timer, .parent = "group", .period = 0, .on_event = OnCompletionTick},
      {.name = "passwordBox",    .kind = ControlKind::Edit, .place = {72, 66, 88, 24}, .tab_stop = true,
       .edit = {.password_char = '*'}},
      {.name = "contactLabel",   .kind = ControlKind::Label, .caption = "联系QQ：", .place = {9, 96, 62, 24}},
      {.name = "contactBox",     .kind = ControlKind::Edit, .place = {72, 96, 88, 24}, .tab_stop = true,
       .edit = {.filter = InputFilter::DigitsAndMinus, .whole_number = true}},
      {.name = "contactHint",    .kind = ControlKind::Label, .caption = "（请真实填写）", .place = {162, 96, 86, 24}},
      {.name = "captchaLabel",   .kind = ControlKind::Label, .caption = "验证码：", .place = {18, 123, 42, 24}},
      {.name = "captchaBox",     .kind = ControlKind::Edit, .place = {73, 125, 44, 24}, .tab_stop = true, .edit = digits},
      {.name = "captchaHint",    .kind = ControlKind::Label, .caption = "（验证码）", .place = {192, 122, 56, 24}},
      {.name = "browser",        .kind = ControlKind::Browser,
       .caption = app::BackOfficeBaseAddress() + kRegistrationPagePath, .place = {8, 200, 344, 320}},
  };
  // clang-format on
  return d;
}

}  // namespace

std::string IdentityFiller(const DrawNumber& draw) {
  return kIdentityPrefix + std::to_string(draw(1000, 9999));
}

std::string NumberFiller(const DrawNumber& draw) {
  return std::to_string(draw(115098112, 2115098112));
}

std::string EmailFiller(const DrawNumber& draw) {
  return std::to_string(draw(10000, 999999)) + "@" + kFreeMailDomain;
}

void SetNumberSource(DrawNumber draw) {
  NumberSource() = draw ? std::move(draw) : DrawNumber(DrawFromDevice);
}

const platform::WindowDesign& RegisterWindow() {
  static const platform::WindowDesign design = BuildDesign();
  return design;
}

}  // namespace jlz::account
