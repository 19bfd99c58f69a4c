/*
 * Answers HTTP on one Asio event loop: hands out page files held in memory, turns a sign-in into a
 * session process with a cookie that names it, and passes an admitted /ws request on to a
 * PageSocket. State is what the connections share (options, sessions, files, origins); handlers on
 * the loop use it without locks, while password checks run on threads of their own and post their
 * result back. The order is construction, which loads the page, then listen(), which binds and
 * settles the allowed origins, then run(), which blocks until stop() has ended the sessions and
 * let a grace time pass.
 */
#include "web/host/WebServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <csignal>
#include <cstdio>
#include <deque>
#include <map>
#include <thread>
#include <utility>

#include "host/net/NetSettings.h"
#include "web/host/PageSocket.h"
#include "web/host/SignInClient.h"
#include "web/host/WebSessions.h"

namespace rqm::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr char kCookie[] = "rqm_session";
// Bounds a plain HTTP request's body; WebSocket messages have a limit of their own,
// options.maxMessageBytes.
constexpr std::size_t kMaxRequestBody = 16 * 1024;

// Starts from nothing allowed and opens this origin alone, plus data: images. Inline scripts and
// styles are therefore blocked in the page, and form-action 'none' means that it must send its
// sign-in from script, not by submitting a form.
const char kPolicy[] =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; font-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

struct PageFile {
  std::string type;
  std::string body;
};

std::string jsonText(const QJsonObject& json) {
  return QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString();
}

// Gives {"error":"…"}; the JSON writer does the escaping, so a message may hold quotes or line
// breaks.
std::string errorJson(const std::string& message) {
  return jsonText({{QStringLiteral("error"), QString::fromStdString(message)}});
}

// Walks the Cookie header pair by pair and returns the first match, or empty when there is none.
// For "a=1; rqm_session=w1.ab" the first compare fails at 0, the search goes on after the ';' at
// 3, skips the space and matches at 5, giving "w1.ab".
std::string cookieValue(const http::request<http::string_body>& request) {
  auto it = request.find(http::field::cookie);
  if (it == request.end()) return {};
  const std::string header(it->value());
  const std::string name = std::string(kCookie) + "=";
  std::size_t at = 0;
  while (at < header.size()) {
    while (at < header.size() && (header[at] == ' ' || header[at] == ';'))
      ++at;
    // The '=' belongs to the compared name, so a cookie called rqm_session2 does not match.
    if (header.compare(at, name.size(), name) == 0) {
      const std::size_t end = header.find(';', at);
      return header.substr(at + name.size(),
                           end == std::string::npos ? std::string::npos : end - at - name.size());
    }
    const std::size_t next = header.find(';', at);
    if (next == std::string::npos) break;
    at = next + 1;
  }
  return {};
}

}  // namespace

// Held by shared_ptr from the server, the connections and the pending handlers, so it lives until
// the last of them is gone. Its members belong to the event loop's thread, except signInsRunning,
// which is atomic, and signIn, which several sign-in threads may call at the same time.
struct WebServer::State : std::enable_shared_from_this<WebServer::State> {
  WebOptions options;
  // One thread runs the loop; other threads may still post to it. It is declared before the
  // acceptor and the timer because they are built on it and must be destroyed first.
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  asio::steady_timer sweepTimer{io};
  WebSessions sessions;
  std::map<std::string, PageFile> files;
  std::vector<std::string> origins;
  SignInClient signIn;
  // Sign-in checks running off the event loop; the server waits for them before it goes.
  std::atomic<int> signInsRunning{0};

  // The argument is moved into `options`, the first member, so the later initializers read
  // `options` and no longer `o`. Moving `options` further down the struct would break them.
  explicit State(WebOptions o)
      : options(std::move(o)),
        sessions(options.maxSessions, options.maxSessionsPerOperator, options.idleSeconds),
        signIn(options.appServerHost.toStdString(), options.appServerPort,
               rqm::net::tokenFromEnvironment().toStdString()) {}

  void loadPage();
  bool originAllowed(const http::request<http::string_body>& request) const;
  std::vector<std::string> sessionArguments() const;
  void accept();
  void sweep();
  void log(const std::string& line) const { fprintf(stderr, "rqm-web: %s\n", line.c_str()); }
};

namespace {

using State = WebServer::State;

// One client connection, reading a request at a time. Each pending handler holds a `self` pointer;
// when a handler returns without starting another operation, the last pointer goes and the socket
// closes with it.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(std::shared_ptr<State> state, tcp::socket socket)
      : state_(std::move(state)), stream_(std::move(socket)) {}

  void start() { readRequest(); }

 private:
  using Request = http::request<http::string_body>;
  using Response = http::response<http::string_body>;

  void readRequest() {
    // A Beast parser takes a single message, so each request gets a new one. buffer_ stays, since
    // it may already hold the first bytes of the next request.
    parser_.emplace();
    parser_->body_limit(kMaxRequestBody);
    parser_->header_limit(16 * 1024);
    // The deadline starts afresh with each request, so a kept-alive connection that stays silent
    // for 30 seconds ends in a read error and is dropped.
    stream_.expires_after(std::chrono::seconds(30));
    auto self = shared_from_this();
    http::async_read(stream_, buffer_, *parser_, [self](beast::error_code ec, std::size_t) {
      // An oversized body gets a 413, and the connection closes after it because the rest of that
      // body is still unread.
      if (ec == http::error::body_limit) {
        self->answer(
            self->jsonAnswer(http::status::payload_too_large, errorJson("Pedido grande demais.")),
            false);
        return;
      }
      // A closed connection, a timeout or a malformed request ends here without an answer.
      if (ec) return;
      self->route(self->parser_->release());
    });
  }

  Response jsonAnswer(http::status status, const std::string& body) const {
    Response response{status, 11};
    response.set(http::field::content_type, "application/json; charset=utf-8");
    response.set(http::field::cache_control, "no-store");
    response.body() = body;
    return response;
  }

  // The one way out for plain HTTP answers, so the security headers are on pages and errors alike.
  // prepare_payload() sets the length from the body and must come after the body is complete.
  void answer(Response response, bool keepAlive) {
    response.set(http::field::server, "rqm-web");
    response.set("Content-Security-Policy", kPolicy);
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", "no-referrer");
    response.set("X-Frame-Options", "DENY");
    response.keep_alive(keepAlive);
    response.prepare_payload();
    // async_write reads the response after this method has returned; the handler's shared pointer
    // keeps it in memory until then.
    auto shared = std::make_shared<Response>(std::move(response));
    auto self = shared_from_this();
    http::async_write(stream_, *shared, [self, shared](beast::error_code ec, std::size_t) {
      if (ec) return;
      // The next read starts after the answer is fully written, so answers keep the order of their
      // requests.
      if (shared->keep_alive())
        self->readRequest();
      else
        self->stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    });
  }

  void route(Request request) {
    const std::string target(request.target());
    const bool keepAlive = request.keep_alive();
    // An upgrade is itself a GET, so it has to be recognised before the GET branch, which would
    // look for a file named "ws".
    if (websocket::is_upgrade(request)) {
      upgrade(std::move(request));
      return;
    }
    if (request.method() == http::verb::get || request.method() == http::verb::head) {
      // Tells a newly loaded page whether its cookie still names a running session, and whose.
      if (target == "/me") {
        WebSession* session = state_->sessions.find(cookieValue(request));
        if (!session) {
          answer(jsonAnswer(http::status::unauthorized, errorJson("Sem sessão.")), keepAlive);
          return;
        }
        answer(jsonAnswer(http::status::ok,
                          jsonText({{QStringLiteral("operator"),
                                     QString::fromStdString(session->operatorCode)}})),
               keepAlive);
        return;
      }
      // "/" becomes "index.html" and "/app.js" becomes "app.js". The name is a key in the map
      // filled at start, not a path on disk, so "/../x" just finds nothing.
      const std::string name = target == "/" ? "index.html" : target.substr(1);
      auto it = state_->files.find(name);
      if (it == state_->files.end()) {
        answer(jsonAnswer(http::status::not_found, errorJson("Não encontrado.")), keepAlive);
        return;
      }
      Response response{http::status::ok, 11};
      response.set(http::field::content_type, it->second.type);
      // The browser may store the file but must ask again before using it, so a restart with new
      // page files shows at the next load.
      response.set(http::field::cache_control, "no-cache");
      response.body() = it->second.body;
      answer(std::move(response), keepAlive);
      return;
    }
    if (request.method() == http::verb::post && (target == "/signin" || target == "/signout")) {
      // Only the page of this host may sign in or out: SameSite keeps the cookie from other
      // sites, the Origin check keeps their forms from posting a sign-in.
      if (!state_->originAllowed(request)) {
        answer(jsonAnswer(http::status::forbidden, errorJson("Origem não permitida.")), false);
        return;
      }
      if (target == "/signin")
        signIn(std::move(request));
      else
        signOut(request);
      return;
    }
    answer(jsonAnswer(http::status::method_not_allowed, errorJson("Operação não permitida.")),
           false);
  }

  // The checks come while the connection still speaks HTTP, so that a refusal can carry a status
  // and a JSON text. Past them the socket leaves this object.
  void upgrade(Request request) {
    if (request.target() != "/ws") {
      answer(jsonAnswer(http::status::not_found, errorJson("Não encontrado.")), false);
      return;
    }
    if (!state_->originAllowed(request)) {
      answer(jsonAnswer(http::status::forbidden, errorJson("Origem não permitida.")), false);
      return;
    }
    const std::string id = cookieValue(request);
    if (!state_->sessions.find(id)) {
      answer(jsonAnswer(http::status::unauthorized, errorJson("Sem sessão: entre primeiro.")),
             false);
      return;
    }
    // The 30-second request deadline must not follow the socket into a connection that stays open.
    // The whole request goes along, because the WebSocket handshake is answered from its headers.
    stream_.expires_never();
    auto page = std::make_shared<PageSocket>(
        state_, state_->sessions, state_->options.maxMessageBytes, stream_.release_socket(), id);
    page->start(std::move(request));
  }

  // The browser's address: the peer's, or the X-Real-IP a trusted proxy passes on.
  std::string callerAddress(const Request& request) {
    // Taking the error code, a peer that has already gone gives an empty address instead of an
    // exception.
    beast::error_code ec;
    const auto peer = stream_.socket().remote_endpoint(ec);
    const std::string address = ec ? std::string() : peer.address().to_string();
    auto it = request.find("X-Real-IP");
    if (it != request.end() &&
        state_->options.trustedProxies.contains(QString::fromStdString(address)))
      return std::string(it->value());
    return address;
  }

  // First half of a sign-in, on the event loop: checks the input and the limits, reserves a place,
  // and leaves the password check to a thread. signedIn() is the second half.
  void signIn(Request request) {
    // Text that is not a JSON object gives an empty object, so the code and password come out
    // empty and the answer is the 400 below.
    const QJsonObject body =
        QJsonDocument::fromJson(QByteArray::fromStdString(request.body())).object();
    // " admin " becomes "ADMIN", so one operator's sessions are counted together however the code
    // was typed. The password is taken exactly as sent.
    const std::string code =
        body.value(QStringLiteral("operator")).toString().trimmed().toUpper().toStdString();
    std::string password = body.value(QStringLiteral("password")).toString().toStdString();
    // The fields are out by now, so the raw body with its password is overwritten.
    std::fill(request.body().begin(), request.body().end(), '\0');
    if (code.empty() || code.size() > 30 || password.empty() || password.size() > 256) {
      answer(jsonAnswer(http::status::bad_request, errorJson("Informe o operador e a senha.")),
             false);
      return;
    }
    if (const std::string refusal = state_->sessions.refusal(code); !refusal.empty()) {
      answer(jsonAnswer(http::status::too_many_requests, errorJson(refusal)), false);
      return;
    }
    // Until the check is done there is no session to count. Without the reservation, several
    // sign-ins sent together could all pass refusal() and then exceed the limit.
    state_->sessions.reserve(code);
    const std::string caller = callerAddress(request);
    // Keeps the connection, and through it State, alive while the detached thread works.
    auto self = shared_from_this();
    // The application server's slow password hash must not hold the event loop.
    ++state_->signInsRunning;
    std::thread([self, code, caller, password = std::move(password)]() mutable {
      const SignInResult result = self->state_->signIn.signIn(code, password, caller);
      // The check's own session is not used: the session process signs in itself.
      if (result.admitted) self->state_->signIn.signOut(result.session);
      // Sessions and the socket belong to the event loop, so the thread touches neither and hands
      // the result over.
      asio::post(self->state_->io,
                 [self, code, caller, result, password = std::move(password)]() mutable {
                   // The reservation goes whether or not the operator was admitted. signedIn()
                   // adds the session in this same handler, so no other request can take the freed
                   // place in between.
                   self->state_->sessions.unreserve(code);
                   self->signedIn(code, caller, result, password);
                   std::fill(password.begin(), password.end(), '\0');
                 });
      --self->state_->signInsRunning;
    }).detach();
  }

  // Second half of a sign-in, on the event loop: passes a refusal on, or starts the session
  // process, gives it the credentials, registers the session and sets the cookie.
  void signedIn(const std::string& code, const std::string& caller, const SignInResult& result,
                const std::string& password) {
    if (!result.admitted) {
      state_->log("sign-in of " + code + " refused (" + std::to_string(result.httpStatus) + ")");
      // The application server's error status is passed on, for example 429 as 429; a value below
      // 400 is no error to repeat and becomes 502.
      const auto status =
          result.httpStatus >= 400 ? http::status(result.httpStatus) : http::status::bad_gateway;
      Response response = jsonAnswer(status, errorJson(result.message));
      if (result.retryAfterSeconds > 0)
        response.set(http::field::retry_after, std::to_string(result.retryAfterSeconds));
      answer(std::move(response), false);
      return;
    }
    // With instance "w1" the id is "w1." and the token. The prefix is part of the key in the
    // session table as well as of the cookie, so lookups use the whole value.
    const std::string prefix = state_->options.instance.toStdString();
    const std::string id = prefix.empty() ? randomToken() : prefix + "." + randomToken();
    // The callbacks hold State weakly: State owns the sessions and these own the processes, so a
    // strong pointer would close a circle and nothing in it would be freed.
    std::weak_ptr<State> weak = state_;
    std::shared_ptr<SessionProcess> process;
    try {
      process = SessionProcess::start(
          state_->io, state_->options.sessionProgram.toStdString(), state_->sessionArguments(),
          [weak, id](const std::string& line) {
            auto state = weak.lock();
            if (!state) return;
            // The page is looked up for each line, since it can close and open again during the
            // session. With no page open the line is dropped.
            if (WebSession* session = state->sessions.find(id))
              if (auto page = session->page.lock()) page->deliver(line);
          },
          [weak, id, code](int status) {
            auto state = weak.lock();
            // An id that is no longer registered means the session was ended already, so this exit
            // is neither logged nor reported as a crash.
            if (!state || !state->sessions.find(id)) return;
            state->log("session process of " + code + " ended unexpectedly (status " +
                       std::to_string(status) + ")");
            state->sessions.end(
                id, endedMessage("crashed",
                                 "A tela parou: o processo desta sessão terminou. Nenhuma outra "
                                 "sessão foi afetada. Entre de novo para abrir a tela."));
          });
    } catch (const std::exception& e) {
      // The reason goes to the log; the browser gets a general text.
      state_->log(e.what());
      answer(jsonAnswer(http::status::service_unavailable,
                        errorJson("A tela não pôde ser aberta neste servidor.")),
             false);
      return;
    }
    // The credentials go as the first message to the process, not among its arguments, which other
    // local users can list.
    process->send(jsonText({{QStringLiteral("operator"), QString::fromStdString(code)},
                            {QStringLiteral("password"), QString::fromStdString(password)},
                            {QStringLiteral("callerAddress"), QString::fromStdString(caller)}}));
    // The callbacks above find the session by this id and do nothing until it is added.
    state_->sessions.add(id, code, process);
    state_->log("session of " + code + " started (process " + std::to_string(process->pid()) + ")");
    Response response = jsonAnswer(
        http::status::ok, jsonText({{QStringLiteral("operator"), QString::fromStdString(code)}}));
    // There is no Max-Age, so the browser drops the cookie when it closes; how long the session
    // itself lasts is decided here, by the idle limit. HttpOnly hides the id from the page's
    // scripts.
    std::string cookie = std::string(kCookie) + "=" + id + "; Path=/; HttpOnly; SameSite=Strict";
    if (state_->options.secureCookie) cookie += "; Secure";
    response.set(http::field::set_cookie, cookie);
    answer(std::move(response), false);
  }

  // Answers 200 and clears the cookie even when the session is already gone, so signing out twice
  // does no harm.
  void signOut(const Request& request) {
    const std::string id = cookieValue(request);
    if (WebSession* session = state_->sessions.find(id)) {
      // Logged before end(), after which `session` must not be used.
      state_->log("session of " + session->operatorCode + " signed out");
      state_->sessions.end(id, endedMessage("signedOut", "Você saiu."));
    }
    Response response = jsonAnswer(http::status::ok, "{}");
    // Max-Age=0 deletes the cookie. Name and Path have to equal those set at sign-in, or the
    // browser would keep the old one.
    std::string cookie = std::string(kCookie) + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict";
    if (state_->options.secureCookie) cookie += "; Secure";
    response.set(http::field::set_cookie, cookie);
    answer(std::move(response), false);
  }

  std::shared_ptr<State> state_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
};

// Goes by the ending, case included; an empty result means that the file is not served.
std::string contentType(const QString& name) {
  if (name.endsWith(QLatin1String(".html"))) return "text/html; charset=utf-8";
  if (name.endsWith(QLatin1String(".js"))) return "text/javascript; charset=utf-8";
  if (name.endsWith(QLatin1String(".css"))) return "text/css; charset=utf-8";
  if (name.endsWith(QLatin1String(".svg"))) return "image/svg+xml";
  return {};
}

}  // namespace

void State::loadPage() {
  // The page is the files of one folder, read once: no request names a path of its own.
  const QDir dir(options.pageDir);
  for (const QString& name : dir.entryList(QDir::Files)) {
    const std::string type = contentType(name);
    // Files of other kinds in the folder are passed over, so a new kind of page file needs its
    // type in contentType() first.
    if (type.empty()) continue;
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    files[name.toStdString()] = PageFile{type, file.readAll().toStdString()};
  }
  // An unreadable file is skipped above, so this also catches an index.html that exists but cannot
  // be opened. The constructor lets the exception through and no server starts.
  if (!files.count("index.html"))
    throw std::runtime_error("the page's folder " + options.pageDir.toStdString() +
                             " holds no index.html");
}

// The header must equal a listed origin character for character, scheme and port included. A
// request without Origin is refused.
bool State::originAllowed(const http::request<http::string_body>& request) const {
  auto it = request.find(http::field::origin);
  if (it == request.end()) return false;
  const std::string origin(it->value());
  return std::find(origins.begin(), origins.end(), origin) != origins.end();
}

// The command line shared by all session processes; what belongs to one operator is sent after the
// start instead. --database is left out when no URL is set.
std::vector<std::string> State::sessionArguments() const {
  std::vector<std::string> args{"--package",      options.packagePath.toStdString(),
                                "--server",       options.appServerHost.toStdString(),
                                "--port",         std::to_string(options.appServerPort),
                                "--branch",       options.branch.toStdString(),
                                "--branch-mode",  options.branchMode.toStdString(),
                                "--product-mask", options.productMask.toStdString()};
  if (!options.databaseUrl.isEmpty()) {
    args.push_back("--database");
    args.push_back(options.databaseUrl.toStdString());
  }
  return args;
}

void State::accept() {
  auto self = shared_from_this();
  acceptor.async_accept([self](beast::error_code ec, tcp::socket socket) {
    // stop() closes the acceptor, which completes the pending accept with an error; returning here
    // ends the chain. Any other accept error passes over that connection and goes on listening.
    if (!self->acceptor.is_open()) return;
    if (!ec) {
      // A key press is answered by a few small frames (its changes, then "done"): without this,
      // Nagle holds the later ones until the browser's delayed acknowledgement, some 40 ms.
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<HttpConnection>(self, std::move(socket))->start();
    }
    self->accept();
  });
}

void State::sweep() {
  sessions.sweep(std::chrono::steady_clock::now());
  auto self = shared_from_this();
  // A quarter of the idle limit, held between 1 and 30 seconds: 900 gives 225 and so 30, 60 gives
  // 15, 2 gives 0 and so 1. A session may outlast its limit by about one such interval.
  sweepTimer.expires_after(std::chrono::seconds(std::clamp(options.idleSeconds / 4, 1, 30)));
  sweepTimer.async_wait([self](beast::error_code ec) {
    // Cancelling the timer in stop() arrives as an error and ends the repetition.
    if (!ec) self->sweep();
  });
}

WebServer::WebServer(WebOptions options) : state_(std::make_shared<State>(std::move(options))) {
  state_->loadPage();
}

// Polls the counter for at most 200 rounds of 100 ms, 20 seconds in all. A sign-in thread lowers
// it after posting its result.
WebServer::~WebServer() {
  stop();
  // A sign-in check still under way ends within its timeout; none may outlive the program.
  for (int waited = 0; state_->signInsRunning > 0 && waited < 200; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

int WebServer::listen() {
  const auto address = asio::ip::make_address(state_->options.listenAddress.toStdString());
  const tcp::endpoint endpoint(address, std::uint16_t(state_->options.port));
  state_->acceptor.open(endpoint.protocol());
  // Lets a restarted host bind while connections of the previous run still linger in TIME_WAIT.
  state_->acceptor.set_option(asio::socket_base::reuse_address(true));
  state_->acceptor.bind(endpoint);
  state_->acceptor.listen();
  // Read back from the socket, because with port 0 the system has chosen it; the default origins
  // need the real number.
  const int port = state_->acceptor.local_endpoint().port();
  WebOptions& o = state_->options;
  if (o.allowedOrigins.isEmpty()) {
    const std::string host =
        address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    state_->origins.push_back("http://" + host + ":" + std::to_string(port));
    if (address.is_loopback())
      state_->origins.push_back("http://localhost:" + std::to_string(port));
  } else {
    for (const QString& origin : o.allowedOrigins)
      state_->origins.push_back(origin.toStdString());
  }
  return port;
}

// Needs listen() first, since it accepts on the socket opened there. The calling thread becomes
// the event loop.
void WebServer::run() {
  state_->accept();
  state_->sweep();
  asio::signal_set stopSignals(state_->io, SIGINT, SIGTERM);
  stopSignals.async_wait([this](beast::error_code ec, int) {
    if (!ec) stop();
  });
  state_->io.run();
}

// Does its work in a posted handler, so it may be called from any thread. The copy of state_ keeps
// the handler independent of this object.
void WebServer::stop() {
  auto state = state_;
  asio::post(state->io, [state] {
    beast::error_code ignored;
    state->acceptor.close(ignored);
    state->sweepTimer.cancel();
    state->sessions.endAll(endedMessage("stopped", "O servidor web foi parado."));
    // The processes get their grace time, then the loop ends.
    auto done = std::make_shared<asio::steady_timer>(state->io, std::chrono::milliseconds(2500));
    // The timer is held by its own handler, as nothing else keeps it. io.stop() is needed because
    // open connections would otherwise keep run() from returning.
    done->async_wait([state, done](beast::error_code) { state->io.stop(); });
  });
}

}  // namespace rqm::web
