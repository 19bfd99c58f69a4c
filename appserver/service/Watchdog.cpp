/*
 * Asks the server for its health over a real connection and pings the service manager only when
 * the answer is a 200. The environment decides whether a watchdog is made at all; once made, its
 * thread probes, pings and sleeps until the destructor stops it. Since the probe takes the same
 * way in as a client, a process that is alive but no longer answers gets no ping.
 */
#include "appserver/service/Watchdog.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "appserver/service/ServiceManager.h"

namespace rqm::appserver::service {

namespace {

// A socket connected to the server, or -1.
int connectTo(const QString& address, int port, std::chrono::milliseconds timeout) {
  QString host = address;
  // A wildcard is an address to listen on, not one to connect to, so loopback of the same family
  // is used.
  if (host == QLatin1String("0.0.0.0") || host.isEmpty()) host = QStringLiteral("127.0.0.1");
  if (host == QLatin1String("::")) host = QStringLiteral("::1");
  const bool v6 = host.contains(u':');
  const int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Split into whole seconds and the rest: 2500 ms becomes 2 s and 500000 µs.
  timeval limit{};
  limit.tv_sec = timeout.count() / 1000;
  limit.tv_usec = (timeout.count() % 1000) * 1000;
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  // On Linux the send limit also bounds connect().
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  const QByteArray text = host.toLatin1();
  // Stays -1 when inet_pton cannot read the address, so only numeric addresses connect; names are
  // not looked up.
  int connected = -1;
  if (v6) {
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_port = htons(quint16(port));
    if (inet_pton(AF_INET6, text.constData(), &to.sin6_addr) == 1)
      connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  } else {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    if (inet_pton(AF_INET, text.constData(), &to.sin_addr) == 1)
      connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  if (connected != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool healthAnswers(const QString& address, int port, std::chrono::milliseconds timeout) {
  const int fd = connectTo(address, port, timeout);
  if (fd < 0) return false;
  static constexpr char request[] =
      "GET /health HTTP/1.1\r\nHost: watchdog\r\nConnection: close\r\n\r\n";
  bool healthy = send(fd, request, sizeof request - 1, MSG_NOSIGNAL) == ssize_t(sizeof request - 1);
  char head[16] = {};
  size_t got = 0;
  // A stream may deliver the status line in pieces, so this reads on until it has the 12
  // characters of "HTTP/1.1 200". A timeout, an error or an early close counts as unhealthy.
  while (healthy && got < 12) {
    const ssize_t n = recv(fd, head + got, 12 - got, 0);
    if (n <= 0)
      healthy = false;
    else
      got += size_t(n);
  }
  close(fd);
  return healthy && std::memcmp(head, "HTTP/1.1 200", 12) == 0;
}

std::unique_ptr<Watchdog> Watchdog::fromEnvironment(const QString& address, int port) {
  bool ok = false;
  const qint64 micros = qEnvironmentVariable("WATCHDOG_USEC").toLongLong(&ok);
  // An unset or non-numeric variable leaves ok false, so no watchdog is started.
  if (!ok || micros <= 0) return nullptr;
  const QString pid = qEnvironmentVariable("WATCHDOG_PID");
  if (!pid.isEmpty() && pid.toLongLong() != qint64(getpid())) return nullptr;
  return std::make_unique<Watchdog>(address, port, std::chrono::microseconds(micros));
}

Watchdog::Watchdog(const QString& address, int port, std::chrono::microseconds interval)
    : thread_([address, port, interval](std::stop_token stop) {
        // Guards no data: the condition variable needs a lock to wait on, and this one belongs to
        // the thread alone.
        std::mutex mutex;
        std::condition_variable_any wake;
        // An interval of 30 s gives a probe every 15 s, plus the time the probe takes.
        const auto half = std::chrono::duration_cast<std::chrono::milliseconds>(interval / 2);
        std::unique_lock lock(mutex);
        while (!stop.stop_requested()) {
          if (healthAnswers(address, port, std::max(half, std::chrono::milliseconds(100))))
            notify("WATCHDOG=1");
          // The predicate is always false, so the wait ends only after the half interval or at
          // once on a stop request.
          wake.wait_for(lock, stop, half, [] { return false; });
        }
      }) {}

Watchdog::~Watchdog() = default;  // the jthread asks its loop to stop and joins it

}  // namespace rqm::appserver::service
