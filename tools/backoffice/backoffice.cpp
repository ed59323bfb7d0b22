#include "backoffice.h"

#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <httplib.h>

#include "captcha.h"
#include "console_pages.h"
#include "page_parts.h"
#include "pages.h"
#include "registration.h"
#include "request_limits.h"
#include "site_pages.h"
#include "template_pictures.h"
#include "text.h"

namespace backoffice {

namespace {

constexpr std::string_view kRoot = "/User_User/";
constexpr char kHtml[] = "text/html; charset=gbk";
constexpr int kJpegQuality = 85;
constexpr char kTopBarName[] = "后台导航";
constexpr char kNotLoggedIn[] = "您还没有登陆或登陆已超时，请重新登陆！";

// A 1 x 1 transparent GIF stands in for every decorative image of the pages.
constexpr char kBlankGif[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00\x00\x00\x00"
    "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b";

enum class Kind { kPage, kOther };

struct Reply {
  int status = 200;
  std::string content_type;
  std::string body;
  Kind kind = Kind::kOther;
  std::vector<std::pair<std::string, std::string>> headers;
  int delay_ms = 0;  // how long the server works on it before it answers
};

Reply Page(std::string html, int status = 200) {
  return {status, kHtml, std::move(html), Kind::kPage, {{"Cache-Control", "private, no-cache"}}};
}

// The session cookie: out of the pages' scripts' reach, and sent with no
// post another site's page makes.
std::string SessionCookie(const std::string& id) {
  return std::string(kSessionCookie) + "=" + id + "; path=/; HttpOnly; SameSite=Lax";
}

std::string CookieValue(const httplib::Request& req, std::string_view name) {
  const std::size_t count = req.get_header_value_count("Cookie");
  for (std::size_t n = 0; n < count; ++n) {
    const std::string header = req.get_header_value("Cookie", n);
    std::string_view cookies = header;
    while (!cookies.empty()) {
      const auto end = cookies.find(';');
      std::string_view pair = cookies.substr(0, end);
      cookies = end == std::string_view::npos ? std::string_view() : cookies.substr(end + 1);
      while (pair.starts_with(' ')) pair.remove_prefix(1);
      const auto eq = pair.find('=');
      if (eq != std::string_view::npos && pair.substr(0, eq) == name) {
        return std::string(pair.substr(eq + 1));
      }
    }
  }
  return {};
}

// Whether a request for `path` keeps a session: the back office's scripts do.
bool OpensSession(std::string_view path) {
  constexpr std::string_view kScript = ".asp";
  return path.starts_with(kRoot) && path.size() >= kScript.size() &&
         EqualsIgnoreCase(path.substr(path.size() - kScript.size()), kScript);
}

// Makes the connection end without an answer body: httplib closes a
// connection whose content provider gives up.
void DropAnswer(httplib::Response& res) {
  res.set_content_provider(1, kHtml, [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
}

// Sends the headers and the first half of `body`, then closes the connection.
void SendHalf(std::string body, const std::string& content_type, httplib::Response& res) {
  auto shared = std::make_shared<std::string>(std::move(body));
  const std::size_t half = shared->size() / 2;
  res.set_content_provider(shared->size(), content_type,
                           [shared, half](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                             if (offset >= half) return false;
                             return sink.write(shared->data() + offset, half - offset);
                           });
}

}  // namespace

struct BackOffice::Impl {
  Impl(Options options, Clock clock)
      : options(std::move(options)),
        sessions(
            clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); }, this->options.session_timeout),
        rng(std::random_device{}()) {
    accounts.Add(kDemoAccount, kDemoPassword);
  }

  void Handle(const httplib::Request& req, httplib::Response& res);
  Reply Route(const httplib::Request& req, const std::string& session);
  Reply BackOfficePage(const httplib::Request& req, std::string_view script, const std::string& session);
  Reply Image(std::string_view name) const;
  Reply Captcha(const std::string& session);
  Reply CheckLogin(const httplib::Request& req, const std::string& session);
  Reply Register(const httplib::Request& req, const std::string& session);
  void Send(Reply reply, bool misbehave, httplib::Response& res) const;
  // Waits `how_long`, or until the server stops when empty. False when the
  // server began to stop meanwhile.
  bool Pause(std::optional<std::chrono::milliseconds> how_long);
  std::string RandomCaptcha();
  std::string FixedCaptcha();
  std::uint32_t RandomSeed();

  Options options;
  SessionStore sessions;
  AccountBook accounts;
  SiteStore sites;
  std::string start_error;
  std::mutex rng_mutex;
  std::mt19937 rng;
  std::size_t fixed_captchas_drawn = 0;

  std::mutex stop_mutex;
  std::condition_variable stop_signal;
  bool stopping = false;

  LimitedServer server;
  std::thread thread;
  int port = -1;
};

void BackOffice::Impl::Handle(const httplib::Request& req, httplib::Response& res) {
  const bool misbehave = options.only.empty() || req.path.find(options.only) != std::string::npos;
  // A held-back request is not processed at all: its captcha is not drawn or
  // used up, as if it had never arrived.
  if (misbehave && options.hang && !Pause(std::nullopt)) return DropAnswer(res);
  if (misbehave && options.slow.count() > 0 && !Pause(options.slow)) return DropAnswer(res);

  // Scripts keep a session, as the web server's scripts do; pictures and
  // other files need none, and open none however many come without a cookie.
  const std::string cookie = CookieValue(req, kSessionCookie);
  const SessionStore::Opened session =
      OpensSession(req.path) ? sessions.Open(cookie) : SessionStore::Opened{sessions.Resume(cookie), false};
  Reply reply = Route(req, session.id);
  if (reply.delay_ms > 0 && !Pause(std::chrono::milliseconds(reply.delay_ms))) return DropAnswer(res);
  if (session.created) reply.headers.emplace_back("Set-Cookie", SessionCookie(session.id));
  Send(std::move(reply), misbehave, res);
}

Reply BackOffice::Impl::Route(const httplib::Request& req, const std::string& session) {
  const std::string_view path = req.path;
  if (path == "/") {
    return {302, kHtml, {}, Kind::kOther, {{"Location", "/User_User/Admin_Login.asp"}}};
  }
  if (!path.starts_with(kRoot)) return Page(NotFoundPage(req.target), 404);
  const std::string_view script = path.substr(kRoot.size());
  auto is = [&](std::string_view name) { return EqualsIgnoreCase(script, name); };

  if (script.size() > 7 && EqualsIgnoreCase(script.substr(0, 7), "images/")) return Image(script.substr(7));
  if (is("Admin_Login.asp")) return Page(LoginPage({}));
  if (is("Admin_VerifyCode.asp")) return Captcha(session);
  if (is("Admin_ChkLogin.asp")) return CheckLogin(req, session);
  if (is("Admin_ZhuCe.asp")) {
    return req.method == "POST" ? Register(req, session) : Page(RegistrationPage({}, {}));
  }
  return BackOfficePage(req, script, session);
}

// The template pictures are drawn; every other picture of the pages is a
// blank decoration.
Reply BackOffice::Impl::Image(std::string_view name) const {
  constexpr std::string_view kTemplates = "muban/";
  if (name.starts_with(kTemplates) && name.ends_with(".jpg")) {
    int number = 0;
    const std::string_view digits = name.substr(kTemplates.size(), name.size() - kTemplates.size() - 4);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    const std::string& picture = TemplatePicture(error == std::errc() && end == digits.end() ? number : 0);
    if (!picture.empty()) return {200, "image/jpeg", picture, Kind::kOther, {}};
  }
  return {200, "image/gif", std::string(kBlankGif, sizeof kBlankGif - 1), Kind::kOther, {}};
}

Reply BackOffice::Impl::BackOfficePage(const httplib::Request& req, std::string_view script,
                                       const std::string& session) {
  const std::string_view target = req.target;
  const auto mark = target.find('?');
  const std::string_view path = target.substr(0, mark);
  const std::string_view query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
  const bool frame = EqualsIgnoreCase(script, "Admin_Index.asp");
  std::string_view name = EqualsIgnoreCase(script, "Admin_Index_Top.asp") ? kTopBarName : ConsolePageName(path, query);
  if (!frame && name.empty()) return Page(NotFoundPage(target), 404);

  // Without a logged-in session every back-office page answers the login page.
  const std::string account = sessions.Account(session);
  if (account.empty()) return Page(LoginPage(kNotLoggedIn));
  if (frame) return Page(FramePage(SiteTemplateNumber(sites, account)));
  const SiteRequest request{req.method, script, target, req.params, account, name};
  if (std::optional<SiteAnswer> answer = SitePage(sites, request)) {
    Reply reply = Page(std::move(answer->html));
    reply.delay_ms = answer->delay_ms;
    return reply;
  }
  return Page(ConsolePageHtml(name, target, account));
}

Reply BackOffice::Impl::Captcha(const std::string& session) {
  const std::string text = options.captcha.empty() ? RandomCaptcha() : FixedCaptcha();
  sessions.SetCaptcha(session, text);
  Reply reply;
  reply.headers = {{"Cache-Control", "no-cache, no-store, must-revalidate"},
                   {"Pragma", "no-cache"},
                   {"Expires", "Thu, 01 Jan 1970 00:00:00 GMT"}};
  if (options.captcha_fault == CaptchaFault::kGarbage) {
    reply.content_type = kHtml;
    reply.body = CaptchaErrorPage();
    reply.kind = Kind::kPage;
    return reply;
  }
  reply.content_type = "image/jpeg";
  reply.body = EncodeJpeg(DrawCaptcha(text, RandomSeed()), kJpegQuality);
  if (options.captcha_fault == CaptchaFault::kTruncated) reply.body.resize(reply.body.size() / 2);
  return reply;
}

Reply BackOffice::Impl::CheckLogin(const httplib::Request& req, const std::string& session) {
  // The captcha is used up by this check, whatever its outcome.
  const std::string expected = sessions.TakeCaptcha(session);
  const std::string account = req.get_param_value("UserName");
  const std::string password = req.get_param_value("PassWord");
  const std::string captcha = req.get_param_value("VerifyCode");
  if (account.empty() || password.empty()) return Page(LoginFailedPage("请输入帐号和密码！"));
  if (expected.empty() || captcha != expected) return Page(LoginFailedPage("验证码错误，请返回重新输入！"));
  if (!accounts.Matches(account, password)) return Page(LoginFailedPage("帐号或密码错误！"));
  // A new id for the logged-in session: one planted before the login is left behind.
  const std::string logged_in = sessions.LogIn(session, account);
  Reply reply = Page(FramePage(SiteTemplateNumber(sites, account)));
  reply.headers.emplace_back("Set-Cookie", SessionCookie(logged_in));
  return reply;
}

Reply BackOffice::Impl::Register(const httplib::Request& req, const std::string& session) {
  RegistrationForm form;
  for (std::size_t i = 0; i < kRegistrationFieldCount; ++i) {
    form[i] = req.get_param_value(RegistrationInputs()[i].name);
  }
  // As at the login, the captcha serves this one post, accepted or not.
  const std::string expected = sessions.TakeCaptcha(session);
  std::string error;
  if (expected.empty() || form[kCaptcha] != expected) {
    error = "验证码错误，请重新输入！";
  } else {
    error = CheckRegistration(form);
  }
  if (error.empty() && !accounts.Add(form[kAccount], form[kPassword])) {
    error = "该帐号已被注册，请换一个帐号！";
  }
  if (!error.empty()) return Page(RegistrationPage(error, form));
  if (!sites.AddAccount(form[kAccount], form[kPassword])) {
    accounts.Remove(form[kAccount]);
    return Page(NotSavedPage(sites));
  }
  return Page(RegistrationDonePage(form[kAccount]));
}

void BackOffice::Impl::Send(Reply reply, bool misbehave, httplib::Response& res) const {
  res.status = reply.status;
  for (auto& [name, value] : reply.headers) res.set_header(name, value);
  if (misbehave && reply.kind == Kind::kPage) {
    if (options.broken_encoding == BrokenEncoding::kUtf8) reply.body = GbkToUtf8(reply.body);
    if (options.broken_encoding == BrokenEncoding::kInvalid) reply.body = BreakGbkCharacters(reply.body);
  }
  if (misbehave && options.truncate) return SendHalf(std::move(reply.body), reply.content_type, res);
  res.set_content(std::move(reply.body), reply.content_type);
}

bool BackOffice::Impl::Pause(std::optional<std::chrono::milliseconds> how_long) {
  std::unique_lock lock(stop_mutex);
  if (!how_long) {
    stop_signal.wait(lock, [&] { return stopping; });
    return false;
  }
  return !stop_signal.wait_for(lock, *how_long, [&] { return stopping; });
}

std::string BackOffice::Impl::RandomCaptcha() {
  std::lock_guard lock(rng_mutex);
  std::uniform_int_distribution<int> digit('0', '9');
  std::string text;
  for (int i = 0; i < kCaptchaDigits; ++i) text += static_cast<char>(digit(rng));
  return text;
}

// The n-th of the fixed captchas, the last one once n is past the end.
std::string BackOffice::Impl::FixedCaptcha() {
  constexpr std::size_t kGroup = kCaptchaDigits + 1;  // four digits and a comma
  std::lock_guard lock(rng_mutex);
  const std::size_t count = (options.captcha.size() + 1) / kGroup;
  const std::size_t index = std::min(fixed_captchas_drawn++, count - 1);
  return options.captcha.substr(index * kGroup, kCaptchaDigits);
}

std::uint32_t BackOffice::Impl::RandomSeed() {
  std::lock_guard lock(rng_mutex);
  return static_cast<std::uint32_t>(rng());
}

BackOffice::BackOffice(Options options, Clock clock)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(clock))) {
  // A browser that goes away while an answer is being written must not end
  // the process.
  ::signal(SIGPIPE, SIG_IGN);
  // httplib's default lets a second server share a port that is in use
  // (SO_REUSEPORT), and the two would split the browsers between them. Only
  // reuse a port whose server has gone.
  impl_->server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  impl_->server.set_keep_alive_timeout(2);
  auto handler = [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) { impl->Handle(req, res); };
  impl_->server.Get(".*", handler);
  impl_->server.Post(".*", handler);
}

BackOffice::~BackOffice() {
  Stop();
}

bool BackOffice::Start() {
  Impl& impl = *impl_;
  if (!impl.options.data_file.empty() && !impl.sites.Open(impl.options.data_file, impl.start_error)) {
    impl.start_error = "cannot open the data file " + impl.options.data_file + ": " + impl.start_error;
    return false;
  }
  for (auto& [account, password] : impl.sites.Accounts()) impl.accounts.Add(account, password);
  if (!impl.sites.SeedDemo(kDemoAccount, impl.options.demo_size)) {
    impl.start_error = "cannot write the data file " + impl.options.data_file + ": " + impl.sites.last_error();
    impl.sites.Close();
    return false;
  }
  if (impl.options.port == 0) {
    impl.port = impl.server.bind_to_any_port("127.0.0.1");
  } else if (impl.server.bind_to_port("127.0.0.1", impl.options.port)) {
    impl.port = impl.options.port;
  }
  if (impl.port <= 0) {
    impl.start_error = "cannot listen on 127.0.0.1:" + std::to_string(impl.options.port);
    return false;
  }
  impl.thread = std::thread([&impl] { impl.server.listen_after_bind(); });
  // httplib ignores a stop that comes before its loop runs, so wait for the
  // loop before anyone may call Stop.
  for (int i = 0; i < 5000 && !impl.server.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!impl.server.is_running()) {
    impl.thread.join();
    return false;
  }
  return true;
}

const std::string& BackOffice::start_error() const {
  return impl_->start_error;
}

int BackOffice::port() const {
  return impl_->port;
}

void BackOffice::Stop() {
  Impl& impl = *impl_;
  {
    std::lock_guard lock(impl.stop_mutex);
    impl.stopping = true;
  }
  impl.stop_signal.notify_all();
  impl.server.stop();
  if (impl.thread.joinable()) impl.thread.join();
  // The data file is held until the server stops, not until it goes.
  impl.sites.Close();
}

}  // namespace backoffice
