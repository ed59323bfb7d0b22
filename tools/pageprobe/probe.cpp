/*
 * Turns the probe's input lines into calls on the page object and each outcome into one JSON
 * answer. Answer trims the line, splits off the operation name and handles attach and wait itself.
 * Any other name goes to RunOperation, which parses arguments with ReadArguments, calls
 * page::InvokeByName and writes the result with any out values, windows and elements. Every object
 * in an answer gets a number from Handle, kept in handles_, and a later #N argument names the Nth
 * of them. Dialog texts gathered during a line are added to that line's answer.
 */
#include "probe.h"

#include <charconv>
#include <cmath>

#include "json.h"
#include "page/operation_table.h"
#include "platform/gtk/text.h"

namespace jlz::probe {
namespace {

using browser::Variant;
using browser::VariantType;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Reply(const std::string& op, const std::string& key, const std::string& value) {
  // The reply is left without its closing brace so that Answer can append dialogs before closing
  // it.
  return "{\"op\": " + JsonQuote(op) + ", \"" + key + "\": " + value;
}

// A JSON number as the value the page object expects: whole numbers that
// fit 32 bits as integers, the rest as doubles.
Variant NumberValue(const std::string& spelling) {
  double number = 0;
  // The spelling already passed from_chars in ReadJsonToken. Examples: "3" and "2.0" become Int32
  // 3 and 2, while "3.5" and "3e10" stay doubles.
  std::from_chars(spelling.data(), spelling.data() + spelling.size(), number);
  if (number >= -2147483648.0 && number <= 2147483647.0 && std::trunc(number) == number) {
    return Variant(static_cast<std::int32_t>(number));
  }
  return Variant(number);
}

std::string ShortKind(page::ValueKind kind) {
  using page::ValueKind;
  switch (kind) {
    case ValueKind::None: return "none";
    case ValueKind::Bool: return "bool";
    case ValueKind::Int32: return "int32";
    case ValueKind::Number: return "number";
    case ValueKind::Text: return "text";
    case ValueKind::DateTime: return "datetime";
    case ValueKind::Object: return "object";
    case ValueKind::Variant: return "variant";
    case ValueKind::Window: return "window";
    case ValueKind::WindowList: return "window list";
    case ValueKind::ElementList: return "element list";
    case ValueKind::Page: return "page";
  }
  return "?";
}

std::string ParamText(const page::ParamSpec& param) {
  switch (param.passing) {
    case page::Passing::Required: return ShortKind(param.kind);
    case page::Passing::Optional: return "optional " + ShortKind(param.kind);
    case page::Passing::Out: return "out " + ShortKind(param.kind);
    case page::Passing::InOut: return "in-out " + ShortKind(param.kind);
  }
  return "?";
}

}  // namespace

std::vector<std::string> OperationList() {
  std::vector<std::string> lines;
  // The printed slot is the index into page::Operations().
  for (std::size_t slot = 0; slot < page::Operations().size(); ++slot) {
    const page::Operation& op = page::Operations()[slot];
    std::string line = "{\"slot\": " + std::to_string(slot) + ", \"name\": " + JsonQuote(op.name) + ", \"params\": [";
    for (std::size_t i = 0; i < op.params.size(); ++i)
      line += (i == 0 ? "" : ", ") + JsonQuote(ParamText(op.params[i]));
    lines.push_back(line + "], \"result\": " + JsonQuote(ShortKind(op.result)) + "}");
  }
  return lines;
}

std::string Probe::Answer(std::string_view line) {
  line = Trim(line);
  // A blank line yields an empty reply, which OnInput does not print.
  if (line.empty()) return {};
  const size_t space = line.find_first_of(" \t");
  const std::string name(line.substr(0, space));
  // For "wait 100" the name is "wait" and the rest is "100"; a line with no blank has an empty
  // rest.
  const std::string_view rest = space == std::string_view::npos ? std::string_view() : Trim(line.substr(space));
  std::string reply;
  if (name == "attach") {
    reply = Reply(name, "result", actions_.attach() ? "true" : "false");
  } else if (name == "wait") {
    int ms = -1;
    // An empty rest fails from_chars, so a bare "wait" is an error, as are "wait 10ms" with
    // trailing text and a negative count.
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), ms);
    if (error != std::errc() || end != rest.data() + rest.size() || ms < 0) {
      reply = Reply(name, "error", JsonQuote("wait takes a number of milliseconds"));
    } else {
      actions_.wait(ms);
      reply = Reply(name, "result", "null");
    }
  } else {
    reply = RunOperation(name, rest);
  }
  // Dialogs are taken after the operation so that boxes it raised are reported in its own answer;
  // the hook may be absent.
  const std::vector<std::string> dialogs = actions_.take_dialogs ? actions_.take_dialogs() : std::vector<std::string>();
  if (!dialogs.empty()) {
    reply += ", \"dialogs\": [";
    for (size_t i = 0; i < dialogs.size(); ++i) reply += (i == 0 ? "" : ", ") + JsonQuote(dialogs[i]);
    reply += "]";
  }
  return reply + "}";
}

std::string Probe::RunOperation(const std::string& name, std::string_view arguments) {
  page::SlotCall call;
  std::string problem;
  if (!ReadArguments(arguments, call.args, problem)) return Reply(name, "error", JsonQuote(problem));
  const page::SlotOutcome outcome = page::InvokeByName(page_, name, call);
  switch (outcome.status) {
    case page::CallStatus::NoSuchOperation: return Reply(name, "error", JsonQuote("no such operation"));
    case page::CallStatus::BadArguments: return Reply(name, "error", JsonQuote(outcome.problem));
    case page::CallStatus::Refused:
      // Refused means an index outside the list, either below 1 or above its count.
      return Reply(name, "refused", JsonQuote(outcome.refusal == page::Refusal::BelowOne ? "below 1" : "above count"));
    case page::CallStatus::Done: break;
  }
  std::string reply = Reply(name, "result", Value(outcome.result));
  // What an operation hands back through its arguments: a document, windows, elements.
  const auto slot = page::SlotOf(name);
  for (size_t i = 0; slot && i < page::Operations()[*slot].params.size(); ++i) {
    const page::ParamSpec& param = page::Operations()[*slot].params[i];
    // Out values are read back from call.args after the invocation.
    if (param.passing == page::Passing::Out && i < call.args.size()) reply += ", \"out\": " + Value(call.args[i]);
    // A list is written once for each parameter of that list kind.
    if (param.kind == page::ValueKind::WindowList) {
      reply += ", \"windows\": [";
      for (size_t w = 0; w < call.windows.size(); ++w) reply += (w == 0 ? "" : ", ") + std::to_string(call.windows[w]);
      reply += "]";
    }
    if (param.kind == page::ValueKind::ElementList) {
      reply += ", \"elements\": [";
      for (size_t e = 0; e < call.elements.size(); ++e) reply += (e == 0 ? "" : ", ") + Handle(call.elements[e]);
      reply += "]";
    }
  }
  return reply;
}

bool Probe::ReadArguments(std::string_view text, std::vector<Variant>& args, std::string& problem) {
  for (text = Trim(text); !text.empty(); text = Trim(text)) {
    if (text.front() == '#') {
      size_t number = 0;
      const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), number);
      // Handles count from 1, so #1 is handles_[0]. #0, a number past the list, or a # with no
      // digits is refused.
      if (error != std::errc() || number == 0 || number > handles_.size()) {
        // The message quotes the argument up to the next space.
        problem = "no handle " + std::string(text.substr(0, text.find(' ')));
        return false;
      }
      args.emplace_back(handles_[number - 1]);
      // Only the digits are consumed: "#2x" leaves "x", which then fails as a JSON value.
      text.remove_prefix(static_cast<size_t>(end - text.data()));
      continue;
    }
    std::string_view rest;
    const auto token = ReadJsonToken(text, rest);
    // A value must be followed by a blank or the end, so "1,2" and "truex" are refused.
    if (!token || (!rest.empty() && !IsBlank(rest.front()))) {
      problem = "argument " + std::to_string(args.size() + 1) + " is not a JSON value or a handle";
      return false;
    }
    switch (token->kind) {
      // Strings are converted to GBK, the page object's text encoding.
      case JsonToken::Kind::String: args.emplace_back(gtk::ToGbk(token->text)); break;
      case JsonToken::Kind::Number: args.push_back(NumberValue(token->text)); break;
      case JsonToken::Kind::True: args.emplace_back(true); break;
      case JsonToken::Kind::False: args.emplace_back(false); break;
      case JsonToken::Kind::Null: args.emplace_back(); break;
    }
    text = rest;
  }
  return true;
}

std::string Probe::Value(const Variant& value) {
  switch (value.Type()) {
    case VariantType::Empty:
    case VariantType::Null: return "null";
    // An error value is written as an object holding its code.
    case VariantType::Error: return "{\"error\":" + std::to_string(value.As<browser::ErrorValue>()->code) + "}";
    case VariantType::Int32: return std::to_string(*value.As<std::int32_t>());
    case VariantType::Double: return JsonNumber(*value.As<double>());
    case VariantType::Bool: return *value.As<bool>() ? "true" : "false";
    case VariantType::Text: return JsonQuote(gtk::ToUtf8(*value.As<std::string>()));
    // A date is written as its day count.
    case VariantType::DateTime: return JsonNumber(value.As<browser::DateTime>()->days);
    // Every object met in a result gets a new handle, even one that already has a number.
    case VariantType::Object: return Handle(value.ToObject());
  }
  return "null";
}

std::string Probe::Handle(const browser::DispatchRef& object) {
  if (object.IsEmpty()) return "null";
  // The number is the list size after the push, so the first handle is 1, matching the #N lookup.
  handles_.push_back(object);
  return "{\"handle\": " + std::to_string(handles_.size()) + "}";
}

}  // namespace jlz::probe
