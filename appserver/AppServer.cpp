#include "appserver/AppServer.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QUuid>
#include <stdexcept>

#include "appserver/access/CallGate.h"
#include "appserver/access/SessionEndpoint.h"
#include "appserver/http/HttpServer.h"
#include "appserver/module/SoliSupriModule.h"
#include "appserver/rpc/Refusal.h"
#include "appserver/rpc/RpcEndpoint.h"
#include "appserver/sql/ThreadDatabase.h"
#include "db/Schema.h"
#include "host/db/SqlConnection.h"

Q_LOGGING_CATEGORY(lcAppServer, "rqm.appserver", QtInfoMsg)

namespace rqm::appserver {

namespace {

// A method name comes from the caller: only a plain identifier goes into the log as it is.
QString loggableMethod(const QString& method) {
  if (method.isEmpty()) return QStringLiteral("-");
  if (method.size() > 64) return QStringLiteral("(unreadable)");
  for (QChar c : method)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'.')
      return QStringLiteral("(unreadable)");
  return method;
}

HttpResponse json(int status, QByteArray body) {
  HttpResponse response;
  response.status = body.isEmpty() && status == 200 ? 204 : status;
  response.body = std::move(body);
  return response;
}

HttpResponse errorAnswer(int status, int code, const QString& message) {
  return json(status, RpcEndpoint::errorBody(code, message));
}

std::string_view pathOf(std::string_view target) {
  return target.substr(0, target.find('?'));
}

}  // namespace

struct AppServer::Impl {
  ServerOptions options;
  std::unique_ptr<ThreadDatabase> database;
  std::unique_ptr<SoliSupriModule> module;
  std::unique_ptr<RpcEndpoint> endpoint;
  std::unique_ptr<SessionEndpoint> sessions;
  std::unique_ptr<CallGate> gate;
  std::unique_ptr<HttpServer> http;
  std::string rpcPath;
  int port = 0;

  // Runs on a worker thread.
  HttpResponse route(const HttpRequest& request) const {
    const std::string_view path = pathOf(request.target);
    if (path == "/health" && request.method == "GET") return json(200, R"({"status":"ok"})");
    if (path == "/session") return session(request);
    if (path != rpcPath)
      return errorAnswer(404, rpc::kNotFound,
                         QStringLiteral("calls are POST /rpc/%1").arg(kSoliSupriModule));
    if (request.method != "POST")
      return errorAnswer(405, rpc::kNotFound,
                         QStringLiteral("calls are POST /rpc/%1").arg(kSoliSupriModule));
    QElapsedTimer timer;
    timer.start();
    const Admission admission = gate->admit(request.headers);
    if (!admission.admitted) {
      qCInfo(lcAppServer).noquote() << "call refused:" << admission.message;
      return errorAnswer(admission.httpStatus, admission.rpcCode, admission.message);
    }
    // Any content type: the body is read as JSON whatever the client called it.
    RpcReply reply;
    try {
      reply = endpoint->handle(QByteArrayView(request.body.data(), qsizetype(request.body.size())),
                               admission.operatorCode, request.sink);
    } catch (const AnswerAbandoned& e) {
      qCInfo(lcAppServer).noquote()
          << QStringLiteral("call abandoned after %1 ms: %2").arg(timer.elapsed()).arg(e.what());
      throw;  // the network side closes the connection with the answer unfinished
    }
    qCInfo(lcAppServer).noquote() << QStringLiteral("call %1 %2 ms %3")
                                         .arg(loggableMethod(reply.method))
                                         .arg(timer.elapsed())
                                         .arg(reply.outcome);
    return json(reply.httpStatus, std::move(reply.body));
  }

  // Signing in (POST) and out (DELETE); the token guards it as it guards the calls.
  HttpResponse session(const HttpRequest& request) const {
    if (!gate->tokenMatches(request.headers))
      return errorAnswer(401, rpc::kUnauthorized, QStringLiteral("missing or wrong token"));
    const auto header = [&](const char* name) {
      const std::string_view value = request.headers.value(name);
      return QString::fromUtf8(value.data(), qsizetype(value.size()));
    };
    SessionEndpoint::Answer answer;
    if (request.method == "POST")
      answer = sessions->signIn(
          QByteArray::fromStdString(request.body),
          sessions->callerAddress(QString::fromStdString(request.peer), header("X-Real-IP")));
    else if (request.method == "DELETE")
      answer = sessions->signOut(header(kSessionHeader));
    else
      return errorAnswer(405, rpc::kNotFound,
                         QStringLiteral("sign in with POST /session, out with DELETE /session"));
    HttpResponse response = json(answer.httpStatus, answer.body);
    if (answer.retryAfterSeconds > 0)
      response.headers.emplace_back("Retry-After", std::to_string(answer.retryAfterSeconds));
    response.delayMs = answer.delayMs;
    return response;
  }

  // Runs on the network thread: requests the server refuses before they reach a worker.
  static HttpResponse refused(int status) {
    switch (status) {
      case 413:
        return errorAnswer(413, rpc::kTooLarge,
                           QStringLiteral("the call is larger than the server accepts"));
      case 431:
        return errorAnswer(431, rpc::kTooLarge,
                           QStringLiteral("the request head is larger than the server accepts"));
      case 500:
        return errorAnswer(500, rpc::kInternalError, QStringLiteral("internal error"));
      default:
        return errorAnswer(status, rpc::kInvalidRequest,
                           QStringLiteral("not a valid HTTP/1.1 request"));
    }
  }
};

AppServer::AppServer(ServerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
}

AppServer::~AppServer() {
  stop();
}

void AppServer::start() {
  if (running()) return;
  Impl& d = *impl_;
  const db::DatabaseUrl url = db::DatabaseUrl::parse(d.options.databaseUrl);
  if (url.dialect == db::Dialect::Sqlite && url.path == QLatin1String(":memory:"))
    throw Exception(QStringLiteral(
        "The server needs a database file: every worker thread opens its own connection."));
  {
    // Fail at start, not at the first call, when the database cannot be opened.
    const QString probeName =
        QStringLiteral("rqm-appserver-probe-") + QUuid::createUuid().toString();
    {
      QSqlDatabase probe = db::openConnection(url, probeName);
      const bool ready = schema::hasSchema(probe);
      const bool withAccess =
          probe.tables().contains(QStringLiteral("SENHAOPER"), Qt::CaseInsensitive);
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
    QSqlDatabase::removeDatabase(probeName);
  }
  d.database = std::make_unique<ThreadDatabase>(url);
  d.module = std::make_unique<SoliSupriModule>(d.options, *d.database);
  d.endpoint = std::make_unique<RpcEndpoint>(d.module->methods());
  d.sessions = std::make_unique<SessionEndpoint>(d.options, *d.database);
  d.gate = std::make_unique<CallGate>(d.options, *d.database, *d.sessions);
  d.rpcPath = "/rpc/" + kSoliSupriModule.toStdString();

  HttpLimits limits;
  limits.maxBodyBytes = size_t(d.options.maxBodyBytes);
  limits.headSeconds = d.options.headSeconds;
  limits.bodySeconds = d.options.readTimeoutSeconds;
  limits.writeSeconds = d.options.readTimeoutSeconds;
  limits.keepAliveSeconds = d.options.keepAliveSeconds;
  limits.maxConnections = d.options.maxConnections;
  d.http = std::make_unique<HttpServer>(
      limits, std::max(1, d.options.workerThreads),
      [&d](const HttpRequest& request) { return d.route(request); }, &Impl::refused);
  try {
    d.port = d.http->listen(d.options.listenAddress.toStdString(), d.options.port);
  } catch (const std::exception& e) {
    d.http.reset();
    throw Exception(QStringLiteral("Cannot listen on %1:%2: %3.")
                        .arg(d.options.listenAddress)
                        .arg(d.options.port)
                        .arg(QString::fromLocal8Bit(e.what())));
  }
  qCInfo(lcAppServer).noquote() << QStringLiteral("listening on %1:%2, database %3%4")
                                       .arg(d.options.listenAddress)
                                       .arg(d.port)
                                       .arg(url.display(),
                                            d.options.token.isEmpty()
                                                ? QString()
                                                : QStringLiteral(", token required"));
}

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

int AppServer::port() const {
  return impl_->port;
}

}  // namespace rqm::appserver
