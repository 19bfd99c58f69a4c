#include "host/net/TNetConnection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "host/net/BlockingCall.h"
#include "host/net/HttpRpcTransport.h"
#include "host/net/NetSettings.h"
#include "host/net/WireReader.h"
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
  rqm::net::runBlockingCall([&] { transport->probe(); });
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
    const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
    rqm::net::runBlockingCall([&] { answerBytes = transport_->post(body, Operator); });
  } catch (const Exception& e) {
    // The next call opens again, so BeforeConnect can point it at another address.
    transport_.reset();
    lastError_ = e.Message();
    throw RemoteCallError(e.Message());
  }

  QVariantMap answer;
  try {
    const QVariant document = rqm::net::readWire(answerBytes);
    if (document.metaType().id() != QMetaType::QVariantMap)
      badAnswer(method, QStringLiteral("a resposta não é um objeto JSON"));
    answer = document.toMap();
  } catch (const rqm::PacketError& e) {
    badAnswer(method, e.Message());
  }
  const QVariant answerId = answer.value(QStringLiteral("id"));
  if (answerId.isValid() && answerId.toDouble() != double(id))
    badAnswer(method, QStringLiteral("o identificador da resposta não é o da chamada"));
  if (answer.contains(QStringLiteral("error"))) {
    const QVariantMap error = answer.value(QStringLiteral("error")).toMap();
    throw RemoteCallError(
        QStringLiteral("O servidor de aplicação recusou a chamada de %1: %2 (%3).")
            .arg(method, error.value(QStringLiteral("message")).toString())
            .arg(error.value(QStringLiteral("code")).toInt()));
  }
  const QVariant result = answer.value(QStringLiteral("result"));
  if (result.metaType().id() != QMetaType::QVariantMap)
    badAnswer(method, QStringLiteral("falta o resultado"));
  const QVariantMap resultMap = result.toMap();
  const QVariantList out = resultMap.value(QStringLiteral("out")).toList();
  for (int i = 0; i < args.size() && i < out.size(); ++i)
    if (args[i].byRef()) args[i].writeBack(out[i]);
  return resultMap.value(QStringLiteral("value"));
}
