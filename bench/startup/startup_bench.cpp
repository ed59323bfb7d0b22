// Start-up and memory of the real client against the back-office simulator,
// in a private network as the end-to-end tests run it (the client's
// compiled-in port is free there). Under xvfb-run:
//
//   start-up: from just before the fork of the client to the end of the
//             frame that first paints its login window (a library of the
//             benchmark's own, preloaded into the client, notes the frame);
//             warm: repeated starts; cold: each start after the kernel has
//             dropped its page cache (needs root).
//   memory:   the proportional set size of the client and of every process
//             below it (the engine's web and network processes), with the
//             login window open once its login page has loaded, and with
//             the console open after a login.
//
// Each runs idle and beside two busy threads of the benchmark's own, and
// the program prints one markdown table (medians).

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "busy_load.h"
#include "e2e/private_network.h"
#include "e2e/process.h"

namespace jlz::bench {
namespace {

namespace fs = std::filesystem;
using e2e::Process;

constexpr char kLoginTitle[] = "霁蓝舟建站用户端";
constexpr char kConsoleTitle[] = "霁蓝舟建站后台管理V1.0";
constexpr char kMessageTitle[] = "信息：";
constexpr char kLoginPage[] = "/User_User/Admin_Login.asp";
constexpr char kConsoleFirstPage[] = "/User_User/Admin_Index_Main.asp";
constexpr char kCaptcha[] = "1234";
constexpr int kOfficePort = 8700;
constexpr int kWindowBoundMs = 40000;  // a loaded machine starts the engine slowly

// The client under measure: this build's, or another's given with --client.
std::string g_client_program = JLZ_CLIENT;

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// One run of the client with the preloaded marks library.
class Client {
 public:
  Client(const fs::path& home, int run) : marks_(home / ("marks-" + std::to_string(run))) {
    fs::remove(marks_);
    started_ns_ = MonotonicNs();
    process_ = std::make_unique<Process>(std::vector<std::string>{g_client_program},
                                         std::map<std::string, std::string>{{"XDG_DATA_HOME", (home / "data").string()},
                                                                            {"TMPDIR", (home / "tmp").string()},
                                                                            {"LD_PRELOAD", JLZ_STARTUP_MARKS},
                                                                            {"JLZ_BENCH_MARKS", marks_.string()}});
  }
  ~Client() {
    const std::vector<pid_t> engine = e2e::Descendants(process_->pid());
    process_.reset();
    // The engine's processes end with the client's connection; the next
    // run starts only once they have.
    for (int waited = 0; waited < 5000; waited += 20) {
      if (std::none_of(engine.begin(), engine.end(), [](pid_t pid) { return kill(pid, 0) == 0; })) break;
      Sleep(20);
    }
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Milliseconds from the fork to the first mark `event` whose detail holds
  // `detail`, waiting at most `timeout_ms`.
  std::optional<double> WaitForMark(const std::string& event, const std::string& detail, int timeout_ms) const {
    for (int waited = 0; waited <= timeout_ms; waited += 10) {
      std::ifstream file(marks_);
      for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        long long at = 0;
        std::string name;
        fields >> at >> name;
        std::string rest;
        std::getline(fields, rest);
        if (name == event && rest.find(detail) != std::string::npos) {
          return static_cast<double>(at - started_ns_) / 1e6;
        }
      }
      Sleep(10);
    }
    return std::nullopt;
  }
  pid_t pid() const { return process_->pid(); }

 private:
  fs::path marks_;
  long long started_ns_ = 0;
  std::unique_ptr<Process> process_;
};

struct StartUp {
  double gtk_ready = 0;
  double mapped = 0;
  double painted = 0;
};

std::optional<StartUp> TimeOneStart(const fs::path& home, int run) {
  const Client client(home, run);
  const auto painted = client.WaitForMark("painted", kLoginTitle, kWindowBoundMs);
  if (!painted) return std::nullopt;
  return StartUp{client.WaitForMark("gtk-ready", "", 0).value_or(0),
                 client.WaitForMark("mapped", kLoginTitle, 0).value_or(0), *painted};
}

bool DropPageCache() {
  sync();
  std::ofstream drop("/proc/sys/vm/drop_caches");
  drop << "3\n";
  drop.flush();
  return drop.good();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct StartUpFigures {
  std::vector<double> gtk_ready, mapped, painted;
  int failed = 0;
};

StartUpFigures TimeStarts(const fs::path& home, int runs, bool cold, int& run_number) {
  StartUpFigures figures;
  for (int i = 0; i < runs; ++i) {
    if (cold && !DropPageCache()) return figures;
    if (const auto start = TimeOneStart(home, ++run_number)) {
      figures.gtk_ready.push_back(start->gtk_ready);
      figures.mapped.push_back(start->mapped);
      figures.painted.push_back(start->painted);
    } else {
      ++figures.failed;
    }
    Sleep(300);
  }
  return figures;
}

long PssKb(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    if (line.rfind("Pss:", 0) == 0) return std::atol(line.c_str() + 4);
  }
  return 0;
}

std::string ProgramName(pid_t pid) {
  std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
  std::string first;
  std::getline(cmdline, first, '\0');
  return fs::path(first).filename().string();
}

// The proportional set size of each process, by program name (two web
// processes show as two entries), the client first.
using Memory = std::vector<std::pair<std::string, long>>;

Memory MeasureMemory(pid_t client) {
  Memory memory{{"client", PssKb(client)}};
  for (const pid_t below : e2e::Descendants(client)) memory.emplace_back(ProgramName(below), PssKb(below));
  return memory;
}

// The engine's processes on the machine outside the client's tree: they
// share the libraries' pages with it, which lowers its proportional share.
int OtherEngineProcesses(pid_t client) {
  const std::vector<pid_t> ours = e2e::Descendants(client);
  int others = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const pid_t pid = std::atoi(entry.path().filename().c_str());
    if (pid <= 0 || std::find(ours.begin(), ours.end(), pid) != ours.end()) continue;
    if (ProgramName(pid).rfind("WebKit", 0) == 0) ++others;
  }
  return others;
}

struct MemoryFigures {
  Memory login_window;
  Memory console;
  int other_engine_processes = 0;  // while the console's figure was taken
  std::string failure;
};

MemoryFigures MeasureLogin(const fs::path& home, int& run_number) {
  MemoryFigures figures;
  const Client client(home, ++run_number);
  if (!client.WaitForMark("painted", kLoginTitle, kWindowBoundMs) ||
      !client.WaitForMark("loaded-page", kLoginPage, kWindowBoundMs)) {
    figures.failure = "the login window or its page did not come";
    return figures;
  }
  Sleep(4000);  // the captcha comes 3 s after the window
  figures.login_window = MeasureMemory(client.pid());
  const std::string login = e2e::WaitForWindow(kLoginTitle, 5000);
  e2e::TypeInto(login, {"type --delay 20 jlzdemo", "key Tab", "type --delay 20 123456", "key Tab",
                        std::string("type --delay 20 ") + kCaptcha, "key Return"});
  const std::string box = e2e::WaitForWindow(kMessageTitle, 20000);
  if (box.empty()) {
    figures.failure = "no message after the login";
    return figures;
  }
  e2e::TypeInto(box, {"key Return"});
  if (!client.WaitForMark("painted", kConsoleTitle, kWindowBoundMs) ||
      !client.WaitForMark("loaded-page", kConsoleFirstPage, kWindowBoundMs)) {
    figures.failure = "the console or its first page did not come";
    return figures;
  }
  Sleep(2000);
  figures.console = MeasureMemory(client.pid());
  figures.other_engine_processes = OtherEngineProcesses(client.pid());
  return figures;
}

std::string Ms(const std::vector<double>& values) {
  if (values.empty()) return "–";
  char text[64];
  std::snprintf(text, sizeof text, "%.0f ms", Median(values));
  return text;
}

std::string Mb(long kb) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(kb) / 1024.0);
  return text;
}

// "client 61.0 MB, WebKitNetworkProcess 20.1 MB, ... = 180.2 MB"
std::string Breakdown(const Memory& memory) {
  if (memory.empty()) return "–";
  std::string text;
  long total = 0;
  for (const auto& [name, kb] : memory) {
    text += (text.empty() ? "" : ", ") + name + " " + Mb(kb);
    total += kb;
  }
  return "**" + Mb(total) + "**: " + text;
}

struct Options {
  int warm_runs = 10;
  int cold_runs = 3;
  bool memory = true;
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--warm" && i + 1 < argc) {
      options.warm_runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--cold" && i + 1 < argc) {
      options.cold_runs = std::max(0, std::atoi(argv[++i]));
    } else if (arg == "--client" && i + 1 < argc) {
      g_client_program = argv[++i];
    } else if (arg == "--no-memory") {
      options.memory = false;
    } else {
      std::cerr << "usage: startup_bench [--warm N] [--cold N] [--no-memory] [--client PROGRAM]\n";
      std::exit(2);
    }
  }
  return options;
}

struct Column {
  StartUpFigures cold, warm;
  MemoryFigures memory;
};

Column MeasureColumn(const Options& options, const fs::path& home, bool loaded, int& run_number) {
  const BusyLoad load(loaded);
  Column column;
  column.cold = TimeStarts(home, options.cold_runs, true, run_number);
  column.warm = TimeStarts(home, options.warm_runs, false, run_number);
  if (options.memory) column.memory = MeasureLogin(home, run_number);
  return column;
}

void PrintTable(const Options& options, const Column& idle, const Column& loaded) {
  std::cout << "| measure | idle | two busy threads |\n|---|---|---|\n";
  const auto row = [](const std::string& name, const std::string& a, const std::string& b) {
    std::cout << "| " << name << " | " << a << " | " << b << " |\n";
  };
  const std::string cold = "cold (page cache dropped), median of " + std::to_string(options.cold_runs);
  const std::string warm = "warm, median of " + std::to_string(options.warm_runs);
  row("start-up to a painted login window, " + cold, Ms(idle.cold.painted), Ms(loaded.cold.painted));
  row("start-up to a painted login window, " + warm, Ms(idle.warm.painted), Ms(loaded.warm.painted));
  row("… of which to GTK ready (warm)", Ms(idle.warm.gtk_ready), Ms(loaded.warm.gtk_ready));
  row("… of which to the window mapped (warm)", Ms(idle.warm.mapped), Ms(loaded.warm.mapped));
  if (options.memory) {
    row("proportional set size, login window (page loaded)", Breakdown(idle.memory.login_window),
        Breakdown(loaded.memory.login_window));
    row("proportional set size, console open after login", Breakdown(idle.memory.console),
        Breakdown(loaded.memory.console));
  }
  if (options.memory) {
    std::cout << "\nOther processes of the engine on the machine while measuring: "
              << idle.memory.other_engine_processes << " (idle), " << loaded.memory.other_engine_processes
              << " (busy); they share the libraries' pages and so lower these shares.\n";
  }
  for (const Column* column : {&idle, &loaded}) {
    if (column->cold.failed + column->warm.failed > 0) {
      std::cerr << column->cold.failed + column->warm.failed << " starts painted no login window\n";
    }
    if (!column->memory.failure.empty()) std::cerr << "memory: " << column->memory.failure << "\n";
  }
  if (options.cold_runs > 0 && idle.cold.painted.empty()) {
    std::cerr << "cold starts not measured: the page cache could not be dropped (needs root)\n";
  }
}

int Main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  if (std::getenv("DISPLAY") == nullptr) {
    std::cerr << "startup_bench needs a display: run it under xvfb-run\n";
    return 2;
  }
  if (const std::string why = e2e::EnterPrivateNetwork(); !why.empty()) {
    std::cerr << "startup_bench needs a network namespace of its own: " << why << "\n";
    return 2;
  }
  const fs::path home = fs::temp_directory_path() / ("jlz-startup-" + std::to_string(getpid()));
  fs::create_directories(home / "tmp");
  int status = 0;
  {
    Process office({JLZ_BACKOFFICE, "--port", std::to_string(kOfficePort), "--captcha", kCaptcha});
    if (!office.ReadLine(5000)) {
      std::cerr << "the back-office simulator did not start\n";
      status = 1;
    } else {
      int run_number = 0;
      // One start first, so that the skin files exist and every measured
      // start is a user's second start.
      TimeStarts(home, 1, false, run_number);
      const Column idle = MeasureColumn(options, home, false, run_number);
      const Column loaded = MeasureColumn(options, home, true, run_number);
      PrintTable(options, idle, loaded);
    }
  }
  fs::remove_all(home);
  return status;
}

}  // namespace
}  // namespace jlz::bench

int main(int argc, char** argv) {
  return jlz::bench::Main(argc, argv);
}
