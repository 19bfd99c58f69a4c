#include "host/net/TNetConnection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include "host/net/HttpRpcTransport.h"
#include "host/net/NetSettings.h"
#include "host/net/WireValue.h"

using rqm::net::RemoteCallError;

TNetConnection::TNetConnection()
    : ConnectTimeout(rqm::net::connectTimeoutFromEnvironment(5000)),
      ReadTimeout(rqm::net::readTimeoutFromEnvironment(30000)) {
  try {
    Token = rqm::net::tokenFromEnvironment();
  } catch (const Exception& e) {
    tokenError_ = e.Message();  // reported when the connection opens
  }
}

TNetConnection::~TNetConnection() = default;

void TNetConnection::openOrThrow() {
  transport_.reset();
  if (BeforeConnect) BeforeConnect(*this);
  if (!tokenError_.isEmpty() && Token.isEmpty()) throw RemoteCallError(tokenError_);
  rqm::net::TransportSettings settings;
  settings.host = Host;
  settings.port = Port;
  settings.path = QStringLiteral("/rpc/") + ServerName;
  settings.connectTimeoutMs = ConnectTimeout;
  settings.readTimeoutMs = ReadTimeout;
  settings.token = Token;
  auto transport =
      Transport ? Transport(settings) : std::make_unique<rqm::net::HttpRpcTransport>(settings);
  transport->probe();
  transport_ = std::move(transport);
  lastError_.clear();
}

void TNetConnection::Open() {
  try {
    openOrThrow();
  } catch (const Exception& e) {
    lastError_ = e.Message();
    if (ThrowException) throw;
  }
}

void TNetConnection::Close() {
  transport_.reset();
}

TRemoteServer TNetConnection::AppServer() {
  if (!transport_) openOrThrow();
  return TRemoteServer(*this);
}

namespace {

[[noreturn]] void badAnswer(const QString& method, const QString& why) {
  throw RemoteCallError(
      QStringLiteral("Resposta inválida do servidor de aplicação para %1: %2.").arg(method, why));
}

}  // namespace

QVariant TNetConnection::invoke(const QString& method, const QList<TRemoteArg>& args) {
  if (!transport_) openOrThrow();
  const qint64 id = nextId_++;
  QJsonArray params;
  for (const TRemoteArg& arg : args)
    params.append(rqm::net::toWire(arg.value()));
  const QJsonObject request{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                            {QStringLiteral("id"), double(id)},
                            {QStringLiteral("method"), method},
                            {QStringLiteral("params"), params}};
  QByteArray answerBytes;
  try {
    if (OnCall) OnCall(method);
    answerBytes = transport_->post(QJsonDocument(request).toJson(QJsonDocument::Compact), Operator);
  } catch (const Exception& e) {
    // The next call opens again, so BeforeConnect can point it at another address.
    transport_.reset();
    lastError_ = e.Message();
    throw RemoteCallError(e.Message());
  }

  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(answerBytes, &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject())
    badAnswer(method, QStringLiteral("a resposta não é um objeto JSON"));
  const QJsonObject answer = document.object();
  if (answer.value(QStringLiteral("id")).toDouble(-1) != double(id) &&
      !answer.value(QStringLiteral("id")).isNull())
    badAnswer(method, QStringLiteral("o identificador da resposta não é o da chamada"));
  if (answer.contains(QStringLiteral("error"))) {
    const QJsonObject error = answer.value(QStringLiteral("error")).toObject();
    throw RemoteCallError(
        QStringLiteral("O servidor de aplicação recusou a chamada de %1: %2 (%3).")
            .arg(method, error.value(QStringLiteral("message")).toString())
            .arg(error.value(QStringLiteral("code")).toInt()));
  }
  const QJsonValue result = answer.value(QStringLiteral("result"));
  if (!result.isObject()) badAnswer(method, QStringLiteral("falta o resultado"));
  const QJsonObject resultObject = result.toObject();
  try {
    QVariant value = rqm::net::fromWire(resultObject.value(QStringLiteral("value")));
    const QJsonArray out = resultObject.value(QStringLiteral("out")).toArray();
    QList<QVariant> written;
    for (int i = 0; i < args.size() && i < out.size(); ++i)
      written.append(args[i].byRef() ? rqm::net::fromWire(out[i]) : QVariant());
    // Nothing is written back unless the whole answer could be read.
    for (int i = 0; i < written.size(); ++i)
      if (args[i].byRef()) args[i].writeBack(written[i]);
    return value;
  } catch (const rqm::PacketError& e) {
    badAnswer(method, e.Message());
  }
}
