/*
 * Finds messages by a linear scan in lineOf, whose index, or -1 for no match, the other methods
 * turn into a text, a yes or no, or a dialog.
 */
#include "host/forms/TMessages.h"

#include "host/forms/UserInterfacePort.h"

int TMessages::lineOf(const QString& key) const {
  int caseless = -1;
  for (int i = 0; i < Messages.size(); ++i) {
    const QString& line = Messages[i];
    const int bar = int(line.indexOf(QLatin1Char('|')));
    if (bar < 0) continue;
    const QStringView lineKey = QStringView(line).left(bar);
    if (lineKey == key) return i;
    // The scan goes on after a caseless hit: with "excl|a" above "Excl|b", key "Excl" gives "b".
    if (caseless < 0 && lineKey.compare(key, Qt::CaseInsensitive) == 0) caseless = i;
  }
  return caseless;
}

bool TMessages::HasKey(const QString& key) const {
  return lineOf(key) >= 0;
}

QString TMessages::Msg(const QString& key) const {
  const int line = lineOf(key);
  if (line < 0) return key;
  const QString& text = Messages[line];
  return text.mid(text.indexOf(QLatin1Char('|')) + 1);
}

int TMessages::ShowMsg(const QString& key, TMsgDlgType type, TMsgDlgButtons buttons, int) const {
  return rqm::userInterface().showMessage(Msg(key), type, buttons);
}
