// The edit-mask engine: one place that formats a stored value for display and checks typed
// input against a mask in the platform's "mask;save-literals;blank" form, e.g.
// "999.999.999-99;0; ".
//
// Mask characters: 0 digit (required), 9 digit (optional), # digit or sign (optional),
// L letter (required), l letter (optional), A letter or digit (required), a (optional),
// C any character (required), c (optional); > upper case, < lower case, <> no conversion from
// here on; \ makes the next character a literal; ! is accepted and ignored; _ is a blank
// literal; every other character is a literal. Save-literals "0" keeps only the typed characters
// in the stored value, "1" (the default) keeps the literals too. The blank is the character an
// unfilled position shows (default "_").
#pragma once

#include <QChar>
#include <QList>
#include <QString>

namespace rqm {

class EditMask {
 public:
  EditMask() = default;
  explicit EditMask(const QString& mask);

  bool isEmpty() const { return positions_.isEmpty(); }
  QString mask() const { return text_; }
  bool saveLiterals() const { return saveLiterals_; }
  QChar blank() const { return blank_; }
  int slotCount() const;
  int requiredSlotCount() const;

  // The typed characters held by a text (display or stored form), in order.
  QString charactersOf(const QString& text) const;
  // The characters placed into the mask: literals between them, and the mask's trailing
  // literals once every position is filled. Characters beyond the mask are kept at the end.
  QString layout(const QString& characters) const;
  // Display text of a stored value.
  QString format(const QString& stored) const { return layout(charactersOf(stored)); }
  // Stored value of a display text: the typed characters, or with save-literals the laid-out
  // text.
  QString storedValue(const QString& text) const;
  // Whether `ch` may go into slot `slot` (0-based), and the character as it is stored there.
  bool accepts(int slot, QChar ch) const;
  QChar converted(int slot, QChar ch) const;
  // Every required slot is filled (an empty text is always complete: nothing was typed).
  bool isComplete(const QString& text) const;

  // What typing `key` does to the display text `text`: Backspace (8) removes the last
  // character; another character goes into the next slot when it fits there. `replaceAll`
  // starts from an empty text (all was selected). Returns false when the key is refused.
  bool type(QString& text, QChar key, bool replaceAll) const;

 private:
  enum class Kind { Literal, Digit, DigitOrSign, Letter, Alnum, Any };
  enum class Case { Keep, Upper, Lower };
  struct Position {
    Kind kind = Kind::Literal;
    bool required = false;
    QChar literal;
    Case letterCase = Case::Keep;
  };
  const Position* slot(int index) const;

  QString text_;
  QList<Position> positions_;
  bool saveLiterals_ = true;
  QChar blank_ = QLatin1Char('_');
};

}  // namespace rqm
