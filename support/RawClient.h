// A client that speaks HTTP by hand over a loopback socket, for the tests that must send
// exactly what a slow, idle, hostile or unusual client sends.
#pragma once

#include <QByteArray>

namespace rqm::testing {

class RawClient {
 public:
  // Connects; connected() tells whether it could. `receiveBufferBytes` > 0 makes the socket's
  // receive buffer that small, as a client that reads slowly over a slow line has it.
  explicit RawClient(int port, int receiveBufferBytes = 0);
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  // Sends all of `bytes`; false when the server closed the connection.
  bool send(const QByteArray& bytes);
  // Reads until the server closes the connection or `timeoutMs` passes without a byte.
  QByteArray readUntilClosed(int timeoutMs);
  // Reads one answer (head and a Content-Length body), waiting at most `timeoutMs` per read.
  QByteArray readAnswer(int timeoutMs);
  // True when the server has closed the connection (waits at most `timeoutMs`).
  bool closedByServer(int timeoutMs);

 private:
  int fd_ = -1;
  QByteArray pending_;
};

// A POST of `body` to the module's path with the given extra header lines ("Name: value\r\n"),
// in the session of ANA signed in at `port` with her demo password.
QByteArray postRequest(int port, const QByteArray& body, const QByteArray& extraHeaders = {},
                       const QByteArray& contentType = "application/json");

}  // namespace rqm::testing
