// A message catalogue: one line per key, "key|text".
#pragma once

#include <QStringList>

#include "host/forms/Dialogs.h"
#include "host/forms/TComponent.h"

class TMessages : public TComponent {
 public:
  using TComponent::TComponent;

  QStringList Messages;

  // The text of `key`: the part of its line after the first "|", kept as written (a leading
  // blank included). The key is matched exactly, then ignoring letter case; an unknown key
  // gives the key itself, so a missing entry shows instead of an empty message.
  QString Msg(const QString& key) const;
  bool HasKey(const QString& key) const;
  // Shows the text of `key` through the user-interface port and returns the modal result of the
  // button pressed (mrYes = 6). The help context is accepted and not used.
  int ShowMsg(const QString& key, TMsgDlgType type, TMsgDlgButtons buttons,
              int helpContext = 0) const;

 private:
  int lineOf(const QString& key) const;
};
