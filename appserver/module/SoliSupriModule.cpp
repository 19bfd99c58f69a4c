#include "appserver/module/SoliSupriModule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <functional>

#include "appserver/access/UsageLimits.h"
#include "appserver/module/ConfirmKeys.h"
#include "appserver/module/DeltaApplier.h"
#include "appserver/module/FilterTexts.h"
#include "appserver/module/MailNotice.h"
#include "appserver/module/RequestReader.h"
#include "appserver/rpc/Refusal.h"

Q_DECLARE_LOGGING_CATEGORY(lcAppServer)

namespace rqm::appserver {

namespace {

constexpr int kMaxListKeys = 1000;

// The result envelope; a packet goes in as the codec writes it, never through a JSON tree.
QByteArray success(const QByteArray& payloadJson) {
  return "{\"ok\":true,\"payload\":" + payloadJson + ",\"message\":\"\"}";
}
// A success whose payload is a packet that `write` puts straight onto `out`.
void successWith(QByteArray& out, const std::function<void(QByteArray&)>& write) {
  out += "{\"ok\":true,\"payload\":";
  write(out);
  out += ",\"message\":\"\"}";
}
QByteArray success(const QJsonValue& payload) {
  return success(jsonText(payload));
}

QByteArray failure(const QString& message) {
  return jsonText(QJsonObject{{QStringLiteral("ok"), false},
                              {QStringLiteral("payload"), QJsonValue::Null},
                              {QStringLiteral("message"), message}});
}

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
  const QString value = text(params, index);
  if (characterCount(value) > width)
    throw Refusal(QStringLiteral("O valor de %1 tem mais de %2 caracteres.")
                      .arg(QLatin1String(name))
                      .arg(width));
  return value;
}

QDate date(const RpcArguments& params, int index) {
  const Kind kind = params.kind(index);
  if (kind == Kind::Null || (kind == Kind::Number && params.number(index) == 0.0)) return {};
  if (kind != Kind::Text) wrongArgument(index, QStringLiteral("a date text, 0 or null"));
  const QString text = params.text(index);
  if (text.isEmpty()) return {};
  QDate parsed = QDate::fromString(text.left(10), Qt::ISODate);
  if (!parsed.isValid() ||
      (text.size() > 10 && !QDateTime::fromString(text, Qt::ISODateWithMs).isValid()))
    wrongArgument(index, QStringLiteral("a date as yyyy-MM-dd or yyyy-MM-ddTHH:mm:ss"));
  return parsed;
}

// Decoded straight from the call's bytes: the codec sees what was sent, duplicates included.
std::optional<RecordPacket> packet(const RpcArguments& params, int index) {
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

struct Method {
  QString name;
  int arity;
  QList<int> byReference;
  Handler handler;
  int optionalTrailing = 0;  // arguments after `arity` a caller may leave out
};

qint64 nowSeconds(const CallContext& context) {
  return context.options.clock().toSecsSinceEpoch();
}

// Lines and notices are only of requests the operator's filter would list; a request that does
// not exist has no lines.
bool mayRead(CallContext& context, const QString& branch, const QString& number) {
  requireOperator(context);
  const auto visibility =
      RequestReader(context.sql).visibility(branch, number, context.operatorCode);
  if (visibility == RequestReader::Visibility::Hidden)
    throw Refusal(
        QStringLiteral("Operador não tem permissão para ver a solicitação de suprimento."));
  return visibility == RequestReader::Visibility::Visible;
}

void getFiltroSoliSupri(const RpcArguments& params, CallContext& context, QByteArray& out) {
  RequestFilter filter;
  const QString types = text(params, 0), suppliers = text(params, 1), situations = text(params, 2);
  filter.from = date(params, 3);
  filter.to = date(params, 4);
  const QString argumentOperator = text(params, 5);
  requireOperator(context);
  filter.operatorCode = context.operatorCode;
  if (!argumentOperator.isEmpty() && argumentOperator != filter.operatorCode)
    throw Refusal(QStringLiteral("O operador da chamada não é o operador conectado."));
  filter.supplyTypes = parseListText(types, QStringLiteral("tipos de suprimento"));
  filter.suppliers = parseListText(suppliers, QStringLiteral("fornecedores"));
  filter.situations = parseSituationText(situations);
  if (filter.supplyTypes.size() > kMaxListKeys || filter.suppliers.size() > kMaxListKeys)
    throw Refusal(
        QStringLiteral("Escolha no máximo %1 itens em cada lista do filtro.").arg(kMaxListKeys));
  successWith(out, [&](QByteArray& o) { RequestReader(context.sql).requests(filter, o); });
}

void getItens(const RpcArguments& params, CallContext& context, QByteArray& out) {
  const QString branch = key(params, 0, 4, "CDFILISOLI");
  const QString number = key(params, 1, 10, "NRSOLISUPRI");
  // A request the operator's filter would not list is refused; one that does not exist has none.
  const bool readable = (branch.isEmpty() && number.isEmpty()) || mayRead(context, branch, number);
  successWith(out, [&](QByteArray& o) {
    if (readable)
      RequestReader(context.sql).items(branch, number, o);
    else
      RequestReader(context.sql).items({}, {}, o);
  });
}

void getProposta(const RpcArguments& params, CallContext& context, QByteArray& out) {
  const QString number = key(params, 0, 20, "NRPROPOSFAS");
  // Proposals are reference data that a new request picks from: any signed-in operator reads them.
  requireOperator(context);
  successWith(out, [&](QByteArray& o) { RequestReader(context.sql).proposals(number, o); });
}

QByteArray applyDeltas(CallContext& context, const std::optional<RecordPacket>& requests,
                       const std::optional<RecordPacket>& items) {
  if (!requests && !items) return success(QJsonValue(QString()));
  requireOperator(context);
  QString key;
  context.sql.inTransaction([&] {
    DeltaApplier applier(context.sql, context.numbers, context.operatorCode,
                         context.options.clock());
    key = applier.apply(requests ? &*requests : nullptr, items ? &*items : nullptr);
  });
  return success(QJsonValue(key));
}

// A confirm with a key (third argument) is applied once: the same key again returns the answer
// stored with it, whichever instance stored it. Database failures store nothing, so that the
// repeat may succeed.
QByteArray keyedConfirm(CallContext& context, const QString& confirmKey,
                        const std::optional<RecordPacket>& requests,
                        const std::optional<RecordPacket>& items) {
  ConfirmKeys::checkKey(confirmKey);
  requireOperator(context);
  ConfirmKeys keys(context.sql, nowSeconds(context));
  if (auto first = keys.answerOf(confirmKey, context.operatorCode)) return *first;
  QByteArray answer;
  try {
    context.sql.inTransaction([&] {
      DeltaApplier applier(context.sql, context.numbers, context.operatorCode,
                           context.options.clock());
      answer = success(
          QJsonValue(applier.apply(requests ? &*requests : nullptr, items ? &*items : nullptr)));
      keys.store(confirmKey, context.operatorCode, answer);
    });
    return answer;
  } catch (const Refusal& refusal) {
    answer = failure(refusal.Message().left(ConfirmKeys::kMaxAnswer / 4));
  } catch (const DatabaseFailure&) {
    // A repeat that ran alongside the first stored its key first: its answer is the answer.
    if (auto first = keys.answerOf(confirmKey, context.operatorCode)) return *first;
    throw;
  }
  try {
    keys.store(confirmKey, context.operatorCode, answer);
  } catch (const DatabaseFailure&) {
    if (auto first = keys.answerOf(confirmKey, context.operatorCode)) return *first;
    throw;
  }
  return answer;
}

void confirmaSoli(const RpcArguments& params, CallContext& context, QByteArray& out) {
  const auto requests = packet(params, 0), items = packet(params, 1);
  const QString confirmKey = params.size() > 2 ? text(params, 2) : QString();
  out += confirmKey.isEmpty() || (!requests && !items)
             ? applyDeltas(context, requests, items)
             : keyedConfirm(context, confirmKey, requests, items);
}

void setSoliSupri(const RpcArguments& params, CallContext& context, QByteArray& out) {
  auto delta = packet(params, 0);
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
  mayRead(context, args.branch, args.number);
  const AccessOptions& access = context.options.access;
  UsageLimits limits(context.sql, nowSeconds(context));
  const QString counter = QStringLiteral("aviso-oper:") + context.operatorCode;
  if (limits.add(counter, access.noticeWindowSeconds) > access.noticesPerWindow)
    throw Refusal(QStringLiteral(
                      "O limite de %1 avisos por e-mail foi atingido. Tente de novo em %2 minutos.")
                      .arg(access.noticesPerWindow)
                      .arg((limits.secondsLeft(counter, access.noticeWindowSeconds) + 59) / 60));
  out +=
      jsonText(MailNotice(context.sql, context.options.mail, context.options.clock()).send(args));
}

const QList<Method>& methods() {
  static const QList<Method> table{
      {QStringLiteral("GetFiltroSoliSupri"), 6, {0, 1, 2}, getFiltroSoliSupri},
      {QStringLiteral("getItens"), 2, {}, getItens},
      {QStringLiteral("SetSoliSupri"), 1, {}, setSoliSupri},
      {QStringLiteral("ConfirmaSoli"), 2, {0, 1}, confirmaSoli, 1},
      {QStringLiteral("EnviaEmail"), 5, {}, enviaEmail},
      {QStringLiteral("getProposta"), 1, {}, getProposta},
      {QStringLiteral("SetItens"), 1, {}, setItens}};
  return table;
}

}  // namespace

QByteArray jsonText(const QJsonValue& value) {
  if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
  if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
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
  if (params.size() < method->arity || params.size() > method->arity + method->optionalTrailing)
    throw RpcFault(
        rpc::kInvalidParams,
        QStringLiteral("%1 takes %2 arguments, %3 given")
            .arg(name)
            .arg(method->optionalTrailing ? QStringLiteral("%1 or %2")
                                                .arg(method->arity)
                                                .arg(method->arity + method->optionalTrailing)
                                          : QString::number(method->arity))
            .arg(params.size()));
  MethodAnswer answer;
  // By-reference arguments go back as they came (the method leaves them as they are).
  answer.out = "[";
  for (int i = 0; i < params.size(); ++i) {
    if (i) answer.out += ',';
    if (method->byReference.contains(i))
      answer.out.append(params.json(i).data(), params.json(i).size());
    else
      answer.out += "null";
  }
  answer.out += ']';
  const bool isMail = name == QLatin1String("EnviaEmail");
  const qsizetype start = value.size();
  // A failure replaces whatever the method had written.
  const auto fail = [&](const QString& message) {
    value.truncate(start);
    value += isMail ? jsonText(message) : failure(message);
  };
  try {
    method->handler(params, context, value);
    const QByteArrayView written = QByteArrayView(value).sliced(start);
    const bool refused =
        isMail ? written != QByteArrayView("\"OK\"") : written.startsWith("{\"ok\":false");
    answer.outcome = refused ? QStringLiteral("refused") : QStringLiteral("ok");
  } catch (const Refusal& refusal) {
    fail(refusal.Message());
    answer.outcome = QStringLiteral("refused");
  } catch (const RpcFault&) {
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
