// The Windows build under Wine and Xvfb: the automation layer on real
// IDispatch objects, WinINet against loopback peers and the simulator, the
// host's picture decoders, and the real client driven with xdotool: its
// login window centred with its GBK title, the default button and message
// boxes, the skin files it writes, Esc, and the fatal error's exit code.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/private_network.h"
#include "e2e/process.h"
#include "platform/vocabulary.h"
#include "support/raw_server.h"
#include "wine_support.h"

namespace jlz::wine {
namespace {

namespace fs = std::filesystem;
using e2e::Process;

const std::string kBin = JLZ_WIN64_BIN;
const char kLoginTitle[] = "霁蓝舟建站用户端";
const char kMessageTitle[] = "信息：";
const char kErrorTitle[] = "错误";

// The client's back office is compiled in at 127.0.0.1:8700: in a network
// of the tests' own, that port is always free for the simulator.
class PrivateNetwork : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string why = e2e::EnterPrivateNetwork();
    ASSERT_TRUE(why.empty()) << "no private network: " << why;
  }
};
[[maybe_unused]] const auto* const kNetwork = ::testing::AddGlobalTestEnvironment(new PrivateNetwork);

class Wine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(EnsurePrefix()) << "cannot create the Wine prefix " << JLZ_WINE_PREFIX; }
  // Ends the prefix's Wine processes, ours alone.
  static void TearDownTestSuite() { e2e::Run("WINEPREFIX='" JLZ_WINE_PREFIX "' timeout 30 " JLZ_WINESERVER " -k"); }
};

std::vector<std::string> Lines(const std::string& text, const std::string& starting) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(starting, 0) == 0) lines.push_back(line);
  }
  return lines;
}

TEST_F(Wine, AutomationOnRealDispatchObjects) {
  const std::string output = RunToEnd(kBin + "/win32_check.exe", {"dispatch"});
  // Every check prints a line; a check that does not run is missing from the count.
  EXPECT_EQ(Lines(output, "ok ").size(), 35u) << output;
  EXPECT_TRUE(Lines(output, "FAIL").empty()) << output;
  EXPECT_NE(output.find("failures 0"), std::string::npos) << output;
}

TEST_F(Wine, ThePageObjectsAndTheFlowsCasesRunThroughOurComDocument) {
  // The page object's cases and the login and registration flows, every
  // scripted page taken through the window tree, the document message and
  // ObjectFromLresult, and reached through IDispatch: one Wine process.
  const std::string output = RunToEnd(kBin + "/win32_com_cases.exe", {}, 300);
  // Every case of the sources the Windows build compiles; one that does not
  // run is missing from the count.
  EXPECT_NE(output.find("[  PASSED  ] 108 tests."), std::string::npos) << output;
  EXPECT_EQ(output.find("[  FAILED  ]"), std::string::npos) << output;
  EXPECT_TRUE(Lines(output, "com left-alive").empty()) << output;
  const auto totals = Lines(output, "com made ");
  ASSERT_EQ(totals.size(), 1u) << output;
  long made = 0, alive = 0, add_refs = 0, releases = 0;
  ASSERT_EQ(std::sscanf(totals[0].c_str(), "com made %ld alive %ld add-refs %ld releases %ld", &made, &alive, &add_refs,
                        &releases),
            4)
      << totals[0];
  EXPECT_GT(made, 0) << totals[0];
  EXPECT_EQ(alive, 0) << totals[0];
  EXPECT_EQ(made + add_refs, releases) << totals[0];
}

TEST_F(Wine, VersionInformationNamesTheProgramAndItsMakerInChinese) {
  // As Explorer's properties read them: the texts must be what the resource
  // script says, not its UTF-8 bytes taken as another code page.
  const std::string output = RunToEnd(kBin + "/win32_check.exe", {"version", WindowsPath(kBin + "/jilanzhou.exe"),
                                                                  WindowsPath(JLZ_WIN64_SKIN_LIBRARY)});
  struct Case {
    const char* file;
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"jilanzhou.exe", "FileDescription", "霁蓝舟建站用户端"},
      {"jilanzhou.exe", "CompanyName", "霁蓝舟"},
      {"jilanzhou.exe", "LegalCopyright", "© 2026 霁蓝舟"},
      {"jilanzhou.exe", "ProductName", "霁蓝舟建站用户端"},
      {"jilanzhou.exe", "FileVersion", "1.0.0.0"},
      {"jilanzhou.exe", "OriginalFilename", "jilanzhou.exe"},
      {"SkinH_EL.dll", "FileDescription", "霁蓝舟建站用户端 皮肤库"},
      {"SkinH_EL.dll", "CompanyName", "霁蓝舟"},
      {"SkinH_EL.dll", "LegalCopyright", "© 2026 霁蓝舟"},
      {"SkinH_EL.dll", "ProductName", "霁蓝舟建站用户端"},
      {"SkinH_EL.dll", "OriginalFilename", "SkinH_EL.dll"},
  };
  for (const Case& c : cases) {
    const std::string line = std::string("version ") + c.file + " " + c.name + " ";
    const auto found = Lines(output, line);
    ASSERT_EQ(found.size(), 1u) << line << "\n" << output;
    EXPECT_EQ(found[0].substr(line.size()), c.text) << c.file << " " << c.name;
  }
}

TEST_F(Wine, TheWindowTreeThroughTheRealCallsAndABoundedSearchForTheDocument) {
  const std::string output = RunToEnd(kBin + "/win32_check.exe", {"window-tree"});
  EXPECT_EQ(Lines(output, "ok ").size(), 12u) << output;
  EXPECT_TRUE(Lines(output, "FAIL").empty()) << output;
  EXPECT_NE(output.find("failures 0"), std::string::npos) << output;
}

TEST_F(Wine, TheContentWindowOpensAndItsRunStopsSoftlyWithoutADocument) {
  // Wine has no HTML engine: the export's first page never comes, and the
  // run says so in bounded time, with no file written.
  const std::string output = RunToEnd(kBin + "/win32_check.exe", {"content"});
  EXPECT_EQ(Lines(output, "ok ").size(), 10u) << output;
  EXPECT_TRUE(Lines(output, "FAIL").empty()) << output;
  EXPECT_NE(output.find("failures 0"), std::string::npos) << output;
}

TEST_F(Wine, TheBrowserControlsEventsFollowTheProgramsRules) {
  // The sink on Wine's real control, and the new-window and failed-load
  // events fed to it as the control sends them.
  const std::string output = RunToEnd(kBin + "/win32_check.exe", {"browser-events"});
  EXPECT_EQ(Lines(output, "ok ").size(), 16u) << output;
  EXPECT_TRUE(Lines(output, "FAIL").empty()) << output;
  EXPECT_NE(output.find("failures 0"), std::string::npos) << output;
}

TEST_F(Wine, TheTrayIconIsAddedChangedAndRemoved) {
  // Wine accepts the icon and shows nothing; the calls' results are what can be seen here.
  const std::string output =
      RunToEnd(kBin + "/win32_check.exe", {"tray", WindowsPath(std::string(JLZ_PICTURE_FIXTURES) + "/icon16_32.ico")});
  EXPECT_EQ(Lines(output, "ok ").size(), 11u) << output;
  EXPECT_TRUE(Lines(output, "FAIL").empty()) << output;
}

TEST_F(Wine, TheHostDecodesEveryPictureFormat) {
  const std::string output = RunToEnd(kBin + "/win32_check.exe", {"pictures", WindowsPath(JLZ_PICTURE_FIXTURES)});
  // The 5 x 3 picture every fixture holds, row by row; JPEG within its loss.
  const std::vector<std::uint32_t> expected = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000,
                                               0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080, 0xFF8000,
                                               0x008000, 0x800080, 0x000080, 0x404040, 0xC86432};
  for (const char* file : {"picture.jpg", "picture.bmp", "picture.gif", "picture.ico", "picture.cur", "picture8.pcx"}) {
    const auto lines = Lines(output, std::string("picture ") + file + " ");
    ASSERT_EQ(lines.size(), 1u) << file << "\n" << output;
    std::istringstream in(lines[0]);
    std::string word, name, size;
    in >> word >> name >> size;
    ASSERT_EQ(size, "5x3") << lines[0];
    const int tolerance = std::string(file).ends_with(".jpg") ? 8 : 0;
    for (std::uint32_t want : expected) {
      std::string hex;
      in >> hex;
      const auto got = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
      for (int shift = 0; shift < 24; shift += 8) {
        EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF), tolerance)
            << file << " " << hex;
      }
    }
  }
}

const char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nABCD";

TEST_F(Wine, HttpSendsTheAgentAndTheProcessCookiesAndSkipsTheCache) {
  testing::RawServer server(kAnswer, testing::RawServer::Behaviour::Answer, {.accept_wait_ms = 60'000});
  const std::string url = server.Base() + "/User_User/Admin_VerifyCode.asp#fragment";
  const std::string output =
      RunToEnd(kBin + "/win32_check.exe", {"http", "--cookie=jlzsession=abc123@" + server.Base() + "/", url});
  EXPECT_NE(output.find("bytes 4\nbody 41424344"), std::string::npos) << output;
  const std::string& head = server.request;
  EXPECT_EQ(head.rfind("GET /User_User/Admin_VerifyCode.asp HTTP/1.", 0), 0u) << head;
  EXPECT_NE(head.find(std::string("User-Agent: ") + jlz::platform::kHttpUserAgent + "\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("Accept: */*\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("Cookie: jlzsession=abc123"), std::string::npos) << head;
  EXPECT_NE(head.find("no-cache"), std::string::npos) << head;
}

TEST_F(Wine, HttpKeepsTheCookiesAnAnswerSetsAndReturnsPartialBodies) {
  // Cookies belong to the host, whatever the port: the second server gets
  // the cookie the first one set.
  testing::RawServer first(
      "HTTP/1.1 200 OK\r\nSet-Cookie: jlzsession=fromserver; path=/\r\nContent-Length: 100\r\n"
      "Connection: close\r\n\r\n0123456789",
      testing::RawServer::Behaviour::Answer, {.accept_wait_ms = 60'000});
  testing::RawServer second(kAnswer, testing::RawServer::Behaviour::Answer, {.accept_wait_ms = 60'000});
  const std::string output =
      RunToEnd(kBin + "/win32_check.exe", {"http", first.Base() + "/User_User/Admin_Login.asp", second.Base() + "/"});
  EXPECT_NE(output.find("bytes 10\nbody 30313233343536373839"), std::string::npos) << "the partial body\n" << output;
  EXPECT_NE(second.request.find("Cookie: jlzsession=fromserver"), std::string::npos) << second.request;
}

TEST_F(Wine, HttpReadsTheCaptchaFromTheSimulator) {
  Process simulator({JLZ_BACKOFFICE, "--port", "0", "--captcha", "1234"});
  const auto line = simulator.ReadLine(10'000);
  ASSERT_TRUE(line.has_value());
  const size_t at = line->find("http://127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << *line;
  const std::string base = line->substr(at, line->find("/User_User/") - at);
  const std::string output = RunToEnd(kBin + "/win32_check.exe", {"http", base + "/User_User/Admin_Login.asp",
                                                                  base + "/User_User/Admin_VerifyCode.asp"});
  const auto bodies = Lines(output, "body ");
  ASSERT_EQ(bodies.size(), 2u) << output;
  EXPECT_EQ(bodies[1].substr(5, 4), "ffd8") << "a JPEG picture\n" << output;
}

// The client under Wine, started on the display of the test.
class WineClient : public Wine {
 protected:
  void Start(const std::string& exe) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display: run under xvfb-run";
    client_ = std::make_unique<Process>(Command(exe, {}), Environment());
  }
  std::unique_ptr<Process> client_;
};

int Number(const std::string& text, const std::string& after) {
  const size_t at = text.find(after);
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + after.size());
}

TEST_F(WineClient, TheLoginWindowIsCentredWithItsTitleButtonsAndMessageBoxes) {
  // The program writes the skin files only when they are missing.
  fs::remove(DriveC() + "/windows/system32/SkinH_EL.dll");
  for (const auto& user : fs::directory_iterator(DriveC() + "/users")) fs::remove(user.path() / "Temp" / "storm.she");
  Start(kBin + "/jilanzhou.exe");
  const std::string window = e2e::WaitForWindow(kLoginTitle, 60'000);
  ASSERT_FALSE(window.empty()) << "no window titled " << kLoginTitle;
  // Xdotool reports the client area; the outer window is 177 x 174 pixels.
  const std::string geometry = e2e::Run("xdotool getwindowgeometry " + window);
  const std::string screen = e2e::Run("xdotool getdisplaygeometry");
  const int screen_width = std::atoi(screen.c_str());
  const int screen_height = std::atoi(screen.c_str() + screen.find(' '));
  const int left = Number(geometry, "Position: ");
  const int top = Number(geometry, ",");
  const int width = Number(geometry, "Geometry: ");
  const int height = Number(geometry, "x");
  EXPECT_NEAR(width, 177 - 6, 4) << geometry;
  EXPECT_NEAR(height, 174 - 26, 8) << geometry;
  EXPECT_NEAR(left + width / 2, screen_width / 2, 4) << geometry << " on " << screen;
  EXPECT_NEAR(top + height / 2, screen_height / 2, 16) << geometry << " on " << screen;

  // Enter presses the default button; with no account typed it says so.
  e2e::TypeInto(window, {"key Return"});
  const std::string box = e2e::WaitForWindow(kMessageTitle, 20'000);
  ASSERT_FALSE(box.empty()) << "no message box";
  e2e::TypeInto(box, {"key Return"});
  EXPECT_TRUE(e2e::WindowGone(kMessageTitle, 20'000));

  // The skin library and the skin file were written where the system keeps them.
  EXPECT_EQ(fs::file_size(DriveC() + "/windows/system32/SkinH_EL.dll"), fs::file_size(JLZ_WIN64_SKIN_LIBRARY));
  bool skin_file = false;
  for (const auto& user : fs::directory_iterator(DriveC() + "/users")) {
    skin_file = skin_file || fs::exists(user.path() / "Temp" / "storm.she");
  }
  EXPECT_TRUE(skin_file);

  // Esc closes the login window and ends the program. Without a window
  // manager Wine gives the focus back only to a window clicked, as a user would.
  e2e::TypeInto(window, {"mousemove --window " + window + " 5 5 click 1", "key Escape"});
  EXPECT_TRUE(e2e::WindowGone(kLoginTitle, 20'000));
  EXPECT_EQ(client_->WaitForExit(30'000), 0);
}

// The unique colours of a part of a window on the screen.
int ColoursIn(const std::string& window, int x, int y, int width, int height) {
  const std::string crop =
      std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y);
  return std::atoi(
      e2e::Run("import -window " + window + " -crop " + crop + " +repage -format %k info:- 2>/dev/null").c_str());
}

// The login window against the simulator: its captcha panel, empty at
// first, shows the server's picture (drawn in many colours) a few seconds
// after the window opens, read through WinINet with the session's cookie.
TEST_F(WineClient, TheLoginWindowShowsTheSimulatorsCaptcha) {
  Process simulator({JLZ_BACKOFFICE, "--port", "8700", "--captcha", "1234"});
  ASSERT_TRUE(simulator.ReadLine(10'000).has_value()) << "the simulator did not start";
  Start(kBin + "/jilanzhou.exe");
  const std::string window = e2e::WaitForWindow(kLoginTitle, 60'000);
  ASSERT_FALSE(window.empty()) << "no window titled " << kLoginTitle;
  // The panel's place in the client area (the design's 101, 87, 63 x 13).
  const auto panel = [&] { return ColoursIn(window, 101, 87, 63, 13); };
  const int before = panel();
  int after = before;
  for (int i = 0; i < 40 && after < 8; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    after = panel();
  }
  EXPECT_LE(before, 3) << "the panel was not empty at first";
  EXPECT_GE(after, 8) << "the panel shows no captcha (" << after << " colours)";
  e2e::TypeInto(window, {"mousemove --window " + window + " 5 5 click 1", "key Escape"});
  EXPECT_EQ(client_->WaitForExit(30'000), 0);
}

TEST_F(WineClient, WithoutADocumentTheLoginFailsSoftlyAndTheWindowStays) {
  // Wine's browser control navigates but never gives a document: the attach
  // finds none, the form is not filled, and the title read 5 s later is not
  // the back office's, so the login is reported as failed.
  Start(kBin + "/jilanzhou.exe");
  const std::string window = e2e::WaitForWindow(kLoginTitle, 60'000);
  ASSERT_FALSE(window.empty()) << "no window titled " << kLoginTitle;
  // As a user would: after the captcha has come (3 s after the window), and
  // with a moment for Wine to activate the clicked window before it takes keys.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  e2e::TypeInto(window, {"mousemove --window " + window + " 60 20 click 1", "sleep 0.5", "type jlzdemo", "key Tab",
                         "type 123456", "key Tab", "type 1234", "key Return"});
  // Every entry is there, so no immediate message: the result comes with the 5-second timer.
  EXPECT_TRUE(e2e::WaitForWindow(kMessageTitle, 3'000).empty()) << "a message before the result timer";
  const std::string box = e2e::WaitForWindow(kMessageTitle, 20'000);
  ASSERT_FALSE(box.empty()) << "no failed-login message";
  e2e::TypeInto(box, {"key Return"});
  EXPECT_TRUE(e2e::WindowGone(kMessageTitle, 20'000));
  EXPECT_FALSE(e2e::WaitForWindow(kLoginTitle, 1'000).empty()) << "the login window stays after a failed login";
}

// The visible untitled window whose client area is `width` pixels wide, or
// empty; the register window has no title.
std::string UntitledWindow(int width, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  do {
    std::istringstream found(e2e::Run("xdotool search --onlyvisible --name '^$' 2>/dev/null"));
    for (std::string window; found >> window;) {
      if (Number(e2e::Run("xdotool getwindowgeometry " + window), "Geometry: ") == width) return window;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  } while (std::chrono::steady_clock::now() < deadline);
  return {};
}

// Whether the untitled window `window` is no longer visible within `timeout_ms`.
bool UntitledWindowGone(const std::string& window, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  do {
    std::istringstream found(e2e::Run("xdotool search --onlyvisible --name '^$' 2>/dev/null"));
    bool visible = false;
    for (std::string each; found >> each;) visible = visible || each == window;
    if (!visible) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

TEST_F(WineClient, TheRegisterWindowIsModal) {
  Start(kBin + "/jilanzhou.exe");
  const std::string login = e2e::WaitForWindow(kLoginTitle, 60'000);
  ASSERT_FALSE(login.empty()) << "no window titled " << kLoginTitle;
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  // "注册" at (96, 113) opens the register window (261 x 226 outside) at its fixed place.
  e2e::TypeInto(login, {"mousemove --window " + login + " 132 129 click 1"});
  const std::string dialog = UntitledWindow(261 - 6, 20'000);
  ASSERT_FALSE(dialog.empty()) << "no register window";
  const std::string geometry = e2e::Run("xdotool getwindowgeometry " + dialog);
  EXPECT_NEAR(Number(geometry, "Position: "), 50 + 3, 4) << geometry;
  // While it is up the login window takes no input: "登陆" at (5, 113) does nothing.
  e2e::TypeInto(login, {"mousemove --window " + login + " 40 129 click 1"});
  EXPECT_TRUE(e2e::WaitForWindow(kMessageTitle, 3'000).empty()) << "the login window took a click";
  // Esc closes the register window, and the login window answers again.
  e2e::TypeInto(dialog, {"mousemove --window " + dialog + " 5 5 click 1", "sleep 0.5", "key Escape"});
  ASSERT_TRUE(UntitledWindowGone(dialog, 20'000)) << "the register window stayed";
  e2e::TypeInto(login, {"mousemove --window " + login + " 40 129 click 1"});
  const std::string box = e2e::WaitForWindow(kMessageTitle, 20'000);
  EXPECT_FALSE(box.empty()) << "the login window stayed disabled";
  if (!box.empty()) e2e::TypeInto(box, {"key Return"});
}

TEST_F(WineClient, ASkinLibraryWithoutItsEntryPointIsAFatalErrorWithExitCodeMinusOne) {
  // The program's folder comes first in the library search: a library there
  // under the skin library's name, but without its entry point, is fatal.
  const fs::path folder = fs::path(DriveC()) / ("jlz-fatal-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::copy_file(kBin + "/jilanzhou.exe", folder / "jilanzhou.exe", fs::copy_options::overwrite_existing);
  fs::copy_file(kBin + "/win32_check.exe", folder / "SkinH_EL.dll", fs::copy_options::overwrite_existing);
  Start((folder / "jilanzhou.exe").string());
  const std::string box = e2e::WaitForWindow(kErrorTitle, 60'000);
  ASSERT_FALSE(box.empty()) << "no fatal error box";
  e2e::TypeInto(box, {"key Return"});
  // ExitProcess(-1): the low byte of the code reaches the Linux side.
  EXPECT_EQ(client_->WaitForExit(30'000), 255);
  fs::remove_all(folder);
}

// The download as a user meets it: the installer (made by
// scripts/package-windows.sh) installs silently into Program Files with a
// Start-menu entry and an uninstaller; the installed client shows its login
// window and ends on Esc with 0; the uninstaller takes it all away again.
TEST_F(WineClient, TheInstallerInstallsAClientThatStartsAndAnUninstallerThatRemovesIt) {
  ASSERT_TRUE(fs::exists(JLZ_WIN64_INSTALLER)) << JLZ_WIN64_INSTALLER << " is missing: run scripts/package-windows.sh";
  const fs::path folder = fs::path(DriveC()) / "Program Files" / "Jilanzhou";
  const fs::path entry =
      fs::path(DriveC()) / "ProgramData/Microsoft/Windows/Start Menu/Programs" / "霁蓝舟建站用户端.lnk";
  fs::remove_all(folder);
  RunToEnd(JLZ_WIN64_INSTALLER, {"/S"}, 120);
  ASSERT_TRUE(fs::exists(folder / "jilanzhou.exe")) << "nothing installed in " << folder;
  EXPECT_TRUE(fs::exists(folder / "uninstall.exe"));
  EXPECT_TRUE(fs::exists(entry)) << "no Start-menu entry " << entry;

  Start((folder / "jilanzhou.exe").string());
  const std::string window = e2e::WaitForWindow(kLoginTitle, 60'000);
  ASSERT_FALSE(window.empty()) << "the installed client showed no login window";
  e2e::TypeInto(window, {"mousemove --window " + window + " 5 5 click 1", "key Escape"});
  EXPECT_TRUE(e2e::WindowGone(kLoginTitle, 20'000));
  EXPECT_EQ(client_->WaitForExit(30'000), 0);

  // The uninstaller runs from a copy of itself and returns at once.
  RunToEnd((folder / "uninstall.exe").string(), {"/S"}, 60);
  for (int i = 0; i < 300 && fs::exists(folder / "jilanzhou.exe"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_FALSE(fs::exists(folder / "jilanzhou.exe")) << "the uninstaller left the client";
  EXPECT_FALSE(fs::exists(entry)) << "the uninstaller left the Start-menu entry";
}

}  // namespace
}  // namespace jlz::wine
