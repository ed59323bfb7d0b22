// Our skin library for Windows under Wine and Xvfb, judged where a user
// looks: the screen. The program's windows, opened from their designs with
// the skin attached (win32_skin_shots.exe reads their client areas from the
// screen), and the real client's login window and message box (read from
// the X server) must show the skin's colours, taken from the palette the
// skin file was made from: the window's background, every button's
// gradient face and border, every group box's frame and caption, every tab
// control's header and frame, every edit box's frame and background.
// And where the system folder takes no file, the client writes the library
// into the user's own folder and loads it from there.

#include <unistd.h>

#include <cstdlib>
#include <iterator>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "account/login_window.h"
#include "account/register_window.h"
#include "case_support.h"
#include "console/console_window.h"
#include "console/remittance_window.h"
#include "e2e/process.h"
#include "wine_support.h"

namespace jlz::wine {
namespace {

namespace fs = std::filesystem;
using conformance::Pixels;
using platform::ControlKind;
using platform::Rect;
using platform::WindowDesign;

const std::string kBin = JLZ_WIN64_BIN;
const char kSkinName[] = "storm";
const char kTitle[] = "霁蓝舟建站用户端";

// The colours of one skin as resources/skins/palettes.txt gives them.
using Palette = std::map<std::string, std::uint32_t>;

Palette PaletteOf(const std::string& name) {
  std::ifstream in(JLZ_SKIN_PALETTES);
  Palette palette;
  for (std::string line; std::getline(in, line) && palette.empty();) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first != name) continue;
    for (std::string entry; words >> entry;) {
      const size_t equals = entry.find("=#");
      if (equals != std::string::npos)
        palette[entry.substr(0, equals)] = std::stoul(entry.substr(equals + 2), nullptr, 16);
    }
  }
  return palette;
}

// A binary PPM picture (P6, 8 bits) as 0xRRGGBB row by row; empty when unreadable.
Pixels ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255 || width <= 0 || height <= 0 ||
      width > 4096 || height > 4096) {
    return {};
  }
  in.get();
  Pixels pixels{width, height, std::vector<std::uint32_t>(static_cast<size_t>(width) * height)};
  for (std::uint32_t& pixel : pixels.rgb) {
    unsigned char rgb[3];
    if (!in.read(reinterpret_cast<char*>(rgb), 3)) return {};
    pixel = static_cast<std::uint32_t>(rgb[0]) << 16 | rgb[1] << 8 | rgb[2];
  }
  return pixels;
}

int Channel(std::uint32_t colour, int shift) {
  return static_cast<int>((colour >> shift) & 0xFF);
}

// The largest difference of one channel.
int Distance(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8) most = std::max(most, std::abs(Channel(a, shift) - Channel(b, shift)));
  return most;
}

std::string Hex(std::uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", colour);
  return text;
}

class Judge {
 public:
  Judge(const Pixels& pixels, const Palette& palette, std::string window)
      : pixels_(pixels), palette_(palette), window_(std::move(window)) {}

  // The colour at (x, y) is `name`'s (or one of `names`).
  void Is(int x, int y, std::initializer_list<const char*> names, const std::string& what) {
    const std::uint32_t found = At(x, y);
    for (const char* name : names) {
      if (found == palette_.at(name)) return;
    }
    Fail(what + " at (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + Hex(found) + ", not the skin's " +
         *names.begin() + " " + Hex(palette_.at(*names.begin())));
  }

  // A button's face: its gradient from button_top to button_bottom, read near
  // its top and its bottom edge, in its border's colour around.
  void ButtonFace(const Rect& place, const std::string& what) {
    const std::uint32_t top = palette_.at("button_top"), bottom = palette_.at("button_bottom");
    const std::uint32_t upper = At(place.left + 4, place.top + 2);
    const std::uint32_t lower = At(place.left + 4, place.top + place.height - 3);
    const bool gradient = Distance(upper, top) < Distance(upper, bottom) &&
                          Distance(lower, bottom) < Distance(lower, top) && Distance(upper, top) <= 24 &&
                          Distance(lower, bottom) <= 24;
    if (!gradient)
      Fail(what + "'s face runs " + Hex(upper) + " to " + Hex(lower) + ", not " + Hex(top) + " to " + Hex(bottom));
    Is(place.left + place.width / 2, place.top, {"border", "accent"}, what + "'s border");
  }

  // Some pixel of `area` close to `name`'s colour: text drawn in it.
  void HasInk(const Rect& area, const char* name, const std::string& what) {
    const std::uint32_t wanted = palette_.at(name);
    for (int y = area.top; y < area.top + area.height; ++y) {
      for (int x = area.left; x < area.left + area.width; ++x) {
        if (Distance(At(x, y), wanted) <= 40) return;
      }
    }
    Fail(what + " shows no ink in the skin's " + name + " " + Hex(wanted));
  }

  void Fail(const std::string& failure) { failures_.push_back(window_ + ": " + failure); }
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  std::uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixels_.width || y >= pixels_.height) return 0xFFFFFFFF;
    return pixels_.At(x, y);
  }
  const Pixels& pixels_;
  const Palette& palette_;
  std::string window_;
  std::vector<std::string> failures_;
};

// Whether control `index` shows: visible, and on no tab page but the first of its page control.
bool Shows(const WindowDesign& design, int index) {
  if (!design.controls[index].visible) return false;
  const int page = conformance::PageOf(design, index);
  if (page < 0) return true;
  for (int i = 0; i < page; ++i) {
    if (design.controls[i].kind == ControlKind::TabPage && design.controls[i].parent == design.controls[page].parent)
      return false;
  }
  return true;
}

// Every skinned control of the design, judged on the picture of its window.
std::vector<std::string> JudgeWindow(const Pixels& pixels, const WindowDesign& design, const Palette& palette,
                                     const std::string& name) {
  Judge judge(pixels, palette, name);
  if (pixels.width == 0) {
    judge.Fail("no picture");
    return judge.failures();
  }
  if (conformance::Background(pixels) != palette.at("bg"))
    judge.Fail("the background is " + Hex(conformance::Background(pixels)));
  for (int i = 0; i < static_cast<int>(design.controls.size()); ++i) {
    if (!Shows(design, i)) continue;
    const Rect p = conformance::DesignedPlace(design, i);
    const std::string what = design.controls[i].name;
    const int middle = p.top + p.height / 2;
    switch (design.controls[i].kind) {
      case ControlKind::Button: judge.ButtonFace(p, what); break;
      case ControlKind::GroupBox:
        judge.Is(p.left, middle, {"border"}, what + "'s frame");
        if (!design.controls[i].caption.empty())
          judge.HasInk({p.left + 7, p.top, 40, 14}, "accent", what + "'s caption");
        break;
      case ControlKind::PageControl:
        judge.Is(p.left + p.width - 3, p.top + 3, {"menu_bg"}, what + "'s header");
        judge.Is(p.left, middle, {"border"}, what + "'s frame");
        judge.HasInk({p.left + 2, p.top, 60, 20}, "accent", what + "'s chosen tab");
        break;
      case ControlKind::Edit:
        judge.Is(p.left, middle, {"border"}, what + "'s frame");
        judge.Is(p.left + p.width - 2, middle, {"entry_bg"}, what + "'s background");
        break;
      default: break;
    }
  }
  return judge.failures();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

class WineSkin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(EnsurePrefix()) << "cannot create the Wine prefix " << JLZ_WINE_PREFIX; }
  static void TearDownTestSuite() { e2e::Run("WINEPREFIX='" JLZ_WINE_PREFIX "' timeout 30 " JLZ_WINESERVER " -k"); }
  void SetUp() override {
    palette_ = PaletteOf(kSkinName);
    ASSERT_FALSE(palette_.empty()) << "no palette " << kSkinName << " in " << JLZ_SKIN_PALETTES;
    shots_ = fs::path(JLZ_SHOTS);
    fs::create_directories(shots_);
  }
  Palette palette_;
  fs::path shots_;
};

TEST_F(WineSkin, EveryProgramWindowAndTheMessageBoxShowTheSkinsColours) {
  const fs::path folder = fs::temp_directory_path() / ("jlz-skin-shots-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string output = RunToEnd(
      kBin + "/win32_skin_shots.exe",
      {WindowsPath(JLZ_WIN64_SKIN_LIBRARY), WindowsPath(JLZ_WIN64_SKINS "/storm.she"), WindowsPath(folder)}, 120);
  ASSERT_NE(output.find("attached 1"), std::string::npos) << output;
  struct Shown {
    const char* name;
    const WindowDesign& (*design)();
  };
  const Shown windows[] = {{"login", account::LoginWindow},
                           {"register", account::RegisterWindow},
                           {"console", console::ConsoleWindow},
                           {"remittance", console::RemittanceWindow}};
  std::vector<std::string> failures;
  for (const Shown& w : windows) {
    const fs::path picture = folder / (std::string(w.name) + ".ppm");
    const auto found = JudgeWindow(ReadPpm(picture), w.design(), palette_, w.name);
    failures.insert(failures.end(), found.begin(), found.end());
    e2e::Run("convert " + picture.string() + " " + (shots_ / ("wine-skin-" + std::string(w.name) + ".png")).string());
  }
  // The message box: its background and its OK button.
  const Pixels box = ReadPpm((folder / "message-box.ppm").string());
  Judge judge(box, palette_, "message box");
  int left = 0, top = 0, width = 0, height = 0;
  const size_t at = output.find("button ");
  ASSERT_NE(at, std::string::npos) << output;
  std::istringstream(output.substr(at + 7)) >> left >> top >> width >> height;
  if (box.width == 0 || conformance::Background(box) != palette_.at("bg"))
    judge.Fail("the background is not the skin's");
  if (width > 8 && height > 6) judge.ButtonFace({left, top, width, height}, "OK");
  failures.insert(failures.end(), judge.failures().begin(), judge.failures().end());
  e2e::Run("convert " + (folder / "message-box.ppm").string() + " " + (shots_ / "wine-skin-message-box.png").string());
  EXPECT_TRUE(failures.empty()) << Joined(failures) << output;
  fs::remove_all(folder);
}

// A folder that takes no new file from anyone, root included (the
// immutable attribute), while the guard lives.
class ClosedFolder {
 public:
  explicit ClosedFolder(fs::path folder) : folder_(std::move(folder)) {
    closed_ = std::system(("chattr +i '" + folder_.string() + "' 2>/dev/null").c_str()) == 0;
  }
  ~ClosedFolder() {
    if (closed_) std::system(("chattr -i '" + folder_.string() + "'").c_str());
  }
  ClosedFolder(const ClosedFolder&) = delete;
  ClosedFolder& operator=(const ClosedFolder&) = delete;
  bool closed() const { return closed_; }

 private:
  fs::path folder_;
  bool closed_ = false;
};

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(WineSkin, WhereTheSystemFolderTakesNoFileTheClientSkinsFromALibraryInTheUsersOwnFolder) {
  const fs::path system = fs::path(DriveC()) / "windows" / "system32";
  fs::remove(system / "SkinH_EL.dll");
  for (const auto& user : fs::directory_iterator(DriveC() + "/users")) {
    fs::remove(user.path() / "AppData" / "Local" / "Jilanzhou" / "SkinH_EL.dll");
  }
  ASSERT_FALSE(fs::exists(fs::path(kBin) / "SkinH_EL.dll")) << "a library beside the program would be loaded first";
  ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display: run under xvfb-run";
  const ClosedFolder closed(system);
  ASSERT_TRUE(closed.closed()) << "cannot make " << system << " immutable (chattr +i)";
  e2e::Process client(Command(kBin + "/jilanzhou.exe", {}), Environment());
  ASSERT_FALSE(e2e::WaitForWindow(kTitle, 60'000).empty()) << "no login window";
  // The skin shows, so the library was loaded: the only copy is the one
  // written. Wine may map the window anew as it settles: it is looked up
  // again for each try.
  const fs::path picture = shots_ / "wine-skin-login-per-user.ppm";
  fs::remove(picture);
  std::string window;
  for (int attempt = 0; attempt < 5 && !fs::exists(picture); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    window = e2e::WaitForWindow(kTitle, 10'000);
    fs::remove(picture);
    e2e::Run("import -window " + window + " -depth 8 ppm:" + picture.string() + " 2>/dev/null || rm -f " +
             picture.string());
  }
  const auto failures = JudgeWindow(ReadPpm(picture.string()), account::LoginWindow(), palette_, "login");
  EXPECT_TRUE(failures.empty()) << Joined(failures);
  EXPECT_FALSE(fs::exists(system / "SkinH_EL.dll"));
  int copies = 0;
  for (const auto& user : fs::directory_iterator(DriveC() + "/users")) {
    const fs::path copy = user.path() / "AppData" / "Local" / "Jilanzhou" / "SkinH_EL.dll";
    if (!fs::exists(copy)) continue;
    ++copies;
    EXPECT_EQ(Bytes(copy), Bytes(JLZ_WIN64_SKIN_LIBRARY)) << copy << " is not the program's library";
  }
  EXPECT_EQ(copies, 1) << "the library in the user's local application data";
  EXPECT_FALSE(fs::exists(fs::path(kBin) / "SkinH_EL.dll")) << "written beside the program";
  e2e::TypeInto(window, {"mousemove --window " + window + " 5 5 click 1", "key Escape"});
  EXPECT_EQ(client.WaitForExit(30'000), 0);
}

// Wine drawing the windows' frames itself, as Windows does, instead of
// leaving them to a window manager, while the guard lives.
class WineDrawsFrames {
 public:
  WineDrawsFrames() { Set(" add 'HKCU\\Software\\Wine\\X11 Driver' /v Decorated /t REG_SZ /d N /f"); }
  ~WineDrawsFrames() { Set(" delete 'HKCU\\Software\\Wine\\X11 Driver' /v Decorated /f"); }
  WineDrawsFrames(const WineDrawsFrames&) = delete;
  WineDrawsFrames& operator=(const WineDrawsFrames&) = delete;

 private:
  static void Set(const std::string& change) {
    std::string command = "env";
    for (const auto& [name, value] : Environment()) command += " " + name + "='" + value + "'";
    e2e::Run(command + " timeout 60 " JLZ_WINE " reg" + change + " >/dev/null 2>&1");
    e2e::Run("WINEPREFIX='" JLZ_WINE_PREFIX "' timeout 30 " JLZ_WINESERVER " -w");
  }
};

// The window titled `title` read whole from the X server, frame and all; looked up
// again for each try, as Wine may map a window anew while it settles.
Pixels ShootWhole(const std::string& title, const fs::path& picture) {
  Pixels pixels;
  for (int attempt = 0; attempt < 5 && pixels.width == 0; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const std::string window = e2e::WaitForWindow(title, 10'000);
    fs::remove(picture);
    e2e::Run("import -window " + window + " -depth 8 ppm:" + picture.string() + " 2>/dev/null");
    pixels = ReadPpm(picture.string());
  }
  return pixels;
}

// A frame as the skin draws it: a one-pixel outline in the border colour,
// the caption as a button's gradient with the title in the button's text
// colour, and the client area's background below.
enum class Titled { No, Yes };

std::vector<std::string> JudgeFrame(const Pixels& pixels, const Palette& palette, const std::string& name,
                                    Titled titled = Titled::Yes) {
  Judge judge(pixels, palette, name);
  if (pixels.width < 40 || pixels.height < 40) {
    judge.Fail("no picture of the whole window");
    return judge.failures();
  }
  judge.Is(0, pixels.height / 2, {"border"}, "the left outline");
  judge.Is(pixels.width - 1, pixels.height / 2, {"border"}, "the right outline");
  judge.Is(pixels.width / 2, pixels.height - 1, {"border"}, "the bottom outline");
  // The caption's rows, read at its right where neither title nor close mark stands.
  judge.ButtonFace({pixels.width - 34, 0, 8, 20}, "the caption");
  if (titled == Titled::Yes) judge.HasInk({6, 4, 60, 14}, "button_fg", "the title");
  if (conformance::Background(pixels) != palette.at("bg")) judge.Fail("the background is not the skin's");
  return judge.failures();
}

TEST_F(WineSkin, WhereWineDrawsTheFramesTheLoginWindowsAndTheMessageBoxsFramesAreTheSkins) {
  ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display: run under xvfb-run";
  const WineDrawsFrames frames;
  e2e::Process client(Command(kBin + "/jilanzhou.exe", {}), Environment());
  ASSERT_FALSE(e2e::WaitForWindow(kTitle, 60'000).empty()) << "no login window";
  std::vector<std::string> failures =
      JudgeFrame(ShootWhole(kTitle, shots_ / "wine-skin-login-frame.ppm"), palette_, "login");
  // Enter presses the default button; with no account typed a message box says so.
  const std::string window = e2e::WaitForWindow(kTitle, 10'000);
  e2e::TypeInto(window, {"mousemove --window " + window + " 60 40 click 1", "sleep 0.3", "key Return"});
  ASSERT_FALSE(e2e::WaitForWindow("信息：", 20'000).empty()) << "no message box";
  const auto box =
      JudgeFrame(ShootWhole("信息：", shots_ / "wine-skin-message-box-frame.ppm"), palette_, "message box");
  failures.insert(failures.end(), box.begin(), box.end());
  EXPECT_TRUE(failures.empty()) << Joined(failures);
  e2e::TypeInto(e2e::WaitForWindow("信息：", 10'000), {"key Return"});
  EXPECT_TRUE(e2e::WindowGone("信息：", 20'000));
  e2e::TypeInto(window, {"mousemove --window " + window + " 60 40 click 1", "key Escape"});
  EXPECT_EQ(client.WaitForExit(30'000), 0);
}

TEST_F(WineSkin, WhereWineDrawsTheFramesEveryProgramWindowsFrameIsTheSkinsAndTheMenuBarTheSystems) {
  const WineDrawsFrames frames;
  const fs::path folder = fs::temp_directory_path() / ("jlz-skin-frames-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string output = RunToEnd(
      kBin + "/win32_skin_shots.exe",
      {WindowsPath(JLZ_WIN64_SKIN_LIBRARY), WindowsPath(JLZ_WIN64_SKINS "/storm.she"), WindowsPath(folder)}, 120);
  ASSERT_NE(output.find("attached 1"), std::string::npos) << output;
  const std::pair<const char*, Titled> windows[] = {
      {"login", Titled::Yes}, {"register", Titled::No}, {"console", Titled::Yes}, {"remittance", Titled::No}};
  std::vector<std::string> failures;
  for (const auto& [name, titled] : windows) {
    const fs::path picture = folder / (std::string(name) + "-whole.ppm");
    const Pixels pixels = ReadPpm(picture.string());
    const auto found = JudgeFrame(pixels, palette_, name, titled);
    failures.insert(failures.end(), found.begin(), found.end());
    e2e::Run("convert " + picture.string() + " " +
             (shots_ / ("wine-skin-" + std::string(name) + "-whole.png")).string());
    if (std::string(name) != "console" || pixels.width == 0) continue;
    // The console's menu bar, just above its client area, keeps the system's colours.
    const size_t at = output.find("frame console-whole ");
    ASSERT_NE(at, std::string::npos) << output;
    const int client_top = std::atoi(output.c_str() + at + 20);
    const std::uint32_t menu = pixels.At(pixels.width - 12, std::max(0, client_top - 4));
    if (Distance(menu, palette_.at("menu_bg")) <= 40 || Distance(menu, palette_.at("button_bottom")) <= 40) {
      failures.push_back("console: the menu bar was painted over (" + Hex(menu) + ")");
    }
  }
  EXPECT_TRUE(failures.empty()) << Joined(failures) << output;
  fs::remove_all(folder);
}

}  // namespace
}  // namespace jlz::wine
