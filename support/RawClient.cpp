/*
 * Sends raw bytes over one blocking loopback socket and reads what comes back, with poll bounding
 * each wait for input. Bytes read past the end of one answer stay in pending_, where the next
 * readAnswer or readUntilClosed finds them. A failed connect leaves fd_ at -1, so callers check
 * connected() first.
 */
#include "support/RawClient.h"

#include "support/RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace rqm::testing {

RawClient::RawClient(int port, int receiveBufferBytes) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  // Set before connect, since TCP agrees on its window scaling during the handshake.
  if (receiveBufferBytes > 0)
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawClient::~RawClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawClient::send(const QByteArray& bytes) {
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // could end the whole test process.
    const ssize_t n =
        ::send(fd_, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += n;
  }
  return true;
}

QByteArray RawClient::readUntilClosed(int timeoutMs) {
  // Starts with what readAnswer had already taken off the socket.
  QByteArray all = pending_;
  pending_.clear();
  char buffer[16384];
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return all;
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return all;
    all.append(buffer, n);
  }
}

QByteArray RawClient::readAnswer(int timeoutMs) {
  char buffer[16384];
  for (;;) {
    const qsizetype headEnd = pending_.indexOf("\r\n\r\n");
    if (headEnd >= 0) {
      const QByteArray head = pending_.left(headEnd).toLower();
      // Without a Content-Length the answer is taken to end with its head.
      qsizetype length = 0;
      const qsizetype at = head.indexOf("content-length:");
      if (at >= 0)
        length = head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
      // The 4 is the blank line's "\r\n\r\n": a head of 100 bytes and a length of 20 need 124
      // bytes. Until they are there, the loop reads on.
      if (pending_.size() >= headEnd + 4 + length) {
        const QByteArray answer = pending_.left(headEnd + 4 + length);
        pending_.remove(0, answer.size());
        return answer;
      }
    }
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return {};
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return {};
    pending_.append(buffer, n);
  }
}

// Arriving bytes are thrown away, and each read starts the timeout afresh.
bool RawClient::closedByServer(int timeoutMs) {
  char buffer[4096];
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return true;
  }
}

QByteArray postRequest(int port, const QByteArray& body, const QByteArray& extraHeaders,
                       const QByteArray& contentType) {
  // Signs in anew for each request built, over a separate connection.
  const httplib::Headers signedIn = sessionHeaders(port, "ANA", "ana-demo");
  const QByteArray session = QByteArray::fromStdString(signedIn.find("X-Rqm-Session")->second);
  return "POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " +
         contentType + "\r\nX-Rqm-Operator: ANA\r\nX-Rqm-Session: " + session + "\r\n" +
         extraHeaders + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

}  // namespace rqm::testing
