#include "appserver/http/HttpServer.h"

#include <poll.h>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/http/span_body.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace rqm::appserver {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  return beast::iequals(beast::string_view(a.data(), a.size()),
                        beast::string_view(b.data(), b.size()));
}

}  // namespace

std::string_view HttpHeaders::value(std::string_view name) const {
  for (const auto& [n, v] : lines_)
    if (sameName(n, name)) return v;
  return {};
}

bool HttpHeaders::contains(std::string_view name) const {
  for (const auto& line : lines_)
    if (sameName(line.first, name)) return true;
  return false;
}

namespace {

class Session;

using std::chrono::milliseconds;
using std::chrono::seconds;

// What a refused request's connection may still drain before it is closed, so that the client
// reads the refusal instead of a reset connection.
constexpr std::size_t kDrainBytes = 256 * 1024;
constexpr auto kDrainTime = milliseconds(500);

bool isProtocolError(const beast::error_code& ec) {
  return ec.category() == http::make_error_code(http::error::bad_method).category() &&
         ec != http::error::end_of_stream && ec != http::error::partial_message;
}

// A blocking writer on a connection's socket with a deadline, for the pieces of an answer the
// call is still making: the call holds the connection's thread, so the event loop cannot wait
// for the socket meanwhile. Once the server stops, the answer gets at most `stopGrace` more.
class DeadlineWriter {
 public:
  DeadlineWriter(tcp::socket& socket, std::chrono::steady_clock::time_point until,
                 const std::atomic<bool>& stopping, milliseconds stopGrace)
      : socket_(socket), until_(until), stopping_(stopping), stopGrace_(stopGrace) {}

  template <class Buffers>
  std::size_t write_some(const Buffers& buffers, beast::error_code& ec) {
    for (;;) {
      const std::size_t written = socket_.write_some(buffers, ec);
      if (ec != asio::error::would_block && ec != asio::error::try_again) return written;
      const auto now = std::chrono::steady_clock::now();
      if (stopping_ && !stopSeen_) {
        stopSeen_ = true;
        until_ = std::min(until_, now + stopGrace_);
      }
      if (now >= until_) {
        ec = beast::error::timeout;
        return 0;
      }
      // Short waits, so that a stop is seen soon.
      const auto wait =
          std::min<std::chrono::steady_clock::duration>(until_ - now, milliseconds(100));
      pollfd ready{socket_.native_handle(), POLLOUT, 0};
      ::poll(&ready, 1, int(std::chrono::ceil<milliseconds>(wait).count()));
    }
  }

  template <class Buffers>
  std::size_t write_some(const Buffers& buffers) {
    beast::error_code ec;
    const std::size_t written = write_some(buffers, ec);
    if (ec) throw beast::system_error(ec);
    return written;
  }

 private:
  tcp::socket& socket_;
  std::chrono::steady_clock::time_point until_;
  const std::atomic<bool>& stopping_;
  milliseconds stopGrace_;
  bool stopSeen_ = false;
};

}  // namespace

struct HttpServer::Impl {
  HttpLimits limits;
  Handler handler;
  Refusal refusal;
  // One event loop per thread, each with its share of the connections: everything a connection
  // does happens on its thread, so a call costs no hand-over between threads (two thread
  // wake-ups per call, which on a busy machine cost more than the call itself).
  struct Loop {
    asio::io_context io{1};
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  };
  std::vector<std::unique_ptr<Loop>> loops;
  std::size_t nextLoop = 0;
  tcp::acceptor acceptor;
  asio::steady_timer acceptRetry;
  std::vector<std::thread> network;

  std::mutex mutex;  // guards sessions and stopApplied
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
  std::atomic<bool> stopping{false};
  std::atomic<int> open{0};
  std::condition_variable drained;
  bool stopApplied = false;

  Impl(HttpLimits l, int workers, Handler h, Refusal r)
      : limits(l),
        handler(std::move(h)),
        refusal(std::move(r)),
        loops(makeLoops(workers + 1)),
        acceptor(loops.front()->io),
        acceptRetry(loops.front()->io) {}

  static std::vector<std::unique_ptr<Loop>> makeLoops(int count) {
    std::vector<std::unique_ptr<Loop>> made;
    for (int i = 0; i < count; ++i)
      made.push_back(std::make_unique<Loop>());
    return made;
  }

  void accept();
  void applyStop();
  void sessionGone() {
    if (open.fetch_sub(1) == 1) {
      std::lock_guard lock(mutex);
      drained.notify_all();
    }
  }
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, HttpServer::Impl& server)
      : stream_(std::move(socket)), server_(server) {}

  ~Session() {
    {
      std::lock_guard lock(server_.mutex);
      server_.sessions.erase(this);
    }
    server_.sessionGone();
  }

  auto executor() { return stream_.get_executor(); }

  // On the accepting thread: counts the connection, then starts reading on its own thread.
  void start() {
    {
      std::lock_guard lock(server_.mutex);
      server_.sessions.emplace(this, weak_from_this());
    }
    ++server_.open;
    asio::dispatch(executor(), [self = shared_from_this()] { self->readHead(true); });
  }

  // The server stops: a connection that is not running a call closes now. On its thread.
  void stopNow() {
    if (!busy_) close();
  }

 private:
  const HttpLimits& limits() const { return server_.limits; }

  void readHead(bool first) {
    if (server_.stopping) return close();
    parser_.emplace();
    parser_->header_limit(std::uint32_t(limits().maxHeadBytes));
    parser_->body_limit(std::uint64_t(limits().maxBodyBytes));
    if (first || buffer_.size() > 0) return readHeadNow();
    // Idle between two requests: the keep-alive deadline until the next one starts.
    stream_.expires_after(seconds(limits().keepAliveSeconds));
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->close();
                              self->buffer_.commit(n);
                              self->readHeadNow();
                            });
  }

  void readHeadNow() {
    stream_.expires_after(seconds(limits().headSeconds));
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
  }

  void onHead(beast::error_code ec) {
    if (ec) return refuseOrClose(ec);
    if (server_.stopping) return close();
    const auto& head = parser_->get();
    if (beast::iequals(head[http::field::expect], "100-continue")) {
      auto go = std::make_shared<http::response<http::empty_body>>(http::status::continue_,
                                                                   head.version());
      stream_.expires_after(seconds(limits().writeSeconds));
      http::async_write(stream_, *go,
                        [self = shared_from_this(), go](beast::error_code ec, std::size_t) {
                          if (ec) return self->close();
                          self->readBody();
                        });
      return;
    }
    readBody();
  }

  void readBody() {
    stream_.expires_after(seconds(limits().bodySeconds));
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onBody(ec); });
  }

  void onBody(beast::error_code ec) {
    if (ec) return refuseOrClose(ec);
    if (server_.stopping) return close();
    auto message = parser_->release();
    parser_.reset();
    keepAlive_ = message.keep_alive();
    version_ = message.version();
    HttpRequest request;
    beast::error_code unknown;
    const auto remote = stream_.socket().remote_endpoint(unknown);
    if (!unknown) request.peer = remote.address().to_string();
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    for (const auto& field : message)
      request.headers.add(std::string(field.name_string()), std::string(field.value()));
    request.body = std::move(message.body());
    busy_ = true;
    Pieces pieces(*this);
    request.sink = &pieces;
    // The call runs here, on the connection's own thread (see Impl::loops).
    HttpResponse response;
    try {
      response = server_.handler(request);
    } catch (...) {
      if (pieces.started()) return close();  // the client sees the answer broken, not short
      response = server_.refusal(500);
    }
    if (pieces.started()) return endPieces(pieces, response.body);
    if (response.delayMs > 0) return answerLater(std::move(response));
    answer(std::move(response), false);
  }

  // An answer sent in pieces (HTTP chunked transfer) while the call still makes it.
  class Pieces : public AnswerSink {
   public:
    explicit Pieces(Session& session) : session_(session) {}

    void send(QByteArrayView bytes) override {
      if (bytes.isEmpty()) return;
      beast::error_code ec;
      if (!writer_) start(ec);
      if (!ec)
        asio::write(*writer_,
                    http::make_chunk(asio::const_buffer(bytes.data(), std::size_t(bytes.size()))),
                    ec);
      if (ec) throw AnswerAbandoned("the client did not take the answer in: " + ec.message());
    }
    bool started() const override { return writer_.has_value(); }

    // The last piece and the end of the answer.
    void finish(QByteArrayView bytes, beast::error_code& ec) {
      if (!bytes.isEmpty())
        asio::write(*writer_,
                    http::make_chunk(asio::const_buffer(bytes.data(), std::size_t(bytes.size()))),
                    ec);
      if (!ec) asio::write(*writer_, http::make_chunk_last(), ec);
      beast::error_code ignored;
      session_.stream_.socket().non_blocking(false, ignored);
    }

   private:
    void start(beast::error_code& ec) {
      HttpServer::Impl& server = session_.server_;
      const auto until = std::chrono::steady_clock::now() + seconds(server.limits.writeSeconds);
      session_.stream_.socket().non_blocking(true, ec);
      if (ec) return;
      writer_.emplace(session_.stream_.socket(), until, server.stopping,
                      milliseconds(server.limits.stopWriteMs));
      http::response<http::empty_body> head(http::status::ok, session_.version_);
      head.set(http::field::content_type, "application/json");
      head.chunked(true);
      head.keep_alive(session_.keepAlive_ && !server.stopping);
      session_.keepAlive_ = head.keep_alive();
      http::response_serializer<http::empty_body> serializer(head);
      http::write_header(*writer_, serializer, ec);
    }

    Session& session_;
    std::optional<DeadlineWriter> writer_;
  };

  void endPieces(Pieces& pieces, const QByteArray& last) {
    beast::error_code ec;
    pieces.finish(last, ec);
    busy_ = false;
    if (ec || !keepAlive_ || server_.stopping) return close();
    readHead(false);
  }

  // The loop goes on serving other connections meanwhile.
  void answerLater(HttpResponse response) {
    auto timer = std::make_shared<asio::steady_timer>(stream_.get_executor(),
                                                      milliseconds(response.delayMs));
    auto later = std::make_shared<HttpResponse>(std::move(response));
    timer->async_wait([self = shared_from_this(), timer, later](beast::error_code) {
      self->answer(std::move(*later), false);
    });
  }

  void refuseOrClose(beast::error_code ec) {
    if (ec == http::error::body_limit) return refuse(413);
    if (ec == http::error::header_limit) return refuse(431);
    if (isProtocolError(ec)) return refuse(400);
    close();  // the client left, was too slow, or the server stops
  }

  void refuse(int status) {
    keepAlive_ = false;
    if (parser_ && parser_->is_header_done()) version_ = parser_->get().version();
    answer(server_.refusal(status), true);
  }

  void answer(HttpResponse response, bool refused) {
    // The message points into the answer's bytes, which live as long as the write.
    auto bytes = std::make_shared<QByteArray>(std::move(response.body));
    auto message = std::make_shared<http::response<http::span_body<const char>>>(
        http::int_to_status(unsigned(response.status)), version_);
    for (const auto& [name, value] : response.headers)
      message->set(name, value);
    if (response.status != 204) {
      message->set(http::field::content_type, response.contentType);
      message->body() = beast::span<const char>(bytes->constData(), std::size_t(bytes->size()));
    }
    message->keep_alive(keepAlive_ && !server_.stopping && !refused);
    message->prepare_payload();
    stream_.expires_after(server_.stopping ? milliseconds(limits().stopWriteMs)
                                           : milliseconds(limits().writeSeconds * 1000));
    http::async_write(
        stream_, *message,
        [self = shared_from_this(), message, bytes, refused](beast::error_code ec, std::size_t) {
          self->busy_ = false;
          if (ec) return self->close();
          if (refused) return self->drainAndClose();
          if (!message->keep_alive()) return self->close();
          self->readHead(false);
        });
  }

  // After a refusal the client may still be sending what was refused: take a little of it so
  // that closing does not reset the connection before the refusal is read, but never much.
  void drainAndClose() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kDrainTime);
    drain();
  }

  void drain() {
    buffer_.clear();
    stream_.async_read_some(buffer_.prepare(16 * 1024),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->drained_ += n;
                              if (ec || self->drained_ > kDrainBytes || self->server_.stopping)
                                return self->close();
                              self->drain();
                            });
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  HttpServer::Impl& server_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  unsigned version_ = 11;
  bool keepAlive_ = true;
  bool busy_ = false;  // a call runs or its answer is being written
  bool closed_ = false;
  std::size_t drained_ = 0;
};

}  // namespace

void HttpServer::Impl::accept() {
  // The first loop only accepts and stops: a long call never holds either up.
  asio::io_context& loop = loops[1 + nextLoop++ % (loops.size() - 1)]->io;
  acceptor.async_accept(loop, [this](beast::error_code ec, tcp::socket socket) {
    if (stopping) return;
    if (ec) {
      if (ec == asio::error::operation_aborted) return;
      // Out of file descriptors or a like shortage: try again in a moment, not in a loop.
      acceptRetry.expires_after(milliseconds(50));
      acceptRetry.async_wait([this](beast::error_code waitError) {
        if (!waitError && !stopping) accept();
      });
      return;
    }
    if (open.load() >= limits.maxConnections) {
      beast::error_code ignored;
      socket.close(ignored);
    } else {
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<Session>(std::move(socket), *this)->start();
    }
    accept();
  });
}

void HttpServer::Impl::applyStop() {
  stopping = true;
  beast::error_code ignored;
  acceptor.close(ignored);
  acceptRetry.cancel();
  std::vector<std::shared_ptr<Session>> current;
  {
    std::lock_guard lock(mutex);
    for (auto& [raw, weak] : sessions)
      if (auto session = weak.lock()) current.push_back(std::move(session));
  }
  for (auto& session : current)
    asio::post(session->executor(), [session] { session->stopNow(); });
  current.clear();
  std::lock_guard lock(mutex);
  stopApplied = true;
  drained.notify_all();
}

HttpServer::HttpServer(HttpLimits limits, int workers, Handler handler, Refusal refusal)
    : impl_(std::make_unique<Impl>(limits, std::max(1, workers), std::move(handler),
                                   std::move(refusal))) {}

HttpServer::~HttpServer() {
  stop();
}

int HttpServer::listen(const std::string& address, int port) {
  Impl& d = *impl_;
  beast::error_code ec;
  const auto ip = asio::ip::make_address(address, ec);
  if (ec) throw std::runtime_error("not an IP address: " + address);
  const tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
  d.acceptor.open(endpoint.protocol(), ec);
  if (!ec) d.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) d.acceptor.bind(endpoint, ec);
  if (!ec) d.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) throw std::runtime_error(ec.message());
  const int bound = d.acceptor.local_endpoint().port();
  asio::post(d.acceptor.get_executor(), [&d] { d.accept(); });
  for (auto& loop : d.loops)
    d.network.emplace_back([&loop] { loop->io.run(); });
  return bound;
}

void HttpServer::stop() {
  Impl& d = *impl_;
  if (d.network.empty()) return;
  asio::post(d.acceptor.get_executor(), [&d] { d.applyStop(); });
  {
    std::unique_lock lock(d.mutex);
    d.drained.wait(lock, [&d] { return d.stopApplied && d.open.load() == 0; });
  }
  for (auto& loop : d.loops) {
    loop->work.reset();
    loop->io.stop();
  }
  for (std::thread& thread : d.network)
    thread.join();
  d.network.clear();
}

bool HttpServer::running() const {
  return !impl_->network.empty();
}

int HttpServer::connections() const {
  return impl_->open.load();
}

}  // namespace rqm::appserver
