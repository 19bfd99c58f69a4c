/*
 * Talks to the application server over HTTP for the web host, with one short-lived blocking
 * connection per call. Both signIn and signOut go through exchange, which sends a single request
 * to /session and reads one answer; it throws when the network fails. signIn turns a failure into
 * a result without a status, and signOut swallows it, so neither passes a std::exception on to its
 * caller.
 */
#include "web/host/SignInClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <utility>

namespace rqm::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

struct Answer {
  int status = 0;
  std::string body;
  int retryAfter = 0;
};

// Empty `token`, `session` or `callerAddress` means that its header is left out. Failures to
// resolve, connect, write or read are thrown as exceptions, so an Answer that is returned holds a
// complete HTTP response.
Answer exchange(const std::string& host, int port, const std::string& token, int timeoutMs,
                http::verb verb, const std::string& body, const std::string& session,
                const std::string& callerAddress = {}) {
  asio::io_context io;
  beast::tcp_stream stream(io);
  stream.expires_after(std::chrono::milliseconds(timeoutMs));
  asio::ip::tcp::resolver resolver(io);
  stream.connect(resolver.resolve(host, std::to_string(port)));
  http::request<http::string_body> request(verb, "/session", 11);
  request.set(http::field::host, host);
  request.set(http::field::content_type, "application/json");
  if (!token.empty()) request.set(http::field::authorization, "Bearer " + token);
  if (!session.empty()) request.set("X-Rqm-Session", session);
  if (!callerAddress.empty()) request.set("X-Real-IP", callerAddress);
  request.body() = body;
  // Must come after the body is set: it derives Content-Length from it.
  request.prepare_payload();
  http::write(stream, request);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // An answer above 1 MiB makes the read throw, which signIn reports as no answer.
  parser.body_limit(1024 * 1024);
  http::read(stream, buffer, parser);
  // The answer is already read in full here, so a failed shutdown must not turn it into an error.
  beast::error_code ignored;
  stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  const auto& response = parser.get();
  Answer answer{int(response.result_int()), response.body(), 0};
  // atoi reads only leading digits: "30" gives 30, while the date form of Retry-After gives 0, the
  // same as no header.
  if (auto it = response.find(http::field::retry_after); it != response.end())
    answer.retryAfter = std::atoi(std::string(it->value()).c_str());
  return answer;
}

}  // namespace

SignInResult SignInClient::signIn(const std::string& operatorCode, const std::string& password,
                                  const std::string& callerAddress) const {
  const QJsonObject request{{QStringLiteral("operator"), QString::fromStdString(operatorCode)},
                            {QStringLiteral("password"), QString::fromStdString(password)}};
  SignInResult result;
  Answer answer;
  try {
    answer = exchange(host_, port_, token_, timeoutMs_, http::verb::post,
                      QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString(), {},
                      callerAddress);
  } catch (const std::exception&) {
    result.message = "O servidor de aplicação não respondeu. Tente de novo em instantes.";
    return result;
  }
  // Set before the answer is judged, so a refusal keeps its status too; 0 remains only when the
  // exchange threw.
  result.httpStatus = answer.status;
  result.retryAfterSeconds = answer.retryAfter;
  // A body that is not a JSON object gives an empty object, and the lookups below then give empty
  // strings.
  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(answer.body)).object();
  const QString session = json.value(QStringLiteral("session")).toString();
  // A 200 without a session token is not an admission; it falls through to the refusal text with
  // httpStatus 200.
  if (answer.status == 200 && !session.isEmpty()) {
    result.admitted = true;
    result.session = session.toStdString();
    return result;
  }
  const QString message =
      json.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
  result.message =
      message.isEmpty() ? "O servidor de aplicação recusou a entrada." : message.toStdString();
  return result;
}

void SignInClient::signOut(const std::string& session) const {
  try {
    exchange(host_, port_, token_, timeoutMs_, http::verb::delete_, {}, session);
  } catch (const std::exception&) {
    // The server forgets an unused session by itself when it is idle.
  }
}

}  // namespace rqm::web
