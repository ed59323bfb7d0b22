#pragma once
// The extension's end of one page's channel: it reads requests from the
// socket on the web process's main thread, runs them on the page's objects
// and writes the answers back.

#include <webkit2/webkit-web-extension.h>

#include <string>

#include "platform/gtk/webkit/extension/page_objects.h"

namespace jlz::webkit {

class PageServer {
 public:
  PageServer() = default;
  ~PageServer() { Disconnect(); }
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // Serves the socket the program handed over; an earlier one is closed.
  void Connect(int fd);
  PageObjects& objects() { return objects_; }

 private:
  static gboolean OnReadable(gint fd, GIOCondition condition, gpointer self);
  // Reads what has arrived, serves every whole request and writes the
  // answers; false when the program has gone or broke the format.
  bool Pump();
  // Queues the answer to a request, or a failure in its place when it is
  // over the wire's caps.
  void Answer(const wire::Answer& answer);
  bool Flush();
  void Disconnect();

  int fd_ = -1;
  guint watch_ = 0;
  bool serving_ = false;
  std::string inbox_;
  std::string outbox_;
  PageObjects objects_;
};

}  // namespace jlz::webkit
