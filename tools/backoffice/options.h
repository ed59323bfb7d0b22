#pragma once
// The simulator's command line.

// Not <chrono>: in C++20 it holds a "\u00b5s" literal that GBK, the execution
// character set, cannot encode. <mutex> brings the clocks and durations.
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace backoffice {

enum class CaptchaFault { kNone, kGarbage, kTruncated };
enum class BrokenEncoding { kNone, kUtf8, kInvalid };

// How many records of each list the demo site starts with.
struct DemoSize {
  int articles = 45;  // three pages of twenty and a bit
  int messages = 24;
  int links = 12;
  int members = 30;
};

struct Options {
  static constexpr int kDefaultPort = 8700;

  int port = kDefaultPort;  // 0 lets the system choose a free port
  // Fixed captcha text (four digits); several, separated by commas, are drawn
  // in turn across the server, the last one again once the others are used.
  // Empty: random.
  std::string captcha;
  std::chrono::seconds session_timeout = std::chrono::minutes(20);
  std::string data_file;  // where the sites are kept across runs; empty: in memory only
  DemoSize demo_size;     // the demo site's lists when it is first made

  // Misbehaviour. slow, hang, truncate and broken_encoding act on every answer,
  // or, when `only` is set, on requests whose path contains it.
  std::chrono::milliseconds slow{0};
  bool hang = false;
  bool truncate = false;
  BrokenEncoding broken_encoding = BrokenEncoding::kNone;
  CaptchaFault captcha_fault = CaptchaFault::kNone;
  std::string only;
};

struct ParsedCommandLine {
  std::optional<Options> options;  // empty when help or the version was asked for, or on error
  bool help = false;
  bool version = false;
  std::string error;
};

// Parses the arguments after the program name.
ParsedCommandLine ParseCommandLine(std::span<const std::string> args);

std::string Usage();

}  // namespace backoffice
