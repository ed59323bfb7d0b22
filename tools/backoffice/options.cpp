// The simulator's command line, read by hand rather than with GLib's
// GOptionContext, for three reasons. The simulator links no GLib, and would
// take it on for this alone. GOptionContext's integer options read their
// value with strtol in base 0, so "--port 010" would be port 8 and
// "--port 0x1F90" port 8080, where the man page and the usage mean decimal;
// every value would still need the checks below (ranges, the comma-separated
// --captcha list, the two captcha faults excluding each other), so GLib would
// replace only the dispatch on the flag's name. And its --help is laid out
// (and translated) by GLib, not the usage text the README and the man page
// quote; the exit code 2 for a bad command line is main's either way.
#include "options.h"

#include <charconv>
#include <string_view>

namespace backoffice {

namespace {

std::optional<long> ParseNumber(std::string_view text, long low, long high) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

bool IsCaptchaText(std::string_view text) {
  if (text.size() != 4) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Four digits, or several groups of four separated by commas.
bool IsCaptchaList(std::string_view text) {
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    if (!IsCaptchaText(text.substr(start, comma - start))) return false;
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

// "A,M,L,U": four counts of records.
std::optional<DemoSize> ParseDemoSize(std::string_view text) {
  int counts[4] = {};
  for (int& count : counts) {
    const std::size_t comma = text.find(',');
    const auto number = ParseNumber(std::string(text.substr(0, comma)), 0, 100'000);
    if (!number) return std::nullopt;
    count = static_cast<int>(*number);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (comma == std::string_view::npos && &count != &counts[3]) return std::nullopt;
  }
  if (!text.empty()) return std::nullopt;
  return DemoSize{counts[0], counts[1], counts[2], counts[3]};
}

}  // namespace

std::string Usage() {
  return "usage: backoffice [options]\n"
         "Serves a simulated back office on 127.0.0.1.\n"
         "\n"
         "  --port N               port to listen on (default 8700; 0 picks a free one)\n"
         "  --captcha DDDD         every captcha is these four digits (default: random)\n"
         "  --captcha D1,D2,...    the captchas drawn are D1, then D2 and so on, then the last again\n"
         "  --session-minutes N    a session lapses after N idle minutes (default 20)\n"
         "  --data FILE            keep the accounts and sites in this SQLite file across runs\n"
         "  --demo-size A,M,L,U    the demo site starts with A articles, M messages, L links and U members\n"
         "                         (default 45,24,12,30)\n"
         "  --help                 show this text\n"
         "  --version              show the simulator's version\n"
         "\n"
         "Misbehaviour, for reliability tests:\n"
         "  --slow MS              wait MS milliseconds before answering\n"
         "  --hang                 read requests but never answer them\n"
         "  --truncate             send the headers and half the body, then close\n"
         "  --broken-encoding M    pages still claim GBK but are sent as UTF-8 (M=utf8)\n"
         "                         or with every Chinese character broken (M=invalid)\n"
         "  --captcha-garbage      the captcha address answers an HTML page, not a picture\n"
         "  --captcha-truncated    the captcha picture is cut off after half its bytes\n"
         "  --only TEXT            --slow, --hang, --truncate and --broken-encoding act only\n"
         "                         on requests whose path contains TEXT\n";
}

ParsedCommandLine ParseCommandLine(std::span<const std::string> args) {
  Options options;
  auto fail = [](std::string message) { return ParsedCommandLine{std::nullopt, false, false, std::move(message)}; };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // Flags that take a value read it here; a missing value is an error.
    auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (flag == "--help" || flag == "-h") {
      return {std::nullopt, true, false, {}};
    } else if (flag == "--version") {
      return {std::nullopt, false, true, {}};
    } else if (flag == "--port") {
      const std::string* text = value();
      const auto port = text ? ParseNumber(*text, 0, 65535) : std::nullopt;
      if (!port) return fail("--port needs a number from 0 to 65535");
      options.port = static_cast<int>(*port);
    } else if (flag == "--captcha") {
      const std::string* text = value();
      if (!text || !IsCaptchaList(*text))
        return fail("--captcha needs four digits, or groups of four separated by commas");
      options.captcha = *text;
    } else if (flag == "--session-minutes") {
      const std::string* text = value();
      const auto minutes = text ? ParseNumber(*text, 1, 24 * 60) : std::nullopt;
      if (!minutes) return fail("--session-minutes needs a number from 1 to 1440");
      options.session_timeout = std::chrono::minutes(*minutes);
    } else if (flag == "--data") {
      const std::string* text = value();
      if (!text || text->empty()) return fail("--data needs a file name");
      options.data_file = *text;
    } else if (flag == "--demo-size") {
      const std::string* text = value();
      const auto size = text ? ParseDemoSize(*text) : std::nullopt;
      if (!size) return fail("--demo-size needs four numbers from 0 to 100000, separated by commas");
      options.demo_size = *size;
    } else if (flag == "--slow") {
      const std::string* text = value();
      const auto ms = text ? ParseNumber(*text, 0, 3'600'000) : std::nullopt;
      if (!ms) return fail("--slow needs milliseconds from 0 to 3600000");
      options.slow = std::chrono::milliseconds(*ms);
    } else if (flag == "--hang") {
      options.hang = true;
    } else if (flag == "--truncate") {
      options.truncate = true;
    } else if (flag == "--broken-encoding") {
      const std::string* text = value();
      if (text && *text == "utf8") {
        options.broken_encoding = BrokenEncoding::kUtf8;
      } else if (text && *text == "invalid") {
        options.broken_encoding = BrokenEncoding::kInvalid;
      } else {
        return fail("--broken-encoding needs utf8 or invalid");
      }
    } else if (flag == "--captcha-garbage" || flag == "--captcha-truncated") {
      if (options.captcha_fault != CaptchaFault::kNone) {
        return fail("--captcha-garbage and --captcha-truncated exclude each other");
      }
      options.captcha_fault = flag == "--captcha-garbage" ? CaptchaFault::kGarbage : CaptchaFault::kTruncated;
    } else if (flag == "--only") {
      const std::string* text = value();
      if (!text || text->empty()) return fail("--only needs a part of a path");
      options.only = *text;
    } else {
      return fail("unknown argument: " + flag);
    }
  }
  return {std::move(options), false, {}};
}

}  // namespace backoffice
