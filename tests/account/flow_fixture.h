#pragma once
// The program on the in-memory host with the back office scripted: the
// login page, the registration page and their answers.

#include <map>

#include <gtest/gtest.h>

#include "account/captcha.h"
#include "account/login_window.h"
#include "account/register_window.h"
#include "app/application.h"
#include "app/config.h"
#include "platform/sim/sim_host.h"
#include "skin/skin.h"
#include "support/scripted_pages.h"
#include "support/scripted_route.h"

namespace jlz::account {

inline int JLZ_WINAPI AttachSkinForTests(const char*, const char*) {
  return 1;
}

class FlowTest : public ::testing::Test {
 public:  // table rows arrange the back office through it
  void SetUp() override {
    host.ProvideLibrary(skin::kLibraryName, {{skin::kEntryPointName, reinterpret_cast<void*>(&AttachSkinForTests)}});
    host.ServePages([this](const std::string& address) {
      const auto page = pages.find(address);
      return page != pages.end() ? testing::ExposeDocument(*page->second.document) : browser::DispatchRef();
    });
    host.ServeHttp([this](const platform::HttpRequest&) { return captcha; });
    Serve(kLoginPagePath, testing::MakePage(pool, "login", "登录", 3, true, [this] {
            Answer("LoginWindow", "loginBrowser", "/User_User/Admin_Index.asp");
          }));
    Serve("/User_User/Admin_Index.asp", testing::MakePage(pool, "answer", std::string(kSuccessTitle), 0, false));
  }
  static std::string Address(const std::string& path) { return app::BackOfficeBaseAddress() + path; }
  void Serve(const std::string& path, testing::ScriptedPage page) { pages[Address(path)] = page; }
  // What the server sends back after a form post: the browser shows `path`.
  void Answer(const std::string& window, const std::string& browser, const std::string& path) {
    sim::SimWindow* w = host.FindWindow(window);
    host.NavigateBrowser(w->handle, w->Index(browser), Address(path));
  }
  // The answer to the login post: a page with `title` whose body reads `text`.
  void AnswerLoginWith(const std::string& title, const std::string& text) {
    testing::ScriptedPage& answer = pages[Address("/User_User/Admin_Index.asp")];
    answer.document->Set("title", browser::Variant(title));
    answer.body->Set("outerText", browser::Variant(text));
  }
  int Run() { return app.Run({.before_first_window = skin::InstallSkinLibrary, .first_window = &LoginWindow()}); }
  sim::SimWindow& Login() { return *host.FindWindow("LoginWindow"); }
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : host.MessageBoxes()) texts.push_back(box.text);
    return texts;
  }
  int CaptchaRequests() {
    return static_cast<int>(
        std::count(host.HttpRequests().begin(), host.HttpRequests().end(), Address("/User_User/Admin_VerifyCode.asp")));
  }

  sim::SimHost host;
  sim::ObjectPool pool;
  app::Application app{host};
  std::map<std::string, testing::ScriptedPage> pages;
  platform::Bytes captcha = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'};
};

}  // namespace jlz::account
