/*
 * Sends one datagram to the socket named in the environment and returns false at the first step
 * that fails, keeping no socket between calls.
 */
#include "appserver/service/ServiceManager.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace rqm::appserver::service {

bool notify(const QByteArray& state) {
  const QByteArray path = qgetenv("NOTIFY_SOCKET");
  sockaddr_un address{};
  // The path must leave at least one byte of sun_path free for its terminator.
  if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path) return false;
  if (path[0] != '/' && path[0] != '@') return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
  if (path[0] == '@') address.sun_path[0] = '\0';  // the abstract namespace
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Counts only the bytes of the name, because trailing zeros would become part of an abstract
  // name.
  const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(path.size()));
  const bool sent = sendto(fd, state.constData(), size_t(state.size()), MSG_NOSIGNAL,
                           reinterpret_cast<const sockaddr*>(&address), length) == state.size();
  close(fd);
  return sent;
}

}  // namespace rqm::appserver::service
