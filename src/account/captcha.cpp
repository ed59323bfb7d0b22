#include "account/captcha.h"

#include "app/config.h"

namespace jlz::account {

void FetchCaptcha(platform::Window& window, const std::string& panel, const std::string& timer) {
  // The handler goes on once the picture is in or the read failed; the
  // windows keep painting meanwhile. Without a picture the panel says so.
  const bool shown = window[panel].SetPicture(window.host().HttpGet(app::BackOfficeBaseAddress() + kCaptchaPath));
  window[panel].SetText(shown ? "" : kNoCaptchaText);
  window[timer].SetPeriod(0);
}

}  // namespace jlz::account
