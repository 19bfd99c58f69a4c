/*
 * Converts between a record set's stored values and their typed or textual forms. A field keeps no
 * value: reads and writes pass its index to the record set, which finds the value. parseText and
 * formatValue are the two directions of the text form, and Text, DisplayText and SetText put
 * optional handlers in front of them.
 */
#include "host/data/TField.h"

#include <QLocale>

#include "host/data/Exceptions.h"
#include "host/data/TClientDataSet.h"

namespace {

// The host runs with Brazilian regional settings: decimal comma, day/month/year dates.
const QLocale& hostLocale() {
  static const QLocale locale = [] {
    QLocale l(QLocale::Portuguese, QLocale::Brazil);
    // Writes 1234.5 as "1234,5", without a dot between thousands.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
  }();
  return locale;
}

QVariant parseText(const QString& text, TFieldType type, const QString& label) {
  const QString trimmed = text.trimmed();
  switch (type) {
    case TFieldType::ftString:
      return text;
    case TFieldType::ftFloat: {
      if (trimmed.isEmpty()) return {};
      bool ok = false;
      double v = hostLocale().toDouble(trimmed, &ok);
      // "12,5" succeeds in the host locale; "12.5" fails there, as a dot groups thousands, and is
      // read here as 12.5.
      if (!ok) v = QLocale::c().toDouble(trimmed, &ok);
      if (!ok)
        throw EDatabaseError(QStringLiteral("'%1' não é um valor numérico válido para o campo '%2'")
                                 .arg(text, label));
      return v;
    }
    case TFieldType::ftDateTime: {
      if (trimmed.isEmpty()) return {};
      for (const char* format :
           {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy", "dd/MM/yy", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        QDateTime dt = QDateTime::fromString(trimmed, QString::fromLatin1(format));
        if (dt.isValid()) {
          // A two-digit year is read in the 1900s, so "05/03/24" gives 1924 and becomes 2024,
          // while "05/03/75" stays in 1975.
          if (QLatin1String(format) == QLatin1String("dd/MM/yy") && dt.date().year() < 1950)
            dt = dt.addYears(100);
          return dt;
        }
      }
      throw EDatabaseError(
          QStringLiteral("'%1' não é uma data válida para o campo '%2'").arg(text, label));
    }
  }
  return {};
}

}  // namespace

TField::TField(TClientDataSet& dataSet, int index, rqm::FieldDef def, QString label)
    : DisplayLabel(label.isEmpty() ? def.name : std::move(label)),
      dataSet_(dataSet),
      index_(index),
      def_(std::move(def)) {
  if (def_.type == TFieldType::ftFloat) Alignment = TAlignment::taRightJustify;
}

bool TField::IsNull() const {
  const QVariant v = Value();
  return !v.isValid() || v.isNull();
}

QVariant TField::Value() const {
  return dataSet_.fieldValue(index_);
}
void TField::SetValue(const QVariant& value) {
  dataSet_.setFieldValue(index_, value);
}
void TField::Clear() {
  SetValue({});
}

QString TField::AsString() const {
  return formatValue(Value(), def_.type);
}

// Text is parsed and throws EDatabaseError when it is no number; blank text and date fields give
// 0.
double TField::AsFloat() const {
  const QVariant v = Value();
  if (!v.isValid() || v.isNull()) return 0;
  if (def_.type == TFieldType::ftFloat) return v.toDouble();
  if (def_.type == TFieldType::ftString) {
    const QVariant parsed = parseText(v.toString(), TFieldType::ftFloat, DisplayLabel);
    return parsed.toDouble();
  }
  return 0;
}

QDateTime TField::AsDateTime() const {
  const QVariant v = Value();
  if (!v.isValid() || v.isNull()) return {};
  if (def_.type == TFieldType::ftDateTime) return v.toDateTime();
  if (def_.type == TFieldType::ftString)
    return parseText(v.toString(), TFieldType::ftDateTime, DisplayLabel).toDateTime();
  return {};
}

void TField::SetAsString(const QString& text) {
  SetValue(def_.type == TFieldType::ftString ? QVariant(text)
                                             : parseText(text, def_.type, DisplayLabel));
}

// A text field stores the formatted number, so 2.5 is kept as "2,5", which AsFloat can read back.
void TField::SetAsFloat(double value) {
  SetValue(def_.type == TFieldType::ftString ? QVariant(formatValue(value, TFieldType::ftFloat))
                                             : QVariant(value));
}

void TField::SetAsDateTime(const QDateTime& value) {
  if (!value.isValid()) return SetValue({});
  SetValue(def_.type == TFieldType::ftString ? QVariant(formatValue(value, TFieldType::ftDateTime))
                                             : QVariant(value));
}

QString TField::formatValue(const QVariant& value, TFieldType type) {
  if (!value.isValid() || value.isNull()) return {};
  switch (type) {
    case TFieldType::ftString:
      return value.toString();
    case TFieldType::ftFloat:
      // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written "0,3".
      return hostLocale().toString(value.toDouble(), 'g', 15);
    case TFieldType::ftDateTime: {
      const QDateTime dt = value.toDateTime();
      if (!dt.isValid()) return {};
      // Midnight counts as no time of day, so only the date is written.
      if (dt.time() == QTime(0, 0)) return dt.toString(QStringLiteral("dd/MM/yyyy"));
      return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
  }
  return {};
}

// A handler starts from an empty text, not from the value's own; if it leaves that untouched, the
// result is empty.
QString TField::handlerText(bool displayText) const {
  if (!OnGetText) return AsString();
  QString text;
  OnGetText(const_cast<TField&>(*this), text, displayText);
  return text;
}

QString TField::Text() const {
  return handlerText(false);
}
QString TField::DisplayText() const {
  return handlerText(true);
}

void TField::SetText(const QString& text) {
  // With a handler the typed text is not stored here; the handler has to set the value.
  if (OnSetText)
    OnSetText(*this, text);
  else
    SetAsString(text);
}

void TField::FocusControl() {
  dataSet_.focusField(*this);
}
