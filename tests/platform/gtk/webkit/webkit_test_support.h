#pragma once
// What the browser host's tests share: a GTK host with the WebKit browsers,
// a hidden window holding one browser, bounded waits for its pages and a
// page server on 127.0.0.1. The message boxes that script dialogs raise are
// answered by the page probe's DialogAnswerer. These tests need a display:
// without one they fail.

#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "page/web_page.h"
#include "platform/gtk/gtk_host.h"
#include "support/x_display.h"

namespace jlz::webkit::testing {

using platform::WindowHandle;

// An HTTP server on 127.0.0.1 and a free port, serving the fixture pages
// at "/" plus whatever a test adds; it stops when it goes.
class PageServer {
 public:
  PageServer();
  ~PageServer();
  httplib::Server& routes() { return server_; }
  // Starts serving; routes must be added before.
  void Start();
  std::string Url(const std::string& path) const;
  int port() const { return port_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// The browser window's events: a test counts timer ticks through it.
class TestEvents final : public platform::WindowEvents {
 public:
  void OnControlEvent(int) override {}
  void OnTimer(int index) override {
    if (on_timer) on_timer(index);
  }
  void OnMenu(const std::vector<int>&) override {}
  void OnCloseRequest() override {}
  void OnTray(int) override {}
  std::function<void(int)> on_timer;
};

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A window (not shown unless asked) with one browser control at
  // `address` and a timer (control 1, stopped); the browser's handle.
  WindowHandle OpenBrowser(const std::string& address, bool shown = false);
  // Waits (bounded) until the browser has finished a load after `loads`
  // earlier ones and its document reads as complete through the bridge.
  bool WaitForPage(WindowHandle control, int loads_before = 0);
  // Writes the browser's address and waits for the page.
  bool Load(WindowHandle control, const std::string& address);
  int LoadsFinished(WindowHandle control) const;
  WindowHandle TopWindow() const { return window_; }

  std::unique_ptr<gtk::GtkHost> host;
  std::unique_ptr<page::WebPage> page;
  TestEvents events_;

 private:
  // Counts the loads a browser has finished.
  struct Watch {
    WindowHandle control = 0;
    int finished = 0;
  };
  platform::WindowDesign design_;
  WindowHandle window_ = 0;
  std::vector<std::unique_ptr<Watch>> watches_;
};

using jlz::testing::PumpFor;
using jlz::testing::PumpUntil;
// Lets layout and drawing catch up.
inline void Settle() {
  PumpFor(100);
}

// GBK text of UTF-8 text, and back: the page object speaks GBK.
std::string Gbk(const std::string& utf8);
std::string Utf8(const std::string& gbk);

// The ids of a list's entries (a frame's name for frames), "-" for an
// entry without one and "(empty)" for an empty reference.
std::string IdsOf(const page::ElementList& list, const char* member = "id");

}  // namespace jlz::webkit::testing
