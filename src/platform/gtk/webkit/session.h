#pragma once
// What the browser host shares with the objects it hands out: the call
// discipline and the browsers by their control's window. Objects hold it
// weakly, so that one outliving the host fails softly instead of reaching
// into freed memory.

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

#include "platform/gtk/webkit/bridge.h"
#include "platform/gtk/webkit/channel.h"
#include "platform/types.h"

namespace jlz::webkit {

struct BrowserView {
  Bridge* bridge = nullptr;       // for the view's script dialogs
  GtkWidget* holder = nullptr;    // what stands at the control's place; the view goes inside
  WebKitWebView* view = nullptr;  // none until the engine has started
  std::string first_address;      // what the view loads once it is made
  bool focusable = false;
  platform::WindowHandle control = 0;
  platform::WindowHandle shell = 0;            // "Shell DocObject View"
  platform::WindowHandle document_window = 0;  // "Internet Explorer_Server"
  // The channel of the page the view shows now; the engine may move a page
  // to another process, which then greets us with a new channel.
  std::shared_ptr<Channel> channel;
  // The view's web process is being ended for another view's stuck page:
  // its own page loads again once the process has gone.
  bool reload_when_gone = false;
};

// Replaces the view's channel, which the program closed while its page
// lives on (the page broke the channel's format or limits), with a new one
// handed to the page. Objects of the old channel keep failing softly.
void RenewChannel(BrowserView& view);

struct Session {
  explicit Session(gtk::GtkHost& host) : bridge(host) {}

  BrowserView* Find(platform::WindowHandle control) {
    const auto found = views.find(control);
    return found != views.end() ? found->second.get() : nullptr;
  }

  Bridge bridge;
  std::map<platform::WindowHandle, std::unique_ptr<BrowserView>> views;
};

}  // namespace jlz::webkit
