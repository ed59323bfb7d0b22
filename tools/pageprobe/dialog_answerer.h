#pragma once
// Answers the message boxes that pages raise through script dialogs, for a
// run with nobody at the screen (the probe, the tests): every box that
// appears is read and dismissed with its one button.

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace jlz::probe {

class DialogAnswerer {
 public:
  DialogAnswerer();
  ~DialogAnswerer();
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;

  // The texts (UTF-8) of the boxes answered since the last call.
  std::vector<std::string> Take();
  // Runs while a box is up, before it is answered.
  std::function<void()> on_box;

 private:
  static gboolean Scan(gpointer self);
  guint source_ = 0;
  std::vector<std::string> texts_;
};

}  // namespace jlz::probe
