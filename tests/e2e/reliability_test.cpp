// The real client under Xvfb against hostile servers and pages of the
// test's own, on loopback in the test's private network: a captcha address
// that redirects to another host which plants a session cookie, a captcha
// server that never answers, and a login page whose script never returns.

#include <httplib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "e2e_support.h"
#include "support/gbk.h"

namespace jlz::e2e {
namespace {

// A message box's first line: the spy joins a box's lines with a space, and
// "登陆失败" is followed by its cause.
std::string FirstLine(const std::string& message) {
  return message.substr(0, message.find(' '));
}

constexpr char kSuccessTitle[] = "霁蓝舟建站--建站后台管理 【请用1024x768浏览，以获得最佳效果】";

// A back office of the test's own at the client's address: a login page
// whose form posts the three inputs, a captcha address whose behaviour the
// test sets, and a login check that succeeds only for the session the login
// page opened.
class HostileOffice {
 public:
  // The login page runs `login_page_script` on its first `script_loads` loads.
  explicit HostileOffice(std::string login_page_script = {}, int script_loads = INT_MAX)
      : script_(std::move(login_page_script)), script_loads_(script_loads) {
    server_.Get("/User_User/Admin_Login.asp", [this](const httplib::Request&, httplib::Response& response) {
      response.set_header("Set-Cookie", "ASPSESSIONID=real; path=/");
      std::string script;
      {
        std::lock_guard<std::mutex> hold(lock_);
        if (script_loads_ > 0) script = script_;
        --script_loads_;
      }
      response.set_content("<html><head><title>login</title><script>" + script +
                               "</script></head><body><form method=post action=Admin_ChkLogin.asp>"
                               "<input type=text name=user><input type=password name=pass>"
                               "<input type=text name=code></form></body></html>",
                           "text/html; charset=gbk");
    });
    server_.Post("/User_User/Admin_ChkLogin.asp", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string cookie = request.get_header_value("Cookie");
      {
        std::lock_guard<std::mutex> hold(lock_);
        login_cookies_.push_back(cookie);
      }
      const bool ours = cookie.find("ASPSESSIONID=real") != std::string::npos;
      const std::string title = ours ? jlz::testing::Utf8ToGbk(kSuccessTitle) : "refused";
      std::string script;
      {
        std::lock_guard<std::mutex> hold(lock_);
        script = std::exchange(first_answer_script_, {});
      }
      response.set_content("<html><head><title>" + title + "</title><script>" + script + "</script></head></html>",
                           "text/html; charset=gbk");
    });
  }
  ~HostileOffice() {
    Release();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  // The first login answer runs `script` as it loads.
  void FirstAnswerRuns(std::string script) { first_answer_script_ = std::move(script); }
  // The captcha address's handler; set before Start.
  void OnCaptcha(httplib::Server::Handler handler) { server_.Get("/User_User/Admin_VerifyCode.asp", handler); }
  bool Start() {
    if (!server_.bind_to_port("127.0.0.1", kOfficePort)) return false;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    return true;
  }
  // Holds a handler for at most `ms`, or until the test ends.
  void Stall(int ms) {
    std::unique_lock<std::mutex> hold(lock_);
    released_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return released; });
  }
  void Release() {
    std::lock_guard<std::mutex> hold(lock_);
    released = true;
    released_.notify_all();
  }
  std::vector<std::string> LoginCookies() {
    std::lock_guard<std::mutex> hold(lock_);
    return login_cookies_;
  }

 private:
  std::string script_;
  int script_loads_;
  std::string first_answer_script_;
  httplib::Server server_;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable released_;
  bool released = false;
  std::vector<std::string> login_cookies_;
};

class Reliability : public ClientTest {};

std::set<std::filesystem::path> Listing(const std::filesystem::path& folder) {
  std::set<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// A captcha address that redirects to another host: that host's session
// cookie must not become the back office's, so the login goes through with
// the session the login page opened.
TEST_F(Reliability, ACaptchaRedirectedToAnotherHostCannotPlantASessionCookie) {
  httplib::Server planter;
  planter.Get("/plant", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "ASPSESSIONID=planted; path=/");
    response.set_content("not a picture", "image/jpeg");
  });
  const int planter_port = planter.bind_to_any_port("127.0.0.2");
  ASSERT_GT(planter_port, 0);
  std::thread planting([&] { planter.listen_after_bind(); });
  HostileOffice office;
  office.OnCaptcha([&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("http://127.0.0.2:" + std::to_string(planter_port) + "/plant");
  });
  ASSERT_TRUE(office.Start());
  StartClient();
  LogIn("1234");
  EXPECT_EQ(NextMessage(15000), "登陆成功！");
  const std::vector<std::string> cookies = office.LoginCookies();
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0].find("planted"), std::string::npos) << cookies[0];
  Figure("captcha redirected to another host that sets a session cookie",
         "cookie kept for that host; login post carries the back office's own",
         cookies[0].find("planted") == std::string::npos ? "planted cookie not sent; login succeeded"
                                                         : "planted cookie sent");
  planter.stop();
  planting.join();
}

// A captcha server that accepts and never answers: the window keeps
// painting what the user types, and the read ends within its 10 s bound
// (the user's Esc, held meanwhile, then ends the program).
TEST_F(Reliability, TheWindowPaintsWhileTheCaptchaServerIsSilent) {
  HostileOffice office;
  double asked = 0;
  office.OnCaptcha([&](const httplib::Request&, httplib::Response& response) {
    asked = Seconds();
    office.Stall(30000);
    response.set_content("late", "image/jpeg");
  });
  ASSERT_TRUE(office.Start());
  StartClient();
  std::this_thread::sleep_for(std::chrono::milliseconds(4000));  // the read starts 3 s after the window
  ASSERT_GT(asked, 0) << "the captcha was not asked for";
  const auto before = Screenshot("e2e_silent_captcha_before", login_);
  TypeInto(login_, {"type --delay 20 abcdef"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto after = Screenshot("e2e_silent_captcha_after", login_);
  const std::string differing =
      e2e::Run("compare -metric AE " + before.string() + " " + after.string() + " /dev/null 2>&1 >/dev/null");
  EXPECT_GT(std::atof(differing.c_str()), 50.0) << "the window did not paint during the read: " << differing;
  TypeInto(login_, {"key Escape"});
  EXPECT_TRUE(client_->WaitForExit(12000).has_value());
  const double read = Seconds() - asked;
  EXPECT_LT(read, 12.0) << "the read outlasted its bound";
  Figure("captcha server silent (accepts, never answers)", "read ends within 10 s; window paints meanwhile",
         "read ended after " + Fixed(read) + " s; " + differing + " pixels repainted while it waited");
}

// A login page whose script never returns once loaded: the first call on it
// runs out of time and marks it stuck, so the login fails within about one
// call's bound and the result delay, not a minute.
TEST_F(Reliability, AStuckLoginPageFailsTheLoginWithinItsBound) {
  HostileOffice office("setTimeout(function () { var end = Date.now() + 120000; while (Date.now() < end) {} }, 1500);");
  office.OnCaptcha([](const httplib::Request&, httplib::Response& response) {
    response.set_content("not a picture", "image/jpeg");
  });
  ASSERT_TRUE(office.Start());
  StartClient();
  LogIn("1234");
  const double pressed = Seconds();
  EXPECT_EQ(FirstLine(NextMessage(70000)), "登陆失败");
  const double waited = Seconds() - pressed;
  EXPECT_LT(waited, 20.0) << "the login waited " << waited << " s on a stuck page";
  Figure("login page script stuck (never returns)", "\"登陆失败\" within 20 s (one 10 s call + 5 s result)",
         "\"登陆失败\" after " + Fixed(waited) + " s");
}

// The text of the last box the client put up, as the spy recorded it.
std::string LastBoxText(const std::filesystem::path& messages) {
  std::ifstream file(messages);
  std::string last;
  for (std::string line; std::getline(file, line);) last = line;
  return last;
}

// A login page stuck once: the first login fails within its bound, the
// web process running the stuck script ends, and the second login (with
// the page served again, not stuck) goes through.
TEST_F(Reliability, ALoginAfterAStuckPageSucceeds) {
  HostileOffice office("setTimeout(function () { var end = Date.now() + 120000; while (Date.now() < end) {} }, 1500);",
                       1);
  office.OnCaptcha([](const httplib::Request&, httplib::Response& response) {
    response.set_content("not a picture", "image/jpeg");
  });
  ASSERT_TRUE(office.Start());
  StartClient();
  LogIn("1234");
  EXPECT_EQ(FirstLine(NextMessage(30000)), "登陆失败");
  DismissMessage();
  // The login page loads again once the box is gone.
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  const double again = Seconds();
  ClickAt(login_, 46, 129);  // the login button; the boxes keep what was typed
  const std::string second = NextMessage(30000);
  EXPECT_EQ(second, "登陆成功！");
  Figure("login page stuck once (script never returns); a second login after it",
         "second login succeeds (the stuck web process is ended)",
         second == "登陆成功！" ? "second login succeeded after " + Fixed(Seconds() - again) + " s"
                                : "second login: \"" + second + "\"");
}

// A page's dialog of a huge text, in one line or in many: the box comes at
// once, its text cut with "…", and the whole box on the screen.
TEST_F(Reliability, AHugePageDialogIsCutAndItsBoxStaysOnTheScreen) {
  struct Case {
    const char* what;
    const char* text;  // script
  };
  const Case cases[] = {
      {"page alert of 200 KB in one line", "'x'.repeat(200 * 1024)"},
      {"page alert of 2 MB in short lines", "'line of text\\n'.repeat(150 * 1024)"},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostileOffice office(std::string("alert(") + c.text + ");", 1);
    ASSERT_TRUE(office.Start());
    StartClient();
    const double started = Seconds();
    const std::string box = WaitForWindow("来自网页的消息", 60000);
    const double came = Seconds() - started;
    ASSERT_FALSE(box.empty()) << "no box within 60 s";
    const std::string geometry = e2e::Run("xdotool getwindowgeometry --shell " + box);
    const std::string screen = e2e::Run("xdotool getdisplaygeometry");
    int x = 0, y = 0, width = 0, height = 0, screen_width = 0, screen_height = 0;
    std::sscanf(geometry.c_str(), "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &x, &y, &width, &height);
    std::sscanf(screen.c_str(), "%d %d", &screen_width, &screen_height);
    EXPECT_LT(came, 15.0);
    EXPECT_TRUE(x >= 0 && y >= 0 && x + width <= screen_width && y + height <= screen_height)
        << geometry << " on " << screen;
    const std::string text = LastBoxText(home_ / "messages");
    EXPECT_LE(text.size(), 3000u);
    EXPECT_TRUE(text.size() >= 3 && text.compare(text.size() - 3, 3, "…") == 0) << text.substr(0, 80);
    Figure(c.what, "box within 15 s, on the screen, text cut to 30 rows of 60 bytes ending with \"…\"",
           "box after " + Fixed(came) + " s, " + std::to_string(width) + "x" + std::to_string(height) + " px, " +
               std::to_string(text.size()) + " bytes shown",
           ++row);
    TypeInto(box, {"key Return"});
    client_.reset();
  }
}

// The web process ends (killed, crashed) while the login page is up: the
// login fails softly and the client lives on.
TEST_F(Reliability, ALoginAfterTheWebProcessEndedFailsSoftly) {
  HostileOffice office;
  ASSERT_TRUE(office.Start());
  StartClient();
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  const std::string killed =
      e2e::Run("pkill -KILL -P " + std::to_string(client_->pid()) + " -f WebKitWebProcess; echo $?");
  ASSERT_EQ(killed, "0") << "no web process of the client's was found";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  LogIn("1234", false);
  const double pressed = Seconds();
  const std::string message = NextMessage(30000);
  EXPECT_EQ(FirstLine(message), "登陆失败") << message;
  EXPECT_FALSE(client_->WaitForExit(0).has_value()) << "the client ended";
  Figure(
      "web process killed under the login page, then a login", "\"登陆失败\"; the client lives on",
      message.empty() ? "no answer (client gone)" : "\"" + message + "\" after " + Fixed(Seconds() - pressed) + " s");
}

// A login answer whose title is 70 MB, over the bridge's 64 MB frame: that
// login fails softly, and the next one goes through on the same browser.
TEST_F(Reliability, ALoginAfterAnAnswerOverTheBridgesLimitSucceeds) {
  HostileOffice office;
  office.FirstAnswerRuns("document.title = 'x'.repeat(70 * 1024 * 1024);");
  office.OnCaptcha([](const httplib::Request&, httplib::Response& response) {
    response.set_content("not a picture", "image/jpeg");
  });
  ASSERT_TRUE(office.Start());
  StartClient();
  LogIn("1234");
  EXPECT_EQ(FirstLine(NextMessage(30000)), "登陆失败");
  DismissMessage();
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));  // the login page loads again
  ClickAt(login_, 46, 129);                                      // the login button; the boxes keep what was typed
  const std::string second = NextMessage(30000);
  EXPECT_EQ(second, "登陆成功！");
  Figure("login answer with a 70 MB title (over the bridge's 64 MB frame); a second login",
         "that login fails softly; the next one succeeds",
         second.empty() ? "no answer" : "second login: \"" + second + "\"");
}

// Planted at the names the client writes: a FIFO at the skin file's name (a
// client that opened it would hang before its first window) and a link at
// the library's name (a client that followed it would overwrite what it
// points to). The window comes, unskinned, and nothing is written through.
// With its folder itself a link, nothing is written at all, and nothing
// falls back to the program's folder.
TEST_F(Reliability, PlantedLinksAndFifosAreRefusedAndTheWindowComes) {
  namespace fs = std::filesystem;
  for (const bool folder_is_link : {false, true}) {
    SCOPED_TRACE(folder_is_link);
    HostileOffice office;
    ASSERT_TRUE(office.Start());
    const fs::path system = home_ / "data" / "jilanzhou" / "system";
    const fs::path temp = home_ / "tmp" / ("jilanzhou-" + std::to_string(getuid()));
    const fs::path victim = home_ / "victim";
    std::ofstream(victim) << "kept";
    if (folder_is_link) {
      fs::create_directories(home_ / "elsewhere" / "system");
      fs::create_directories(home_ / "data");
      fs::create_directory_symlink(home_ / "elsewhere", home_ / "data" / "jilanzhou");
    } else {
      fs::create_directories(system);
      fs::create_symlink(victim, system / "SkinH_EL.dll");
    }
    fs::create_directories(temp);
    fs::permissions(temp, fs::perms::owner_all);
    ASSERT_EQ(mkfifo((temp / "storm.she").c_str(), 0600), 0);
    const std::set<fs::path> program_folder_before = Listing(fs::path(JLZ_CLIENT).parent_path());
    const double started = Seconds();
    StartClient();
    std::ifstream kept(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
    EXPECT_TRUE(!folder_is_link || fs::is_empty(home_ / "elsewhere" / "system"));
    EXPECT_EQ(Listing(fs::path(JLZ_CLIENT).parent_path()), program_folder_before);
    const double window_after = Seconds() - started;
    Figure(folder_is_link ? "system folder planted as a link" : "FIFO at the skin file's name, link at the library's",
           "window comes, unskinned; nothing written through or beside the program",
           "window after " + Fixed(window_after) + " s; nothing written", folder_is_link ? 1 : 0);
    TypeInto(login_, {"key Escape"});
    EXPECT_EQ(client_->WaitForExit(10000), 0);
    client_.reset();
    fs::remove_all(home_);
    fs::create_directories(home_ / "tmp");
  }
}

}  // namespace
}  // namespace jlz::e2e
