#include "account/captcha.h"

#include "app/config.h"

namespace jlz::account {

void FetchCaptcha(platform::Window& window, const std::string& panel, const std::string& timer) {
  // The read blocks the GUI thread until the answer is in or the transfer failed.
  window[panel].SetPicture(window.host().HttpGet(app::BackOfficeBaseAddress() + kCaptchaPath));
  window[timer].SetPeriod(0);
}

}  // namespace jlz::account
