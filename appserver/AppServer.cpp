#include "appserver/AppServer.h"

#include <httplib.h>

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QUuid>
#include <thread>

#include "appserver/Refusal.h"
#include "appserver/RpcEndpoint.h"
#include "appserver/SessionEndpoint.h"
#include "appserver/SoliSupriModule.h"
#include "appserver/ThreadDatabase.h"
#include "host/db/SqlConnection.h"

Q_LOGGING_CATEGORY(lcAppServer, "rqm.appserver", QtInfoMsg)

namespace rqm::appserver {

namespace {

// Compares every byte whatever the first difference, so the time taken tells nothing.
bool sameSecret(const std::string& given, const QByteArray& expected) {
  unsigned char difference = given.size() == size_t(expected.size()) ? 0 : 1;
  const size_t n = std::max(given.size(), size_t(expected.size()));
  for (size_t i = 0; i < n; ++i) {
    const unsigned char a = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    const unsigned char b =
        i < size_t(expected.size()) ? static_cast<unsigned char>(expected[qsizetype(i)]) : 0;
    difference |= a ^ b;
  }
  return difference == 0;
}

// A method name comes from the caller: only a plain identifier goes into the log as it is.
QString loggableMethod(const QString& method) {
  if (method.isEmpty()) return QStringLiteral("-");
  if (method.size() > 64) return QStringLiteral("(unreadable)");
  for (QChar c : method)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'.')
      return QStringLiteral("(unreadable)");
  return method;
}

void sendJson(httplib::Response& response, int status, const QByteArray& body) {
  response.status = status;
  response.set_content(body.constData(), size_t(body.size()), "application/json");
}

}  // namespace

struct AppServer::Impl {
  ServerOptions options;
  std::unique_ptr<ThreadDatabase> database;
  std::unique_ptr<RpcEndpoint> endpoint;
  std::unique_ptr<SessionEndpoint> sessions;
  httplib::Server server;
  std::thread listener;
  int port = 0;
  QByteArray token;

  void routes() {
    const std::string path = "/rpc/" + kSoliSupriModule.toStdString();
    server.Post(path, [this](const httplib::Request& request, httplib::Response& response) {
      QElapsedTimer timer;
      timer.start();
      if (!authorized(request)) {
        sendJson(
            response, 401,
            RpcEndpoint::errorBody(rpc::kUnauthorized, QStringLiteral("missing or wrong token")));
        qCInfo(lcAppServer).noquote() << "call refused: missing or wrong token";
        return;
      }
      const auto caller =
          sessions->authenticate(QString::fromUtf8(request.get_header_value(kSessionHeader)),
                                 QString::fromUtf8(request.get_header_value("X-Rqm-Operator")));
      if (const auto* refused = std::get_if<SessionEndpoint::Answer>(&caller)) {
        send(response, *refused);
        qCInfo(lcAppServer).noquote() << "call refused: no valid session";
        return;
      }
      const RpcReply reply = endpoint->handle(
          QByteArray::fromRawData(request.body.data(), qsizetype(request.body.size())),
          std::get<QString>(caller));
      sendJson(response, reply.httpStatus, reply.body);
      qCInfo(lcAppServer).noquote() << QStringLiteral("call %1 %2 ms %3")
                                           .arg(loggableMethod(reply.method))
                                           .arg(timer.elapsed())
                                           .arg(reply.outcome);
    });
    server.Post("/session", [this](const httplib::Request& request, httplib::Response& response) {
      if (!authorized(request)) return refuseToken(response);
      const QString caller =
          sessions->callerAddress(QString::fromStdString(request.remote_addr),
                                  QString::fromUtf8(request.get_header_value("X-Real-IP")));
      send(response, sessions->signIn(QByteArray::fromStdString(request.body), caller));
    });
    server.Delete("/session", [this](const httplib::Request& request, httplib::Response& response) {
      if (!authorized(request)) return refuseToken(response);
      send(response,
           sessions->signOut(QString::fromUtf8(request.get_header_value(kSessionHeader))));
    });
    server.Get("/health", [](const httplib::Request&, httplib::Response& response) {
      sendJson(response, 200, R"({"status":"ok"})");
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
      if (response.status == 413)
        sendJson(response, 413,
                 RpcEndpoint::errorBody(
                     rpc::kTooLarge, QStringLiteral("the call is larger than the server accepts")));
      else if (response.status == 404 || response.status == 405)
        sendJson(
            response, response.status,
            RpcEndpoint::errorBody(rpc::kNotFound,
                                   QStringLiteral("calls are POST /rpc/%1").arg(kSoliSupriModule)));
      else if (response.body.empty())
        sendJson(response, response.status,
                 RpcEndpoint::errorBody(rpc::kInvalidRequest,
                                        QStringLiteral("HTTP status %1").arg(response.status)));
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
          sendJson(response, 500,
                   RpcEndpoint::errorBody(rpc::kInternalError, QStringLiteral("internal error")));
        });
  }

  static void send(httplib::Response& response, const SessionEndpoint::Answer& answer) {
    if (answer.retryAfterSeconds > 0)
      response.set_header("Retry-After", std::to_string(answer.retryAfterSeconds));
    sendJson(response, answer.httpStatus, answer.body);
  }

  static void refuseToken(httplib::Response& response) {
    sendJson(response, 401,
             RpcEndpoint::errorBody(rpc::kUnauthorized, QStringLiteral("missing or wrong token")));
  }

  bool authorized(const httplib::Request& request) const {
    if (token.isEmpty()) return true;
    const std::string header = request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (header.compare(0, prefix.size(), prefix) != 0) return false;
    return sameSecret(header.substr(prefix.size()), token);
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
      const bool ready = db::hasSchema(probe);
      const bool withAccess =
          probe.tables().contains(QStringLiteral("SENHAOPER"), Qt::CaseInsensitive);
      probe.close();
      if (!ready || !withAccess) {
        QSqlDatabase::removeDatabase(probeName);
        throw Exception(
            ready ? QStringLiteral(
                        "The database %1 has no sign-in tables (SENHAOPER, SESSAOOPER, "
                        "LIMITEUSO, CHAVECONFIRMA); create them from db/<dialect>/schema.sql.")
                        .arg(url.display())
                  : QStringLiteral("The database %1 has no request tables.").arg(url.display()));
      }
    }
    QSqlDatabase::removeDatabase(probeName);
  }
  d.database = std::make_unique<ThreadDatabase>(url);
  d.endpoint = std::make_unique<RpcEndpoint>(d.options, *d.database);
  d.sessions = std::make_unique<SessionEndpoint>(d.options, *d.database);
  d.token = d.options.token.toUtf8();
  const int threads = std::max(2, d.options.workerThreads);
  d.server.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
  d.server.set_payload_max_length(size_t(d.options.maxBodyBytes));
  d.server.set_read_timeout(std::chrono::seconds(d.options.readTimeoutSeconds));
  d.server.set_write_timeout(std::chrono::seconds(d.options.readTimeoutSeconds));
  d.server.set_keep_alive_timeout(d.options.keepAliveSeconds);
  d.server.set_keep_alive_max_count(100000);
  d.server.set_tcp_nodelay(true);
  d.routes();
  const std::string host = d.options.listenAddress.toStdString();
  if (d.options.port == 0) {
    d.port = d.server.bind_to_any_port(host);
    if (d.port < 0) d.port = 0;
  } else {
    d.port = d.server.bind_to_port(host, d.options.port) ? d.options.port : 0;
  }
  if (d.port == 0)
    throw Exception(
        QStringLiteral("Cannot listen on %1:%2.").arg(d.options.listenAddress).arg(d.options.port));
  d.listener = std::thread([&d] { d.server.listen_after_bind(); });
  // stop() before the loop runs would not reach it; wait until it does.
  for (int waited = 0; !d.server.is_running() && waited < 5000; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  qCInfo(lcAppServer).noquote() << QStringLiteral("listening on %1:%2, database %3%4")
                                       .arg(d.options.listenAddress)
                                       .arg(d.port)
                                       .arg(url.display(),
                                            d.token.isEmpty() ? QString()
                                                              : QStringLiteral(", token required"));
}

void AppServer::stop() {
  Impl& d = *impl_;
  if (!d.listener.joinable()) return;
  d.server.stop();
  d.listener.join();
  qCInfo(lcAppServer) << "stopped";
}

bool AppServer::running() const {
  return impl_->listener.joinable();
}

int AppServer::port() const {
  return impl_->port;
}

}  // namespace rqm::appserver
