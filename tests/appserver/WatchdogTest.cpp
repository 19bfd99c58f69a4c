// systemd's watchdog: pings while the server answers /health, none once it does not.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTcpServer>
#include <QTemporaryDir>
#include <cstring>

#include "appserver/service/Watchdog.h"
#include "support/TestServer.h"

namespace rqm::testing {
namespace {

using namespace std::chrono_literals;
using appserver::service::healthAnswers;

// The notify socket systemd would listen on, named by NOTIFY_SOCKET while the test runs.
class NotifySocket {
 public:
  NotifySocket() {
    path_ = (dir_.path() + "/notify").toLocal8Bit();
    // A datagram socket keeps messages apart, so one recv takes exactly one notification.
    fd_ = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed and the copy stops one byte short, so the path always ends with a
    // null.
    std::strncpy(address.sun_path, path_.constData(), sizeof address.sun_path - 1);
    bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Kept so that the destructor can put the environment back for later tests.
    saved_ = qgetenv("NOTIFY_SOCKET");
    qputenv("NOTIFY_SOCKET", path_);
  }
  ~NotifySocket() {
    close(fd_);
    // An empty saved value is treated as unset.
    if (saved_.isEmpty())
      qunsetenv("NOTIFY_SOCKET");
    else
      qputenv("NOTIFY_SOCKET", saved_);
  }
  // The datagrams that arrive within `wait`.
  int pings(std::chrono::milliseconds wait) {
    int count = 0;
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
      // The time left is worked out anew on each pass, so a stream of datagrams cannot stretch the
      // wait beyond its end.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left <= 0ms) return count;
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, int(left.count())) <= 0) return count;
      char buffer[64] = {};
      // Only the exact ping text counts; another notification is read and passed over. The zeroed
      // buffer and the byte held back keep the text terminated for strcmp.
      if (recv(fd_, buffer, sizeof buffer - 1, 0) > 0 && std::strcmp(buffer, "WATCHDOG=1") == 0)
        ++count;
    }
  }

 private:
  QTemporaryDir dir_;
  QByteArray path_, saved_;
  int fd_ = -1;
};

TEST(WatchdogTest, HealthIsAskedOnTheServersOwnAddress) {
  TestServer server;
  // Connecting succeeds here, so only the 300 ms limit can end the question.
  QTcpServer silent;  // takes connections and never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  const struct {
    const char* name;
    QString address;
    int port;
    bool healthy;
  } cases[] = {
      {"the server", "127.0.0.1", server.port(), true},
      {"the server, listening on every address", "0.0.0.0", server.port(), true},
      {"nothing listening", "127.0.0.1", 1, false},
      {"a listener that never answers", "127.0.0.1", silent.serverPort(), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(healthAnswers(c.address, c.port, 300ms), c.healthy) << c.name;
}

TEST(WatchdogTest, PingsWhileTheServerAnswersAndStopsWhenItDoesNot) {
  // Made before the watchdog so that NOTIFY_SOCKET already names this socket when the watchdog
  // starts.
  NotifySocket systemd;
  auto server = std::make_unique<TestServer>();
  {
    appserver::service::Watchdog watchdog("127.0.0.1", server->port(), 200ms);
    EXPECT_GE(systemd.pings(1000ms), 2);
    server.reset();  // no longer answers
    // The result is ignored on purpose: this takes out pings sent before the server was gone, so
    // that the next count sees only later ones.
    systemd.pings(300ms);
    EXPECT_EQ(systemd.pings(500ms), 0);
  }
  const QByteArray saved = qgetenv("WATCHDOG_USEC");
  // An interval of 0 means no watchdog, so none is made.
  qputenv("WATCHDOG_USEC", "0");
  EXPECT_EQ(appserver::service::Watchdog::fromEnvironment("127.0.0.1", 1), nullptr);
  // In microseconds, that is 30 seconds. The interval is valid, so the null below can only come
  // from the foreign process id.
  qputenv("WATCHDOG_USEC", "30000000");
  qputenv("WATCHDOG_PID", "1");  // another process's watchdog
  EXPECT_EQ(appserver::service::Watchdog::fromEnvironment("127.0.0.1", 1), nullptr);
  // Without a process id the interval applies to whichever process reads it.
  qunsetenv("WATCHDOG_PID");
  EXPECT_NE(appserver::service::Watchdog::fromEnvironment("127.0.0.1", 1), nullptr);
  if (saved.isEmpty())
    qunsetenv("WATCHDOG_USEC");
  else
    qputenv("WATCHDOG_USEC", saved);
}

}  // namespace
}  // namespace rqm::testing
