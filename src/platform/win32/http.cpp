// The HTTP read on WinINet: a direct connection with the request's user
// agent, an HTTP/1.0 GET with the request's header lines that neither reads
// nor writes the cache, and the
// process's cookie store, which the browser controls share. The request is
// built from its parts (connection, request, send) rather than by
// InternetOpenUrlA, whose WinINet may keep HTTP/1.1 whatever the session
// asks and add an Accept header of its own beside the program's. The transfer runs on a
// thread of its own while the GUI thread waits in a loop that paints and
// ticks timers but holds the program's handlers; the wait gives up at the
// seam's bound and keeps what arrived before it.

#include <windows.h>

#include <wininet.h>

#include <string>
#include <vector>

#include "browser/text_rules.h"
#include "platform/win32/win32_host.h"

namespace jlz::win32 {
namespace {

// After the wait gives up, how long the transfer's thread has to notice its
// closed handles before it is left to end on its own.
constexpr DWORD kWorkerEndWaitMs = 2'000;

void SetTimeouts(HINTERNET session, const platform::HttpRequest& request) {
  DWORD connect = request.connect_timeout_ms;
  DWORD transfer = request.total_timeout_ms;
  InternetSetOptionA(session, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  InternetSetOptionA(session, INTERNET_OPTION_SEND_TIMEOUT, &transfer, sizeof transfer);
  InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &transfer, sizeof transfer);
}

// An address's parts as WinINet reads them: where to connect, and what to
// ask for there (the path with its query).
struct Target {
  std::string host;
  INTERNET_PORT port = 0;
  bool secure = false;
  std::string object;
};

bool Crack(const std::string& url, Target& target) {
  // Each part fits in the whole address.
  std::vector<char> host(url.size() + 1), path(url.size() + 1), extra(url.size() + 1);
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host.data();
  parts.dwHostNameLength = static_cast<DWORD>(host.size());
  parts.lpszUrlPath = path.data();
  parts.dwUrlPathLength = static_cast<DWORD>(path.size());
  parts.lpszExtraInfo = extra.data();
  parts.dwExtraInfoLength = static_cast<DWORD>(extra.size());
  if (!InternetCrackUrlA(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return false;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
  target.host.assign(host.data(), parts.dwHostNameLength);
  target.port = parts.nPort;
  target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  target.object.assign(path.data(), parts.dwUrlPathLength);
  target.object.append(extra.data(), parts.dwExtraInfoLength);
  if (target.object.empty() || target.object.front() != '/') target.object.insert(0, "/");
  return !target.host.empty();
}

// What the GUI thread and the transfer's thread share. Each WinINet handle
// is closed exactly once: by the thread that finds it still recorded here,
// under the lock. Closing the handles from the GUI thread is how a wait that
// gives up ends a blocked call on the other thread. The last of the two
// threads to let go deletes the transfer.
class Transfer {
 public:
  explicit Transfer(platform::HttpRequest read) : read_(std::move(read)) { InitializeCriticalSection(&lock_); }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // The transfer's thread.
  static DWORD WINAPI Run(void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    transfer->Read();
    transfer->Release();
    return 0;
  }

  // The GUI thread, when the wait gives up: ends the calls in progress.
  void Abandon() {
    EnterCriticalSection(&lock_);
    abandoned_ = true;
    CloseRecorded(request_);
    CloseRecorded(connection_);
    CloseRecorded(session_);
    LeaveCriticalSection(&lock_);
  }

  platform::Bytes Body() {
    EnterCriticalSection(&lock_);
    platform::Bytes body = body_;
    LeaveCriticalSection(&lock_);
    return body;
  }

  void Release() {
    if (InterlockedDecrement(&references_) == 0) delete this;
  }

 private:
  ~Transfer() { DeleteCriticalSection(&lock_); }

  static void CloseRecorded(HINTERNET& handle) {
    if (handle != nullptr) InternetCloseHandle(handle);
    handle = nullptr;
  }

  // Records a handle the transfer's thread opened; false (and the handle
  // closed) when the wait has already given up.
  bool Record(HINTERNET& slot, HINTERNET handle) {
    EnterCriticalSection(&lock_);
    const bool kept = !abandoned_ && handle != nullptr;
    if (kept) {
      slot = handle;
    } else if (handle != nullptr) {
      InternetCloseHandle(handle);
    }
    LeaveCriticalSection(&lock_);
    return kept;
  }

  void Read() {
    Target target;
    if (!Crack(read_.address, target)) return;
    // The handles are used through these copies: the recorded ones belong
    // to the lock, and the GUI thread may close them at any time.
    const HINTERNET session =
        InternetOpenA(std::string(read_.user_agent).c_str(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!Record(session_, session)) return;
    SetTimeouts(session, read_);
    const HINTERNET connection =
        InternetConnectA(session, target.host.c_str(), target.port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (Record(connection_, connection)) {
      // The one Accept header comes from the accept types, so that WinINet
      // adds none of its own; cookies go both ways through the process's
      // store, as they do for the browser controls.
      std::vector<const char*> accept;
      for (const platform::HttpHeader& header : read_.headers) {
        if (text::EqualsIgnoreCase(header.name, "Accept")) accept.push_back(header.value);
      }
      accept.push_back(nullptr);
      DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI;
      if (target.secure) flags |= INTERNET_FLAG_SECURE;
      const HINTERNET request =
          HttpOpenRequestA(connection, "GET", target.object.c_str(), "HTTP/1.0", nullptr, accept.data(), flags, 0);
      // The status is not looked at: an error page's body is the answer too.
      if (Record(request_, request) && AddHeaders(request) && HttpSendRequestA(request, nullptr, 0, nullptr, 0)) {
        ReadBody(request);
      }
    }
    EnterCriticalSection(&lock_);
    CloseRecorded(request_);
    CloseRecorded(connection_);
    CloseRecorded(session_);
    LeaveCriticalSection(&lock_);
  }

  // The request's header lines other than Accept, each replacing any
  // WinINet would send of its own.
  bool AddHeaders(HINTERNET request) const {
    for (const platform::HttpHeader& header : read_.headers) {
      if (text::EqualsIgnoreCase(header.name, "Accept")) continue;
      const std::string line = std::string(header.name) + ": " + header.value + "\r\n";
      if (!HttpAddRequestHeadersA(request, line.c_str(), static_cast<DWORD>(line.size()),
                                  HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE)) {
        return false;
      }
    }
    return true;
  }

  void ReadBody(HINTERNET request) {
    char buffer[16384];
    DWORD got = 0;
    // A closed handle makes the read fail: what arrived stays the answer.
    while (InternetReadFile(request, buffer, sizeof buffer, &got) && got > 0) {
      EnterCriticalSection(&lock_);
      const size_t room = read_.max_body_bytes - body_.size();
      body_.insert(body_.end(), buffer, buffer + (got < room ? got : room));
      const bool full = body_.size() >= read_.max_body_bytes;
      LeaveCriticalSection(&lock_);
      if (full) return;
    }
  }

  const platform::HttpRequest read_;
  CRITICAL_SECTION lock_;
  LONG references_ = 2;  // the GUI thread's and the transfer thread's
  bool abandoned_ = false;
  HINTERNET session_ = nullptr;
  HINTERNET connection_ = nullptr;
  HINTERNET request_ = nullptr;
  platform::Bytes body_;
};

}  // namespace

platform::Bytes Win32Host::DoHttpGet(const platform::HttpRequest& request) {
  auto* transfer = new Transfer(request);
  HANDLE thread = CreateThread(nullptr, 0, &Transfer::Run, transfer, 0, nullptr);
  if (thread == nullptr) {
    transfer->Release();
    transfer->Release();
    return {};
  }
  // The windows paint and take typing meanwhile; the program's handlers wait.
  const bool finished = WaitWithProgramEventsHeld(thread, request.total_timeout_ms);
  if (!finished) {
    transfer->Abandon();
    WaitForSingleObject(thread, kWorkerEndWaitMs);
  }
  CloseHandle(thread);
  platform::Bytes body = transfer->Body();
  transfer->Release();
  return body;
}

}  // namespace jlz::win32
