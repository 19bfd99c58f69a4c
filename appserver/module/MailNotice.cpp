/*
 * Builds a plain-text notice about one request and hands it to the SMTP relay or writes it to the
 * spool folder. send() reads the request and its names from the database, gathers the recipients,
 * has compose() lay out the message bytes, and then picks one of the two ways out. Failures on the
 * way come back as a sentence for the operator instead of "OK", so the caller has to compare the
 * returned text.
 */
#include "appserver/module/MailNotice.h"

#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>
#include <QUuid>

#include "appserver/module/SmtpRelay.h"
#include "appserver/rpc/Refusal.h"

Q_LOGGING_CATEGORY(lcMail, "rqm.appserver.mail", QtInfoMsg)

namespace rqm::appserver {

namespace {

// Accepts one bare address: a single @ with something on both sides and no spaces, brackets,
// commas, semicolons, colons or quotes. The comma matters because compose() joins the recipients
// with one. A display name followed by an address in angle brackets is refused, and so is an empty
// text.
bool isPlainAddress(const QString& address) {
  static const QRegularExpression pattern(
      QStringLiteral("^[^\\s<>()\\[\\],;:\"@]+@[^\\s<>()\\[\\],;:\"@]+$"));
  return pattern.match(address).hasMatch();
}

// Header values never carry line breaks from the data.
QString oneLine(QString text) {
  text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

// Printable ASCII goes out as it stands; one character outside codes 32 to 126 turns the whole
// text into a single Base64 encoded word. The subject that send() builds takes this second way,
// since its fixed wording has accented letters.
QByteArray encodedWord(const QString& text) {
  bool ascii = true;
  for (QChar c : text)
    ascii = ascii && c.unicode() >= 32 && c.unicode() < 127;
  if (ascii) return text.toLatin1();
  return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// The names are UTF-8 bytes, so callers decode them with fromUtf8. An unknown code gives an empty
// name, and the notice is still composed with that part blank.
const char* situationName(const QString& code) {
  if (code == QLatin1String("P")) return "Pendente";
  if (code == QLatin1String("A")) return "Aprovada";
  if (code == QLatin1String("L")) return "Liberada";
  if (code == QLatin1String("C")) return "Concluída";
  return "";
}

}  // namespace

QByteArray MailNotice::compose(const QString& from, const QStringList& to, const QString& subject,
                               const QString& body, const QDateTime& date) {
  QByteArray message;
  // Mail dates need English day and month names, so the C locale is used whatever the server's own
  // language is.
  const QLocale c = QLocale::c();
  const int offset = date.offsetFromUtc();
  // The sign is taken apart from the digits so that hours and minutes are computed on a positive
  // number: -10800 seconds gives -0300 and 19800 gives +0530.
  const QString zone = QStringLiteral("%1%2%3")
                           .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                           .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
                           .arg((std::abs(offset) % 3600) / 60, 2, 10, QLatin1Char('0'));
  message += "Date: " + c.toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
             zone.toLatin1() + "\r\n";
  message += "From: " + from.toLatin1() + "\r\n";
  message += "To: " + to.join(QStringLiteral(", ")).toLatin1() + "\r\n";
  message += "Subject: " + encodedWord(oneLine(subject)) + "\r\n";
  const QString domain = from.section(QLatin1Char('@'), 1);
  message += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" +
             domain.toLatin1() + ">\r\n";
  message += "MIME-Version: 1.0\r\n";
  message += "Content-Type: text/plain; charset=UTF-8\r\n";
  // The second CRLF is the empty line that ends the headers; a header added after it would become
  // part of the body.
  message += "Content-Transfer-Encoding: 8bit\r\n\r\n";
  QString text = body;
  // Reduced to bare LF first, so that a body already using CRLF does not end up with a doubled CR
  // when the loop adds its own line ends.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (const QString& line : text.split(QLatin1Char('\n')))
    message += line.toUtf8() + "\r\n";
  return message;
}

QString MailNotice::send(const NoticeArgs& args) {
  // The outer joins keep the request's row when its supplier, operator or branch has no match; the
  // name is then blank in the notice. The values are read below by position, so the order of the
  // selected columns must stay in step with them.
  Statement request = sql_.run(
      QStringLiteral(
          "SELECT s.IDSITUSOLISUP, fo.NMFANTFORN, op.NMOPERADOR, op.DSEMAILOPER, fs.NMFILIAL,"
          " s.CDFORNBENEF, s.CDOPERSOLI"
          " FROM SOLISUPRI s"
          " LEFT JOIN FORNECEDOR fo ON fo.CDFORNECED = s.CDFORNBENEF"
          " LEFT JOIN OPERADOR op ON op.CDOPERADOR = s.CDOPERSOLI"
          " LEFT JOIN FILIAL fs ON fs.CDFILIAL = s.CDFILISOLI"
          " WHERE s.CDFILISOLI = ? AND s.NRSOLISUPRI = ?"),
      {args.branch, args.number});
  if (!request.next())
    return QStringLiteral("A solicitação %1/%2 não existe.").arg(args.branch, args.number);
  const QString supplierName = request.value(1).toString();
  const QString raiserName = request.value(2).toString();
  const QString raiserMail = request.value(3).toString().trimmed();
  const QString branchName = request.value(4).toString();
  // The stored request is the truth; the screen's copy of these fields may be older.
  NoticeArgs stored = args;
  stored.situation = request.value(0).toString();
  stored.supplier = request.value(5).toString();
  stored.raiser = request.value(6).toString();

  QStringList to;
  // Addresses that differ only in letter case count as one, and the first spelling is kept. A null
  // or blank address in the database fails the pattern and is skipped without an error.
  const auto addRecipient = [&](const QString& address) {
    if (isPlainAddress(address) && !to.contains(address, Qt::CaseInsensitive)) to.append(address);
  };
  // The managers are looked up with the supplier stored in the request, not the one passed in
  // args. They come first in the list, followed by the raiser and then the configured addresses.
  Statement managers = sql_.run(QStringLiteral("SELECT o.DSEMAILOPER FROM OPERAPROVSUPRI a JOIN "
                                               "OPERADOR o ON o.CDOPERADOR = a.CDGERENTEAPROV"
                                               " WHERE a.CDFORNECED = ? ORDER BY a.CDGERENTEAPROV"),
                                {stored.supplier});
  while (managers.next())
    addRecipient(managers.value(0).toString().trimmed());
  addRecipient(raiserMail);
  for (const QString& address : settings_.alwaysTo)
    addRecipient(address);
  if (to.isEmpty())
    return QStringLiteral("Nenhum destinatário da solicitação %1/%2 tem e-mail cadastrado.")
        .arg(args.branch, args.number);

  const QString subject =
      QStringLiteral("Solicitação de Suprimento %1/%2 - %3")
          .arg(stored.branch, stored.number, QString::fromUtf8(situationName(stored.situation)));
  QString body;
  body += QStringLiteral("Solicitação de Suprimento\n\n");
  body += QStringLiteral("Filial solicitante: %1 %2\n").arg(stored.branch, branchName);
  body += QStringLiteral("Número: %1\n").arg(stored.number);
  body += QStringLiteral("Fornecedor beneficiário: %1 %2\n").arg(stored.supplier, supplierName);
  body += QStringLiteral("Situação: %1 %2\n")
              .arg(stored.situation, QString::fromUtf8(situationName(stored.situation)));
  body += QStringLiteral("Solicitante: %1 %2\n").arg(stored.raiser, raiserName);
  const QByteArray message = compose(settings_.from, to, subject, body, now_);
  // A configured relay takes precedence: the spool folder is used only when no host is set, not as
  // a fallback after a failed delivery.
  return settings_.smtpHost.isEmpty() ? spool(message) : deliverSmtp(to, message);
}

QString MailNotice::spool(const QByteArray& message) {
  if (settings_.spoolDir.isEmpty())
    return QStringLiteral("Não há servidor de e-mail nem pasta de saída configurados.");
  QDir dir(settings_.spoolDir);
  if (!dir.mkpath(QStringLiteral(".")))
    return QStringLiteral("Não foi possível criar a pasta de saída de e-mails.");
  // The time makes the files sort in order of sending, and the UUID keeps two notices of the same
  // second apart.
  const QString name = now_.toString(QStringLiteral("yyyyMMdd-HHmmss-")) +
                       QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".eml");
  // QSaveFile writes to a temporary file that takes the final name only at commit(), so a program
  // watching the folder does not pick up half a message. A short write returns before the commit
  // and leaves no .eml file.
  QSaveFile file(dir.filePath(name));
  if (!file.open(QIODevice::WriteOnly) || file.write(message) != message.size() || !file.commit())
    return QStringLiteral("Não foi possível gravar o e-mail na pasta de saída.");
  return QStringLiteral("OK");
}

QString MailNotice::deliverSmtp(const QStringList& to, const QByteArray& message) {
  const SmtpDelivery delivery = SmtpRelay(settings_).deliver(settings_.from, to, message);
  if (delivery.result == SmtpResult::Sent) return QStringLiteral("OK");
  // The relay's detail goes to the log only; the operator gets one of the general sentences below.
  qCWarning(lcMail).noquote() << QStringLiteral("notice not sent through %1:%2: %3")
                                     .arg(settings_.smtpHost)
                                     .arg(settings_.port())
                                     .arg(delivery.detail);
  switch (delivery.result) {
    case SmtpResult::Unreachable:
      return QStringLiteral("Não foi possível conectar ao servidor de e-mail.");
    case SmtpResult::TimedOut:
      return QStringLiteral("O servidor de e-mail não respondeu a tempo.");
    case SmtpResult::LoginRefused:
      return QStringLiteral("O servidor de e-mail recusou o usuário e a senha configurados.");
    case SmtpResult::NotSecure:
      return QStringLiteral(
          "Não foi possível estabelecer uma conexão segura com o servidor de "
          "e-mail.");
    default:
      return QStringLiteral("O servidor de e-mail não respondeu como esperado.");
  }
}

}  // namespace rqm::appserver
