/*
 * Checks that notify reports false without a NOTIFY_SOCKET and otherwise sends its text unchanged,
 * as one datagram, to the socket named there.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstring>

#include "appserver/service/ServiceManager.h"

namespace rqm::appserver::service {
namespace {

// systemd's side of Type=notify: a datagram socket named by NOTIFY_SOCKET.
TEST(ServiceManagerTest, ReadinessReachesTheNotifySocket) {
  // The environment belongs to the whole process, so the earlier value is put back at the end.
  const QByteArray saved = qgetenv("NOTIFY_SOCKET");
  qunsetenv("NOTIFY_SOCKET");
  EXPECT_FALSE(notify("READY=1")) << "not run by systemd: nothing to tell";

  QTemporaryDir dir;
  const QByteArray path = (dir.path() + "/notify").toLocal8Bit();
  const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
  // The socket must be bound before notify runs, as a datagram needs an existing receiver.
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  qputenv("NOTIFY_SOCKET", path);
  EXPECT_TRUE(notify("READY=1\nSTATUS=listening"));
  char buffer[256] = {};
  // 7 + 1 + 16 = 24 bytes; MSG_DONTWAIT makes a missing datagram fail instead of hang.
  EXPECT_EQ(recv(fd, buffer, sizeof buffer - 1, MSG_DONTWAIT), 24);
  EXPECT_STREQ(buffer, "READY=1\nSTATUS=listening");
  close(fd);
  if (saved.isEmpty())
    qunsetenv("NOTIFY_SOCKET");
  else
    qputenv("NOTIFY_SOCKET", saved);
}

}  // namespace
}  // namespace rqm::appserver::service
