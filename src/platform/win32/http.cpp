// The HTTP read on WinINet: a direct connection with the program's user
// agent, a GET that neither reads nor writes the cache, and the process's
// cookie store, which the browser controls share. The transfer runs on a
// thread of its own while the GUI thread waits in a loop that paints and
// ticks timers but holds the program's handlers; the wait gives up at the
// seam's bound and keeps what arrived before it.

#include <windows.h>

#include <wininet.h>

#include <cctype>
#include <string_view>

#include "platform/vocabulary.h"
#include "platform/win32/win32_host.h"

namespace jlz::win32 {
namespace {

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
// After the wait gives up, how long the transfer's thread has to notice its
// closed handles before it is left to end on its own.
constexpr DWORD kWorkerEndWaitMs = 2'000;

bool HasScheme(std::string_view address, std::string_view scheme) {
  if (address.size() <= scheme.size() || address[scheme.size()] != ':') return false;
  for (size_t i = 0; i < scheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
  }
  return true;
}

void SetTimeouts(HINTERNET session) {
  DWORD connect = platform::kHttpConnectTimeoutMs;
  DWORD transfer = platform::kHttpTotalTimeoutMs;
  InternetSetOptionA(session, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  InternetSetOptionA(session, INTERNET_OPTION_SEND_TIMEOUT, &transfer, sizeof transfer);
  InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &transfer, sizeof transfer);
  HTTP_VERSION_INFO version{1, 0};
  InternetSetOptionA(session, INTERNET_OPTION_HTTP_VERSION, &version, sizeof version);
}

// What the GUI thread and the transfer's thread share. Each WinINet handle
// is closed exactly once: by the thread that finds it still recorded here,
// under the lock. Closing the handles from the GUI thread is how a wait that
// gives up ends a blocked call on the other thread. The last of the two
// threads to let go deletes the transfer.
class Transfer {
 public:
  explicit Transfer(std::string url) : url_(std::move(url)) { InitializeCriticalSection(&lock_); }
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
    if (!Record(session_, InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0))) return;
    SetTimeouts(session_);
    static constexpr char kHeaders[] = "Accept: */*\r\n";
    const DWORD flags =
        INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_UI;
    const HINTERNET request = InternetOpenUrlA(session_, url_.c_str(), kHeaders, sizeof kHeaders - 1, flags, 0);
    if (Record(request_, request)) ReadBody(request);
    EnterCriticalSection(&lock_);
    CloseRecorded(request_);
    CloseRecorded(session_);
    LeaveCriticalSection(&lock_);
  }

  void ReadBody(HINTERNET request) {
    char buffer[16384];
    DWORD got = 0;
    // A closed handle makes the read fail: what arrived stays the answer.
    while (InternetReadFile(request, buffer, sizeof buffer, &got) && got > 0) {
      EnterCriticalSection(&lock_);
      const size_t room = platform::kHttpMaxBodyBytes - body_.size();
      body_.insert(body_.end(), buffer, buffer + (got < room ? got : room));
      const bool full = body_.size() >= platform::kHttpMaxBodyBytes;
      LeaveCriticalSection(&lock_);
      if (full) return;
    }
  }

  const std::string url_;
  CRITICAL_SECTION lock_;
  LONG references_ = 2;  // the GUI thread's and the transfer thread's
  bool abandoned_ = false;
  HINTERNET session_ = nullptr;
  HINTERNET request_ = nullptr;
  platform::Bytes body_;
};

}  // namespace

platform::Bytes Win32Host::HttpGet(const std::string& address) {
  const std::string url = address.substr(0, address.find('#'));
  // Only the web: WinINet would also open ftp and file addresses.
  if (!HasScheme(url, "http") && !HasScheme(url, "https")) return {};
  auto* transfer = new Transfer(url);
  HANDLE thread = CreateThread(nullptr, 0, &Transfer::Run, transfer, 0, nullptr);
  if (thread == nullptr) {
    transfer->Release();
    transfer->Release();
    return {};
  }
  // The windows paint and take typing meanwhile; the program's handlers wait.
  const bool finished = WaitWithProgramEventsHeld(thread, platform::kHttpTotalTimeoutMs);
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
