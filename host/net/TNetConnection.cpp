/*
 * Turns a call by method name into a JSON-RPC exchange and the answer back into variants. invoke
 * opens the connection when needed, writes the request, hands it to post and interprets the
 * answer; openOrThrow builds and probes the transport, then signs the operator in when there is a
 * name and a password. transport_ doubles as the open flag: a failed exchange in post drops it, so
 * the next invoke opens afresh, while an answer that arrives but is invalid or a refusal leaves it
 * open. session_ and sessionOperator_ record whose session is in use.
 */
#include "host/net/TNetConnection.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "host/data/JsonText.h"
#include "host/net/BlockingCall.h"
#include "host/net/HttpRpcTransport.h"
#include "host/net/NetSettings.h"
#include "host/net/WireReader.h"
#include "host/net/WireValue.h"

using rqm::net::NoAnswer;
using rqm::net::RemoteCallError;

TNetConnection::TNetConnection()
    : ConnectTimeout(rqm::net::connectTimeoutFromEnvironment(5000)),
      ReadTimeout(rqm::net::readTimeoutFromEnvironment(30000)) {
  try {
    Token = rqm::net::tokenFromEnvironment();
  } catch (const Exception& e) {
    tokenError_ = e.Message();  // reported when the connection opens
  }
  // Kept for later like the token error, but raised only if an Operator is set and Password is
  // still empty at opening.
  try {
    Password = rqm::net::passwordFromEnvironment();
  } catch (const Exception& e) {
    passwordError_ = e.Message();
  }
}

TNetConnection::~TNetConnection() = default;

void TNetConnection::openOrThrow() {
  transport_.reset();
  session_.clear();
  if (BeforeConnect) BeforeConnect(*this);
  // BeforeConnect has run by now and may have supplied a Token, in which case the stored error no
  // longer matters.
  if (!tokenError_.isEmpty() && Token.isEmpty()) throw RemoteCallError(tokenError_);
  rqm::net::TransportSettings settings;
  settings.host = Host;
  settings.port = Port;
  settings.path = QStringLiteral("/rpc/") + ServerName;
  settings.connectTimeoutMs = ConnectTimeout;
  settings.readTimeoutMs = ReadTimeout;
  settings.token = Token;
  settings.callerAddress = rqm::net::callerAddressFromEnvironment();
  auto transport =
      Transport ? Transport(settings) : std::make_unique<rqm::net::HttpRpcTransport>(settings);
  // The transport stays local until the probe succeeds, so a throw here leaves transport_ null and
  // Connected() false.
  rqm::net::runBlockingCall([&] { transport->probe(); });
  transport_ = std::move(transport);
  if (!Operator.isEmpty() && Password.isEmpty() && !passwordError_.isEmpty()) {
    transport_.reset();
    throw RemoteCallError(passwordError_);
  }
  if (wantsSignIn()) {
    try {
      signIn();
    } catch (...) {
      // Without this reset a refused sign-in would leave transport_ set, and AppServer() would
      // take the connection as open.
      transport_.reset();
      throw;
    }
  }
  lastError_.clear();
}

void TNetConnection::signIn() {
  // Dropped here and in the transport before asking, so a refused sign-in leaves no stale session
  // behind.
  session_.clear();
  transport_->setSession({});
  const QJsonObject request{{QStringLiteral("operator"), Operator},
                            {QStringLiteral("password"), Password}};
  const QByteArray answerBytes =
      transport_->signIn(QJsonDocument(request).toJson(QJsonDocument::Compact));
  const QJsonObject answer = QJsonDocument::fromJson(answerBytes).object();
  const QString session = answer.value(QStringLiteral("session")).toString();
  // An answer that is not JSON parses to an empty object, so it ends here too, with the text
  // "resposta inválida".
  if (session.isEmpty()) {
    const QString why = answer.value(QStringLiteral("error"))
                            .toObject()
                            .value(QStringLiteral("message"))
                            .toString();
    throw RemoteCallError(
        QStringLiteral("O servidor de aplicação recusou a entrada do operador %1: %2")
            .arg(Operator, why.isEmpty() ? QStringLiteral("resposta inválida") : why));
  }
  session_ = session;
  sessionOperator_ = Operator;
  transport_->setSession(session_);
}

void TNetConnection::Open() {
  try {
    openOrThrow();
  } catch (const Exception& e) {
    lastError_ = e.Message();
    // With ThrowException false the failure is visible only through LastError() and Connected().
    if (ThrowException) throw;
  }
}

void TNetConnection::Close() {
  transport_.reset();
}

TRemoteServer TNetConnection::AppServer() {
  // Goes past Open(), so a failure raises here even when ThrowException is false.
  if (!transport_) openOrThrow();
  return TRemoteServer(*this);
}

namespace {

[[noreturn]] void badAnswer(const QString& method, const QString& why) {
  throw RemoteCallError(
      QStringLiteral("Resposta inválida do servidor de aplicação para %1: %2.").arg(method, why));
}

}  // namespace

// One call on the open transport: the answer as a map, or NoAnswer / RemoteCallError.
QVariantMap TNetConnection::post(const QString& method, const QByteArray& request, qint64 id) {
  QByteArray answerBytes;
  // Whatever fails, the next call opens again, so BeforeConnect can point it at another address.
  const auto broken = [&](const Exception& e) {
    transport_.reset();
    lastError_ = e.Message();
  };
  try {
    if (OnCall) OnCall(method);
  } catch (const Exception& e) {
    broken(e);
    throw RemoteCallError(e.Message());  // nothing went out
  }
  try {
    rqm::net::runBlockingCall([&] { answerBytes = transport_->post(request, Operator); });
  } catch (const NoAnswer& e) {
    // NoAnswer is caught ahead of its base class and raised again as NoAnswer, so a caller can
    // still tell an unknown outcome from other failures.
    broken(e);
    throw NoAnswer(e.Message());
  } catch (const Exception& e) {
    broken(e);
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
  // A missing or null id is accepted; one that is present must match, so call 7 answered with id 6
  // is rejected.
  if (answerId.isValid() && !answerId.isNull() && answerId.toDouble() != double(id))
    badAnswer(method, QStringLiteral("o identificador da resposta não é o da chamada"));
  return answer;
}

QVariant TNetConnection::invoke(const QString& method, const QList<TRemoteArg>& args) {
  // Another operator took over the environment: his calls need his own session.
  if (!transport_ || (wantsSignIn() && sessionOperator_ != Operator)) openOrThrow();
  // Taken once per invoke: the resend after a new sign-in reuses the same request bytes and
  // therefore the same id.
  const qint64 id = nextId_++;
  // The message written straight, its members in the order a JSON document would write them.
  QByteArray request;
  // For id 1, method "M" and the arguments 5 and "a" the text becomes
  // {"id":1,"jsonrpc":"2.0","method":"M","params":[5,"a"]}.
  request.append(R"({"id":)");
  request.append(QByteArray::number(id));
  request.append(R"(,"jsonrpc":"2.0","method":)");
  rqm::appendJsonString(request, method.toUtf8());
  request.append(R"(,"params":[)");
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (i) request.append(',');
    rqm::net::appendWire(request, args[i].value());
  }
  request.append("]}");
  QVariantMap answer = post(method, request, id);
  const auto errorCode = [&] {
    return answer.value(QStringLiteral("error")).toMap().value(QStringLiteral("code")).toInt();
  };
  if (answer.contains(QStringLiteral("error")) && errorCode() == rqm::net::kSessionRequired &&
      wantsSignIn()) {
    // The session ended (idle, or the server forgot it): nothing was done; sign in and resend.
    signIn();
    // Resent only once: a second session refusal falls through to the error branch below and is
    // raised.
    answer = post(method, request, id);
  }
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
  // Values in "out" pair with arguments by position and the shorter list ends the loop: with three
  // arguments and two values, the third variable keeps what it had.
  for (int i = 0; i < args.size() && i < out.size(); ++i)
    if (args[i].byRef()) args[i].writeBack(out[i]);
  return resultMap.value(QStringLiteral("value"));
}
