// The date editor: a text edit that reads and shows a date as "dd/MM/yyyy".
#pragma once

#include <QDateTime>
#include <QStringList>

#include "host/forms/TEdit.h"

namespace rqm {
// Weekday names, Sunday first.
const QStringList& weekdayNames();
// The date a typed text stands for: "dd/MM/yyyy", "d/M/yyyy", "dd/MM/yy" (years 00-49 are
// 2000-2049, 50-99 are 1950-1999), or the same digits without separators ("ddMMyyyy",
// "ddMMyy"). Invalid when the text is no date.
QDate parseDate(const QString& text);
// The text has nothing typed in it (empty or only blanks and separators).
bool isBlankDateText(const QString& text);
}  // namespace rqm

class TDateEditPlus : public TEdit {
 public:
  TDateEditPlus(TForm& owner, QString name);

  TColor ValidDateColor = clBlue;  // text colour while the text is a valid date
  bool SaveTime = false;           // dates keep no time of day
  QStringList NomeSemana;          // weekday names, Sunday first

  // The date typed, or the invalid QDateTime (no date) when the text is empty or no date.
  QDateTime GetDate() const;
  void SetDate(const QDateTime& date);
  // Shows the host's message and aborts when the text is not empty and no date.
  void CheckValidDate();
  // Name of the weekday of the date typed; empty for no date.
  QString DiaSemana() const;

 protected:
  bool beforeTyping(QChar key) override;
  void textChanged(bool fromData) override;
};
