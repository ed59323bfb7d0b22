#pragma once
// The page probe's interpreter: one input line, one answer line. A line
// names an operation of the page object as the code spells it and gives
// its arguments as JSON values or "#N" for a handle printed earlier; "wait
// MS" and "attach" act on the probe itself.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/dispatch_ref.h"
#include "browser/variant.h"
#include "page/web_page.h"

namespace jlz::probe {

struct ProbeActions {
  std::function<bool()> attach;                            // attaches the page object again
  std::function<void(int ms)> wait;                        // processes messages for that long
  std::function<std::vector<std::string>()> take_dialogs;  // dialog texts shown since the last line (UTF-8)
};

// Every operation of the page object, one JSON line each in slot order:
// its slot, its name, its parameters and its result.
std::vector<std::string> OperationList();

class Probe {
 public:
  Probe(page::WebPage& page, ProbeActions actions) : page_(page), actions_(std::move(actions)) {}

  // The answer to one line: a JSON object on one line, without the line
  // break; empty for a blank line.
  std::string Answer(std::string_view line);

 private:
  std::string RunOperation(const std::string& name, std::string_view arguments);
  // The arguments of a line as values; false with `problem` set when one is malformed.
  bool ReadArguments(std::string_view text, std::vector<browser::Variant>& args, std::string& problem);
  std::string Value(const browser::Variant& value);
  std::string Handle(const browser::DispatchRef& object);

  page::WebPage& page_;
  ProbeActions actions_;
  std::vector<browser::DispatchRef> handles_;  // "#N" is handles_[N - 1]
};

}  // namespace jlz::probe
