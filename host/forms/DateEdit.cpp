/*
 * Reads, checks and colours dates typed as day, month and year. Parsing is done in parseDate
 * alone, and the editor's methods call it on the current text each time, so no separate date value
 * is stored that could drift from the text.
 */
#include "host/forms/DateEdit.h"

#include <QRegularExpression>

#include "host/forms/UserInterfacePort.h"

namespace rqm {

const QStringList& weekdayNames() {
  static const QStringList names{QStringLiteral("Domingo"),      QStringLiteral("Segunda-feira"),
                                 QStringLiteral("Terça-feira"),  QStringLiteral("Quarta-feira"),
                                 QStringLiteral("Quinta-feira"), QStringLiteral("Sexta-feira"),
                                 QStringLiteral("Sábado")};
  return names;
}

bool isBlankDateText(const QString& text) {
  for (const QChar c : text)
    if (!c.isSpace() && c != QLatin1Char('/') && c != QLatin1Char('_')) return false;
  return true;
}

QDate parseDate(const QString& input) {
  const QString text = input.trimmed();
  static const QRegularExpression withSlashes(
      QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
  // Without slashes, day and month need two digits each: "050324" is 5 March 2024, while "5324"
  // matches neither pattern.
  static const QRegularExpression digitsOnly(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
  QRegularExpressionMatch m = withSlashes.match(text);
  if (!m.hasMatch()) m = digitsOnly.match(text);
  if (!m.hasMatch()) return {};
  const int day = m.captured(1).toInt();
  const int month = m.captured(2).toInt();
  int year = m.captured(3).toInt();
  // The number of digits decides, not the value: "49" becomes 2049 and "50" becomes 1950, but
  // "0049" stays year 49.
  if (m.captured(3).size() == 2) year += year < 50 ? 2000 : 1900;
  return QDate(year, month, day);  // invalid when the day does not exist
}

}  // namespace rqm

TDateEditPlus::TDateEditPlus(TForm& owner, QString name)
    : TEdit(owner, std::move(name)), NomeSemana(rqm::weekdayNames()) {
  SetMaxLength(10);
}

QDateTime TDateEditPlus::GetDate() const {
  const QDate date = rqm::parseDate(Text());
  return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

void TDateEditPlus::SetDate(const QDateTime& date) {
  SetText(date.isValid() ? date.date().toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

void TDateEditPlus::CheckValidDate() {
  // Blank text is accepted here, so callers that need a date must test for it themselves.
  if (rqm::isBlankDateText(Text()) || rqm::parseDate(Text()).isValid()) return;
  rqm::showErrorAndAbort(QStringLiteral("'%1' não é uma data válida.").arg(Text().trimmed()));
}

QString TDateEditPlus::DiaSemana() const {
  const QDate date = rqm::parseDate(Text());
  if (!date.isValid()) return {};
  // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0, matching the Sunday-first
  // list, and leaves Monday at 1.
  return NomeSemana.value(date.dayOfWeek() % 7);
}

bool TDateEditPlus::beforeTyping(QChar key) {
  if (key != rqm::keys::Backspace && !key.isDigit() && key != QLatin1Char('/')) return false;
  return TEdit::beforeTyping(key);
}

void TDateEditPlus::textChanged(bool fromData) {
  // The colour is worked out again on each change, from data or typing, so it returns to the
  // normal one as soon as the text stops being a date.
  TFont font = Font();
  font.Color = rqm::parseDate(Text()).isValid() ? ValidDateColor : clWindowText;
  SetFont(font);
  TEdit::textChanged(fromData);
}
