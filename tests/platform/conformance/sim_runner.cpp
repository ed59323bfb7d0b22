// The conformance table on the in-memory host: time is its virtual clock,
// the user is its scripted user, and what a window system would answer is
// what the host keeps, because it has no other. It draws no pixels, keeps
// no keyboard focus and sends no request over a network: its servers are
// scripted, and see the request its HTTP primitive is handed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "case_support.h"
#include "platform/sim/sim_host.h"
#include "runner_support.h"

namespace jlz::conformance {
namespace {

// What a scripted server saw and answers; it outlives the case's server,
// since the host keeps the function that reaches it.
struct ScriptedExchange {
  std::string answer;
  std::string head;
  bool taken = false;
};

class ScriptedServer final : public Server {
 public:
  ScriptedServer(int port, std::shared_ptr<ScriptedExchange> exchange) : port_(port), exchange_(std::move(exchange)) {}
  std::string Base() const override { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string RequestHead() override { return exchange_->head; }

 private:
  int port_;
  std::shared_ptr<ScriptedExchange> exchange_;
};

// The authority of an address: what stands between "://" and the path.
std::string AuthorityOf(const std::string& address) {
  const size_t start = address.find("://");
  if (start == std::string::npos) return "";
  return address.substr(start + 3, address.find_first_of("/?", start + 3) - start - 3);
}

// The request as it would go on the wire: the request line, the host, the
// agent and the header lines the host's primitive was handed.
std::string WireHead(const platform::HttpRequest& request) {
  const std::string authority = AuthorityOf(request.address);
  const size_t path = request.address.find("://") + 3 + authority.size();
  std::string target = request.address.substr(path);
  if (target.empty() || target.front() != '/') target.insert(0, "/");
  std::string head = "GET " + target + " HTTP/1.0\r\nHost: " + authority + "\r\n";
  head += "User-Agent: " + std::string(request.user_agent) + "\r\n";
  for (const platform::HttpHeader& header : request.headers) {
    head += std::string(header.name) + ": " + header.value + "\r\n";
  }
  return head + "\r\n";
}

class SimRig final : public Rig {
 public:
  SimRig() {
    ArmMessageBox();
    host_.ServeHttp([this](const platform::HttpRequest& request) { return Answer(request); });
  }

  const char* HostName() const override { return "sim"; }
  platform::Host& host() override { return host_; }
  std::string Lacks(Need need) override {
    switch (need) {
      case Need::Screen: return "the in-memory host draws no pixels: it keeps controls as plain objects";
      case Need::Focus: return "the in-memory host keeps no keyboard focus, so there is no Tab order to walk";
      case Need::Server: return "";
      case Need::Network:
        return "the in-memory host sends no request over a network: its scripted servers answer at once (none "
               "stays silent) and it keeps no cookie store";
    }
    return "unknown need";
  }

  std::int64_t NowMs() override { return host_.Now(); }
  void Pass(int ms) override {
    const std::int64_t until = host_.Now() + ms;
    // Each step runs one scheduled action or ends the wait.
    for (int step = 0; step < 10000; ++step) {
      const auto next = std::min_element(agenda_.begin(), agenda_.end(),
                                         [](const auto& a, const auto& b) { return a.first < b.first; });
      if (next == agenda_.end() || next->first > until) break;
      host_.AdvanceBy(std::max<std::int64_t>(0, next->first - host_.Now()));
      auto action = std::move(next->second);
      agenda_.erase(next);
      action();
    }
    host_.AdvanceBy(std::max<std::int64_t>(0, until - host_.Now()));
  }
  bool WaitUntil(const std::function<bool()>& done, int limit_ms) override {
    for (int waited = 0; waited < limit_ms && !done(); waited += 10) Pass(10);
    return done();
  }
  bool RunNested(const std::function<bool()>& done, int limit_ms) override {
    const std::int64_t deadline = host_.Now() + limit_ms;
    // The scripted user lets time pass in steps until the loop is done; past
    // the deadline it has nothing more to do, and the loop stops waiting.
    std::function<void()> step = [&] {
      Pass(10);
      if (!done() && host_.Now() < deadline) host_.Then(step);
    };
    host_.Then(step);
    try {
      host_.RunNestedLoop(done);
    } catch (const sim::ScriptExhausted&) {
    }
    return done();
  }
  void After(int ms, std::function<void()> action) override {
    agenda_.emplace_back(host_.Now() + ms, std::move(action));
  }

  Pixels ClientPixels(platform::WindowHandle) override { return {}; }
  Point ClientOrigin(platform::WindowHandle window) override {
    const sim::SimWindow* w = Window(window);
    return w == nullptr ? Point{} : Point{w->place.left, w->place.top};
  }
  int FocusedControl(platform::WindowHandle) override { return -1; }

  void Activate(platform::WindowHandle) override {}
  void Press(platform::WindowHandle window, Key key) override {
    sim::SimWindow* w = Window(window);
    if (w == nullptr) return;
    if (key == Key::Enter) host_.PressEnter(*w);
    if (key == Key::Escape) host_.PressEscape(*w);
  }
  void Type(platform::WindowHandle window, int index, const std::string& text) override {
    sim::SimWindow* w = Window(window);
    if (w != nullptr) host_.Type(*w, w->controls[index].design->name, text);
  }
  void Click(platform::WindowHandle window, Point at) override {
    sim::SimWindow* w = Window(window);
    if (w == nullptr) return;
    // The topmost control under the point: the last made that shows there;
    // group boxes and pages let clicks through to what lies on them.
    const auto& design = *w->design;
    for (int i = static_cast<int>(w->controls.size()) - 1; i >= 0; --i) {
      const auto& c = design.controls[i];
      if (c.kind == platform::ControlKind::Timer || c.kind == platform::ControlKind::GroupBox ||
          c.kind == platform::ControlKind::TabPage || c.kind == platform::ControlKind::PageControl) {
        continue;
      }
      const platform::Rect r = DesignedPlace(design, i);
      if (at.x < r.left || at.y < r.top || at.x >= r.left + r.width || at.y >= r.top + r.height) continue;
      if (!host_.IsShown(*w, c.name)) continue;
      if (c.kind == platform::ControlKind::Button || c.kind == platform::ControlKind::HyperLink ||
          c.kind == platform::ControlKind::DrawPanel) {
        host_.Click(*w, c.name);
      }
      return;
    }
  }
  void SelectPage(platform::WindowHandle window, int index, int page) override {
    sim::SimWindow* w = Window(window);
    if (w != nullptr) host_.SelectPage(*w, w->controls[index].design->name, page);
  }

  void TrayAction(platform::WindowHandle, std::uint32_t id, platform::TrayEvent code) override {
    host_.TrayMessage(id, code);
  }
  std::string TrayTip(platform::WindowHandle window, std::uint32_t id) override {
    for (const sim::TrayIcon& icon : host_.TrayIcons()) {
      if (icon.window == window && icon.id == id) return icon.tip;
    }
    return "";
  }

  std::optional<ShownBox> MessageBoxUp() override {
    if (!box_up_) return std::nullopt;
    const sim::MessageBoxRecord& box = host_.MessageBoxes().back();
    return ShownBox{box.title, box.text};
  }
  bool AnswerMessageBox() override {
    if (!box_up_) return false;
    box_answered_ = true;
    return true;
  }

  std::unique_ptr<Server> Serve(Server::Kind kind, std::string answer) override {
    if (kind == Server::Kind::Silent) return nullptr;
    const int port = next_port_++;
    auto exchange = std::make_shared<ScriptedExchange>();
    exchange->answer = std::move(answer);
    exchanges_[port] = exchange;
    return std::make_unique<ScriptedServer>(port, std::move(exchange));
  }

 private:
  // A one-shot server's answer: the body of its answer to the first request
  // for its address, nothing to any later one (its connection is gone).
  platform::Bytes Answer(const platform::HttpRequest& request) {
    const std::string authority = AuthorityOf(request.address);
    const size_t colon = authority.rfind(':');
    const auto found = exchanges_.find(colon == std::string::npos ? -1 : std::atoi(authority.c_str() + colon + 1));
    if (found == exchanges_.end() || found->second->taken) return {};
    ScriptedExchange& exchange = *found->second;
    exchange.taken = true;
    exchange.head = WireHead(request);
    const size_t body = exchange.answer.find("\r\n\r\n");
    if (body == std::string::npos) return {};
    return platform::Bytes(exchange.answer.begin() + static_cast<std::ptrdiff_t>(body + 4), exchange.answer.end());
  }

  sim::SimWindow* Window(platform::WindowHandle handle) {
    for (sim::SimWindow* w : host_.LiveWindows()) {
      if (w->handle == handle) return w;
    }
    return nullptr;
  }

  // Every message box runs what the user has scheduled until the box is
  // answered: the scripted user's time passes while the box is up.
  void ArmMessageBox() {
    host_.DuringNextMessageBox([this] {
      ArmMessageBox();
      box_up_ = true;
      box_answered_ = false;
      for (int step = 0; step < 10000 && !box_answered_ && !agenda_.empty(); ++step) {
        const auto next = std::min_element(agenda_.begin(), agenda_.end(),
                                           [](const auto& a, const auto& b) { return a.first < b.first; });
        Pass(static_cast<int>(std::max<std::int64_t>(0, next->first - host_.Now())));
      }
      box_up_ = false;
    });
  }

  sim::SimHost host_;
  std::vector<std::pair<std::int64_t, std::function<void()>>> agenda_;
  bool box_up_ = false;
  bool box_answered_ = false;
  std::map<int, std::shared_ptr<ScriptedExchange>> exchanges_;
  int next_port_ = 40000;
};

}  // namespace

JLZ_CONFORMANCE_RUNNER(SimRig)

}  // namespace jlz::conformance
