#pragma once
// The back-office server simulator: the service's web back office as the
// client sees it, on 127.0.0.1.

#include <memory>
#include <string>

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

  // Opens the data file when one is configured, binds 127.0.0.1 on the
  // configured port (0: a free one) and serves from a thread of its own.
  // False when the data file or the port cannot be had; start_error says which.
  bool Start();
  const std::string& start_error() const;
  // The port it listens on, once started.
  int port() const;
  // Stops serving. Answers still held back (slow or hanging) are dropped
  // without a body, every worker thread ends, and the data file is let go.
  // Safe to call twice.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace backoffice
