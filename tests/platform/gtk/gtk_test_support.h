#pragma once
// What the GTK host's tests share: a host per test, bounded waiting on the
// main loop, a recorder of window events, and synthesised input.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/gtk_host.h"
#include "support/x_display.h"

namespace jlz::gtk::testing {

// Runs the main loop until `done` holds, for at most `max_rounds` rounds of
// 10 ms; whether it came to hold.
bool PumpUntil(const std::function<bool()>& done, int max_rounds = 500);
// Lets pending work (drawing, allocation) run.
void Settle();

// Everything the host reported, in order.
class Recorder final : public platform::WindowEvents {
 public:
  void OnControlEvent(int index) override { events.push_back("control " + std::to_string(index)); }
  void OnTimer(int index) override {
    ++ticks;
    if (on_tick) on_tick(index);
  }
  void OnMenu(const std::vector<int>& path) override {
    std::string text = "menu";
    for (int i : path) text += " " + std::to_string(i);
    events.push_back(text);
  }
  void OnCloseRequest() override { events.push_back("close"); }
  void OnTray(int code) override { tray.push_back(code); }

  std::vector<std::string> events;
  std::vector<int> tray;
  int ticks = 0;
  std::function<void(int)> on_tick;
};

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = GtkHost::Create();
    ASSERT_NE(host, nullptr) << "no display: run under xvfb-run";
  }
  void TearDown() override { host.reset(); }

  std::unique_ptr<GtkHost> host;
};

// Key and button events as the toolkit delivers them.
void SendKey(GtkWidget* window, guint keyval, GdkModifierType state = GdkModifierType(0));
// Emits a button signal on `instance` with an event of that type and button;
// what the handler returned.
bool EmitButton(gpointer instance, const char* signal, GdkEventType type, guint button, GdkWindow* window = nullptr);

// Real X input and the X window's id, as every display test has them.
using jlz::testing::XdoTool;
using jlz::testing::XWindowId;

// The UTF-8 text of a GBK literal.
std::string Utf8(const std::string& gbk);

}  // namespace jlz::gtk::testing
