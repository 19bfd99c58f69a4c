#include "host/net/HttpRpcTransport.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cerrno>
#include <limits>
#include <string>

namespace rqm::net {

namespace http = boost::beast::http;

namespace {

// Why a call found no answer, in the operator's words.
enum class Failure { Connection, ConnectionTimeout, Write, Read };

QString describe(Failure failure) {
  switch (failure) {
    case Failure::Connection:
      return QStringLiteral("conexão recusada ou servidor inacessível");
    case Failure::ConnectionTimeout:
      return QStringLiteral("tempo de conexão esgotado");
    case Failure::Write:
      return QStringLiteral("falha ao enviar a chamada");
    case Failure::Read:
      break;
  }
  return QStringLiteral("tempo de resposta esgotado ou conexão interrompida");
}

struct Answer {
  int status = 0;
  bool json = false;  // Content-Type application/json
  QByteArray body;
};

// Waits for `events` on `fd` at most `timeoutMs`; false on a timeout.
bool waitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

// An IPv4 or IPv6 address as text; anything else (a line break above all) never goes into a header.
bool isAddress(const QString& text) {
  if (text.isEmpty() || text.size() > 45) return false;
  for (const QChar c : text)
    if (!c.isDigit() && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F') && c != u'.' &&
        c != u':')
      return false;
  return true;
}

}  // namespace

// One keep-alive connection, written to and read from directly on the socket: a request goes out
// in one write of its prepared head and its body, and the answer is parsed as its bytes arrive.
// A connection the server closed while idle is replaced before the next request.
struct HttpRpcTransport::Impl {
  TransportSettings settings;
  std::string host;       // as the Host header names it
  std::string fixedHead;  // the header lines every request carries
  std::string session;
  int fd = -1;
  boost::beast::flat_buffer received;

  explicit Impl(TransportSettings s) : settings(std::move(s)) {
    host = settings.host.toStdString() + ':' + std::to_string(settings.port);
    fixedHead = "Host: " + host + "\r\nAccept: */*\r\n";
    if (!settings.token.isEmpty())
      fixedHead += "Authorization: Bearer " + settings.token.toStdString() + "\r\n";
    if (isAddress(settings.callerAddress))
      fixedHead += "X-Real-IP: " + settings.callerAddress.toStdString() + "\r\n";
  }
  ~Impl() { disconnect(); }

  QString where() const { return QStringLiteral("%1:%2").arg(settings.host).arg(settings.port); }

  [[noreturn]] void fail(Failure failure) {
    disconnect();
    throw NoAnswer(QStringLiteral("Não foi possível falar com o servidor de aplicação %1: %2.")
                       .arg(where(), describe(failure)));
  }

  void disconnect() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    received.clear();
  }

  // An idle connection the server has closed (or sent something unasked on) is of no use.
  bool stillOpen() const {
    if (received.size() > 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) == 0) return true;
    char byte;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }

  void connect() {
    if (fd >= 0 && stillOpen()) return;
    disconnect();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(settings.port);
    if (::getaddrinfo(settings.host.toStdString().c_str(), port.c_str(), &hints, &found) != 0)
      fail(Failure::Connection);
    Failure failure = Failure::Connection;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
      const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
      if (s < 0) continue;
      const int flags = ::fcntl(s, F_GETFL);
      ::fcntl(s, F_SETFL, flags | O_NONBLOCK);
      int error = ::connect(s, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
      if (error == EINPROGRESS) {
        if (!waitFor(s, POLLOUT, settings.connectTimeoutMs)) {
          failure = Failure::ConnectionTimeout;
          ::close(s);
          continue;
        }
        socklen_t length = sizeof error;
        ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length);
      }
      if (error != 0) {
        ::close(s);
        continue;
      }
      const int on = 1;
      ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      fd = s;
    }
    ::freeaddrinfo(found);
    if (fd < 0) fail(failure);
  }

  void sendAll(iovec* parts, int count) {
    while (count > 0) {
      msghdr message{};
      message.msg_iov = parts;
      message.msg_iovlen = size_t(count);
      // A connection the server dropped fails the call instead of raising SIGPIPE.
      const ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) &&
            waitFor(fd, POLLOUT, settings.readTimeoutMs))
          continue;
        fail(Failure::Write);
      }
      size_t left = size_t(sent);
      while (count > 0 && left >= parts->iov_len) {
        left -= parts->iov_len;
        ++parts;
        --count;
      }
      if (count > 0) {
        parts->iov_base = static_cast<char*>(parts->iov_base) + left;
        parts->iov_len -= left;
      }
    }
  }

  Answer readAnswer() {
    http::response_parser<http::string_body> parser;
    // The list of every request may be large. (Boost 1.74 compares a length with "no limit"
    // as exceeding it, so no limit is the largest one.)
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    parser.eager(true);
    for (;;) {
      if (received.size() > 0) {
        boost::system::error_code ec;
        const size_t used = parser.put(received.data(), ec);
        received.consume(used);
        if (parser.is_done()) break;
        if (ec && ec != http::error::need_more) fail(Failure::Read);
        if (!ec && used > 0) continue;
      }
      if (!waitFor(fd, POLLIN, settings.readTimeoutMs)) fail(Failure::Read);
      const auto space = received.prepare(64 * 1024);
      const ssize_t got = ::recv(fd, space.data(), space.size(), 0);
      if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (got <= 0) {
        // An answer without a length ends with the connection.
        boost::system::error_code ec;
        if (got == 0 && parser.is_header_done() && !parser.is_done()) parser.put_eof(ec);
        if (got == 0 && parser.is_done() && !ec) break;
        fail(Failure::Read);
      }
      received.commit(size_t(got));
    }
    http::response<http::string_body>& message = parser.get();
    Answer answer;
    answer.status = int(message.result_int());
    const auto type = message[http::field::content_type];
    answer.json = type.starts_with("application/json");
    answer.body = QByteArray(message.body().data(), qsizetype(message.body().size()));
    if (!message.keep_alive()) disconnect();
    return answer;
  }

  Answer exchange(const char* method, const std::string& target, const QByteArray& body,
                  const std::string& extraHeaders) {
    connect();
    std::string head;
    head.reserve(fixedHead.size() + extraHeaders.size() + target.size() + 96);
    head += method;
    head += ' ';
    head += target;
    head += " HTTP/1.1\r\n";
    head += fixedHead;
    head += extraHeaders;
    if (body.size() > 0 || std::string_view(method) == "POST") {
      head += "Content-Type: application/json\r\nContent-Length: ";
      head += std::to_string(body.size());
      head += "\r\n";
    }
    head += "\r\n";
    iovec parts[2] = {{head.data(), head.size()},
                      {const_cast<char*>(body.constData()), size_t(body.size())}};
    sendAll(parts, body.isEmpty() ? 1 : 2);
    return readAnswer();
  }
};

HttpRpcTransport::HttpRpcTransport(TransportSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {}

HttpRpcTransport::~HttpRpcTransport() = default;

QByteArray HttpRpcTransport::post(const QByteArray& body, const QString& operatorCode) {
  std::string headers;
  if (!operatorCode.isEmpty())
    headers += "X-Rqm-Operator: " + operatorCode.toUtf8().toStdString() + "\r\n";
  if (!impl_->session.empty()) headers += "X-Rqm-Session: " + impl_->session + "\r\n";
  const Answer answer = impl_->exchange("POST", impl_->settings.path.toStdString(), body, headers);
  // A proxy in front (nginx) that lost the server's answer says so with 502 or 504: whether
  // the server acted on the call is unknown, as with a dropped connection.
  if ((answer.status == 502 || answer.status == 504) && !answer.json)
    throw NoAnswer(QStringLiteral("O servidor de aplicação %1 não respondeu (HTTP %2 do proxy).")
                       .arg(impl_->where())
                       .arg(answer.status));
  if (answer.status != 200 && !answer.json)
    throw RemoteCallError(
        QStringLiteral("O servidor de aplicação %1 respondeu com o estado HTTP %2.")
            .arg(impl_->where())
            .arg(answer.status));
  return answer.body;
}

QByteArray HttpRpcTransport::signIn(const QByteArray& body) {
  return impl_->exchange("POST", "/session", body, {}).body;
}

void HttpRpcTransport::setSession(const QString& session) {
  impl_->session = session.toStdString();
}

void HttpRpcTransport::probe() {
  impl_->exchange("GET", "/health", {}, {});
}

}  // namespace rqm::net
