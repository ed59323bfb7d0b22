#pragma once
// The back-office server simulator: the service's web back office as the
// client sees it, on 127.0.0.1.

#include <memory>

#include "options.h"
#include "sessions.h"

namespace backoffice {

inline constexpr char kDemoAccount[] = "jlzdemo";
inline constexpr char kDemoPassword[] = "123456";
inline constexpr char kSessionCookie[] = "ASPSESSIONIDQSBTCRDA";

class BackOffice {
 public:
  // `clock` measures session lifetimes; the steady clock when empty.
  explicit BackOffice(Options options, Clock clock = {});
  ~BackOffice();
  BackOffice(const BackOffice&) = delete;
  BackOffice& operator=(const BackOffice&) = delete;

  // Binds 127.0.0.1 on the configured port (0: a free one) and serves from a
  // thread of its own. False when the port cannot be had.
  bool Start();
  // The port it listens on, once started.
  int port() const;
  // Stops serving. Answers still held back (slow or hanging) are dropped
  // without a body, and every worker thread ends. Safe to call twice.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace backoffice
