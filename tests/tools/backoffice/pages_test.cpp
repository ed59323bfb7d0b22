// The login and registration pages as the client's catalogue reads them, and
// the encoding of every kind of page.
#include <algorithm>
#include <functional>
#include <regex>
#include <vector>

#include <gtest/gtest.h>

#include "pages.h"
#include "registration.h"
#include "support.h"
#include "text.h"

namespace backoffice::testing {
namespace {

struct Input {
  std::string type;  // as the document model reports it: "text" when absent
  std::string name;
  std::size_t at;  // offset in the page
};

std::string Attribute(const std::string& tag, const std::string& name) {
  std::smatch match;
  if (std::regex_search(tag, match, std::regex("\\s" + name + "=\"([^\"]*)\""))) return match[1];
  return {};
}

std::vector<Input> Inputs(const std::string& html) {
  std::vector<Input> inputs;
  const std::regex tag("<input\\b[^>]*>", std::regex::icase);
  for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator(); ++it) {
    const std::string text = it->str();
    std::string type = Attribute(text, "type");
    inputs.push_back({type.empty() ? "text" : type, Attribute(text, "name"), static_cast<std::size_t>(it->position())});
  }
  return inputs;
}

// The page's text inputs in document order, as the catalogue lists them.
std::vector<Input> TextInputs(const std::string& html) {
  std::vector<Input> text;
  for (const Input& input : Inputs(html)) {
    if (input.type == "text" || input.type == "password" || input.type == "file") text.push_back(input);
  }
  return text;
}

std::pair<std::size_t, std::size_t> FirstForm(const std::string& html) {
  return {html.find("<form"), html.find("</form>")};
}

TEST(LoginPage, FirstThreeTextInputsAreAccountPasswordCaptchaOfFormOne) {
  const std::string html = LoginPage({});
  const auto [form_start, form_end] = FirstForm(html);
  ASSERT_NE(form_start, std::string::npos);
  EXPECT_NE(html.find("action=\"Admin_ChkLogin.asp\"", form_start), std::string::npos);
  EXPECT_NE(html.find("method=\"post\"", form_start), std::string::npos);

  const auto text = TextInputs(html);
  ASSERT_GE(text.size(), 3u);
  const std::pair<const char*, const char*> expected[] = {
      {"text", "UserName"}, {"password", "PassWord"}, {"text", "VerifyCode"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(text[i].type, expected[i].first) << i;
    EXPECT_EQ(text[i].name, expected[i].second) << i;
    EXPECT_GT(text[i].at, form_start) << i;
    EXPECT_LT(text[i].at, form_end) << i;
  }
}

TEST(LoginPage, SurroundingsThatACatalogueMustSortRight) {
  const std::string html = LoginPage({});
  const auto inputs = Inputs(html);
  auto first = [&](const std::string& type) {
    for (const Input& input : inputs) {
      if (input.type == type) return input.at;
    }
    return std::string::npos;
  };
  // A hidden input before the account, a checkbox between password and captcha.
  EXPECT_LT(first("hidden"), first("text"));
  EXPECT_LT(first("password"), first("checkbox"));
  EXPECT_LT(first("checkbox"), TextInputs(html)[2].at);
  // A plain image before the image input; a button tag before the reset input.
  ASSERT_NE(first("image"), std::string::npos);
  EXPECT_LT(html.find("<img"), first("image"));
  ASSERT_NE(first("reset"), std::string::npos);
  EXPECT_LT(html.find("<button"), first("reset"));
  EXPECT_NE(html.find("<a href="), std::string::npos);
  EXPECT_NE(html.find("<table"), std::string::npos);
  // The notice for a lapsed session changes nothing of that.
  const auto with_notice = TextInputs(LoginPage("请重新登陆"));
  ASSERT_GE(with_notice.size(), 3u);
  EXPECT_EQ(with_notice[0].name, "UserName");
}

TEST(RegistrationPage, NineTextInputsOfFormOneInOrder) {
  for (const std::string& error : {std::string(), std::string("两次输入的密码不一致！")}) {
    const std::string html = RegistrationPage(error, {});
    const auto [form_start, form_end] = FirstForm(html);
    ASSERT_NE(form_start, std::string::npos);
    EXPECT_NE(html.find("action=\"Admin_ZhuCe.asp?menu=SaveProfile\"", form_start), std::string::npos);
    const auto text = TextInputs(html);
    ASSERT_EQ(text.size(), kRegistrationFieldCount);
    const char* const names[] = {"UserName", "PassWord", "PassWord2", "ZhenShiXingMing", "ShenFenZheng",
                                 "DianHua",  "QQ",       "Email",     "VerifyCode"};
    for (std::size_t i = 0; i < kRegistrationFieldCount; ++i) {
      EXPECT_EQ(text[i].name, names[i]) << i;
      EXPECT_GT(text[i].at, form_start) << i;
      EXPECT_LT(text[i].at, form_end) << i;
    }
    EXPECT_EQ(text[1].type, "password");
    EXPECT_EQ(text[2].type, "password");
  }
}

TEST(Pages, EveryKindIsGbkAndSaysSo) {
  Options options;
  options.captcha = "1234";
  TestServer server(options);
  ASSERT_TRUE(server.started());
  Browser browser(server.port());
  struct Step {
    const char* what;
    std::function<Answer()> fetch;
  };
  const Step steps[] = {
      {"login page", [&] { return browser.Get("/User_User/Admin_Login.asp"); }},
      {"login page for a page behind the session", [&] { return browser.Get("/User_User/Admin_Index_Main.asp"); }},
      {"registration form", [&] { return browser.Get("/User_User/Admin_ZhuCe.asp?menu=WriteProfile"); }},
      {"refused registration", [&] { return browser.Post("/User_User/Admin_ZhuCe.asp?menu=SaveProfile", {}); }},
      {"failed login", [&] { return LogIn(browser, kDemoAccount, "x", "0000"); }},
      {"not found", [&] { return browser.Get("/User_User/Admin_Missing.asp"); }},
      {"frame page",
       [&] {
         browser.Get("/User_User/Admin_VerifyCode.asp");
         return LogIn(browser, kDemoAccount, kDemoPassword, "1234");
       }},
  };
  for (const Step& step : steps) {
    const Answer answer = step.fetch();
    ASSERT_TRUE(answer.ok) << step.what;
    EXPECT_EQ(answer.header("Content-Type"), "text/html; charset=gbk") << step.what;
    EXPECT_NE(answer.body.find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"),
              std::string::npos)
        << step.what;
    EXPECT_TRUE(IsValidGbk(answer.body)) << step.what;
    // Every page has Chinese text, so a page that is ASCII only lost it.
    EXPECT_TRUE(std::any_of(answer.body.begin(), answer.body.end(), [](char c) {
      return static_cast<unsigned char>(c) >= 0x80;
    })) << step.what;
  }
}

TEST(Text, GbkValidity) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},          {"abc", true},
      {"霁蓝舟", true},    {"\x81\x40", true},
      {"\xFE\xFE", true},  {"\x81", false},                                  // lead byte at the end
      {"\x81\x7F", false},                                                   // 0x7F is no trail byte
      {"\x81\x39", false},                                                   // nor is an ASCII digit
      {"\x80\x40", false},                                                   // 0x80 leads nothing
      {"\xFF\x40", false}, {"\xE9\x9C\x81\xE8\x93\x9D\xE8\x88\x9F", false},  // UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidGbk(c.text), c.valid) << ::testing::PrintToString(c.text);
}

TEST(Text, HtmlEscapingGoesByteByByteOverGbk) {
  // GBK text is not UTF-8: a lead byte such as 0xE5 would start a
  // three-byte UTF-8 sequence, and an escaper walking UTF-8 characters could
  // swallow the '<' two bytes on.
  struct Case {
    std::string text;
    std::string html;
  };
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"<a href=\"x\">'&'</a>", "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;"},
      {"\xE5\x80<b>", "\xE5\x80&lt;b&gt;"},
      {"\xF0\x90\x80&\xC4\xE3\"", "\xF0\x90\x80&amp;\xC4\xE3&quot;"},
      {"\xB0\xA1\xB0\xA1", "\xB0\xA1\xB0\xA1"},
      {std::string("a\0<", 3), std::string("a\0&lt;", 6)},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeHtml(c.text), c.html) << ::testing::PrintToString(c.text);
}

}  // namespace
}  // namespace backoffice::testing
