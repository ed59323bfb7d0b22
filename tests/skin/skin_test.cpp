// The skin library's installation and the skin step, on the in-memory host,
// and the constant data they write.

#include "skin/skin.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "app/application.h"
#include "platform/sim/sim_host.h"
#include "resources/constant_data.h"

namespace jlz::skin {
namespace {

namespace fs = std::filesystem;

// What the library's entry point received.
struct AttachCall {
  // The path the entry point was given, copied at the call because the pointer need not outlive
  // it.
  std::string path;
  std::string password;
  // Tells a null password apart from an empty one, since password holds "" in both cases.
  bool password_null;
};
// Every call since SetUp cleared it; tests that make several passes clear it again so that each
// pass counts from zero.
std::vector<AttachCall> g_calls;

// Records each call and returns 1 whatever it was given.
int JLZ_WINAPI RecordAttach(const char* path, const char* password) {
  g_calls.push_back({path, password != nullptr ? password : "", password == nullptr});
  return 1;
}

// Reads the whole file; a path that cannot be opened yields no bytes rather than an error.
platform::Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return platform::Bytes(std::istreambuf_iterator<char>(in), {});
}

// Copies a constant record's bytes into Bytes so that EXPECT_EQ can compare them with a file's
// contents.
platform::Bytes Constant(const std::uint8_t* record) {
  const auto bytes = resources::RecordBytes(record);
  return {bytes.begin(), bytes.end()};
}

class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    // Each test gets a fresh host whose library of that name exports only the recording function,
    // so every attach lands in g_calls.
    host.ProvideLibrary("SkinH_EL.dll", {{"SkinH_Attach_Ex", reinterpret_cast<void*>(&RecordAttach)}});
  }
  // The sim host's system and temporary folders under its root, where the install and the skin
  // step write.
  fs::path System(const std::string& name) { return host.Root() / "system" / name; }
  fs::path Temp(const std::string& name) { return host.Root() / "temp" / name; }
  void WriteBytes(const fs::path& path, const platform::Bytes& bytes) { host.WriteFile(path.string(), bytes); }

  sim::SimHost host;
  // Declared after host, so it is constructed after the host it takes by reference.
  app::Application app{host};
};

TEST_F(SkinTest, AMissingLibraryIsWrittenWithItsConstantBytes) {
  InstallSkinLibrary();
  const platform::Bytes expected = Constant(resources::kSkinLibraryRecord);
  // Guards the comparisons: a record read as almost nothing would otherwise match an equally short
  // file.
  EXPECT_GT(expected.size(), 1000u);
  EXPECT_EQ(ReadAll(System("SkinH_EL.dll")), expected);
}

// A copy is reused only when it is the program's own library byte for byte:
// a copy cut short by a full disk, or an older version left by an upgrade,
// is written again. A directory at the name is left as it is.
TEST_F(SkinTest, ALibraryIsKeptOnlyWhenItIsTheProgramsOwn) {
  const platform::Bytes library = Constant(resources::kSkinLibraryRecord);
  platform::Bytes other_version = library;
  // Flipping one middle byte gives a copy of the same size, so a check on size alone would keep
  // it.
  other_version[other_version.size() / 2] ^= 0xFF;
  platform::Bytes longer = library;
  longer.push_back(0);
  struct Case {
    const char* what;
    platform::Bytes before;
    bool kept;
  };
  const Case cases[] = {
      {"the program's own", library, true},
      {"cut short", platform::Bytes(library.begin(), library.begin() + 4096), false},
      {"empty", {}, false},
      {"another version of the same size", other_version, false},
      {"one byte longer", longer, false},
      {"something else", {1, 2, 3}, false},
  };
  // A year back (<chrono> cannot be built with this code's character set).
  const fs::file_time_type::duration second(fs::file_time_type::period::den / fs::file_time_type::period::num);
  // The second holds den/num ticks, for example 1000000000 for a nanosecond clock; long_ago is 365
  // days of them before now.
  const auto long_ago = fs::file_time_type::clock::now() - second * 3600 * 24 * 365;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(System("SkinH_EL.dll"), c.before);
    // Backdating makes a rewrite visible: the time stays long_ago only when the install left the
    // file untouched.
    fs::last_write_time(System("SkinH_EL.dll"), long_ago);
    InstallSkinLibrary();
    EXPECT_EQ(ReadAll(System("SkinH_EL.dll")), library);
    EXPECT_EQ(fs::last_write_time(System("SkinH_EL.dll")) == long_ago, c.kept);
  }

  // The file is replaced by a directory of the same name, which the install must neither remove
  // nor write into.
  fs::remove(System("SkinH_EL.dll"));
  fs::create_directory(System("SkinH_EL.dll"));
  InstallSkinLibrary();
  EXPECT_TRUE(fs::is_directory(System("SkinH_EL.dll")));
}

TEST_F(SkinTest, DirectoriesGetExactlyOneSeparatorBeforeTheName) {
  for (const bool trailing : {true, false}) {
    SCOPED_TRACE(trailing);
    fs::remove(System("SkinH_EL.dll"));
    fs::remove(Temp("storm.she"));
    g_calls.clear();
    const std::string system = (host.Root() / "system").string();
    const std::string temp = (host.Root() / "temp").string();
    // Both with and without a trailing separator the join must give one "/", so ".../temp/" must
    // not yield ".../temp//storm.she".
    host.SetSystemDirectoryText(trailing ? system + "/" : system);
    host.SetTempDirectoryText(trailing ? temp + "/" : temp);
    InstallSkinLibrary();
    EXPECT_TRUE(fs::exists(System("SkinH_EL.dll")));
    ApplySkin(kProgramSkin);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].path, temp + "/storm.she");
    // The table is indexed from 0 and skin numbers from 1, so record 19 is skin 20, storm.
    EXPECT_EQ(ReadAll(Temp("storm.she")), Constant(resources::kSkinRecords[19]));
  }
}

// A refused folder is never replaced by the program's folder or the current
// one: nothing is written anywhere, and the program goes on unskinned.
TEST_F(SkinTest, RefusedFoldersWriteNothingAndTheProgramGoesOnUnskinned) {
  for (const bool system_refused : {true, false}) {
    SCOPED_TRACE(system_refused);
    // Empty text stands for a refused folder; each pass refuses exactly one of the two.
    host.SetSystemDirectoryText(system_refused ? "" : (host.Root() / "system").string());
    host.SetTempDirectoryText(system_refused ? (host.Root() / "temp").string() : "");
    // With the current folder set to the program folder, any fallback write would land there, and
    // that folder must stay empty.
    host.SetCurrentFolder(host.ProgramFolder());
    g_calls.clear();
    InstallSkinLibrary();
    ApplySkin(kProgramSkin);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(fs::exists(System("SkinH_EL.dll")), !system_refused);
    EXPECT_FALSE(fs::exists(Temp("storm.she")));
    EXPECT_TRUE(fs::is_empty(host.Root() / "program"));
    // Leaves the next pass without a library.
    fs::remove(System("SkinH_EL.dll"));
  }
}

TEST_F(SkinTest, AnExistingSkinFileIsNeitherComparedNorRewritten) {
  InstallSkinLibrary();
  // Three bytes that are no skin at all; staying unchanged shows that the file's existence alone
  // decides.
  WriteBytes(Temp("storm.she"), {'o', 'l', 'd'});
  ApplySkin(kProgramSkin);
  EXPECT_EQ(ReadAll(Temp("storm.she")), (platform::Bytes{'o', 'l', 'd'}));
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].path, Temp("storm.she").string());
}

TEST_F(SkinTest, SkinNumbersOutsideTheTableSelectTheFirstRow) {
  InstallSkinLibrary();
  struct Case {
    int number;
    const char* name;
  };
  // 0, -5 and 24 lie outside 1 to 23 and fall back to row 1, aero; 23 is the last row, xmp.
  const Case cases[] = {{0, "aero"}, {-5, "aero"},   {24, "aero"},  {1, "aero"},
                        {2, "asus"}, {13, "itunes"}, {20, "storm"}, {23, "xmp"}};
  for (const Case& c : cases) {
    g_calls.clear();
    ApplySkin(c.number);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].path, Temp(std::string(c.name) + ".she").string()) << c.number;
  }
}

TEST_F(SkinTest, AGivenExistingFileIsUsedAsItIsAndTheMissingPasswordIsEmptyText) {
  InstallSkinLibrary();
  WriteBytes(host.Root() / "elsewhere" / "my.skin.txt", {'x'});
  std::string file = (host.Root() / "elsewhere" / "my.skin.txt").string();
  // The given file exists, so its path goes to the entry point unchanged, and the absent password
  // arrives as "" rather than null.
  ApplySkin(3, &file);
  const std::string missing_file_given = (host.Root() / "nowhere.she").string();
  std::string replaced = missing_file_given;
  const std::string password = "secret";
  // This given path names no file, so it is overwritten with the temporary copy of skin 3, black,
  // and nothing is written at the given path.
  ApplySkin(3, &replaced, &password);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].path, file);
  EXPECT_FALSE(g_calls[0].password_null);
  EXPECT_EQ(g_calls[0].password, "");
  EXPECT_EQ(replaced, Temp("black.she").string());
  EXPECT_EQ(g_calls[1].path, replaced);
  EXPECT_EQ(g_calls[1].password, "secret");
  EXPECT_FALSE(fs::exists(host.Root() / "nowhere.she"));
}

TEST(SkinFatal, ALibraryWithoutTheEntryPointStopsTheProgramBeforeTheWindowShows) {
  {
    sim::SimHost host;
    // The empty export list makes the lookup of the entry point fail while the load itself
    // succeeds.
    host.ProvideLibrary("SkinH_EL.dll", {});  // but without the entry point
    app::Application app(host);
    platform::WindowDesign login{.name = "Login", .width = 177, .height = 174};
    login.on_create = [](platform::Window&) { ApplySkin(kProgramSkin); };
    bool shown_at_fatal = true;
    // Samples the window's visibility while the box is up, proving that the error comes before the
    // window shows.
    host.DuringNextMessageBox([&] { shown_at_fatal = host.FindWindow("Login")->visible; });
    try {
      // Run installs the library first and then creates the login window, whose creation handler
      // applies the skin.
      app.Run({.before_first_window = InstallSkinLibrary, .first_window = &login});
      ADD_FAILURE() << "the program went on";
    } catch (const sim::ProcessExit& exit) {
      EXPECT_EQ(exit.code, -1);
    }
    ASSERT_EQ(host.MessageBoxes().size(), 1u);
    EXPECT_EQ(host.MessageBoxes()[0].title, "错误");
    EXPECT_EQ(host.MessageBoxes()[0].text,
              "运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件“SkinH_EL.dll”中的输出命令“SkinH_Attach_Ex”\r\n");
    EXPECT_FALSE(shown_at_fatal);
  }
}

// A library that cannot be loaded at all (its write was refused, something
// else lies at its name) costs the skin, not the program.
TEST(SkinFatal, ALibraryThatCannotBeLoadedLeavesTheProgramUnskinned) {
  // No library is provided here, so loading it fails and the skin step is skipped.
  sim::SimHost host;
  app::Application app(host);
  platform::WindowDesign login{.name = "Login", .width = 177, .height = 174, .escape_closes = true};
  login.on_create = [](platform::Window&) { ApplySkin(kProgramSkin); };
  bool shown = false;
  // Checks that the window is shown and then closes it, which lets Run return 0.
  host.Then([&] {
    shown = host.FindWindow("Login")->visible;
    host.CloseBox(*host.FindWindow("Login"));
  });
  EXPECT_EQ(app.Run({.before_first_window = InstallSkinLibrary, .first_window = &login}), 0);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(host.MessageBoxes().empty());
}

TEST(ConstantData, SkinsAndIconHaveTheirFormats) {
  // The 23 skin records, named by SkinName with numbers 1 to 23.
  for (int i = 0; i < 23; ++i) {
    const auto skin = resources::RecordBytes(resources::kSkinRecords[i]);
    ASSERT_GE(skin.size(), 10u) << SkinName(i + 1);
    EXPECT_EQ(std::string(skin.begin(), skin.begin() + 4), ".SHE") << SkinName(i + 1);
    // The text after the first ten bytes must name its own skin.
    const std::string css(skin.begin() + 10, skin.end());
    EXPECT_NE(css.find("skin: " + std::string(SkinName(i + 1))), std::string::npos);
  }
  const auto ico = resources::RecordBytes(resources::kIconRecord);
  // A six-byte header plus five sixteen-byte directory entries.
  ASSERT_GE(ico.size(), 6u + 5 * 16);
  EXPECT_EQ(ico[2], 1);  // an icon, not a cursor
  EXPECT_EQ(ico[4], 5);  // five images
  const int sizes[] = {128, 64, 48, 32, 16};
  for (int i = 0; i < 5; ++i) {
    // Entry i starts at 6 + 16 * i.
    const auto* entry = &ico[6 + 16 * i];
    EXPECT_EQ(entry[0], sizes[i]);
    EXPECT_EQ(entry[6], 32);  // bits per pixel
    // The image's offset, a little-endian 32-bit value in bytes 12 to 15 of the entry.
    const std::uint32_t offset = entry[12] | entry[13] << 8 | entry[14] << 16 | entry[15] << 24;
    // Keeps the read at offset + 4 inside the data.
    ASSERT_LT(offset + 16u, ico.size());
    // The byte four into the image's data must repeat the entry's width.
    EXPECT_EQ(ico[offset + 4], sizes[i] & 0xFF);  // the image's own header agrees
  }
}

}  // namespace
}  // namespace jlz::skin
