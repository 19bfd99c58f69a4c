// systemd's watchdog (WatchdogSec= in the unit): while the server answers GET /health on its own
// address, a thread tells systemd it is alive twice per interval; a server that stops answering
// stops the pings, and systemd restarts it.
#pragma once

#include <QString>
#include <chrono>
#include <memory>
#include <thread>

namespace rqm::appserver::service {

class Watchdog {
 public:
  // Started when $WATCHDOG_USEC asks for one (and $WATCHDOG_PID, when set, names this process);
  // null otherwise. `address` and `port` are where the server listens.
  static std::unique_ptr<Watchdog> fromEnvironment(const QString& address, int port);
  Watchdog(const QString& address, int port, std::chrono::microseconds interval);
  ~Watchdog();  // stops pinging
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::jthread thread_;
};

// Whether GET /health at `address`:`port` answers 200 within `timeout`; a wildcard address is
// asked on loopback.
bool healthAnswers(const QString& address, int port, std::chrono::milliseconds timeout);

}  // namespace rqm::appserver::service
