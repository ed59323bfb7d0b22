// The in-memory host: its folders, and its windows by handle and by design name.

#include "platform/sim/sim_host.h"

#include <filesystem>
#include <random>
#include <stdexcept>

#include "platform/sim/browser_document.h"

namespace jlz::sim {
namespace fs = std::filesystem;
using platform::WindowHandle;

namespace {

std::string WithSeparator(const fs::path& path) {
  return path.string() + "/";
}

// A new folder of our own under the temporary folder, for the owner alone:
// creating a folder fails on a name already taken, so no other run shares it.
fs::path MakeOwnFolder() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path folder = fs::temp_directory_path() / ("jlz-sim-" + std::to_string(random()));
    std::error_code error;
    if (!fs::create_directory(folder, error)) continue;
    fs::permissions(folder, fs::perms::owner_all, error);
    return folder;
  }
  throw std::runtime_error("cannot make the sim host's folder");
}

}  // namespace

int SimWindow::Index(const std::string& control_name) const {
  for (size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].design->name == control_name) return static_cast<int>(i);
  }
  return -1;
}

SimControl& SimWindow::operator[](const std::string& control_name) {
  const int index = Index(control_name);
  if (index < 0) throw std::out_of_range("no control " + control_name + " in " + design->name);
  return controls[index];
}

SimHost::SimHost() {
  root_ = MakeOwnFolder();
  for (const char* folder : {"program", "system", "temp", "elsewhere"}) fs::create_directories(root_ / folder);
  system_directory_ = WithSeparator(root_ / "system");
  temp_directory_ = WithSeparator(root_ / "temp");
  current_folder_ = WithSeparator(root_ / "elsewhere");
}

SimHost::~SimHost() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::vector<SimWindow*> SimHost::LiveWindows() {
  std::vector<SimWindow*> live;
  for (auto& window : windows_) live.push_back(window.get());
  return live;
}

SimWindow* SimHost::FindWindow(const std::string& design_name) {
  for (auto& window : windows_) {
    if (window->design->name == design_name) return window.get();
  }
  return nullptr;
}

SimWindow* SimHost::Find(WindowHandle window) {
  for (auto& w : windows_) {
    if (w->handle == window) return w.get();
  }
  return nullptr;
}

SimControl* SimHost::FindControl(WindowHandle window, int index) {
  SimWindow* w = Find(window);
  if (w == nullptr || index < 0 || static_cast<size_t>(index) >= w->controls.size()) return nullptr;
  return &w->controls[index];
}

}  // namespace jlz::sim
