// backoffice: serves the simulated back office on 127.0.0.1 until it is
// interrupted (SIGINT or SIGTERM).
#include <signal.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "backoffice.h"
#include "options.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const backoffice::ParsedCommandLine parsed = backoffice::ParseCommandLine(args);
  if (parsed.help) {
    std::cout << backoffice::Usage();
    return 0;
  }
  if (parsed.version) {
    std::cout << "backoffice " << JLZ_VERSION << "\n";
    return 0;
  }
  if (!parsed.options) {
    std::cerr << "backoffice: " << parsed.error << "\n" << backoffice::Usage();
    return 2;
  }

  // The signals are taken by sigwait below; every thread the server starts
  // inherits this mask, so none of them is interrupted by one.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  backoffice::BackOffice server(*parsed.options);
  if (!server.Start()) {
    std::cerr << "backoffice: " << server.start_error() << "\n";
    return 1;
  }
  std::cout << "Back office listening on http://127.0.0.1:" << server.port() << "/User_User/Admin_Login.asp\n"
            << "Demo account: " << backoffice::kDemoAccount << "  password: " << backoffice::kDemoPassword << "\n";
  if (!parsed.options->captcha.empty()) std::cout << "Captcha fixed to " << parsed.options->captcha << "\n";
  if (!parsed.options->data_file.empty()) {
    std::cout << "Data file: " << parsed.options->data_file << " (held by this simulator alone until it stops)\n";
  }
  std::cout << std::flush;

  int received = 0;
  sigwait(&stop_signals, &received);
  server.Stop();
  std::cout << "Back office stopped\n" << std::flush;
  return 0;
}
