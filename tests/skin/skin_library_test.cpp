// Our skin library on a real display: every skin we ship applies, and no
// malformed skin file can crash it or apply anything.

#include <dlfcn.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "resources/constant_data.h"

namespace {

namespace fs = std::filesystem;
using AttachSkin = int (*)(const char*, const char*);

class SkinLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here fails each test: a run without a display must not pass silently.
    static const bool display = gtk_init_check(nullptr, nullptr);
    ASSERT_TRUE(display) << "needs a display (run under xvfb-run)";
    if (library_ == nullptr) library_ = dlopen(JLZ_SKIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    attach_ = reinterpret_cast<AttachSkin>(dlsym(library_, "SkinH_Attach_Ex"));
    ASSERT_NE(attach_, nullptr);
    folder_ = fs::temp_directory_path() / ("jlz-skin-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  static std::string Skin(std::uint16_t version, const std::string& css, std::int64_t length_delta = 0) {
    std::string bytes = ".SHE";
    bytes += static_cast<char>(version & 0xFF);
    bytes += static_cast<char>(version >> 8);
    const auto length = static_cast<std::uint32_t>(static_cast<std::int64_t>(css.size()) + length_delta);
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((length >> (8 * i)) & 0xFF);
    return bytes + css;
  }
  enum class Kind { Window, MessageBox, StockDialog };
  // The background colour GTK now resolves for a window or a message box of
  // the program (marked as its own, as the host marks them), or for one of
  // GTK's stock dialogs, which the program does not mark.
  static std::string WindowBackground(Kind kind = Kind::Window) {
    GtkWidget* window = nullptr;
    switch (kind) {
      case Kind::Window: window = gtk_window_new(GTK_WINDOW_TOPLEVEL); break;
      case Kind::MessageBox:
        window = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", "text");
        break;
      case Kind::StockDialog:
        window = gtk_file_chooser_dialog_new("save", nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                             GTK_RESPONSE_CANCEL, nullptr);
        break;
    }
    if (kind != Kind::StockDialog) gtk_style_context_add_class(gtk_widget_get_style_context(window), "jlz-window");
    GdkRGBA colour;
    GtkStyleContext* style = gtk_widget_get_style_context(window);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_get_background_color(style, GTK_STATE_FLAG_NORMAL, &colour);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_destroy(window);
    char text[32];
    std::snprintf(text, sizeof text, "%02x%02x%02x", int(colour.red * 255 + 0.5), int(colour.green * 255 + 0.5),
                  int(colour.blue * 255 + 0.5));
    return text;
  }

  static void* library_;
  static AttachSkin attach_;
  fs::path folder_;
};

void* SkinLibrary::library_ = nullptr;
AttachSkin SkinLibrary::attach_ = nullptr;

TEST_F(SkinLibrary, EveryShippedSkinApplies) {
  for (int i = 0; i < 23; ++i) {
    const auto bytes = jlz::resources::RecordBytes(jlz::resources::kSkinRecords[i]);
    const std::string path = Write("skin" + std::to_string(i) + ".she", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(attach_(path.c_str(), ""), 1) << "skin " << i + 1;
  }
}

TEST_F(SkinLibrary, ASkinChangesHowWindowsAreDrawn) {
  ASSERT_EQ(attach_(Write("red.she", Skin(1, "window { background-color: #ff0000; }")).c_str(), ""), 1);
  EXPECT_EQ(WindowBackground(), "ff0000");
  // The shipped skins draw message boxes too, so their text stays readable.
  const auto storm = jlz::resources::RecordBytes(jlz::resources::kSkinRecords[19]);
  ASSERT_EQ(attach_(Write("storm.she", std::string(storm.begin(), storm.end())).c_str(), ""), 1);
  EXPECT_EQ(WindowBackground(), "2f3b48");
  EXPECT_EQ(WindowBackground(Kind::MessageBox), "2f3b48");
  // GTK's stock dialogs keep the desktop theme, whose text colours go with
  // its own backgrounds: the skin's dark background under the theme's dark
  // sidebar text would be unreadable.
  EXPECT_NE(WindowBackground(Kind::StockDialog), "2f3b48");
  const std::string unskinned = WindowBackground(Kind::StockDialog);
  ASSERT_EQ(attach_(Write("blue.she", Skin(1, "window { background-color: #0000ff; }")).c_str(), ""), 1);
  EXPECT_EQ(WindowBackground(), "0000ff");  // the later skin replaces the earlier
  EXPECT_EQ(WindowBackground(Kind::StockDialog), unskinned);
}

TEST_F(SkinLibrary, MalformedFilesApplyNothingAndNeverCrash) {
  ASSERT_EQ(attach_(Write("green.she", Skin(1, "window { background-color: #00ff00; }")).c_str(), ""), 1);
  const std::string good_css = "window { background-color: #123456; }";
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"magic only", ".SHE"},
      {"truncated header", Skin(1, good_css).substr(0, 8)},
      {"wrong magic", "XSHE" + Skin(1, good_css).substr(4)},
      {"wrong version", Skin(2, good_css)},
      {"length too long", Skin(1, good_css, 1)},
      {"length too short", Skin(1, good_css, -1)},
      {"huge declared length", Skin(1, good_css, 0x7FFFFFF0)},
      {"truncated body", Skin(1, good_css).substr(0, 20)},
      {"invalid UTF-8", Skin(1, "window { background-color: #123456; } \xff\xfe")},
      {"NUL inside", Skin(1, std::string("window {\0} ", 11))},
      {"not a stylesheet", Skin(1, "window { background-color: ")},
      {"random bytes", std::string("\x2e\x53\x48\x45\x01\x00\xff\xff\xff\xff\x00\x01", 12)},
      // 57 bytes that make GTK's own CSS parser read past its buffer.
      {"ends inside a comment", Skin(1, "window { color: #000000; }\n/* never closed ....")},
  };
  int refused = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int applied = attach_(Write("bad.she", c.bytes).c_str(), "pw");
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(WindowBackground(), "00ff00");
    refused += applied == 0 ? 1 : 0;
  }
  // A row of the reliability table (scripts/reliability.sh).
  RecordProperty("fault", "malformed skin file (header, length, encoding, unclosed comment ...)");
  RecordProperty("bound", "refused before GTK's parser; the skin in place stays");
  RecordProperty("measured",
                 std::to_string(refused) + " of " + std::to_string(std::size(cases)) + " refused, no crash");
  EXPECT_EQ(attach_((folder_ / "missing.she").c_str(), ""), 0);
  EXPECT_EQ(attach_(folder_.c_str(), ""), 0);  // a directory
  EXPECT_EQ(attach_(nullptr, nullptr), 0);
  EXPECT_EQ(attach_("", nullptr), 0);
  EXPECT_EQ(attach_(Write("big.she", Skin(1, std::string(5 * 1024 * 1024, ' '))).c_str(), ""), 0);
  EXPECT_EQ(WindowBackground(), "00ff00");
}

// What lies at the skin file's name other than a plain file is not read: a
// FIFO would hold the program before its first window, a link may point
// anywhere.
TEST_F(SkinLibrary, OnlyAPlainFileIsRead) {
  const std::string good = Write("good.she", Skin(1, "window { background-color: #0000ff; }"));
  const fs::path fifo = folder_ / "fifo.she";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path link = folder_ / "link.she";
  fs::create_symlink(good, link);
  for (const fs::path& planted : {fifo, link}) {
    const gint64 start = g_get_monotonic_time();
    EXPECT_EQ(attach_(planted.c_str(), ""), 0) << planted;
    EXPECT_LT(g_get_monotonic_time() - start, G_USEC_PER_SEC) << planted;
  }
  EXPECT_EQ(attach_(good.c_str(), ""), 1);
}

}  // namespace
