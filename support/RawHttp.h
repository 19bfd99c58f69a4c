// Calls to the server over plain HTTP, as curl or an intruder makes them.
#pragma once

#include <httplib.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace rqm::testing {

// A status of 0 means that no HTTP answer came at all.
struct RawAnswer {
  int status = 0;
  QJsonObject body;
  std::string retryAfter;
};

inline RawAnswer rawRequest(int port, const char* method, const std::string& path,
                            const QByteArray& body, const httplib::Headers& headers) {
  httplib::Client client("127.0.0.1", port);
  // Any method other than DELETE is sent as a POST, and a DELETE goes out without `body`. The
  // comparison needs the std::string, as two char pointers would compare addresses.
  httplib::Result answer =
      std::string(method) == "DELETE"
          ? client.Delete(path, headers)
          : client.Post(path, headers, body.constData(), size_t(body.size()), "application/json");
  RawAnswer raw;
  if (!answer) return raw;
  raw.status = answer->status;
  // An answer that is not a JSON object leaves the body empty rather than failing, so plain-text
  // errors can still be judged by status.
  raw.body = QJsonDocument::fromJson(QByteArray::fromStdString(answer->body)).object();
  raw.retryAfter = answer->get_header_value("Retry-After");
  return raw;
}

inline RawAnswer post(int port, const QByteArray& body, const httplib::Headers& headers = {},
                      const char* path = "/rpc/Rqm00500.rdmSoliSupri") {
  return rawRequest(port, "POST", path, body, headers);
}

inline RawAnswer signInRaw(int port, const QString& op, const QString& password,
                           httplib::Headers headers = {}) {
  const QByteArray body =
      QJsonDocument(QJsonObject{{"operator", op}, {"password", password}}).toJson();
  return rawRequest(port, "POST", "/session", body, headers);
}

// The headers of a call by `op`, signed in with `password`; empty session when refused.
inline httplib::Headers sessionHeaders(int port, const QString& op, const QString& password,
                                       httplib::Headers headers = {}) {
  // The caller's extra headers go with the sign-in as well as into the result.
  const RawAnswer answer = signInRaw(port, op, password, headers);
  // Headers is a multimap, so emplace adds to a header of the same name already given and does not
  // replace it.
  headers.emplace("X-Rqm-Operator", op.toStdString());
  headers.emplace("X-Rqm-Session", answer.body["session"].toString().toStdString());
  return headers;
}

}  // namespace rqm::testing
