// The remote module "Rqm00500.rdmSoliSupri": its seven methods over the request tables.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include "appserver/ServerOptions.h"
#include "appserver/module/RequestNumbers.h"
#include "appserver/rpc/RpcArguments.h"
#include "appserver/sql/Sql.h"

namespace rqm::appserver {

inline const QString kSoliSupriModule = QStringLiteral("Rqm00500.rdmSoliSupri");

struct CallContext {
  Sql& sql;
  QString operatorCode;  // from the header X-Rqm-Operator; may be empty
  const ServerOptions& options;
  RequestNumbers& numbers;
};

struct MethodAnswer {
  QByteArray out;   // JSON array: every argument as the method left it (by-value ones null)
  QString outcome;  // for the log: "ok", "refused", "failed"
};

// A JSON value as compact text (a scalar too).
QByteArray jsonText(const QJsonValue& value);

class SoliSupriModule {
 public:
  static bool has(const QString& method);
  // Throws RpcFault for an unknown method or arguments of the wrong number or kind. A refusal or
  // a database failure is a failure result, with nothing changed.
  // The method's result value is appended onto `value` as JSON text.
  static MethodAnswer call(const QString& method, const RpcArguments& params, CallContext& context,
                           QByteArray& value);
};

}  // namespace rqm::appserver
