// Files, folders and libraries as this host defines them: a private system
// directory, a per-user temporary directory, writing and existence, and
// library loading in the program folder, system directory, standard order.

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "gtk_test_support.h"
#include "platform/gtk/environment.h"

namespace jlz::gtk::testing {
namespace {

namespace fs = std::filesystem;

// The tests' system directory lies in the build tree, not in the user's own
// data folder; GLib reads the variable once, before the first test.
const bool kDataInBuildTree = setenv("XDG_DATA_HOME", JLZ_GTK_TEST_DATA, 1) == 0;

class SystemTest : public HostTest {};

TEST_F(SystemTest, FoldersAreThisUsersOwn) {
  ASSERT_TRUE(kDataInBuildTree);
  EXPECT_EQ(host->SystemDirectory(), std::string(JLZ_GTK_TEST_DATA) + "/jilanzhou/system");
  for (const std::string& folder : {host->SystemDirectory(), host->TempDirectory()}) {
    ASSERT_FALSE(folder.empty());
    struct stat info {};
    ASSERT_EQ(lstat(folder.c_str(), &info), 0) << folder;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
    EXPECT_EQ(info.st_uid, getuid()) << folder;
    EXPECT_EQ(info.st_mode & 077, 0u) << folder;
  }
  EXPECT_NE(host->SystemDirectory().back(), '/');  // as GetSystemDirectoryA gives it
  EXPECT_EQ(host->TempDirectory().back(), '/');    // as GetTempPathA gives it
  EXPECT_EQ(host->ProgramFolder(), fs::canonical("/proc/self/exe").parent_path().string() + "/");
}

TEST_F(SystemTest, SystemDirectoryOpenToOthersIsClosedAgain) {
  const std::string folder = host->SystemDirectory();
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  EXPECT_EQ(host->SystemDirectory(), folder);
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u);
}

// Every component of the system directory's path is checked: the program's
// own two must be real directories, and a folder on the way must be closed
// to other users unless sticky. A refused folder is empty, never another.
TEST_F(SystemTest, FoldersWithALinkOrAnOpenFolderOnTheWayAreRefused) {
  const fs::path data = JLZ_GTK_TEST_DATA;
  const fs::path elsewhere = data.parent_path() / "elsewhere";
  ASSERT_FALSE(host->SystemDirectory().empty());
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::function<void()> undo;
    bool accepted;
  };
  const auto swap_for_link = [&](const fs::path& folder) {
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    fs::rename(folder, elsewhere / "real");
    fs::create_directory_symlink(elsewhere / "real", folder);
  };
  const auto unlink = [&](const fs::path& folder) {
    fs::remove(folder);
    fs::rename(elsewhere / "real", folder);
  };
  const Case cases[] = {
      {"the program's folder is a link", [&] { swap_for_link(data / "jilanzhou"); },
       [&] { unlink(data / "jilanzhou"); }, false},
      {"the system folder is a link", [&] { swap_for_link(data / "jilanzhou" / "system"); },
       [&] { unlink(data / "jilanzhou" / "system"); }, false},
      {"a folder on the way is open to all", [&] { fs::permissions(data, fs::perms::all); },
       [&] { fs::permissions(data, fs::perms::owner_all); }, false},
      {"a folder on the way is open to all but sticky",
       [&] { fs::permissions(data, fs::perms::all | fs::perms::sticky_bit); },
       [&] { fs::permissions(data, fs::perms::owner_all); }, true},
  };
  for (const Case& c : cases) {
    c.plant();
    EXPECT_EQ(host->SystemDirectory().empty(), !c.accepted) << c.what;
    c.undo();
    EXPECT_FALSE(host->SystemDirectory().empty()) << c.what << ", undone";
  }
  fs::remove_all(elsewhere);
}

// Whatever sits at a file's name other than a plain file is refused, at once
// and without touching what a link points to.
TEST_F(SystemTest, AWriteRefusesALinkAFifoOrAFolderAtTheName) {
  const fs::path folder = host->TempDirectory();
  const fs::path target = folder / "target";
  std::ofstream(target) << "kept";
  const platform::Bytes bytes = {1, 2, 3};
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> plant;
  };
  const Case cases[] = {
      {"a link", [&](const fs::path& at) { fs::create_symlink(target, at); }},
      {"a dangling link", [&](const fs::path& at) { fs::create_symlink(folder / "nothing", at); }},
      {"a FIFO", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
      {"a folder", [](const fs::path& at) { fs::create_directory(at); }},
  };
  for (const Case& c : cases) {
    const fs::path at = folder / "planted";
    c.plant(at);
    const gint64 start = g_get_monotonic_time();
    EXPECT_FALSE(host->WriteFile(at.string(), bytes)) << c.what;
    EXPECT_LT(g_get_monotonic_time() - start, G_USEC_PER_SEC) << c.what;
    fs::remove(at);
  }
  EXPECT_FALSE(fs::exists(folder / "nothing"));
  std::ifstream kept(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  fs::remove(target);
}

TEST_F(SystemTest, WritesFilesAndSeesThem) {
  const std::string path = host->TempDirectory() + "写入测试.bin";
  const platform::Bytes bytes = {0, 1, 2, 0xFF, 0x80};
  EXPECT_TRUE(host->WriteFile(path, bytes));
  EXPECT_TRUE(host->PathExists(path));
  EXPECT_TRUE(host->PathExists(host->TempDirectory()));
  const std::string on_disk = Utf8(path);  // this file's literals are GBK; the file system's names are UTF-8
  EXPECT_EQ(fs::file_size(on_disk), bytes.size());
  EXPECT_TRUE(host->WriteFile(path, {}));  // created anew, not appended
  EXPECT_EQ(fs::file_size(on_disk), 0u);
  fs::remove(on_disk);
  EXPECT_FALSE(host->PathExists(path));
  EXPECT_FALSE(host->PathExists(""));
  EXPECT_FALSE(host->WriteFile(host->TempDirectory() + "no/such/folder/file", bytes));
}

// A write takes the file's name only when all of it is on disk: one that
// fails half-way (here the process's file-size limit stands in for a full
// disk) leaves at the name what was there before, and nothing beside it.
TEST_F(SystemTest, AWriteThatFailsHalfWayLeavesTheNameAsItWas) {
  const fs::path folder = fs::path(host->TempDirectory()) / "whole";
  fs::remove_all(folder);
  fs::create_directory(folder);
  const fs::path at = folder / "SkinH_EL.dll";
  platform::Bytes library(64 * 1024);
  for (size_t i = 0; i < library.size(); ++i) library[i] = static_cast<std::uint8_t>(i * 7);
  const platform::Bytes cut_short(library.begin(), library.begin() + 1000);
  struct Case {
    const char* what;
    std::optional<platform::Bytes> before;  // nothing: no file at the name
    rlim_t limit;                           // RLIM_INFINITY: the write can finish
    bool written;
  };
  const Case cases[] = {
      {"a new file, the disk full half-way", std::nullopt, 4096, false},
      {"a cut-short copy, the disk full half-way", cut_short, 4096, false},
      {"a cut-short copy, room enough", cut_short, RLIM_INFINITY, true},
      {"a new file, room enough", std::nullopt, RLIM_INFINITY, true},
  };
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit unlimited {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(at);
    if (c.before) {
      ASSERT_TRUE(host->WriteFile(at.string(), *c.before));
    }
    struct rlimit limited = unlimited;
    limited.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool written = host->WriteFile(at.string(), library);
    setrlimit(RLIMIT_FSIZE, &unlimited);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(host->ReadFile(at.string(), library.size()), c.written ? library : c.before);
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(folder)) entries += entry.path() == at ? 0 : 1;
    EXPECT_EQ(entries, 0);
  }
  signal(SIGXFSZ, old_handler);
  fs::remove_all(folder);
}

// Reading gives a plain file's bytes whole, and nothing for what is larger
// than asked for, missing, or not a plain file (never waiting on a FIFO).
TEST_F(SystemTest, ReadsPlainFilesWholeAndNothingElse) {
  const fs::path folder = host->TempDirectory();
  const fs::path file = folder / "read.bin";
  const platform::Bytes bytes = {0, 1, 2, 0xFF, 0x80};
  ASSERT_TRUE(host->WriteFile(file.string(), bytes));
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
  fs::create_symlink(file, folder / "link");
  struct Case {
    const char* what;
    fs::path path;
    size_t max_bytes;
    std::optional<platform::Bytes> expected;
  };
  const Case cases[] = {
      {"a plain file", file, 5, bytes},
      {"a plain file larger than asked for", file, 4, std::nullopt},
      {"a missing file", folder / "missing.bin", 100, std::nullopt},
      {"a link to a plain file", folder / "link", 100, std::nullopt},
      {"a FIFO", folder / "fifo", 100, std::nullopt},
      {"a folder", folder, 100, std::nullopt},
      {"no name", "", 100, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host->ReadFile(c.path.string(), c.max_bytes), c.expected) << c.what;
  }
  fs::remove(folder / "fifo");
  fs::remove(folder / "link");
  fs::remove(file);
}

TEST_F(SystemTest, LoadsLibrariesFromTheProgramFolderThenTheSystemDirectory) {
  // The test library lies in the program's folder under its own name; a copy
  // under another name goes into the system directory.
  const std::string system_copy = host->SystemDirectory() + "/jlz_system_copy.so";
  fs::copy_file(host->ProgramFolder() + "libjlz_test_plugin.so", system_copy, fs::copy_options::overwrite_existing);
  for (const char* name : {"libjlz_test_plugin.so", "jlz_system_copy.so"}) {
    platform::LibraryHandle library = host->LoadLibraryByName(name);
    ASSERT_NE(library, nullptr) << name;
    auto* answer = reinterpret_cast<int (*)()>(host->FindEntryPoint(library, "JlzTestAnswer"));
    ASSERT_NE(answer, nullptr) << name;
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(host->FindEntryPoint(library, "NoSuchEntry"), nullptr);
    host->FreeLibrary(library);
  }
  EXPECT_EQ(host->LoadLibraryByName("SkinH_EL_missing.dll"), nullptr);
  // A file of the name that is not a library for this system loads nothing.
  ASSERT_TRUE(host->WriteFile(host->SystemDirectory() + "/not_a_library.dll", {'M', 'Z', 0, 0}));
  EXPECT_EQ(host->LoadLibraryByName("not_a_library.dll"), nullptr);
  fs::remove(system_copy);
}

// An installed program's package holds its libraries in lib/jilanzhou/skin
// beside the program's bin folder: that copy is the one loaded while it is
// the same bytes as the program's own in the system directory, and never
// otherwise.
TEST_F(SystemTest, ThePackagesCopyIsLoadedWhileItIsTheProgramsOwn) {
  const fs::path packaged_folder = fs::path(host->ProgramFolder()) / ".." / "lib" / "jilanzhou" / "skin";
  fs::create_directories(packaged_folder);
  const fs::path packaged = packaged_folder / "jlz_packaged.so";
  const std::string system_copy = host->SystemDirectory() + "/jlz_packaged.so";
  fs::copy_file(host->ProgramFolder() + "libjlz_test_plugin.so", packaged, fs::copy_options::overwrite_existing);
  fs::copy_file(packaged, system_copy, fs::copy_options::overwrite_existing);
  const auto loaded_from = [&] {
    platform::LibraryHandle library = host->LoadLibraryByName("jlz_packaged.so");
    void* entry = library != nullptr ? host->FindEntryPoint(library, "JlzTestAnswer") : nullptr;
    Dl_info info{};
    const std::string file = entry != nullptr && dladdr(entry, &info) != 0 ? info.dli_fname : "nothing";
    if (library != nullptr) host->FreeLibrary(library);
    return fs::path(file).parent_path().filename().string();
  };
  EXPECT_EQ(loaded_from(), "skin");
  // A package's copy that differs (an older build, a changed file) is passed over.
  std::ofstream(packaged, std::ios::binary | std::ios::app) << '\0';
  EXPECT_EQ(loaded_from(), "system");
  fs::remove(packaged);
  fs::remove(system_copy);
  fs::remove_all(fs::path(host->ProgramFolder()) / ".." / "lib" / "jilanzhou");
}

TEST_F(SystemTest, CurrentFolderFollowsSetCurrentFolder) {
  const std::string before = host->CurrentFolder();
  EXPECT_TRUE(host->SetCurrentFolder(host->ProgramFolder()));
  EXPECT_EQ(host->CurrentFolder() + "/", host->ProgramFolder());
  EXPECT_FALSE(host->SetCurrentFolder("/no/such/folder"));
  EXPECT_TRUE(host->SetCurrentFolder(before));
}

// GTK's and the engine's switches are set for one call only, and a switch
// the user set stays as the user set it, during the call and after.
TEST(DefaultDuring, SetsForTheCallOnlyAndNeverOverTheUser) {
  constexpr char kName[] = "JLZ_TEST_SWITCH";
  struct Case {
    const char* users;  // nullptr: the user set nothing
    const char* during;
    const char* after;
  };
  for (const Case& c : {Case{nullptr, "ours", nullptr}, Case{"theirs", "theirs", "theirs"}, Case{"", "", ""}}) {
    SCOPED_TRACE(c.users == nullptr ? "unset" : c.users);
    if (c.users == nullptr) {
      unsetenv(kName);
    } else {
      setenv(kName, c.users, 1);
    }
    {
      const DefaultDuring scope(kName, "ours");
      ASSERT_NE(getenv(kName), nullptr);
      EXPECT_STREQ(getenv(kName), c.during);
    }
    if (c.after == nullptr) {
      EXPECT_EQ(getenv(kName), nullptr);
    } else {
      EXPECT_STREQ(getenv(kName), c.after);
    }
  }
  unsetenv(kName);
}

}  // namespace
}  // namespace jlz::gtk::testing
