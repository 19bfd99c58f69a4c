/*
 * Wires the application server together from its options and decides what becomes of each HTTP
 * request. checkHead sees a request's head and gives either a finished answer or a body limit, a
 * lane of workers and the admitted caller; route then runs with the body and makes the JSON-RPC or
 * session answer. What checkHead stores in `admitted` is a QString that the later step casts back,
 * so both sides must keep that type. start() checks the database, builds the parts in the order
 * they depend on one another and opens the listener last; stop() takes down the listener alone.
 */
#include "appserver/AppServer.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSysInfo>
#include <QUuid>
#include <algorithm>
#include <any>
#include <stdexcept>

#include "appserver/access/CallGate.h"
#include "appserver/access/SessionEndpoint.h"
#include "appserver/http/HttpServer.h"
#include "appserver/module/ConfirmKeys.h"
#include "appserver/module/RequestVersions.h"
#include "appserver/module/SoliSupriModule.h"
#include "appserver/observe/CallLog.h"
#include "appserver/observe/CurrentCall.h"
#include "appserver/observe/Metrics.h"
#include "appserver/observe/MetricsAccess.h"
#include "appserver/rpc/Refusal.h"
#include "appserver/rpc/RpcEndpoint.h"
#include "appserver/sql/ThreadDatabase.h"
#include "db/Schema.h"
#include "host/data/JsonReader.h"
#include "host/data/RecordPacket.h"
#include "host/db/SqlConnection.h"

// Info is enabled by default, so the line per call is written unless the logging rules raise the
// level.
Q_LOGGING_CATEGORY(lcAppServer, "rqm.appserver", QtInfoMsg)

namespace rqm::appserver {

namespace {

// A method name comes from the caller: only a plain identifier goes into the log as it is.
QString loggableMethod(const QString& method) {
  if (method.isEmpty()) return QStringLiteral("-");
  // The cap keeps a caller from filling the log with one huge name.
  if (method.size() > 64) return QStringLiteral("(unreadable)");
  // isLetterOrNumber alone accepts letters of any script, hence the test for ASCII. Blanks, quotes
  // and line breaks fail too, so a name cannot forge a second log line.
  for (QChar c : method)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'.')
      return QStringLiteral("(unreadable)");
  return method;
}

HttpResponse json(int status, QByteArray body) {
  HttpResponse response;
  // A 200 with nothing to send becomes 204 No Content; other statuses stay as they are: json(200,
  // "") gives 204, json(401, "") stays 401.
  response.status = body.isEmpty() && status == 200 ? 204 : status;
  response.body = std::move(body);
  return response;
}

HttpResponse errorAnswer(int status, int code, const QString& message) {
  return json(status, RpcEndpoint::errorBody(code, message));
}

// "/metrics?x=1" gives "/metrics"; with no '?' find returns npos and substr keeps the whole
// target. The result is a view into the request, valid only as long as the target it was cut from.
std::string_view pathOf(std::string_view target) {
  return target.substr(0, target.find('?'));
}

// A sign-in's or sign-out's body: an operator's code and a password, with room to spare.
constexpr std::size_t kSessionBodyBytes = 4096;
// The pools of workers: the calls, and the sign-ins with their password checks.
constexpr int kCallLane = 0;
// The lane numbers are also the indexes into the `lanes` vector in start(), which has exactly two
// places.
constexpr int kSignInLane = 1;

// A single read of one request's items or of a proposal: short, with a short answer, and never
// waiting for a lock; such a call runs on its connection's loop. Anything else, or a body that
// does not say so plainly, goes to a worker.
bool isShortRead(const HttpRequest& request) {
  // Bounds the parsing done here, since a long body would hold up the other connections of the
  // same loop.
  constexpr std::size_t kShortBody = 1024;
  if (request.body.size() > kShortBody) return false;
  try {
    JsonReader reader(QByteArrayView(request.body.data(), qsizetype(request.body.size())), "call");
    // A batch starts with '[' and so goes to a worker whatever it holds.
    if (reader.peek() != '{') return false;
    reader.expect('{');
    // Skips members until "method" turns up, wherever it stands: {"id":1,"method":"getItens"}
    // passes over the id and returns true at the second member. The rest of the body is not looked
    // at.
    while (reader.peek() != '}') {
      const QString name = reader.readString();
      reader.expect(':');
      if (name == QLatin1String("method")) {
        if (reader.peek() != '"') return false;
        const QString method = reader.readString();
        return method == QLatin1String("getItens") || method == QLatin1String("getProposta");
      }
      reader.skipValue();
      if (!reader.consume(',')) break;
    }
  } catch (const PacketError&) {
  }
  // Reached without a method, or when the JSON cannot be read. The parse error is swallowed
  // because this only picks a thread; the endpoint reads the body again and answers for it.
  return false;
}

const QStringList kModuleMethods = {QStringLiteral("GetFiltroSoliSupri"),
                                    QStringLiteral("getItens"),
                                    QStringLiteral("SetSoliSupri"),
                                    QStringLiteral("ConfirmaSoli"),
                                    QStringLiteral("EnviaEmail"),
                                    QStringLiteral("getProposta"),
                                    QStringLiteral("SetItens")};

// A filled `refusal` ends the request at its head, and not only for errors: /health and /metrics
// give their 200 this way too.
HeadVerdict answerNow(HttpResponse response) {
  HeadVerdict verdict;
  verdict.refusal = std::move(response);
  return verdict;
}

}  // namespace

// State shared by the event loops and the workers. Members are destroyed in reverse order, so the
// metrics and strings declared after `http` would go before it; the destructor therefore calls
// stop() first, while everything the handlers use still exists.
struct AppServer::Impl {
  ServerOptions options;
  std::unique_ptr<ThreadDatabase> database;
  std::unique_ptr<SoliSupriModule> module;
  std::unique_ptr<RpcEndpoint> endpoint;
  std::unique_ptr<SessionEndpoint> sessions;
  std::unique_ptr<CallGate> gate;
  std::unique_ptr<HttpServer> http;
  // Set in start() before the listener exists and only read afterwards, so the loops need no lock
  // for it.
  std::string rpcPath;
  int port = 0;
  mutable observe::Metrics metrics{kModuleMethods};  // counts from const paths; thread-safe
  QString instance;                                  // this server in the log: host name and port

  void logCall(const QString& method, const QString& operatorCode, const QString& outcome,
               qint64 ms, const QString& detail = {}) const {
    // Tested first so that no line is put together when info is off.
    if (!lcAppServer().isInfoEnabled()) return;
    observe::writeLine(observe::callLine(
        {QDateTime::currentDateTimeUtc(), method, operatorCode, outcome, ms, instance, detail}));
  }

  HttpResponse metricsAnswer(const HttpRequest& request) const {
    HttpResponse response;
    response.headers.emplace_back("Content-Type", "text/plain; version=0.0.4; charset=utf-8");
    // The proxy headers go along with the peer address because behind a proxy the peer is the
    // proxy, not the caller.
    switch (observe::metricsAccess(
        {request.peer, request.headers.value("Authorization"), request.headers.value("X-Real-IP"),
         request.headers.value("X-Forwarded-For")},
        options.metricsToken.toUtf8())) {
      case observe::MetricsAccess::Allowed:
        response.body = metrics.render();
        break;
      case observe::MetricsAccess::NotThisMachine:
        response.status = 403;
        response.body = "metrics are for this machine, or set a metrics token\n";
        break;
      case observe::MetricsAccess::WrongToken:
        response.status = 401;
        response.body = "missing or wrong metrics token\n";
        break;
    }
    return response;
  }

  // Called once per sign-in: from checkSessionHead when it is refused before its body is read,
  // otherwise from session(). Other statuses, such as a 400, are not counted.
  void countSignIn(int httpStatus) const {
    if (httpStatus == 200)
      metrics.signIn(observe::SignIn::Accepted);
    else if (httpStatus == 401)
      metrics.signIn(observe::SignIn::Refused);
    else if (httpStatus == 429)
      metrics.signIn(observe::SignIn::Limited);
  }

  QString headerText(const HttpRequest& request, const char* name) const {
    const std::string_view value = request.headers.value(name);
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
  }

  // Runs on an event loop once a request's head is in: what has no business with the server
  // is answered before its body is read, and only a signed-in caller may send a call's body.
  HeadVerdict checkHead(const HttpRequest& request) const {
    const std::string_view path = pathOf(request.target);
    const bool get = request.method == "GET" || request.method == "HEAD";
    // Comes before any token check, so a monitor needs no credentials. Any method but GET and HEAD
    // falls through to the 404 below.
    if (path == "/health" && get) return answerNow(json(200, R"({"status":"ok"})"));
    // Sessions take their own path because a caller who is signing in has no session for the gate
    // to admit.
    if (path == "/session") return checkSessionHead(request);
    if (path == "/metrics" && get) return answerNow(metricsAnswer(request));
    if (path != rpcPath)
      return answerNow(errorAnswer(404, rpc::kNotFound,
                                   QStringLiteral("calls are POST /rpc/%1").arg(kSoliSupriModule)));
    if (request.method != "POST")
      return answerNow(errorAnswer(405, rpc::kNotFound,
                                   QStringLiteral("calls are POST /rpc/%1").arg(kSoliSupriModule)));
    // Admission comes after the path and method checks, so a stray request costs no look-up of its
    // caller.
    const Admission admission = gate->admit(request.headers);
    if (!admission.admitted) {
      metrics.callNotAdmitted();
      // Method and operator stay empty: the body has not been read and nobody was admitted. The
      // reason goes into the detail.
      logCall({}, {}, QStringLiteral("not-admitted"), 0, admission.message);
      return answerNow(errorAnswer(admission.httpStatus, admission.rpcCode, admission.message));
    }
    HeadVerdict verdict;
    verdict.maxBodyBytes = std::size_t(options.maxBodyBytes);
    verdict.lane = kCallLane;
    // route() casts this back with any_cast<QString>; another type stored here would make it throw
    // bad_any_cast.
    verdict.admitted = admission.operatorCode;
    return verdict;
  }

  HeadVerdict checkSessionHead(const HttpRequest& request) const {
    if (!gate->tokenMatches(request.headers))
      return answerNow(
          errorAnswer(401, rpc::kUnauthorized, QStringLiteral("missing or wrong token")));
    HeadVerdict verdict;
    verdict.maxBodyBytes = kSessionBodyBytes;
    // A sign-out leaves with the default lane and an empty `admitted`: session() reads `admitted`
    // for POST only and finds the session to end in the headers.
    if (request.method == "DELETE") return verdict;
    if (request.method != "POST")
      return answerNow(
          errorAnswer(405, rpc::kNotFound,
                      QStringLiteral("sign in with POST /session, out with DELETE /session")));
    const QString caller = sessions->callerAddress(QString::fromStdString(request.peer),
                                                   headerText(request, "X-Real-IP"));
    // A caller over the limits is turned away here, which saves reading the body and a place in
    // the password queue.
    if (auto early = sessions->signInRefusedEarly(caller)) {
      countSignIn(early->httpStatus);
      return answerNow(sessionAnswer(*early));
    }
    verdict.lane = kSignInLane;
    // For a sign-in `admitted` carries the caller's address, not an operator code as it does for
    // calls.
    verdict.admitted = caller;
    return verdict;
  }

  // Runs on a worker of the lane checkHead chose.
  HttpResponse route(const HttpRequest& request) const {
    if (pathOf(request.target) == "/session") return session(request);
    QElapsedTimer timer;
    timer.start();
    const QString operatorCode = std::any_cast<QString>(request.admitted);
    // Each call of a batch is counted and logged as it is answered; anything else as a whole.
    const observe::CallAnswered answered = [&](const QString& name, const QString& outcome,
                                               double seconds) {
      // Metrics and log get the same filtered name. Seconds become whole milliseconds by
      // truncation: 0.0125 is logged as 12.
      const QString method = loggableMethod(name);
      metrics.callFinished(method, outcome, seconds);
      logCall(method, operatorCode, outcome, qint64(seconds * 1000));
    };
    // Any content type: the body is read as JSON whatever the client called it.
    RpcReply reply;
    {
      observe::CurrentCall call(&metrics, answered);
      try {
        reply =
            endpoint->handle(QByteArrayView(request.body.data(), qsizetype(request.body.size())),
                             operatorCode, request.sink);
      } catch (const AnswerAbandoned&) {
        // The exception left `reply` unassigned, so its method is empty and the log shows "-".
        answered(reply.method, QStringLiteral("abandoned"), double(timer.nsecsElapsed()) / 1e9);
        throw;  // the network side closes the connection with the answer unfinished
      }
      // Counts the request as a whole only if no call in it reported itself. A batch of three that
      // reported three calls adds nothing here; a body that could not be read adds one line.
      if (call.answeredCount() == 0)
        answered(reply.method, reply.outcome, double(timer.nsecsElapsed()) / 1e9);
    }
    return json(reply.httpStatus, std::move(reply.body));
  }

  static HttpResponse sessionAnswer(const SessionEndpoint::Answer& answer) {
    HttpResponse response = json(answer.httpStatus, answer.body);
    if (answer.retryAfterSeconds > 0)
      response.headers.emplace_back("Retry-After", std::to_string(answer.retryAfterSeconds));
    // The delay is passed on as a number, not slept here, so this code holds no worker for it.
    response.delayMs = answer.delayMs;
    return response;
  }

  // Signing in (POST) and out (DELETE); checkHead has checked the token and the method.
  HttpResponse session(const HttpRequest& request) const {
    if (request.method == "POST") {
      const SessionEndpoint::Answer answer = sessions->signIn(
          QByteArray::fromStdString(request.body), std::any_cast<QString>(request.admitted));
      countSignIn(answer.httpStatus);
      return sessionAnswer(answer);
    }
    // Only DELETE gets here, as checkHead has answered the other methods.
    return sessionAnswer(sessions->signOut(headerText(request, kSessionHeader)));
  }

  // Runs on the network thread: requests the server refuses before they reach a worker.
  static HttpResponse refused(int status) {
    // Only the status is known at this point, so the error bodies carry no call id.
    switch (status) {
      case 413:
        return errorAnswer(413, rpc::kTooLarge,
                           QStringLiteral("the call is larger than the server accepts"));
      case 431:
        return errorAnswer(431, rpc::kTooLarge,
                           QStringLiteral("the request head is larger than the server accepts"));
      case 500:
        return errorAnswer(500, rpc::kInternalError, QStringLiteral("internal error"));
      case 503:
        return errorAnswer(503, rpc::kInternalError,
                           QStringLiteral("the server is busy: try again in a moment"));
      default:
        return errorAnswer(status, rpc::kInvalidRequest,
                           QStringLiteral("not a valid HTTP/1.1 request"));
    }
  }
};

// Only stores the options; they are checked and used in start().
AppServer::AppServer(ServerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
}

AppServer::~AppServer() {
  stop();
}

void AppServer::start() {
  // A second start on a running server does nothing. After stop() it builds all the parts anew.
  if (running()) return;
  Impl& d = *impl_;
  const db::DatabaseUrl url = db::DatabaseUrl::parse(d.options.databaseUrl);
  // An in-memory SQLite database belongs to the connection that opened it, so each worker would
  // see an empty one of its own.
  if (url.dialect == db::Dialect::Sqlite && url.path == QLatin1String(":memory:"))
    throw Exception(QStringLiteral(
        "The server needs a database file: every worker thread opens its own connection."));
  {
    // Fail at start, not at the first call, when the database cannot be opened.
    const QString probeName =
        QStringLiteral("rqm-appserver-probe-") + QUuid::createUuid().toString();
    {
      // Connection names are shared by the whole process; the random part of this one lets several
      // servers start side by side.
      QSqlDatabase probe = db::openConnection(url, probeName);
      const bool ready = schema::hasSchema(probe);
      const bool withAccess =
          probe.tables().contains(QStringLiteral("SENHAOPER"), Qt::CaseInsensitive);
      // Runs only when both sets of tables were found, so a database that is about to be rejected
      // is not touched.
      if (ready && withAccess) RequestVersions::prepare(probe, url.dialect);
      probe.close();
      if (!ready || !withAccess) {
        QSqlDatabase::removeDatabase(probeName);
        throw Exception(
            ready ? QStringLiteral("The database %1 has no sign-in tables (SENHAOPER, SESSAOOPER, "
                                   "LIMITEUSO, CHAVECONFIRMA); create them from "
                                   "db/<dialect>/schema.sql.")
                        .arg(url.display())
                  : QStringLiteral("The database %1 has no request tables.").arg(url.display()));
      }
    }
    // Placed after the inner block so that `probe` is gone: Qt warns when a connection is removed
    // while a handle to it is alive.
    QSqlDatabase::removeDatabase(probeName);
  }
  // Each part takes the ones built above it, so this order matters. No request can arrive yet.
  d.database = std::make_unique<ThreadDatabase>(url);
  d.module = std::make_unique<SoliSupriModule>(d.options, *d.database);
  d.endpoint = std::make_unique<RpcEndpoint>(d.module->methods());
  d.sessions = std::make_unique<SessionEndpoint>(d.options, *d.database);
  // Old confirm keys are cleared along with the sessions' own pruning. The options are captured by
  // reference and live in Impl, as `sessions` does.
  d.sessions->alsoPrune([&options = d.options](Sql& sql, qint64 now) {
    ConfirmKeys(sql, now).prune(options.access.confirmKeyDays);
  });
  d.gate = std::make_unique<CallGate>(d.options, *d.database, *d.sessions);
  d.rpcPath = "/rpc/" + kSoliSupriModule.toStdString();
  // The metrics outlive the listener, hence the test for null.
  d.metrics.setConnectionCount([&d] { return d.http ? d.http->connections() : 0; });

  HttpLimits limits;
  limits.headSeconds = d.options.headSeconds;
  limits.bodySeconds = d.options.readTimeoutSeconds;
  limits.writeSeconds = d.options.readTimeoutSeconds;
  limits.keepAliveSeconds = d.options.keepAliveSeconds;
  limits.maxConnections = d.options.maxConnections;
  limits.maxConnectionsPerAddress = d.options.maxConnectionsPerAddress;
  // A negative budget is raised to 0 before the cast, which would otherwise turn -1 into the
  // largest size_t.
  limits.bodyBudgetBytes = std::size_t(std::max<qsizetype>(0, d.options.bodyBudgetBytes));
  // Everyone behind a proxy shares its address, so the limit per address would hit them all
  // together.
  for (const QString& proxy : d.options.access.trustedProxies)
    limits.unlimitedAddresses.push_back(proxy.toStdString());
  const int workers = std::max(1, d.options.workerThreads);
  // Without a setting, one loop for every four workers, from 1 to 8: 16 workers give 4 loops, 2
  // give 1, 64 give 8.
  const int loops =
      d.options.networkThreads > 0 ? d.options.networkThreads : std::clamp(workers / 4, 1, 8);
  std::vector<HttpLane> lanes(2);
  lanes[kCallLane].threads = workers;
  // Only the call lane may run work on a loop; a password check there would stall the loop's other
  // connections.
  lanes[kCallLane].runsOnLoop = isShortRead;
  lanes[kSignInLane].threads = std::max(1, d.options.access.signInThreads);
  lanes[kSignInLane].queueLimit = std::size_t(std::max(1, d.options.access.signInQueue));
  // The handlers capture Impl by reference. It sits on the heap behind impl_ and does not move,
  // and the listener is dropped before it.
  d.http = std::make_unique<HttpServer>(
      limits, loops, lanes, [&d](const HttpRequest& request) { return d.checkHead(request); },
      [&d](const HttpRequest& request) { return d.route(request); },
      [&d](int status) {
        d.metrics.httpRefused(status);
        return Impl::refused(status);
      });
  try {
    d.port = d.http->listen(d.options.listenAddress.toStdString(), d.options.port);
  } catch (const std::exception& e) {
    // Without this running() would report true after a failed start, and a second attempt would
    // return at once.
    d.http.reset();
    throw Exception(QStringLiteral("Cannot listen on %1:%2: %3.")
                        .arg(d.options.listenAddress)
                        .arg(d.options.port)
                        .arg(QString::fromLocal8Bit(e.what())));
  }
  d.instance = QSysInfo::machineHostName() + u':' + QString::number(d.port);
  qCInfo(lcAppServer).noquote() << QStringLiteral("listening on %1:%2, database %3%4")
                                       .arg(d.options.listenAddress)
                                       .arg(d.port)
                                       .arg(url.display(),
                                            d.options.token.isEmpty()
                                                ? QString()
                                                : QStringLiteral(", token required"));
}

// Safe to repeat: with no listener it returns, so the destructor may follow an explicit stop().
// The database and module objects stay until the next start() or the end of Impl.
void AppServer::stop() {
  Impl& d = *impl_;
  if (!d.http) return;
  d.http->stop();
  d.http.reset();
  qCInfo(lcAppServer) << "stopped";
}

bool AppServer::running() const {
  return impl_->http != nullptr;
}

// 0 before the first start; after stop() it still gives the last port.
int AppServer::port() const {
  return impl_->port;
}

std::size_t AppServer::bodyBytesHeld() const {
  return impl_->http ? impl_->http->bodyBytesHeld() : 0;
}

}  // namespace rqm::appserver
