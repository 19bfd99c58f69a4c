/*
 * Holds the text of the entry controls and turns typed keys into changes of it. UserType and
 * UserReplaceText feed typeKey one character at a time inside userAction; typeKey builds the new
 * text and hands it to applyText, which SetText and showText also use. The virtual hooks let a
 * derived control supply the mask and limit, refuse a key or take it over. allSelected_ makes the
 * next accepted key act on the whole text.
 */
#include "host/forms/TEdit.h"

#include "host/data/Exceptions.h"
#include "host/data/FieldTypes.h"
#include "host/forms/TForm.h"

TCustomEdit::TCustomEdit(TForm& owner, QString name) : TControl(owner, std::move(name)) {
  SetColor(clWindow);
}

void TCustomEdit::SetText(const QString& text) {
  applyText(text, false);
}

void TCustomEdit::showText(const QString& text) {
  applyText(text, true);
}

void TCustomEdit::applyText(const QString& text, bool fromData) {
  // Equal text ends here without events, so an OnChange handler that sets the same text again does
  // not recurse.
  if (text == text_) return;
  text_ = text;
  Changed();
  textChanged(fromData);
  if (OnChange) OnChange(this);
}

void TCustomEdit::SetMaxLength(int length) {
  maxLength_ = length;
  Changed();
}

void TCustomEdit::SetReadOnly(bool readOnly) {
  if (readOnly == readOnly_) return;
  readOnly_ = readOnly;
  Changed();
}

void TCustomEdit::SetEditMask(const QString& mask) {
  editMask_ = mask;
  Changed();
}

void TCustomEdit::DoEnter() {
  if (AutoSelect) allSelected_ = true;
  TControl::DoEnter();
}

void TCustomEdit::checkMaskComplete() const {
  const rqm::EditMask mask(effectiveMask());
  if (!mask.isEmpty() && !mask.isComplete(text_))
    throw Exception(
        QStringLiteral("Valor de entrada inválido. Use Esc para abandonar as alterações."));
}

void TCustomEdit::DoExit() {
  // The check comes first: when it throws, the selection flag and the inherited exit are
  // untouched.
  checkMaskComplete();
  allSelected_ = false;
  TControl::DoExit();
}

bool TCustomEdit::beforeTyping(QChar) {
  return !readOnly_;
}

void TCustomEdit::typeKey(QChar key) {
  if (OnKeyPress) OnKeyPress(this, key);
  // A key that is null after OnKeyPress is dropped.
  if (key.isNull()) return;
  if (key == rqm::keys::Escape) {
    undoTyping();
    return;
  }
  const bool isReturn = key == rqm::keys::Enter && takesReturns();
  if (key != rqm::keys::Backspace && key.unicode() < 32 && !isReturn) return;
  if (!beforeTyping(key)) return;
  if (consumeKey(key)) return;

  QString text = text_;
  const rqm::EditMask mask(effectiveMask());
  if (!mask.isEmpty() && !isReturn) {
    if (!mask.type(text, key, allSelected_)) return;
  } else if (key == rqm::keys::Backspace) {
    // A character stored as a surrogate pair takes two QChars; both are removed together so that
    // no half remains.
    if (allSelected_)
      text.clear();
    else if (!text.isEmpty())
      text.chop(text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate() ? 2 : 1);
  } else {
    const QString typed = isReturn ? QStringLiteral("\n") : QString(key);
    if (allSelected_) text.clear();
    // The limit is tested after a selected text is cleared: with limit 3 and "abc" selected,
    // typing x gives "x", while unselected "abc" refuses it.
    const int limit = effectiveMaxLength();
    if (limit > 0 && rqm::characterCount(text) >= limit) return;
    text += typed;
  }
  allSelected_ = false;
  applyText(text, false);
}

bool TCustomEdit::UserType(const QString& text) {
  return userAction(
      [&] {
        for (const QChar c : text)
          typeKey(c);
      },
      true);
}

bool TCustomEdit::UserReplaceText(const QString& text) {
  return userAction(
      [&] {
        allSelected_ = true;
        if (text.isEmpty()) {
          typeKey(rqm::keys::Backspace);
          return;
        }
        for (const QChar c : text)
          typeKey(c);
      },
      true);
}

TEdit::TEdit(TForm& owner, QString name) : TCustomEdit(owner, std::move(name)) {}

TMemo::TMemo(TForm& owner, QString name) : TCustomEdit(owner, std::move(name)) {
  AutoSelect = false;
}
