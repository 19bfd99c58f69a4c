/*
 * Turns a mask into a list of positions, each a literal or a slot with its character class and
 * letter case, and runs texts through that list. Its core is a pair of opposite steps:
 * charactersOf strips a text down to the typed characters, and layout puts them back between the
 * literals. Formatting, storing, the completeness check and typing are built on these two.
 * Characters fill the slots from left to right without gaps, so their count is also the index of
 * the next free slot.
 */
#include "host/forms/EditMask.h"

#include "host/forms/Events.h"

namespace rqm {

EditMask::EditMask(const QString& mask) : text_(mask) {
  // The mask part ends at the first ';' that is not escaped.
  QString body;
  int i = 0;
  for (; i < mask.size(); ++i) {
    if (mask[i] == QLatin1Char('\\') && i + 1 < mask.size()) {
      // The backslash is kept along with its character, because the second pass over the body has
      // to see the escape too.
      body += mask[i];
      body += mask[++i];
      continue;
    }
    if (mask[i] == QLatin1Char(';')) break;
    body += mask[i];
  }
  const QString rest = i < mask.size() ? mask.mid(i + 1) : QString();
  const int semicolon = int(rest.indexOf(QLatin1Char(';')));
  const QString save = semicolon < 0 ? rest : rest.left(semicolon);
  // For "999.999.999-99;0; " the rest is "0; ", so literals are not saved and the blank is a
  // space. Without a ';' the defaults stand, and a save part other than 0 keeps the literals.
  if (i < mask.size()) saveLiterals_ = save.trimmed() != QLatin1String("0");
  if (semicolon >= 0 && semicolon + 1 < rest.size()) blank_ = rest[semicolon + 1];

  Case current = Case::Keep;
  for (int k = 0; k < body.size(); ++k) {
    const QChar c = body[k];
    Position p;
    // Each position records the case in force where it stands, so a later > or < affects only the
    // positions after it.
    p.letterCase = current;
    switch (c.unicode()) {
      case '\\':
        if (k + 1 < body.size()) {
          p.literal = body[++k];
          positions_.append(p);
        }
        // Escapes and the marks !, > and < skip the append after the switch: an escape has already
        // added its literal, and the marks take no position.
        continue;
      case '!':
        continue;
      case '>':
        if (k + 1 < body.size() && body[k + 1] == QLatin1Char('<')) {
          current = Case::Keep;
          ++k;
        } else {
          current = Case::Upper;
        }
        continue;
      case '<':
        if (k + 1 < body.size() && body[k + 1] == QLatin1Char('>')) {
          current = Case::Keep;
          ++k;
        } else {
          current = Case::Lower;
        }
        continue;
      case '0':
        p.kind = Kind::Digit;
        p.required = true;
        break;
      case '9':
        p.kind = Kind::Digit;
        break;
      case '#':
        p.kind = Kind::DigitOrSign;
        break;
      case 'L':
        p.kind = Kind::Letter;
        p.required = true;
        break;
      case 'l':
        p.kind = Kind::Letter;
        break;
      case 'A':
        p.kind = Kind::Alnum;
        p.required = true;
        break;
      case 'a':
        p.kind = Kind::Alnum;
        break;
      case 'C':
        p.kind = Kind::Any;
        p.required = true;
        break;
      case 'c':
        p.kind = Kind::Any;
        break;
      case '_':
        p.literal = QLatin1Char(' ');
        break;
      default:
        p.literal = c;
        break;
    }
    positions_.append(p);
  }
}

int EditMask::slotCount() const {
  int n = 0;
  for (const Position& p : positions_)
    if (p.kind != Kind::Literal) ++n;
  return n;
}

int EditMask::requiredSlotCount() const {
  int n = 0;
  for (const Position& p : positions_)
    if (p.kind != Kind::Literal && p.required) ++n;
  return n;
}

const EditMask::Position* EditMask::slot(int index) const {
  for (const Position& p : positions_) {
    if (p.kind == Kind::Literal) continue;
    // The index counts slots only: in "99/99", slot 2 is the position after the slash.
    if (index-- == 0) return &p;
  }
  return nullptr;
}

QString EditMask::charactersOf(const QString& text) const {
  if (isEmpty()) return text;
  QString chars;
  int m = 0;  // mask position
  for (const QChar c : text) {
    // Literals the text lacks are skipped, so display and stored forms give the same result: under
    // "99.99", both "12.3" and "123" yield "123". A character equal to the literal due at its
    // place is taken as that literal.
    while (m < positions_.size() && positions_[m].kind == Kind::Literal) {
      if (positions_[m].literal == c) break;
      ++m;
    }
    if (m < positions_.size() && positions_[m].kind == Kind::Literal) {
      ++m;  // the text carries this literal
      continue;
    }
    if (m < positions_.size()) ++m;
    if (c == blank_ && m <= positions_.size()) continue;  // an unfilled position
    chars += c;
  }
  return chars;
}

QString EditMask::layout(const QString& characters) const {
  if (isEmpty()) return characters;
  QString out;
  int next = 0;
  for (int m = 0; m < positions_.size(); ++m) {
    const Position& p = positions_[m];
    if (p.kind == Kind::Literal) {
      bool slotsFollow = false;
      for (int k = m + 1; k < positions_.size() && !slotsFollow; ++k)
        slotsFollow = positions_[k].kind != Kind::Literal;
      // A literal is written only when a character is still to come, or when it ends the mask and
      // something was placed. With "99.99", "12" stays "12" and "123" becomes "12.3"; with "99%",
      // "12" becomes "12%", but "1" stops at the empty slot.
      if (next < characters.size() || (!slotsFollow && next > 0)) out += p.literal;
      continue;
    }
    if (next >= characters.size()) break;
    out += characters[next++];
  }
  if (next < characters.size()) out += characters.mid(next);
  return out;
}

QString EditMask::storedValue(const QString& text) const {
  if (isEmpty()) return text;
  const QString chars = charactersOf(text);
  return saveLiterals_ ? layout(chars) : chars;
}

bool EditMask::accepts(int index, QChar ch) const {
  const Position* p = slot(index);
  if (!p) return false;
  switch (p->kind) {
    case Kind::Digit:
      return ch.isDigit();
    case Kind::DigitOrSign:
      return ch.isDigit() || ch == QLatin1Char('+') || ch == QLatin1Char('-');
    case Kind::Letter:
      return ch.isLetter();
    case Kind::Alnum:
      return ch.isLetterOrNumber();
    case Kind::Any:
      // Control characters are refused even where any character may go.
      return !ch.isNull() && ch.unicode() >= 32;
    case Kind::Literal:
      return false;
  }
  return false;
}

QChar EditMask::converted(int index, QChar ch) const {
  const Position* p = slot(index);
  if (!p) return ch;
  if (p->letterCase == Case::Upper) return ch.toUpper();
  if (p->letterCase == Case::Lower) return ch.toLower();
  return ch;
}

bool EditMask::isComplete(const QString& text) const {
  const QString chars = charactersOf(text);
  if (chars.isEmpty()) return true;
  int index = 0;
  for (const Position& p : positions_) {
    if (p.kind == Kind::Literal) continue;
    // Required slots are judged by position: under "990" the text "1" is incomplete, since it
    // fills the first optional slot and not the last.
    if (p.required && index >= chars.size()) return false;
    ++index;
  }
  return true;
}

bool EditMask::type(QString& text, QChar key, bool replaceAll) const {
  // The caller's text is assigned only once the key is accepted, so a refused key leaves it intact
  // even when everything was selected.
  QString chars = replaceAll ? QString() : charactersOf(text);
  if (key == rqm::keys::Backspace) {
    if (replaceAll) {
      text.clear();
      return true;
    }
    if (chars.isEmpty()) return false;
    chars.chop(1);
    // Laying the text out again also drops a literal that no longer has a character after it:
    // "12.3" becomes "12" under "99.99".
    text = layout(chars);
    return true;
  }
  const int index = int(chars.size());
  if (index >= slotCount() || !accepts(index, key)) return false;
  chars += converted(index, key);
  text = layout(chars);
  return true;
}

}  // namespace rqm
