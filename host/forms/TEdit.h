// Text entry controls: the one-line edit and the memo.
#pragma once

#include "host/forms/EditMask.h"
#include "host/forms/TControl.h"

class TCustomEdit : public TControl {
 public:
  TCustomEdit(TForm& owner, QString name);

  QString Text() const { return text_; }
  // From code; raises OnChange when the text differs.
  void SetText(const QString& text);
  int MaxLength() const { return maxLength_; }  // characters; 0 for no limit
  void SetMaxLength(int length);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  QString EditMask() const { return editMask_; }
  void SetEditMask(const QString& mask);
  bool AutoSelect = true;  // entering the control selects its whole text
  void SelectAll() { allSelected_ = true; }
  bool AllSelected() const { return allSelected_; }

  bool AcceptsFocus() const override { return true; }
  void DoEnter() override;
  void DoExit() override;

  // What a person does. UserType focuses the control first (the focused control's exit runs),
  // then sends each character through OnKeyPress into the text: Backspace (8) deletes, Escape
  // (27) undoes, Enter (13) and Tab (9) are not inserted (but the memo takes Enter). With the
  // whole text selected, the first character replaces it. False when the control could not be
  // used or a handler failed.
  bool UserType(const QString& text);
  // Selects the whole text and types `text` over it; an empty text clears the control.
  bool UserReplaceText(const QString& text);
  bool UserClear() { return UserReplaceText(QString()); }

  TNotifyEvent OnChange;
  TKeyPressEvent OnKeyPress;

 protected:
  // The mask typing is checked against: the control's own, or (data-aware) its field's.
  virtual QString effectiveMask() const { return editMask_; }
  virtual int effectiveMaxLength() const { return maxLength_; }
  // Before a typed character changes the text: false refuses it (read-only, not editable).
  virtual bool beforeTyping(QChar key);
  // A control that does its own thing with an accepted key; true when it took the key.
  virtual bool consumeKey(QChar key) { return false; }
  // A person pressed Escape.
  virtual void undoTyping() {}
  virtual bool takesReturns() const { return false; }
  // Called on every change of the text, before OnChange; `fromData` for a refresh from a field.
  virtual void textChanged(bool fromData) {}
  // Fails when the text leaves a required position of the mask empty.
  void checkMaskComplete() const;
  // Sets the text as shown from data: OnChange only when it differs.
  void showText(const QString& text);
  void typeKey(QChar key);

 private:
  void applyText(const QString& text, bool fromData);

  QString text_;
  int maxLength_ = 0;
  bool readOnly_ = false;
  QString editMask_;
  bool allSelected_ = false;
};

class TEdit : public TCustomEdit {
 public:
  TEdit(TForm& owner, QString name);
};

class TMemo : public TCustomEdit {
 public:
  TMemo(TForm& owner, QString name);
  bool WantReturns = true;

 protected:
  bool takesReturns() const override { return WantReturns; }
};
