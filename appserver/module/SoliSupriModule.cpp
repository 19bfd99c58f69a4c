#include "appserver/module/SoliSupriModule.h"

#include <QLoggingCategory>
#include <optional>

#include "appserver/access/UsageLimits.h"
#include "appserver/module/ConfirmKeys.h"
#include "appserver/module/DeltaApplier.h"
#include "appserver/module/FilterTexts.h"
#include "appserver/module/MailNotice.h"
#include "appserver/module/RequestReader.h"
#include "appserver/module/ResultValue.h"
#include "appserver/module/StoredTables.h"
#include "appserver/observe/CurrentCall.h"
#include "appserver/rpc/Refusal.h"

Q_DECLARE_LOGGING_CATEGORY(lcAppServer)

namespace rqm::appserver {

namespace {

constexpr int kMaxListKeys = 1000;
// The JSON text of a list of that many keys, with room for escapes and blanks.
constexpr qsizetype kMaxListTextBytes = kMaxListKeys * 256;

// The items of a list text ('A','B''C'), at least: its commas outside quotes, plus one.
qsizetype listItems(const QString& text) {
  if (text.trimmed().isEmpty()) return 0;
  qsizetype commas = 0;
  bool quoted = false;
  for (QChar c : text) {
    if (c == u'\'')
      quoted = !quoted;
    else if (c == u',' && !quoted)
      ++commas;
  }
  return commas + 1;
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

// A text that must fit a column of SOLISUPRI: longer is a refusal, like any other bad value.
QString key(const RpcArguments& params, int index, const char* name) {
  const int width = requestStatements().table().column(QLatin1String(name)).width;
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

Outcome getFiltroSoliSupri(const RpcArguments& params, CallContext& context, QByteArray& out) {
  RequestFilter filter;
  // A list text far longer than its most keys could be is refused before it is even decoded.
  if (params.json(0).size() > kMaxListTextBytes || params.json(1).size() > kMaxListTextBytes)
    throw Refusal(
        QStringLiteral("Escolha no máximo %1 itens em cada lista do filtro.").arg(kMaxListKeys));
  const QString types = text(params, 0), suppliers = text(params, 1), situations = text(params, 2);
  filter.from = date(params, 3);
  filter.to = date(params, 4);
  const QString argumentOperator = text(params, 5);
  requireOperator(context);
  filter.operatorCode = context.operatorCode;
  if (!argumentOperator.isEmpty() && argumentOperator != filter.operatorCode)
    throw Refusal(QStringLiteral("O operador da chamada não é o operador conectado."));
  // Counted before the keys are made: a list of a million keys would take far more memory as
  // keys than as its text.
  if (listItems(types) > kMaxListKeys || listItems(suppliers) > kMaxListKeys)
    throw Refusal(
        QStringLiteral("Escolha no máximo %1 itens em cada lista do filtro.").arg(kMaxListKeys));
  filter.supplyTypes = parseListText(types, QStringLiteral("tipos de suprimento"));
  filter.suppliers = parseListText(suppliers, QStringLiteral("fornecedores"));
  filter.situations = parseSituationText(situations);
  appendSuccessValue(out, [&](QByteArray& o) { RequestReader(context.sql).requests(filter, o); });
  return Outcome::ok();
}

Outcome getItens(const RpcArguments& params, CallContext& context, QByteArray& out) {
  const QString branch = key(params, 0, "CDFILISOLI");
  const QString number = key(params, 1, "NRSOLISUPRI");
  // A request the operator's filter would not list is refused; one that does not exist has none.
  const bool readable = (branch.isEmpty() && number.isEmpty()) || mayRead(context, branch, number);
  appendSuccessValue(out, [&](QByteArray& o) {
    if (readable)
      RequestReader(context.sql).items(branch, number, o);
    else
      RequestReader(context.sql).items({}, {}, o);
  });
  return Outcome::ok();
}

Outcome getProposta(const RpcArguments& params, CallContext& context, QByteArray& out) {
  const QString number = key(params, 0, "NRPROPOSFAS");
  // Proposals are reference data that a new request picks from: any signed-in operator reads them.
  requireOperator(context);
  appendSuccessValue(out, [&](QByteArray& o) { RequestReader(context.sql).proposals(number, o); });
  return Outcome::ok();
}

QByteArray applyDeltas(CallContext& context, const std::optional<RecordPacket>& requests,
                       const std::optional<RecordPacket>& items) {
  if (!requests && !items) return successValue(QJsonValue(QString()));
  requireOperator(context);
  ConfirmDeltas deltas(requests ? &*requests : nullptr, items ? &*items : nullptr);
  deltas.bindInserts(context.sql);
  const QVariant requestDate =
      context.sql.bindable(TFieldType::ftDateTime, context.options.clock());
  QString key;
  context.writeGroup.run(context.sql, [&](Sql& sql) {
    key = DeltaApplier(sql, context.numbers, context.operatorCode, requestDate).apply(deltas);
  });
  return successValue(QJsonValue(key));
}

// The outcome of a keyed confirm's stored first answer; its value when that was a success.
Outcome replay(const QByteArray& stored, QByteArray& out) {
  observe::noteConfirm(true);
  Outcome outcome = outcomeOfStored(stored);
  if (outcome.isOk()) out += stored;
  return outcome;
}

// A confirm with a key (third argument) is applied once: the same key again returns the answer
// stored with it, whichever instance stored it. Database failures store nothing, so that the
// repeat may succeed.
Outcome keyedConfirm(CallContext& context, const QString& confirmKey,
                     const std::optional<RecordPacket>& requests,
                     const std::optional<RecordPacket>& items, QByteArray& out) {
  ConfirmKeys::checkKey(confirmKey);
  requireOperator(context);
  const qint64 now = nowSeconds(context);
  ConfirmKeys keys(context.sql, now);
  if (auto first = keys.answerOf(confirmKey, context.operatorCode)) return replay(*first, out);
  QString refusal;
  try {
    QByteArray answer;
    ConfirmDeltas deltas(requests ? &*requests : nullptr, items ? &*items : nullptr);
    deltas.bindInserts(context.sql);
    const QVariant requestDate =
        context.sql.bindable(TFieldType::ftDateTime, context.options.clock());
    context.writeGroup.run(context.sql, [&](Sql& sql) {
      DeltaApplier applier(sql, context.numbers, context.operatorCode, requestDate);
      answer = successValue(QJsonValue(applier.apply(deltas)));
      ConfirmKeys(sql, now).store(confirmKey, context.operatorCode, answer);
    });
    out += answer;
    observe::noteConfirm(false);
    return Outcome::ok();
  } catch (const Refusal& refused) {
    refusal = refused.Message().left(ConfirmKeys::kMaxAnswer / 4);
  } catch (const DatabaseFailure&) {
    // A repeat that ran alongside the first stored its key first: its answer is the answer.
    if (auto first = keys.answerOf(confirmKey, context.operatorCode)) return replay(*first, out);
    throw;
  }
  try {
    // In the writers' queue like any write: a statement of its own would meet their lock.
    context.writeGroup.run(context.sql, [&](Sql& sql) {
      ConfirmKeys(sql, now).store(confirmKey, context.operatorCode, failureValue(refusal));
    });
  } catch (const DatabaseFailure&) {
    if (auto first = keys.answerOf(confirmKey, context.operatorCode)) return replay(*first, out);
    throw;
  }
  observe::noteConfirm(false);
  return Outcome::refused(refusal);
}

Outcome confirmaSoli(const RpcArguments& params, CallContext& context, QByteArray& out) {
  const auto requests = packet(params, 0), items = packet(params, 1);
  const QString confirmKey = params.size() > 2 ? text(params, 2) : QString();
  if (!confirmKey.isEmpty() && (requests || items))
    return keyedConfirm(context, confirmKey, requests, items, out);
  out += applyDeltas(context, requests, items);
  return Outcome::ok();
}

Outcome setSoliSupri(const RpcArguments& params, CallContext& context, QByteArray& out) {
  auto delta = packet(params, 0);
  if (!delta)
    return Outcome::refused(QStringLiteral("Nenhuma alteração de solicitações foi enviada."));
  applyDeltas(context, delta, std::nullopt);
  out += successValue(QJsonValue(QJsonValue::Null));
  return Outcome::ok();
}

Outcome setItens(const RpcArguments& params, CallContext& context, QByteArray& out) {
  auto delta = packet(params, 0);
  if (!delta) return Outcome::refused(QStringLiteral("Nenhuma alteração de itens foi enviada."));
  applyDeltas(context, std::nullopt, delta);
  out += successValue(QJsonValue(QJsonValue::Null));
  return Outcome::ok();
}

Outcome enviaEmail(const RpcArguments& params, CallContext& context, QByteArray& out) {
  NoticeArgs args;
  args.branch = key(params, 0, "CDFILISOLI");
  args.number = key(params, 1, "NRSOLISUPRI");
  args.supplier = key(params, 2, "CDFORNBENEF");
  args.situation = key(params, 3, "IDSITUSOLISUP");
  args.raiser = key(params, 4, "CDOPERSOLI");
  mayRead(context, args.branch, args.number);
  const AccessOptions& access = context.options.access;
  UsageLimits limits(context.sql, nowSeconds(context));
  const QString counter = QStringLiteral("aviso-oper:") + context.operatorCode;
  if (limits.add(counter, access.noticeWindowSeconds) > access.noticesPerWindow)
    throw Refusal(QStringLiteral(
                      "O limite de %1 avisos por e-mail foi atingido. Tente de novo em %2 minutos.")
                      .arg(access.noticesPerWindow)
                      .arg((limits.secondsLeft(counter, access.noticeWindowSeconds) + 59) / 60));
  const QString sent =
      MailNotice(context.sql, context.options.mail, context.options.clock()).send(args);
  if (sent != QLatin1String("OK")) return Outcome::refused(sent);
  out += jsonText(sent);
  return Outcome::ok();
}

// Refusals and failures of the notice are a plain text; of the other methods a failure result.
QByteArray noticeFailure(const QString& message) {
  return jsonText(message);
}

}  // namespace

SoliSupriModule::SoliSupriModule(const ServerOptions& options, ThreadDatabase& database)
    : options_(options), database_(database), numbers_(options.numberBlock) {
  const auto add = [this](const char* name, int arity, QList<int> byReference, Handler handler,
                          int optionalTrailing = 0,
                          RpcMethod::FailureValue failure = failureValue) {
    methods_.add({QString::fromLatin1(name), arity, optionalTrailing, std::move(byReference),
                  bind(QString::fromLatin1(name), handler), std::move(failure)});
  };
  add("GetFiltroSoliSupri", 6, {0, 1, 2}, getFiltroSoliSupri);
  add("getItens", 2, {}, getItens);
  add("SetSoliSupri", 1, {}, setSoliSupri);
  add("ConfirmaSoli", 2, {0, 1}, confirmaSoli, 1);
  add("EnviaEmail", 5, {}, enviaEmail, 0, noticeFailure);
  add("getProposta", 1, {}, getProposta);
  add("SetItens", 1, {}, setItens);
}

RpcMethod::Handler SoliSupriModule::bind(const QString& name, Handler handler) {
  return [this, name, handler](const RpcArguments& params, const CallInfo& call,
                               QByteArray& value) -> Outcome {
    // The thread's kept statements (SQLite, Firebird) and its reads' shared transaction. A
    // database that cannot be opened fails the call itself, not as a result.
    Sql sql(database_.connection(), database_.dialect(), &database_.statements(),
            &database_.writer());
    sql.streamTo(call.sink, call.chunkBytes);
    CallContext context{sql, call.operatorCode, options_, numbers_, database_.writeGroup()};
    try {
      return handler(params, context, value);
    } catch (const Refusal& refusal) {
      return Outcome::refused(refusal.Message());
    } catch (const RpcFault&) {
      throw;
    } catch (const DatabaseFailure& e) {
      observe::noteDatabaseError();
      qCWarning(lcAppServer).noquote() << name << "database failure:" << e.Message();
      return Outcome::failed(
          QStringLiteral("Erro no banco de dados do servidor de aplicação: %1").arg(e.Message()));
    } catch (const Exception& e) {
      qCWarning(lcAppServer).noquote() << name << "failure:" << e.Message();
      return Outcome::failed(e.Message());
    }
  };
}

}  // namespace rqm::appserver
