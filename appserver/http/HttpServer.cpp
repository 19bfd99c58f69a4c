#include "appserver/http/HttpServer.h"

#include <malloc.h>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/buffers_suffix.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/http/span_body.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "appserver/http/AddressCounts.h"
#include "appserver/http/ByteBudget.h"
#include "appserver/http/WorkerPool.h"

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
using Clock = std::chrono::steady_clock;

// What a refused request's connection may still drain before it is closed, so that the client
// reads the refusal instead of a reset connection.
constexpr std::size_t kDrainBytes = 256 * 1024;
constexpr auto kDrainTime = milliseconds(500);
// A chunked body takes its share of the budget in steps of this size, ahead of its bytes.
constexpr std::size_t kBudgetStep = 64 * 1024;
// Connections turned away with a 503 while it is written; beyond, they are closed at once.
constexpr int kMaxTurningAway = 256;
// A call that held this much of a body or an answer hands the freed memory back to the system.
constexpr std::size_t kLargeCallBytes = 8 * 1024 * 1024;

bool isProtocolError(const beast::error_code& ec) {
  return ec.category() == http::make_error_code(http::error::bad_method).category() &&
         ec != http::error::end_of_stream && ec != http::error::partial_message;
}

// Bytes taken from the body budget, given back when the body is gone.
class Reservation {
 public:
  explicit Reservation(ByteBudget& budget) : budget_(&budget) {}
  Reservation(Reservation&& other) noexcept
      : budget_(other.budget_), bytes_(std::exchange(other.bytes_, 0)) {}
  Reservation& operator=(Reservation&& other) noexcept {
    if (this != &other) {
      release();
      budget_ = other.budget_;
      bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
  }
  ~Reservation() { release(); }

  bool cover(std::size_t bytes) {
    if (bytes <= bytes_) return true;
    const std::size_t more = bytes - bytes_;
    if (!budget_->take(more)) return false;
    bytes_ = bytes;
    return true;
  }
  std::size_t bytes() const { return bytes_; }
  void release() {
    if (bytes_ > 0) budget_->giveBack(std::exchange(bytes_, 0));
  }

 private:
  ByteBudget* budget_;
  std::size_t bytes_ = 0;
};

std::string serialized(const HttpResponse& response, int retryAfterSeconds) {
  http::response<http::string_body> message(http::int_to_status(unsigned(response.status)), 11);
  message.set(http::field::content_type, response.contentType);
  message.set(http::field::retry_after, std::to_string(retryAfterSeconds));
  message.keep_alive(false);
  message.body().assign(response.body.constData(), std::size_t(response.body.size()));
  message.prepare_payload();
  std::ostringstream out;
  out << message;
  return out.str();
}

}  // namespace

struct HttpServer::Impl {
  HttpLimits limits;
  HeadCheck headCheck;
  Handler handler;
  Refusal refusal;
  // The first loop accepts; the others serve their share of the connections, each on a thread
  // of its own. They only read and write: every call runs on a worker of its lane.
  struct Loop {
    asio::io_context io{1};
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  };
  std::vector<std::unique_ptr<Loop>> loops;
  std::size_t nextLoop = 0;
  std::vector<HttpLane> laneSettings;
  std::vector<std::unique_ptr<WorkerPool>> lanes;
  tcp::acceptor acceptor;
  asio::steady_timer acceptRetry;
  std::vector<std::thread> network;
  ByteBudget budget;
  AddressCounts perAddress;
  std::string overloaded;  // the whole 503 answer to a connection turned away
  std::atomic<int> turningAway{0};

  std::mutex mutex;  // guards sessions and stopApplied
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
  std::atomic<bool> stopping{false};
  std::atomic<int> open{0};
  std::condition_variable drained;
  bool stopApplied = false;

  Impl(HttpLimits l, int networkThreads, std::vector<HttpLane> laneList, HeadCheck c, Handler h,
       Refusal r)
      : limits(l),
        headCheck(std::move(c)),
        handler(std::move(h)),
        refusal(std::move(r)),
        loops(makeLoops(std::max(1, networkThreads) + 1)),
        laneSettings(std::move(laneList)),
        acceptor(loops.front()->io),
        acceptRetry(loops.front()->io),
        budget(l.bodyBudgetBytes),
        perAddress(l.maxConnectionsPerAddress, l.unlimitedAddresses),
        overloaded(serialized(refusal(503), l.retryAfterSeconds)) {
    if (laneSettings.empty()) laneSettings.push_back({});
  }

  static std::vector<std::unique_ptr<Loop>> makeLoops(int count) {
    std::vector<std::unique_ptr<Loop>> made;
    for (int i = 0; i < count; ++i)
      made.push_back(std::make_unique<Loop>());
    return made;
  }

  HttpResponse busyAnswer() const {
    HttpResponse response = refusal(503);
    response.headers.emplace_back("Retry-After", std::to_string(limits.retryAfterSeconds));
    return response;
  }

  WorkerPool& lane(int index) {
    return *lanes[std::size_t(std::clamp(index, 0, int(lanes.size()) - 1))];
  }

  void accept();
  void turnAway(tcp::socket socket);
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
  Session(tcp::socket socket, HttpServer::Impl& server, std::string peer)
      : stream_(std::move(socket)),
        server_(server),
        buffer_(server.limits.maxHeadBytes + 16 * 1024),
        peer_(std::move(peer)),
        reservation_(server.budget) {}

  ~Session() {
    {
      std::lock_guard lock(server_.mutex);
      server_.sessions.erase(this);
    }
    server_.perAddress.remove(peer_);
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

  // The server stops: a connection that is not running a call closes now; an answer being
  // written gets what is left of the stop's grace. On its thread.
  void stopNow() {
    if (!busy_) return close();
    if (auto pipe = pipe_.lock()) pipe->shortenTo(Clock::now() + stopGrace());
  }

 private:
  class Pipe;

  const HttpLimits& limits() const { return server_.limits; }
  milliseconds stopGrace() const { return milliseconds(limits().stopWriteMs); }

  void readHead(bool first) {
    if (server_.stopping) return close();
    parser_.emplace();
    parser_->header_limit(std::uint32_t(limits().maxHeadBytes));
    // The head check sets the body's limit; until then a declared length is not judged.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    consumed_ = 0;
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
    version_ = head.version();
    keepAlive_ = head.keep_alive();
    request_ = HttpRequest();
    request_.peer = peer_;
    request_.method = std::string(head.method_string());
    request_.target = std::string(head.target());
    for (const auto& field : head)
      request_.headers.add(std::string(field.name_string()), std::string(field.value()));
    headOnly_ = head.method() == http::verb::head;
    HeadVerdict verdict;
    try {
      verdict = server_.headCheck(request_);
    } catch (...) {
      verdict.refusal = server_.refusal(500);
    }
    if (verdict.refusal) return refuseUnread(std::move(*verdict.refusal));
    request_.admitted = std::move(verdict.admitted);
    lane_ = verdict.lane;
    maxBody_ = verdict.maxBodyBytes;
    const auto declared = parser_->content_length();
    if (declared && *declared > maxBody_) return refuse(413);
    parser_->body_limit(std::uint64_t(maxBody_));
    const std::size_t upfront = parser_->is_done() ? 0
                                : declared         ? std::size_t(*declared)
                                                   : std::min(maxBody_, kBudgetStep);
    if (!reservation_.cover(upfront)) return refuseUnread(server_.busyAnswer());
    if (beast::iequals(head[http::field::expect], "100-continue") && !parser_->is_done()) {
      auto go = std::make_shared<http::response<http::empty_body>>(http::status::continue_,
                                                                   head.version());
      stream_.expires_after(seconds(limits().writeSeconds));
      http::async_write(stream_, *go,
                        [self = shared_from_this(), go](beast::error_code ec, std::size_t) {
                          if (ec) return self->close();
                          self->stream_.expires_after(seconds(self->limits().bodySeconds));
                          self->readBody();
                        });
      return;
    }
    stream_.expires_after(seconds(limits().bodySeconds));
    readBody();
  }

  // Reads the body in steps, counting every byte the client sends for it (chunk sizes,
  // extensions and trailers too) against the body's limit and the server's budget.
  void readBody() {
    if (parser_->is_done()) return onBody();
    http::async_read_some(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                            self->onBodyBytes(ec, n);
                          });
  }

  void onBodyBytes(beast::error_code ec, std::size_t consumed) {
    if (ec) return refuseOrClose(ec);
    if (server_.stopping) return close();
    consumed_ += consumed;
    if (consumed_ > maxBody_) return refuse(413);
    // A declared length took its share at once; a chunked body takes it as it grows.
    if (!parser_->content_length() && consumed_ + kBudgetStep / 2 > reservation_.bytes() &&
        !reservation_.cover(std::min(maxBody_, consumed_ + kBudgetStep))) {
      keepAlive_ = false;
      return answer(server_.busyAnswer(), true);
    }
    readBody();
  }

  void onBody() {
    auto message = parser_->release();
    parser_.reset();
    request_.body = std::move(message.body());
    busy_ = true;
    auto call = std::make_shared<Call>(std::move(request_), std::move(reservation_));
    reservation_ = Reservation(server_.budget);
    const HttpLane& settings =
        server_
            .laneSettings[std::size_t(std::clamp(lane_, 0, int(server_.laneSettings.size()) - 1))];
    const bool onLoop = settings.runsOnLoop && settings.runsOnLoop(call->request);
    auto pipe = std::make_shared<Pipe>(shared_from_this(), onLoop);
    pipe_ = pipe;
    if (onLoop) return work(*call, pipe);
    const bool queued = server_.lane(lane_).submit(
        [self = shared_from_this(), call, pipe] { self->work(*call, pipe); });
    if (!queued) {
      busy_ = false;
      answer(server_.busyAnswer(), false);
    }
  }

  struct Call {
    Call(HttpRequest r, Reservation bytes) : request(std::move(r)), reservation(std::move(bytes)) {}
    HttpRequest request;
    Reservation reservation;
  };

  // On a worker: runs the call, then hands its answer to the connection's loop.
  void work(Call& call, const std::shared_ptr<Pipe>& pipe) {
    call.request.sink = pipe.get();
    HttpResponse response;
    bool failed = false;
    try {
      response = server_.handler(call.request);
    } catch (...) {
      failed = true;
    }
    const bool large = call.request.body.size() >= kLargeCallBytes ||
                       std::size_t(response.body.size()) >= kLargeCallBytes || pipe->large();
    std::string().swap(call.request.body);
    call.reservation.release();
    if (pipe->started()) {
      if (failed)
        pipe->abandon();  // the client sees the answer broken, not short
      else
        pipe->finish(response.body);
    } else {
      if (failed) response = server_.refusal(500);
      if (response.delayMs > 0) {
        auto later = std::make_shared<HttpResponse>(std::move(response));
        asio::post(executor(),
                   [self = shared_from_this(), later] { self->answerLater(std::move(*later)); });
      } else {
        answerFromWorker(std::move(response));
      }
    }
    // glibc keeps freed memory of a large call for the process otherwise.
    if (large) malloc_trim(0);
  }

  std::string chunkedHead() {
    http::response<http::empty_body> head(http::status::ok, version_);
    head.set(http::field::content_type, "application/json");
    head.chunked(true);
    head.keep_alive(keepAlive_ && !server_.stopping);
    std::ostringstream out;
    out << head.base();
    return out.str();
  }

  // A long answer in pieces (HTTP chunked transfer): the call on its worker queues them, the
  // connection's loop writes them as the socket takes them. The call waits once more than
  // the bound is queued, so a slow reader holds its call, never the loop.
  class Pipe : public AnswerSink, public std::enable_shared_from_this<Pipe> {
   public:
    Pipe(std::shared_ptr<Session> session, bool onLoop)
        : session_(std::move(session)), onLoop_(onLoop) {}
    ~Pipe() {
      if (budgetHeld_ > 0) session_->server_.budget.giveBack(budgetHeld_);
    }

    void send(QByteArrayView bytes) override {
      if (bytes.isEmpty()) return;
      std::unique_lock lock(mutex_);
      if (broken_) throw AnswerAbandoned("the client did not take the answer in");
      queueChunk(bytes);
      wake(lock);
      const std::size_t bound = session_->limits().answerBufferBytes;
      // On the loop the writes can only start once the call is done: nothing to wait for, but
      // what is queued beyond the bound counts against the server's budget.
      if (onLoop_) {
        if (budgeted(bound)) return;
        broken_ = true;
        throw AnswerAbandoned("the server's memory budget is spent");
      }
      if (broken_ || queuedBytes_ <= bound) return;
      // The client decides how long this takes: the next call need not wait for it.
      WorkerPool::Parked parked;
      roomOrBroken_.wait(lock, [&] { return broken_ || queuedBytes_ <= bound; });
      if (broken_) throw AnswerAbandoned("the client did not take the answer in");
    }
    bool started() const override {
      std::lock_guard lock(mutex_);
      return started_;
    }
    bool large() const {
      std::lock_guard lock(mutex_);
      return sentBytes_ >= kLargeCallBytes;
    }

    // On the worker: the last piece and the end of the answer.
    void finish(const QByteArray& last) {
      std::unique_lock lock(mutex_);
      if (!last.isEmpty()) queueChunk(last);
      queue(QByteArray("0\r\n\r\n"));
      finished_ = true;
      wake(lock);
    }
    void abandon() {
      std::unique_lock lock(mutex_);
      broken_ = true;
      wake(lock);
    }

    // On the loop: the answer must be written by then.
    void shortenTo(Clock::time_point until) {
      if (deadline_ && *deadline_ <= until) return;
      deadline_ = until;
      if (writing_) session_->stream_.expires_at(until);
    }

    // On the loop: writes what is queued, then what was queued meanwhile, to the end.
    void flush(const std::shared_ptr<Pipe>& self) {
      Session& session = *session_;
      std::vector<QByteArray> batch;
      bool finished = false, broken = false;
      {
        std::lock_guard lock(mutex_);
        flushPosted_ = false;
        if (writing_) return;
        broken = broken_;
        batch.assign(std::make_move_iterator(queued_.begin()),
                     std::make_move_iterator(queued_.end()));
        queued_.clear();
        finished = finished_;
        writing_ = !batch.empty() && !broken;
      }
      if (broken) return session.answerBroken();
      if (batch.empty()) {
        if (finished) session.answerWritten(session.keepAlive_);
        return;
      }
      if (!deadline_) {
        deadline_ = Clock::now() + seconds(session.limits().writeSeconds);
        if (session.server_.stopping)
          deadline_ = std::min(*deadline_, Clock::now() + session.stopGrace());
      }
      auto pieces = std::make_shared<std::vector<QByteArray>>(std::move(batch));
      std::vector<asio::const_buffer> buffers;
      std::size_t bytes = 0;
      for (const QByteArray& piece : *pieces) {
        buffers.emplace_back(piece.constData(), std::size_t(piece.size()));
        bytes += std::size_t(piece.size());
      }
      session.stream_.expires_at(*deadline_);
      asio::async_write(session.stream_, buffers,
                        [self, pieces, bytes](beast::error_code ec, std::size_t) {
                          {
                            std::lock_guard lock(self->mutex_);
                            self->writing_ = false;
                            self->queuedBytes_ -= bytes;
                            if (self->onLoop_)
                              self->budgeted(self->session_->limits().answerBufferBytes);
                            if (ec) self->broken_ = true;
                          }
                          self->roomOrBroken_.notify_all();
                          self->flush(self);
                        });
    }

   private:
    void queueChunk(QByteArrayView bytes) {
      if (!started_) {
        started_ = true;
        // Made only for an answer that is sent in chunks: most never are.
        queue(QByteArray::fromStdString(session_->chunkedHead()));
      }
      QByteArray chunk = QByteArray::number(bytes.size(), 16) + "\r\n";
      chunk.reserve(chunk.size() + bytes.size() + 2);
      chunk.append(bytes);
      chunk.append("\r\n");
      queue(std::move(chunk));
    }
    // With mutex_ held: takes from the budget, or gives back, what is queued beyond `bound`.
    bool budgeted(std::size_t bound) {
      const std::size_t over = queuedBytes_ > bound ? queuedBytes_ - bound : 0;
      ByteBudget& budget = session_->server_.budget;
      if (over < budgetHeld_)
        budget.giveBack(budgetHeld_ - over);
      else if (over > budgetHeld_ && !budget.take(over - budgetHeld_))
        return false;
      budgetHeld_ = over;
      return true;
    }
    void queue(QByteArray bytes) {
      queuedBytes_ += std::size_t(bytes.size());
      sentBytes_ += std::size_t(bytes.size());
      queued_.push_back(std::move(bytes));
    }
    // Has the loop flush once for whatever is queued by then.
    void wake(std::unique_lock<std::mutex>&) {
      if (flushPosted_) return;
      flushPosted_ = true;
      auto self = shared_from_this();
      asio::post(session_->executor(), [self] { self->flush(self); });
    }

    const std::shared_ptr<Session> session_;
    const bool onLoop_;
    std::size_t budgetHeld_ = 0;  // of the server's budget, for an answer queued on the loop
    mutable std::mutex mutex_;
    std::condition_variable roomOrBroken_;
    std::deque<QByteArray> queued_;
    std::size_t queuedBytes_ = 0;  // queued or being written
    std::size_t sentBytes_ = 0;
    bool started_ = false, finished_ = false, broken_ = false;
    bool flushPosted_ = false, writing_ = false;
    std::optional<Clock::time_point> deadline_;  // the loop's only
  };

  void answerWritten(bool keepAlive) {
    busy_ = false;
    if (!keepAlive || server_.stopping) return close();
    readHead(false);
  }
  void answerBroken() {
    busy_ = false;
    close();
  }

  // The loop goes on serving other connections meanwhile.
  void answerLater(HttpResponse response, bool refused = false) {
    auto timer = std::make_shared<asio::steady_timer>(stream_.get_executor(),
                                                      milliseconds(response.delayMs));
    auto later = std::make_shared<HttpResponse>(std::move(response));
    timer->async_wait([self = shared_from_this(), timer, later, refused](beast::error_code) {
      self->answer(std::move(*later), refused);
    });
  }

  void refuseOrClose(beast::error_code ec) {
    if (ec == http::error::body_limit) return refuse(413);
    if (ec == http::error::header_limit) return refuse(431);
    // A chunk's header line or the trailers did not fit the connection's buffer.
    if (ec == http::error::buffer_overflow) return refuse(431);
    if (isProtocolError(ec)) return refuse(400);
    close();  // the client left, was too slow, or the server stops
  }

  void refuse(int status) {
    keepAlive_ = false;
    answer(server_.refusal(status), true);
  }

  // Refused after its head: with a body still to come, the connection cannot go on.
  void refuseUnread(HttpResponse response) {
    const bool bodyToCome = !parser_->is_done();
    if (bodyToCome) keepAlive_ = false;
    reservation_.release();
    if (response.delayMs > 0) return answerLater(std::move(response), bodyToCome);
    answer(std::move(response), bodyToCome);
  }

  using Message = http::response<http::span_body<const char>>;

  // The message points into the answer's bytes, which must live as long as its write.
  std::shared_ptr<Message> message(const HttpResponse& response, const QByteArray& bytes,
                                   bool keepAlive) const {
    auto made = std::make_shared<Message>(http::int_to_status(unsigned(response.status)), version_);
    for (const auto& [name, value] : response.headers)
      made->set(name, value);
    if (response.status != 204) {
      made->set(http::field::content_type, response.contentType);
      if (!headOnly_)
        made->body() = beast::span<const char>(bytes.constData(), std::size_t(bytes.size()));
    }
    made->keep_alive(keepAlive && !server_.stopping);
    if (headOnly_)
      made->content_length(std::size_t(bytes.size()));
    else
      made->prepare_payload();
    return made;
  }

  void answer(HttpResponse response, bool refused) {
    reservation_.release();
    auto bytes = std::make_shared<QByteArray>(std::move(response.body));
    auto sent = message(response, *bytes, keepAlive_ && !refused);
    stream_.expires_after(server_.stopping ? milliseconds(limits().stopWriteMs)
                                           : milliseconds(limits().writeSeconds * 1000));
    http::async_write(
        stream_, *sent,
        [self = shared_from_this(), sent, bytes, refused](beast::error_code ec, std::size_t) {
          self->busy_ = false;
          if (ec) return self->close();
          if (refused) return self->drainAndClose();
          if (!sent->keep_alive()) return self->close();
          self->readHead(false);
        });
  }

  // The answer of nearly every call: 200, JSON, no more header lines, with its body.
  bool isPlain(const HttpResponse& response) const {
    return response.status == 200 && response.headers.empty() && !headOnly_ && version_ == 11 &&
           response.contentType == "application/json" && !response.body.isEmpty();
  }

  // Its head, written from a template rather than through a message's fields.
  static std::string plainHead(qsizetype bodyBytes, bool keepAlive) {
    static constexpr std::string_view kStart =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: ";
    static constexpr std::string_view kKeep = "\r\n\r\n", kClose = "\r\nConnection: close\r\n\r\n";
    std::string head;
    head.reserve(kStart.size() + 20 + kClose.size());
    head.append(kStart);
    head.append(std::to_string(bodyBytes));
    head.append(keepAlive ? kKeep : kClose);
    return head;
  }

  void answerPlainFromWorker(HttpResponse response) {
    struct Written {
      std::string head;
      QByteArray body;
    };
    const bool keepAlive = keepAlive_ && !server_.stopping;
    auto written = std::make_shared<Written>();
    written->body = std::move(response.body);
    written->head = plainHead(written->body.size(), keepAlive);
    const std::array<asio::const_buffer, 2> whole{
        asio::buffer(written->head),
        asio::buffer(written->body.constData(), std::size_t(written->body.size()))};
    auto rest = std::make_shared<beast::buffers_suffix<std::array<asio::const_buffer, 2>>>(whole);
    beast::error_code ec;
    tcp::socket& socket = stream_.socket();
    socket.non_blocking(true, ec);
    while (!ec && beast::buffer_bytes(*rest) > 0)
      rest->consume(socket.write_some(*rest, ec));
    const bool more = ec == asio::error::would_block || ec == asio::error::try_again;
    asio::post(executor(), [self = shared_from_this(), written, rest, more, keepAlive,
                            failed = ec && !more] {
      if (failed) return self->answerBroken();
      if (!more) return self->answerWritten(keepAlive);
      self->stream_.expires_after(self->server_.stopping
                                      ? milliseconds(self->limits().stopWriteMs)
                                      : milliseconds(self->limits().writeSeconds * 1000));
      asio::async_write(self->stream_, *rest,
                        [self, written, rest, keepAlive](beast::error_code ec, std::size_t) {
                          if (ec) return self->answerBroken();
                          self->answerWritten(keepAlive);
                        });
    });
  }

  // On the worker, while the loop leaves the connection alone (busy_): writes what the socket
  // takes at once, so that the client has its answer without waiting for the loop to wake; the
  // loop writes the rest, if any, and reads the next request.
  void answerFromWorker(HttpResponse response) {
    if (isPlain(response)) return answerPlainFromWorker(std::move(response));
    auto bytes = std::make_shared<QByteArray>(std::move(response.body));
    auto sent = message(response, *bytes, keepAlive_);
    auto serializer =
        std::make_shared<http::response_serializer<http::span_body<const char>>>(*sent);
    beast::error_code ec;
    tcp::socket& socket = stream_.socket();
    socket.non_blocking(true, ec);
    while (!ec && !serializer->is_done()) {
      std::size_t written = 0;
      serializer->next(ec, [&](beast::error_code& writeError, const auto& buffers) {
        written = socket.write_some(buffers, writeError);
      });
      if (!ec) serializer->consume(written);
    }
    const bool rest = ec == asio::error::would_block || ec == asio::error::try_again;
    asio::post(executor(), [self = shared_from_this(), sent, bytes, serializer, rest,
                            failed = ec && !rest] {
      if (failed) return self->answerBroken();
      if (!rest) return self->answerWritten(sent->keep_alive());
      self->stream_.expires_after(self->server_.stopping
                                      ? milliseconds(self->limits().stopWriteMs)
                                      : milliseconds(self->limits().writeSeconds * 1000));
      http::async_write(self->stream_, *serializer,
                        [self, sent, bytes, serializer](beast::error_code ec, std::size_t) {
                          if (ec) return self->answerBroken();
                          self->answerWritten(sent->keep_alive());
                        });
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
  beast::flat_buffer buffer_;  // bounded: a head, a chunk header or trailers must fit
  const std::string peer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  HttpRequest request_;  // the request being read
  Reservation reservation_;
  std::size_t consumed_ = 0;  // the body's bytes on the wire so far
  std::size_t maxBody_ = 0;
  int lane_ = 0;
  std::weak_ptr<Pipe> pipe_;
  unsigned version_ = 11;
  bool keepAlive_ = true;
  bool headOnly_ = false;  // a HEAD request: the answer's head without its body
  bool busy_ = false;      // a call runs or its answer is being written
  bool closed_ = false;
  std::size_t drained_ = 0;
};

}  // namespace

void HttpServer::Impl::accept() {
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
    beast::error_code unknown;
    const auto remote = socket.remote_endpoint(unknown);
    std::string peer = unknown ? std::string() : remote.address().to_string();
    if (open.load() >= limits.maxConnections || !perAddress.add(peer)) {
      turnAway(std::move(socket));
    } else {
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<Session>(std::move(socket), *this, std::move(peer))->start();
    }
    accept();
  });
}

// A connection over the cap or its address's limit is answered 503 and closed, rather than
// closed unanswered; a few at a time, so that turning away costs little.
void HttpServer::Impl::turnAway(tcp::socket socket) {
  beast::error_code ignored;
  if (turningAway.load() >= kMaxTurningAway) return void(socket.close(ignored));
  ++turningAway;
  struct Away {
    explicit Away(tcp::socket s, Impl& server) : stream(std::move(s)), server(server) {}
    ~Away() { --server.turningAway; }
    beast::tcp_stream stream;
    Impl& server;
    char sink[4096];
  };
  auto away = std::make_shared<Away>(std::move(socket), *this);
  away->stream.expires_after(kDrainTime);
  asio::async_write(
      away->stream, asio::buffer(overloaded), [away](beast::error_code ec, std::size_t) {
        if (ec) return;
        beast::error_code ignored;
        away->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // Takes what the client had sent, so that the close does not reset the 503 away.
        auto drain = std::make_shared<std::function<void()>>();
        *drain = [away, drain] {
          away->stream.async_read_some(asio::buffer(away->sink),
                                       [away, drain](beast::error_code ec, std::size_t) {
                                         if (ec) return void(*drain = nullptr);
                                         (*drain)();
                                       });
        };
        (*drain)();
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

HttpServer::HttpServer(HttpLimits limits, int networkThreads, std::vector<HttpLane> lanes,
                       HeadCheck headCheck, Handler handler, Refusal refusal)
    : impl_(std::make_unique<Impl>(limits, networkThreads, std::move(lanes), std::move(headCheck),
                                   std::move(handler), std::move(refusal))) {}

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
  d.lanes.clear();
  for (const HttpLane& lane : d.laneSettings)
    d.lanes.push_back(
        std::make_unique<WorkerPool>(lane.threads, lane.queueLimit, lane.threads + lane.maxParked));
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
  for (auto& lane : d.lanes)
    lane->stop();
}

bool HttpServer::running() const {
  return !impl_->network.empty();
}

int HttpServer::connections() const {
  return impl_->open.load();
}

std::size_t HttpServer::bodyBytesHeld() const {
  return impl_->budget.used();
}

}  // namespace rqm::appserver
