// Who is calling: the one place where a call's HTTP headers decide whether it may run and for
// which operator. It runs once per HTTP request, on the worker thread that then runs the
// call, before anything of the body is read; it may use the database.
#pragma once

#include <QByteArray>
#include <QString>

#include "appserver/HttpServer.h"
#include "appserver/ServerOptions.h"
#include "appserver/ThreadDatabase.h"

namespace rqm::appserver {

struct Admission {
  bool admitted = false;
  QString operatorCode;  // the caller's operator when admitted; may be empty
  // When refused: the HTTP status and JSON-RPC error of the answer.
  int httpStatus = 401;
  int rpcCode = 0;
  QString message;
};

class CallGate {
 public:
  CallGate(const ServerOptions& options, ThreadDatabase& database);
  Admission admit(const HttpHeaders& headers) const;

 private:
  bool tokenMatches(const HttpHeaders& headers) const;

  const ServerOptions& options_;
  ThreadDatabase& database_;
  QByteArray token_;
};

}  // namespace rqm::appserver
