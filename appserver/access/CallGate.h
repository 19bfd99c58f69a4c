// Who is calling: the one place where a call's HTTP headers decide whether it may run and for
// which operator. It runs once per HTTP request, on the worker thread that then runs the
// call, before anything of the body is read; it may use the database.
#pragma once

#include <QByteArray>
#include <QString>

#include "appserver/ServerOptions.h"
#include "appserver/access/SessionEndpoint.h"
#include "appserver/http/HttpServer.h"
#include "appserver/sql/ThreadDatabase.h"

namespace rqm::appserver {

struct Admission {
  bool admitted = false;
  QString operatorCode;  // the operator of the caller's session when admitted
  // When refused: the HTTP status and JSON-RPC error of the answer.
  int httpStatus = 401;
  int rpcCode = 0;
  QString message;
};

class CallGate {
 public:
  CallGate(const ServerOptions& options, ThreadDatabase& database, SessionEndpoint& sessions);
  // The token, then the session (header X-Rqm-Session), which names the operator; a header
  // X-Rqm-Operator must name the same.
  Admission admit(const HttpHeaders& headers) const;
  bool tokenMatches(const HttpHeaders& headers) const;

 private:
  const ServerOptions& options_;
  ThreadDatabase& database_;
  SessionEndpoint& sessions_;
  QByteArray token_;
};

}  // namespace rqm::appserver
