/*
 * Joins one page's WebSocket to its session. After the upgrade, attach() makes this socket the
 * session's page and starts a loop in which read() hands each message to received(), which refuses
 * it or passes it to the process. Outgoing messages wait in queue_ and are written one at a time;
 * closing_ stops new ones and lets the queue drain before the close. Pending operations hold a
 * shared pointer to the socket, so it must be owned by one before start(). No lock guards this
 * state, so calls and handlers must not run at the same time.
 */
#include "web/host/PageSocket.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace rqm::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// A page message up to the limit is read and refused with a message; one over this closes the
// socket (the WebSocket's "message too big").
constexpr std::size_t kHardMessageLimit = 1024 * 1024;

std::string jsonText(const QJsonObject& json) {
  return QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

PageSocket::PageSocket(std::shared_ptr<void> owner, WebSessions& sessions, int maxMessageBytes,
                       tcp::socket socket, std::string sessionId)
    : owner_(std::move(owner)),
      sessions_(sessions),
      maxMessageBytes_(maxMessageBytes),
      ws_(std::move(socket)),
      sessionId_(std::move(sessionId)) {}

void PageSocket::start(http::request<http::string_body> request) {
  ws_.read_message_max(kHardMessageLimit);
  ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws_.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& response) { response.set(http::field::server, "rqm-web"); }));
  auto self = shared_from_this();
  ws_.async_accept(request, [self](beast::error_code ec) {
    if (ec) return;
    self->attach();
  });
}

void PageSocket::deliver(const std::string& message) {
  if (closing_) return;
  queue_.push_back(message);
  // The message being written stays at the front, so a size of 1 means no write is under way. A
  // second message makes it 2 and waits for writeNext() to reach it.
  if (queue_.size() == 1) writeNext();
}

void PageSocket::finish(const std::string& message) {
  if (closing_) return;
  // The last message must be queued before closing_ is set, since deliver() drops everything
  // afterwards. If anything is queued, writeNext() does the closing once it has gone out.
  if (!message.empty()) deliver(message);
  closing_ = true;
  if (queue_.empty()) close();
}

void PageSocket::attach() {
  WebSession* session = sessions_.find(sessionId_);
  if (!session) {
    finish(endedMessage("signedOut", "A sessão terminou. Entre de novo."));
    return;
  }
  if (auto previous = session->page.lock(); previous && previous.get() != this)
    previous->finish(endedMessage("replaced", "A tela foi aberta em outra janela."));
  // The session holds only a weak pointer, so it doesn't keep a closed page alive. From here on
  // the previous socket is no longer the session's page, and its own detach() leaves this one in
  // place.
  session->page = weak_from_this();
  session->lastUse = std::chrono::steady_clock::now();
  session->process->send(R"({"op":"attach"})");
  read();
}

void PageSocket::read() {
  auto self = shared_from_this();
  ws_.async_read(buffer_, [self](beast::error_code ec, std::size_t) {
    if (ec) {
      self->detach();
      return;
    }
    const std::string text = beast::buffers_to_string(self->buffer_.data());
    // Without emptying the buffer, the next message would be appended to this one.
    self->buffer_.consume(self->buffer_.size());
    self->received(text, self->ws_.got_text());
    if (!self->closing_) self->read();
  });
}

void PageSocket::refuse(const QJsonValue& seq, const QString& reason) {
  deliver(jsonText({{QStringLiteral("type"), QStringLiteral("refused")},
                    {QStringLiteral("seq"), seq},
                    {QStringLiteral("reason"), reason}}));
}

// Every message is checked before the session's process sees it: a text frame, within the size
// limit, one JSON object naming an operation; it goes on as one compact line.
void PageSocket::received(const std::string& text, bool isText) {
  WebSession* session = sessions_.find(sessionId_);
  // The session is looked up for each message, because it may have ended or passed to another page
  // since the last one.
  if (!session || session->page.lock().get() != this) {
    finish(endedMessage("signedOut", "A sessão terminou. Entre de novo."));
    return;
  }
  session->lastUse = std::chrono::steady_clock::now();
  // With a limit of 65536, a message of 70000 bytes is refused here and the socket stays open,
  // while one above kHardMessageLimit already fails in read(). The text isn't parsed at this
  // point, so the refusal carries a null seq.
  if (!isText || text.size() > std::size_t(maxMessageBytes_)) {
    refuse(QJsonValue::Null, QStringLiteral("Mensagem grande demais ou não textual: recusada."));
    return;
  }
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
  const QJsonObject op = document.object();
  const QString kind = op.value(QStringLiteral("op")).toString();
  // Unreadable text gives an empty object and so an empty kind. "attach" is refused because the
  // host itself sends it, once, when a page takes over the session.
  if (!document.isObject() || kind.isEmpty() || kind == QLatin1String("attach")) {
    refuse(op.value(QStringLiteral("seq")), QStringLiteral("Mensagem ilegível: recusada."));
    return;
  }
  // Writing the object out again removes line breaks between the page's tokens, which would
  // otherwise split it into several lines for the process.
  session->process->send(jsonText(op));
}

void PageSocket::detach() {
  if (WebSession* session = sessions_.find(sessionId_);
      session && session->page.lock().get() == this)
    session->page.reset();
}

void PageSocket::writeNext() {
  auto self = shared_from_this();
  ws_.text(true);
  // The buffer only points at the front string, so that string must stay in the queue until the
  // handler runs. Adding to the back of a deque doesn't move it.
  ws_.async_write(asio::buffer(queue_.front()), [self](beast::error_code ec, std::size_t) {
    self->queue_.pop_front();
    if (ec) {
      self->queue_.clear();
      // After a failed write, later messages are dropped instead of queued for a dead connection.
      self->closing_ = true;
      return;
    }
    if (!self->queue_.empty())
      self->writeNext();
    else if (self->closing_)
      self->close();
  });
}

void PageSocket::close() {
  auto self = shared_from_this();
  ws_.async_close(websocket::close_code::normal, [self](beast::error_code) {});
}

}  // namespace rqm::web
