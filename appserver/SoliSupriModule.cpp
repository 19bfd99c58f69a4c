/*
 * Answers the supply-request calls a client makes by name: the name is looked up in a fixed table,
 * the argument count is checked, and the matching handler appends its JSON result to the caller's
 * buffer. Handlers read arguments through text, key, date and packet, then leave the work to
 * RequestReader, DeltaApplier or MailNotice. Errors take two routes: an RpcFault, for a malformed
 * call, passes through to the caller, while a Refusal, DatabaseFailure or other Exception becomes
 * an ordinary answer carrying its message. EnviaEmail answers with a bare JSON text; the other
 * methods use the ok/payload/message envelope.
 */
#include "appserver/SoliSupriModule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <functional>

#include "appserver/DeltaApplier.h"
#include "appserver/FilterTexts.h"
#include "appserver/MailNotice.h"
#include "appserver/Refusal.h"
#include "appserver/RequestReader.h"

Q_DECLARE_LOGGING_CATEGORY(lcAppServer)

namespace rqm::appserver {

namespace {

constexpr int kMaxListKeys = 1000;

// The result envelope; a packet goes in as the codec writes it, never through a JSON tree.
QByteArray success(const QByteArray& payloadJson) {
  // Nothing is escaped or checked here, so payloadJson must already be one complete JSON value.
  return "{\"ok\":true,\"payload\":" + payloadJson + ",\"message\":\"\"}";
}
// A success whose payload is a packet that `write` puts straight onto `out`.
void successWith(QByteArray& out, const std::function<void(QByteArray&)>& write) {
  // If `write` throws halfway, `out` keeps an unfinished envelope; SoliSupriModule::call cuts it
  // back to where the method began.
  out += "{\"ok\":true,\"payload\":";
  write(out);
  out += ",\"message\":\"\"}";
}
// Plain texts go through this overload, which quotes and escapes them; the QByteArray one pastes
// its bytes unchanged.
QByteArray success(const QJsonValue& payload) {
  return success(jsonText(payload));
}

QByteArray failure(const QString& message) {
  return jsonText(QJsonObject{{QStringLiteral("ok"), false},
                              {QStringLiteral("payload"), QJsonValue::Null},
                              {QStringLiteral("message"), message}});
}

// `index` counts from 0 but the message counts from 1: index 0 is reported as "argument 1".
[[noreturn]] void wrongArgument(int index, const QString& expected) {
  throw RpcFault(rpc::kInvalidParams,
                 QStringLiteral("argument %1 must be %2").arg(index + 1).arg(expected));
}

using Kind = RpcArguments::Kind;

QString text(const RpcArguments& params, int index) {
  if (params.kind(index) == Kind::Null) return {};
  if (params.kind(index) != Kind::Text) wrongArgument(index, QStringLiteral("a text"));
  return params.text(index);
}

// A text that must fit a column: longer is a refusal, like any other bad value.
QString key(const RpcArguments& params, int index, int width, const char* name) {
  // Only the upper limit is checked, so a null argument passes as an empty text. With width 4,
  // four characters are accepted and five are refused.
  const QString value = text(params, index);
  if (characterCount(value) > width)
    throw Refusal(QStringLiteral("O valor de %1 tem mais de %2 caracteres.")
                      .arg(QLatin1String(name))
                      .arg(width));
  return value;
}

QDate date(const RpcArguments& params, int index) {
  const Kind kind = params.kind(index);
  // Null, the number 0 and an empty text all mean "no date" and give a null QDate; any other
  // number is a fault.
  if (kind == Kind::Null || (kind == Kind::Number && params.number(index) == 0.0)) return {};
  if (kind != Kind::Text) wrongArgument(index, QStringLiteral("a date text, 0 or null"));
  const QString text = params.text(index);
  if (text.isEmpty()) return {};
  // The first ten characters give the date; anything longer must also parse as a whole date-time,
  // whose time is then dropped. "2024-05-01T10:30:00" gives 2024-05-01, while "2024-05-01xyz" is a
  // fault.
  QDate parsed = QDate::fromString(text.left(10), Qt::ISODate);
  if (!parsed.isValid() ||
      (text.size() > 10 && !QDateTime::fromString(text, Qt::ISODateWithMs).isValid()))
    wrongArgument(index, QStringLiteral("a date as yyyy-MM-dd or yyyy-MM-ddTHH:mm:ss"));
  return parsed;
}

// Decoded straight from the call's bytes: the codec sees what was sent, duplicates included.
std::optional<RecordPacket> packet(const RpcArguments& params, int index) {
  // nullopt tells the handlers that no packet was sent, which they treat differently from a packet
  // that cannot be decoded.
  if (params.kind(index) == Kind::Null) return std::nullopt;
  if (params.kind(index) != Kind::Object)
    wrongArgument(index, QStringLiteral("a record packet or null"));
  try {
    return RecordPacket::fromJson(params.json(index));
  } catch (const PacketError& e) {
    throw RpcFault(rpc::kInvalidParams,
                   QStringLiteral("argument %1 is not a valid record packet: %2")
                       .arg(index + 1)
                       .arg(e.Message()));
  }
}

void requireOperator(const CallContext& context) {
  if (context.operatorCode.isEmpty())
    throw Refusal(QStringLiteral("A chamada não informa o operador (cabeçalho X-Rqm-Operator)."));
}

// A method appends its result value onto `out`.
using Handler = std::function<void(const RpcArguments&, CallContext&, QByteArray& out)>;

// `arity` is the exact argument count, and a handler may read only indexes below it. `byReference`
// holds zero-based positions that are echoed in the answer.
struct Method {
  QString name;
  int arity;
  QList<int> byReference;
  Handler handler;
};

void getFiltroSoliSupri(const RpcArguments& params, CallContext& context, QByteArray& out) {
  RequestFilter filter;
  const QString types = text(params, 0), suppliers = text(params, 1), situations = text(params, 2);
  filter.from = date(params, 3);
  filter.to = date(params, 4);
  const QString argumentOperator = text(params, 5);
  // The connected operator takes precedence, and the argument counts only when the context has
  // none. Connected as "A", an empty argument or "A" runs as "A", and "B" is refused.
  filter.operatorCode = context.operatorCode.isEmpty() ? argumentOperator : context.operatorCode;
  if (!argumentOperator.isEmpty() && argumentOperator != filter.operatorCode)
    throw Refusal(QStringLiteral("O operador da chamada não é o operador conectado."));
  if (filter.operatorCode.isEmpty()) requireOperator(context);
  filter.supplyTypes = parseListText(types, QStringLiteral("tipos de suprimento"));
  filter.suppliers = parseListText(suppliers, QStringLiteral("fornecedores"));
  filter.situations = parseSituationText(situations);
  // Each list is counted by itself after parsing: 1000 supply types together with 1000 suppliers
  // pass, 1001 of either are refused.
  if (filter.supplyTypes.size() > kMaxListKeys || filter.suppliers.size() > kMaxListKeys)
    throw Refusal(
        QStringLiteral("Escolha no máximo %1 itens em cada lista do filtro.").arg(kMaxListKeys));
  successWith(out, [&](QByteArray& o) { RequestReader(context.sql).requests(filter, o); });
}

void getItens(const RpcArguments& params, CallContext& context, QByteArray& out) {
  const QString branch = key(params, 0, 4, "CDFILISOLI");
  const QString number = key(params, 1, 10, "NRSOLISUPRI");
  successWith(out, [&](QByteArray& o) { RequestReader(context.sql).items(branch, number, o); });
}

void getProposta(const RpcArguments& params, CallContext& context, QByteArray& out) {
  const QString number = key(params, 0, 20, "NRPROPOSFAS");
  successWith(out, [&](QByteArray& o) { RequestReader(context.sql).proposals(number, o); });
}

QByteArray applyDeltas(CallContext& context, const std::optional<RecordPacket>& requests,
                       const std::optional<RecordPacket>& items) {
  // With neither packet there is nothing to write, so the call succeeds with an empty key, without
  // needing an operator or opening a transaction.
  if (!requests && !items) return success(QJsonValue(QString()));
  requireOperator(context);
  QString key;
  // inTransaction may run this block again after a conflict, so each attempt builds a new
  // DeltaApplier and overwrites `key`. Anything added here must bear being repeated.
  context.sql.inTransaction([&] {
    DeltaApplier applier(context.sql, context.operatorCode, context.options.clock());
    key = applier.apply(requests ? &*requests : nullptr, items ? &*items : nullptr);
  });
  return success(QJsonValue(key));
}

void confirmaSoli(const RpcArguments& params, CallContext& context, QByteArray& out) {
  // Both packets are decoded before applyDeltas starts, so a malformed one stops the call before
  // any change is applied. They share one transaction: requests and items are stored together or
  // not at all.
  out += applyDeltas(context, packet(params, 0), packet(params, 1));
}

void setSoliSupri(const RpcArguments& params, CallContext& context, QByteArray& out) {
  auto delta = packet(params, 0);
  // Checked here because applyDeltas would take a missing packet as a success with nothing to do.
  if (!delta) throw Refusal(QStringLiteral("Nenhuma alteração de solicitações foi enviada."));
  applyDeltas(context, delta, std::nullopt);
  out += success(QJsonValue(QJsonValue::Null));
}

void setItens(const RpcArguments& params, CallContext& context, QByteArray& out) {
  auto delta = packet(params, 0);
  if (!delta) throw Refusal(QStringLiteral("Nenhuma alteração de itens foi enviada."));
  applyDeltas(context, std::nullopt, delta);
  out += success(QJsonValue(QJsonValue::Null));
}

void enviaEmail(const RpcArguments& params, CallContext& context, QByteArray& out) {
  NoticeArgs args;
  args.branch = key(params, 0, 4, "CDFILISOLI");
  args.number = key(params, 1, 10, "NRSOLISUPRI");
  args.supplier = key(params, 2, 21, "CDFORNBENEF");
  args.situation = key(params, 3, 1, "IDSITUSOLISUP");
  args.raiser = key(params, 4, 12, "CDOPERSOLI");
  // The text from MailNotice goes out without the envelope; SoliSupriModule::call compares it with
  // "OK" to set the outcome.
  out +=
      jsonText(MailNotice(context.sql, context.options.mail, context.options.clock()).send(args));
}

const QList<Method>& methods() {
  // Built once, on first use, and unchanged afterwards, so pointers to its entries stay valid.
  // Names match exactly, letter case included, and each arity must cover every index its handler
  // reads.
  static const QList<Method> table{
      {QStringLiteral("GetFiltroSoliSupri"), 6, {0, 1, 2}, getFiltroSoliSupri},
      {QStringLiteral("getItens"), 2, {}, getItens},
      {QStringLiteral("SetSoliSupri"), 1, {}, setSoliSupri},
      {QStringLiteral("ConfirmaSoli"), 2, {0, 1}, confirmaSoli},
      {QStringLiteral("EnviaEmail"), 5, {}, enviaEmail},
      {QStringLiteral("getProposta"), 1, {}, getProposta},
      {QStringLiteral("SetItens"), 1, {}, setItens}};
  return table;
}

}  // namespace

QByteArray jsonText(const QJsonValue& value) {
  if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
  if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
  // QJsonDocument holds only an object or an array at its root, so a scalar is wrapped in an array
  // and the brackets are cut off: the text OK becomes ["OK"], then "OK" with its quotes.
  const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return wrapped.mid(1, wrapped.size() - 2);
}

bool SoliSupriModule::has(const QString& method) {
  for (const Method& m : methods())
    if (m.name == method) return true;
  return false;
}

MethodAnswer SoliSupriModule::call(const QString& name, const RpcArguments& params,
                                   CallContext& context, QByteArray& value) {
  const Method* method = nullptr;
  for (const Method& m : methods())
    if (m.name == name) method = &m;
  if (!method)
    throw RpcFault(rpc::kMethodNotFound, QStringLiteral("method not found: %1").arg(name));
  if (params.size() != method->arity)
    throw RpcFault(rpc::kInvalidParams, QStringLiteral("%1 takes %2 arguments, %3 given")
                                            .arg(name)
                                            .arg(method->arity)
                                            .arg(params.size()));
  MethodAnswer answer;
  // By-reference arguments go back as they came (the method leaves them as they are).
  answer.out = "[";
  // One entry per argument keeps positions aligned: GetFiltroSoliSupri, with 0, 1 and 2 by
  // reference, gives [a,b,c,null,null,null].
  for (int i = 0; i < params.size(); ++i) {
    if (i) answer.out += ',';
    if (method->byReference.contains(i))
      answer.out.append(params.json(i).data(), params.json(i).size());
    else
      answer.out += "null";
  }
  answer.out += ']';
  const bool isMail = name == QLatin1String("EnviaEmail");
  // The buffer may already hold the caller's text, so both the rollback and the "OK" comparison
  // work from this offset.
  const qsizetype start = value.size();
  // A failure replaces whatever the method had written.
  const auto fail = [&](const QString& message) {
    value.truncate(start);
    value += isMail ? jsonText(message) : failure(message);
  };
  try {
    method->handler(params, context, value);
    // MailNotice can report a refusal in its returned text without throwing, so for mail the
    // outcome is read from what was written. Any other method that returns normally counts as ok.
    answer.outcome = isMail && QByteArrayView(value).sliced(start) != QByteArrayView("\"OK\"")
                         ? QStringLiteral("refused")
                         : QStringLiteral("ok");
  } catch (const Refusal& refusal) {
    fail(refusal.Message());
    answer.outcome = QStringLiteral("refused");
  } catch (const RpcFault&) {
    // Rethrown ahead of the general Exception clause so that a bad argument reaches the caller as
    // a protocol fault, not as an answer with ok false.
    throw;
  } catch (const DatabaseFailure& e) {
    qCWarning(lcAppServer).noquote() << name << "database failure:" << e.Message();
    const QString message =
        QStringLiteral("Erro no banco de dados do servidor de aplicação: %1").arg(e.Message());
    fail(message);
    answer.outcome = QStringLiteral("failed");
  } catch (const Exception& e) {
    qCWarning(lcAppServer).noquote() << name << "failure:" << e.Message();
    fail(e.Message());
    answer.outcome = QStringLiteral("failed");
  }
  return answer;
}

}  // namespace rqm::appserver
