// The remote module "Rqm00500.rdmSoliSupri": its seven methods over the request tables, offered
// to the JSON-RPC endpoint as a method table.
#pragma once

#include <QString>

#include "appserver/ServerOptions.h"
#include "appserver/module/ItemAnswers.h"
#include "appserver/module/RequestNumbers.h"
#include "appserver/rpc/MethodTable.h"
#include "appserver/sql/Sql.h"
#include "appserver/sql/ThreadDatabase.h"

namespace rqm::appserver {

inline const QString kSoliSupriModule = QStringLiteral("Rqm00500.rdmSoliSupri");

// What a method runs with: the thread's database, who calls, the server's settings.
struct CallContext {
  Sql& sql;
  QString operatorCode;  // as the call gate admitted it; may be empty
  const ServerOptions& options;
  RequestNumbers& numbers;
  GroupCommit& writeGroup;   // the confirms' transactions
  ItemAnswers& itemAnswers;  // this instance's kept item answers
};

class SoliSupriModule {
 public:
  // Both must outlive the module.
  SoliSupriModule(const ServerOptions& options, ThreadDatabase& database);
  SoliSupriModule(const SoliSupriModule&) = delete;
  SoliSupriModule& operator=(const SoliSupriModule&) = delete;

  const MethodTable& methods() const { return methods_; }

 private:
  // A method appends its result value onto `out` and says how the call went; it may also throw
  // Refusal or DatabaseFailure, which bind turns into the outcome.
  using Handler = Outcome (*)(const RpcArguments&, CallContext&, QByteArray& out);
  // The table's handler of a method: runs `handler` on the calling thread's database and turns
  // its refusals and failures into outcomes.
  RpcMethod::Handler bind(const QString& name, Handler handler);

  const ServerOptions& options_;
  ThreadDatabase& database_;
  RequestNumbers numbers_;  // shared by the calls of every worker thread
  ItemAnswers itemAnswers_;
  MethodTable methods_;
};

}  // namespace rqm::appserver
