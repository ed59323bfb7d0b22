#pragma once
// The back office's HTML pages, as GBK text.

#include <string>
#include <string_view>

#include "registration.h"

namespace backoffice {

// The title of the back office's frame page, which a successful login answers.
extern const char kBackOfficeTitle[];
extern const char kLoginTitle[];
extern const char kLoginFailedTitle[];
extern const char kRegistrationTitle[];
extern const char kRegistrationDoneTitle[];
extern const char kNotFoundTitle[];

// The start of every page up to its <body>: doctype, GBK meta tag, `title`
// and the back office's style sheet; and its end, with the copyright line.
std::string PageHead(std::string_view title);
std::string PageFoot();

// The login page. `notice` (GBK, may be empty) is shown above the form, for
// instance when a back-office page was asked for outside a logged-in session.
std::string LoginPage(std::string_view notice);
std::string LoginFailedPage(std::string_view reason);
// The frame page of the back office: its top bar, drawn in the site's
// template `style`, and its main page.
std::string FramePage(int style);

// The registration form, with `error` above it when a post was refused; the
// refused post's values (all but the passwords and the captcha) are filled in
// again.
std::string RegistrationPage(std::string_view error, const RegistrationForm& values);
std::string RegistrationDonePage(std::string_view account);

// A console page: `name` names it, `address` is the path and query asked for.
std::string ConsolePageHtml(std::string_view name, std::string_view address, std::string_view account);
std::string NotFoundPage(std::string_view address);

// What the captcha address answers when drawing the picture failed.
std::string CaptchaErrorPage();

}  // namespace backoffice
