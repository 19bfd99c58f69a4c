// The methods a remote module offers, as the endpoint dispatches to them: name, arguments, which
// of them go back by reference, the handler, and how a failure is given as the result value.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

#include "appserver/http/AnswerSink.h"
#include "appserver/rpc/Outcome.h"
#include "appserver/rpc/RpcArguments.h"

namespace rqm::appserver {

// Who calls and where a long answer may go while it is made.
struct CallInfo {
  QString operatorCode;        // as the call gate admitted it; may be empty
  AnswerSink* sink = nullptr;  // null: the answer is built whole (batches, notifications)
  qsizetype chunkBytes = 0;    // the size of the pieces sent to `sink`
};

struct RpcMethod {
  // Appends the result value onto `value` and says how the call went. Throws RpcFault for
  // arguments of the wrong kind; a refusal or a failure is an outcome, not an exception.
  using Handler = std::function<Outcome(const RpcArguments&, const CallInfo&, QByteArray& value)>;
  // The result value that stands for a refused or failed call, carrying its message.
  using FailureValue = std::function<QByteArray(const QString& message)>;

  QString name;
  int arity = 0;
  int optionalTrailing = 0;  // arguments after `arity` a caller may leave out
  QList<int> byReference;    // go back in "out" exactly as they came
  Handler handler;
  FailureValue failureValue;
};

class MethodTable {
 public:
  void add(RpcMethod method) { methods_.append(std::move(method)); }
  // The method called `name`, or null.
  const RpcMethod* find(const QString& name) const {
    for (const RpcMethod& method : methods_)
      if (method.name == name) return &method;
    return nullptr;
  }

 private:
  QList<RpcMethod> methods_;
};

}  // namespace rqm::appserver
