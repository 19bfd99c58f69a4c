#include "host/net/HttpRpcTransport.h"

#include <httplib.h>

namespace rqm::net {

namespace {

QString describe(httplib::Error error) {
  switch (error) {
    case httplib::Error::Connection:
      return QStringLiteral("conexão recusada ou servidor inacessível");
    case httplib::Error::Read:
      return QStringLiteral("tempo de resposta esgotado ou conexão interrompida");
    case httplib::Error::Write:
      return QStringLiteral("falha ao enviar a chamada");
    case httplib::Error::ConnectionTimeout:
      return QStringLiteral("tempo de conexão esgotado");
    default:
      return QString::fromStdString(httplib::to_string(error));
  }
}

}  // namespace

struct HttpRpcTransport::Impl {
  TransportSettings settings;
  httplib::Client client;
  httplib::Headers headers;
  std::string session;

  explicit Impl(TransportSettings s)
      : settings(std::move(s)), client(settings.host.toStdString(), settings.port) {
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_connection_timeout(std::chrono::milliseconds(settings.connectTimeoutMs));
    client.set_read_timeout(std::chrono::milliseconds(settings.readTimeoutMs));
    client.set_write_timeout(std::chrono::milliseconds(settings.readTimeoutMs));
    if (!settings.token.isEmpty())
      headers.emplace("Authorization", "Bearer " + settings.token.toStdString());
  }

  QString where() const { return QStringLiteral("%1:%2").arg(settings.host).arg(settings.port); }

  [[noreturn]] void fail(httplib::Error error) const {
    throw NoAnswer(QStringLiteral("Não foi possível falar com o servidor de aplicação %1: %2.")
                       .arg(where(), describe(error)));
  }
};

HttpRpcTransport::HttpRpcTransport(TransportSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {}

HttpRpcTransport::~HttpRpcTransport() = default;

QByteArray HttpRpcTransport::post(const QByteArray& body, const QString& operatorCode) {
  httplib::Headers headers = impl_->headers;
  if (!operatorCode.isEmpty())
    headers.emplace("X-Rqm-Operator", operatorCode.toUtf8().toStdString());
  if (!impl_->session.empty()) headers.emplace("X-Rqm-Session", impl_->session);
  auto answer = impl_->client.Post(impl_->settings.path.toStdString(), headers, body.constData(),
                                   size_t(body.size()), "application/json");
  if (!answer) impl_->fail(answer.error());
  const bool json = answer->get_header_value("Content-Type").rfind("application/json", 0) == 0;
  // A proxy in front (nginx) that lost the server's answer says so with 502 or 504: whether
  // the server acted on the call is unknown, as with a dropped connection.
  if ((answer->status == 502 || answer->status == 504) && !json)
    throw NoAnswer(QStringLiteral("O servidor de aplicação %1 não respondeu (HTTP %2 do proxy).")
                       .arg(impl_->where())
                       .arg(answer->status));
  if (answer->status != 200 && !json)
    throw RemoteCallError(
        QStringLiteral("O servidor de aplicação %1 respondeu com o estado HTTP %2.")
            .arg(impl_->where())
            .arg(answer->status));
  return QByteArray(answer->body.data(), qsizetype(answer->body.size()));
}

QByteArray HttpRpcTransport::signIn(const QByteArray& body) {
  auto answer = impl_->client.Post("/session", impl_->headers, body.constData(),
                                   size_t(body.size()), "application/json");
  if (!answer) impl_->fail(answer.error());
  return QByteArray(answer->body.data(), qsizetype(answer->body.size()));
}

void HttpRpcTransport::setSession(const QString& session) {
  impl_->session = session.toStdString();
}

void HttpRpcTransport::probe() {
  auto answer = impl_->client.Get("/health", impl_->headers);
  if (!answer) impl_->fail(answer.error());
}

}  // namespace rqm::net
