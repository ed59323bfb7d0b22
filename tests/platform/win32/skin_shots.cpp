// The program's windows in a skin, as the screen shows them: a Windows
// program, run under Wine by wine_test.cpp, that attaches our skin library
// (loaded from the path given, called as the program calls it), opens the
// login, register, console and remittance windows from their designs on the
// real Win32 host and shows a message box, and writes each client area as
// the screen DC shows it (under Wine, the X server's pixels) to a PPM
// picture. The Linux test judges the pictures against the designs.
//
//   skin_shots LIBRARY SKIN_FILE FOLDER
//
// Each window is shot twice: its client area (NAME) and the whole window
// with its frame (NAME-whole), which shows the frame where Wine draws it.
// Prints "attached N" with the entry point's result, "shot NAME FILE" per
// picture, "frame NAME-whole TOP" with the client area's top in the whole
// window, and, for the message box, "button LEFT TOP WIDTH HEIGHT": the
// place of its OK button in the box's client area.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "account/login_window.h"
#include "account/register_window.h"
#include "case_support.h"
#include "console/console_window.h"
#include "console/remittance_window.h"
#include "platform/win32/mshtml/mshtml_browsers.h"
#include "platform/win32/win32_host.h"

namespace {

using AttachSkin = int(WINAPI*)(const char*, const char*);

std::string g_folder;

// Messages for `ms` milliseconds.
void Pump(int ms) {
  const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  while (static_cast<LONG>(end - GetTickCount()) > 0) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(10);
  }
}

enum class Area { Client, Whole };

// The client area of `hwnd`, or the whole window with its frame, read from
// the screen DC into FOLDER\NAME.ppm.
void Shoot(HWND hwnd, const std::string& name, Area area = Area::Client) {
  RECT client{};
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  if (area == Area::Whole) {
    RECT whole{};
    GetWindowRect(hwnd, &whole);
    // Where the client area starts inside the whole window: the menu bar lies just above.
    std::printf("frame %s %ld\n", name.c_str(), origin.y - whole.top);
    client = {0, 0, whole.right - whole.left, whole.bottom - whole.top};
    origin = {whole.left, whole.top};
  }
  const int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  GdiFlush();
  const std::string path = g_folder + "\\" + name + ".ppm";
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    const auto* words = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; i < width * height; ++i) {
      const unsigned char rgb[3] = {static_cast<unsigned char>(words[i] >> 16),
                                    static_cast<unsigned char>(words[i] >> 8), static_cast<unsigned char>(words[i])};
      std::fwrite(rgb, 1, 3, out);
    }
    std::fclose(out);
    std::printf("shot %s %s\n", name.c_str(), path.c_str());
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

void ShootWindow(jlz::win32::Win32Host& host, const jlz::platform::WindowDesign& design, const std::string& name) {
  jlz::conformance::Recorder events;
  const jlz::platform::WindowDesign bare = jlz::conformance::WithoutHandlers(design);
  const jlz::platform::WindowHandle handle = host.CreateNativeWindow(bare, events);
  if (handle == 0) return;
  host.ShowNativeWindow(handle, jlz::platform::ShowCommand::Show);
  const auto hwnd = reinterpret_cast<HWND>(handle);
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Pump(600);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_UPDATENOW);
  Pump(300);
  Shoot(hwnd, name);
  Shoot(hwnd, name + "-whole", Area::Whole);
  host.DestroyNativeWindow(handle);
  Pump(100);
}

BOOL CALLBACK KeepMessageBox(HWND window, LPARAM out) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(out) = window;
  return FALSE;
}

// Fired inside the message box's own loop: the box is shot, its OK
// button's place reported, and the box answered.
void CALLBACK ShootMessageBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &KeepMessageBox, reinterpret_cast<LPARAM>(&box));
  if (box == nullptr) return;
  KillTimer(nullptr, timer);
  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Shoot(box, "message-box");
  if (HWND ok = GetDlgItem(box, IDOK)) {
    RECT place;
    GetWindowRect(ok, &place);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
    std::printf("button %ld %ld %ld %ld\n", place.left, place.top, place.right - place.left, place.bottom - place.top);
  }
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: skin_shots LIBRARY SKIN_FILE FOLDER\n");
    return 2;
  }
  g_folder = argv[3];
  auto host = jlz::win32::Win32Host::Create();
  if (host == nullptr) return 2;
  host->SetBrowserFactory(jlz::mshtml::MakeMshtmlBrowsers());
  HMODULE library = LoadLibraryA(argv[1]);
  const auto attach =
      library != nullptr
          ? reinterpret_cast<AttachSkin>(reinterpret_cast<void*>(GetProcAddress(library, "SkinH_Attach_Ex")))
          : nullptr;
  if (attach == nullptr) return 2;
  std::printf("attached %d\n", attach(argv[2], ""));
  ShootWindow(*host, jlz::account::LoginWindow(), "login");
  ShootWindow(*host, jlz::account::RegisterWindow(), "register");
  ShootWindow(*host, jlz::console::ConsoleWindow(), "console");
  ShootWindow(*host, jlz::console::RemittanceWindow(), "remittance");
  SetTimer(nullptr, 0, 700, &ShootMessageBox);
  host->ShowMessageBox("请输入帐号!", "信息：", jlz::platform::MessageIcon::None);
  std::fflush(stdout);
  host.reset();
  return 0;
}
