/*
 * Builds the back office's whole HTML pages as GBK strings: the shared head with its style sheet
 * and its foot, the login and login-failure pages, the frameset shown after login, the
 * registration form and its success page, generic console pages, the not-found page and the
 * captcha failure page. Each page is joined by concatenation, PageHead first and PageFoot last,
 * and every text a caller passes goes through EscapeHtml. The registration rows are drawn from
 * RegistrationInputs in the field enum's order, and the hint table here must keep that same order.
 * Lines end in CRLF throughout.
 */
#include "pages.h"

#include "text.h"

namespace backoffice {

const char kBackOfficeTitle[] = "霁蓝舟建站--建站后台管理 【请用1024x768浏览，以获得最佳效果】";
const char kLoginTitle[] = "霁蓝舟建站--用户登陆";
const char kLoginFailedTitle[] = "霁蓝舟建站--登陆失败";
const char kRegistrationTitle[] = "霁蓝舟建站--用户注册";
const char kRegistrationDoneTitle[] = "霁蓝舟建站--注册成功";
const char kNotFoundTitle[] = "无法找到该页";

namespace {

constexpr std::string_view kServerRoot = "/User_User/";

// An empty text yields nothing at all, so pages add a notice without checking it first; any other
// text is escaped and shown in the red "notice" style.
std::string Notice(std::string_view text) {
  if (text.empty()) return {};
  return "<div class=\"notice\">" + EscapeHtml(text) + "</div>\r\n";
}

// Heads the public pages (login, its failure, registration and its success) with the logo and
// links to the home page, registration and login; the frame and console pages leave it out.
std::string Banner() {
  return "<div class=\"top\"><img src=\"images/logo.gif\" width=\"180\" height=\"50\" "
         "alt=\"霁蓝舟建站\"></div>\r\n"
         "<div class=\"nav\"><a href=\"/\">网站首页</a> | "
         "<a href=\"Admin_ZhuCe.asp?menu=WriteProfile\">免费注册</a> | "
         "<a href=\"Admin_Login.asp\">用户登陆</a></div>\r\n";
}

std::string TextInput(const RegistrationInput& input, std::string_view value) {
  std::string html = "<input";
  // An input whose type is the empty string gets no type attribute at all; the QQ input is built
  // this way.
  if (*input.type != '\0') html += std::string(" type=\"") + input.type + "\"";
  // maxlength comes from the input table while size is 20 for every input; the value is escaped
  // before it goes into the attribute.
  html += std::string(" name=\"") + input.name + "\" size=\"20\" maxlength=\"" + std::to_string(input.max_length) +
          "\" value=\"" + EscapeHtml(value) + "\">";
  return html;
}

std::string RegistrationRow(RegistrationField field, std::string_view value) {
  // One hint per field, indexed by RegistrationField; the array's order must match the enum, or
  // rows would show another field's hint.
  static const char* const kHints[kRegistrationFieldCount] = {
      "6至15个字符，可用字母、数字、下划线和汉字",
      "6至15个字符",
      "再输入一次密码",
      "请填写真实姓名",
      "15位或18位身份证号码",
      "固定电话或手机号码",
      "请真实填写",
      "用于找回密码",
      "请输入登陆窗口中图片的数字",
  };
  // Label, name, type and maximum length all come from RegistrationInputs, the same table that
  // names the posted fields.
  const RegistrationInput& input = RegistrationInputs()[field];
  return std::string("<tr><td>") + input.label + "</td><td>" + TextInput(input, value) + "</td><td>" + kHints[field] +
         "</td></tr>\r\n";
}

}  // namespace

std::string PageHead(std::string_view title) {
  std::string html =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
      "<html>\r\n<head>\r\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\r\n"
      "<title>";
  // Only the title varies; it is escaped here, so callers pass plain text.
  html += EscapeHtml(title);
  html +=
      "</title>\r\n"
      "<style type=\"text/css\">\r\n"
      "body{margin:0;font-size:12px;font-family:宋体,SimSun,sans-serif;background:#f4f8fc}\r\n"
      "table{border-collapse:collapse;margin:8px auto}td,th{border:1px solid #9cc;padding:4px}\r\n"
      "th{background:#369;color:#fff}.top{background:#369;height:50px}.nav{padding:4px 8px}\r\n"
      ".notice{color:#c00;text-align:center;padding:6px}.foot{text-align:center;color:#666;padding:8px}\r\n"
      ".done{color:#080;text-align:center;padding:6px;font-weight:bold}h1{font-size:16px;text-align:center}\r\n"
      ".pages,.tools{text-align:center;padding:4px}.grid td{text-align:center;vertical-align:top}\r\n"
      "</style>\r\n</head>\r\n<body>\r\n";
  return html;
}

std::string PageFoot() {
  return "<div class=\"foot\">霁蓝舟建站 版权所有 &copy; 2008-2010</div>\r\n</body>\r\n</html>\r\n";
}

// The notice sits between the banner and the form; with an empty notice the page is the plain
// login page.
std::string LoginPage(std::string_view notice) {
  // Form 1 holds the account, the password and the captcha as the first three
  // text inputs of the page. Around them stand the things a catalogue has to
  // sort right: a hidden input and a checkbox among the fields, an image input
  // after a plain image, a button tag before the reset input, links, a table.
  // The page does not show the captcha picture itself: the client fetches it
  // on its own, and a second copy loaded by the page would draw a new captcha
  // that replaces the one the user is reading.
  return PageHead(kLoginTitle) + Banner() + Notice(notice) +
         "<form name=\"UserLogin\" method=\"post\" action=\"Admin_ChkLogin.asp\">\r\n"
         "<input type=\"hidden\" name=\"Action\" value=\"Login\">\r\n"
         "<table class=\"login\">\r\n"
         "<tr><th colspan=\"2\">用户登陆</th></tr>\r\n"
         "<tr><td>帐　号：</td><td><input type=\"text\" name=\"UserName\" size=\"18\" "
         "maxlength=\"30\"></td></tr>\r\n"
         "<tr><td>密　码：</td><td><input type=\"password\" name=\"PassWord\" size=\"18\" "
         "maxlength=\"30\"></td></tr>\r\n"
         "<tr><td>&nbsp;</td><td><label><input type=\"checkbox\" name=\"CookieDate\" value=\"1\">"
         "记住帐号</label></td></tr>\r\n"
         "<tr><td>验证码：</td><td><input name=\"VerifyCode\" size=\"6\" maxlength=\"4\"> "
         "请输入图片中的数字</td></tr>\r\n"
         "<tr><td colspan=\"2\">"
         "<button type=\"button\" onclick=\"location.href='Admin_ZhuCe.asp?menu=WriteProfile'\">"
         "注册新帐号</button>\r\n"
         "<input type=\"image\" name=\"Login\" src=\"images/login_btn.gif\" alt=\"登陆\">\r\n"
         "<input type=\"reset\" value=\"重填\"></td></tr>\r\n"
         "</table>\r\n</form>\r\n" +
         PageFoot();
}

std::string LoginFailedPage(std::string_view reason) {
  return PageHead(kLoginFailedTitle) + Banner() + Notice(reason) +
         "<table><tr><td><a href=\"Admin_Login.asp\">返回重新登陆</a></td></tr></table>\r\n" + PageFoot();
}

// The style number travels only as the FengGe query of the top frame's address: style 3 gives
// "Admin_Index_Top.asp?FengGe=3". The main frame always opens the admin index.
std::string FramePage(int style) {
  std::string html =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\">\r\n"
      "<html>\r\n<head>\r\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\r\n"
      "<title>";
  html += EscapeHtml(kBackOfficeTitle);
  html +=
      "</title>\r\n</head>\r\n"
      "<frameset rows=\"60,*\" frameborder=\"0\" border=\"0\" framespacing=\"0\">\r\n"
      "<frame name=\"topFrame\" src=\"Admin_Index_Top.asp?FengGe=" +
      std::to_string(style) +
      "\" scrolling=\"no\" noresize>\r\n"
      "<frame name=\"mainFrame\" src=\"Admin_Index_Main.asp\">\r\n"
      "<noframes><body>您的浏览器不支持框架。</body></noframes>\r\n"
      "</frameset>\r\n</html>\r\n";
  return html;
}

std::string RegistrationPage(std::string_view error, const RegistrationForm& values) {
  // The password, its repeat and the captcha always come back empty, whatever was posted; every
  // other field gets back the value the refused post held.
  auto kept = [&](RegistrationField field) -> std::string_view {
    return (field == kPassword || field == kPasswordAgain || field == kCaptcha) ? std::string_view()
                                                                                : std::string_view(values[field]);
  };
  std::string rows;
  for (std::size_t i = 0; i < kRegistrationFieldCount; ++i) {
    const auto field = static_cast<RegistrationField>(i);
    rows += RegistrationRow(field, kept(field));
    // The gender radios, and below them the region select, are slipped in after the second
    // password and after the identity number. They are not among the nine table inputs, so the
    // text inputs keep their order around them.
    if (field == kPasswordAgain) {
      rows +=
          "<tr><td>性　别：</td><td><label><input type=\"radio\" name=\"XingBie\" value=\"1\" "
          "checked>男</label> <label><input type=\"radio\" name=\"XingBie\" value=\"0\">女</label>"
          "</td><td>&nbsp;</td></tr>\r\n";
    }
    if (field == kIdentityNumber) {
      rows +=
          "<tr><td>所在地区：</td><td><select name=\"DiQu\"><option value=\"\">请选择</option>"
          "<option>北京</option><option>上海</option><option>广东</option><option>其他</option>"
          "</select></td><td>&nbsp;</td></tr>\r\n";
    }
  }
  // The error, when not empty, appears above the form; every post goes to menu=SaveProfile with a
  // hidden LaiYuan field of value WriteProfile.
  return PageHead(kRegistrationTitle) + Banner() + Notice(error) +
         "<form name=\"ZhuCe\" method=\"post\" action=\"Admin_ZhuCe.asp?menu=SaveProfile\">\r\n"
         "<input type=\"hidden\" name=\"LaiYuan\" value=\"WriteProfile\">\r\n"
         "<table class=\"reg\">\r\n<tr><th colspan=\"3\">用户注册（以下均为必填项）</th></tr>\r\n" +
         rows +
         "<tr><td colspan=\"3\"><label><input type=\"checkbox\" name=\"TongYi\" value=\"1\" checked>"
         "我已阅读并同意</label><a href=\"Admin_ZhuCe.asp?menu=TiaoKuan\">服务条款</a></td></tr>\r\n"
         "<tr><td colspan=\"3\"><input type=\"submit\" value=\"提交注册\"> "
         "<input type=\"reset\" value=\"重新填写\"></td></tr>\r\n"
         "</table>\r\n</form>\r\n" +
         PageFoot();
}

std::string RegistrationDonePage(std::string_view account) {
  // The account is escaped, and the page links straight to the login page.
  return PageHead(kRegistrationDoneTitle) + Banner() + "<table><tr><td>恭喜您，注册成功！您的帐号是：" +
         EscapeHtml(account) + "</td></tr>\r\n<tr><td><a href=\"Admin_Login.asp\">立即登陆</a></td></tr></table>\r\n" +
         PageFoot();
}

// For the address "/User_User/Admin_Article.asp?id=5", the heading is "<name> -
// Admin_Article.asp?id=5", the script "/User_User/Admin_Article.asp" and the query "id=5". The
// heading drops the server root, but the script row keeps the full path, because the '?' is looked
// for in `address` and not in the shortened text.
std::string ConsolePageHtml(std::string_view name, std::string_view address, std::string_view account) {
  std::string_view relative = address;
  if (relative.starts_with(kServerRoot)) relative.remove_prefix(kServerRoot.size());
  const auto mark = address.find('?');
  const std::string_view script = address.substr(0, mark);
  // Without a '?', substr(0, npos) keeps the whole address as the script, and the empty query is
  // shown as "（无）".
  const std::string_view query = mark == std::string_view::npos ? std::string_view() : address.substr(mark + 1);
  const std::string heading = std::string(name) + " - " + std::string(relative);
  return PageHead(heading) + "<h1>" + EscapeHtml(heading) + "</h1>\r\n" +
         "<table class=\"page\">\r\n"
         "<tr><td>页面：</td><td>" +
         EscapeHtml(script) + "</td></tr>\r\n" + "<tr><td>参数：</td><td>" +
         (query.empty() ? std::string("（无）") : EscapeHtml(query)) + "</td></tr>\r\n" +
         "<tr><td>当前帐号：</td><td>" + EscapeHtml(account) + "</td></tr>\r\n" +
         "</table>\r\n"
         "<div class=\"nav\"><a href=\"Admin_Index_Main.asp\">返回管理首页</a></div>\r\n" +
         PageFoot();
}

std::string NotFoundPage(std::string_view address) {
  // The constant title goes into the heading unescaped, while the asked-for address is escaped
  // before it is shown.
  return PageHead(kNotFoundTitle) + "<h1>" + kNotFoundTitle + "</h1>\r\n<p>" + EscapeHtml(address) + "</p>\r\n" +
         PageFoot();
}

std::string CaptchaErrorPage() {
  return PageHead("验证码错误") + "<p>验证码图片生成失败，请稍后再试。</p>\r\n" + PageFoot();
}

}  // namespace backoffice
