/*
 * Validates and formats values for the screens and reports failures. Failures take one of two
 * forms: EAbort once the operator has seen the message, or Exception carrying the message for the
 * caller to handle. CheckResultServ sends every rejected envelope through refuse, which makes that
 * choice. The masks consult the environment's settings first.
 */
#include "host/services/Consiste.h"

#include <QVariantMap>

#include "host/data/Exceptions.h"
#include "host/forms/DateEdit.h"
#include "host/forms/TDBGrid.h"
#include "host/forms/TImage.h"
#include "host/services/Ambiente.h"
#include "host/services/UserInterface.h"

namespace Consiste {

void MensErro(const QString& texto, bool aborta) {
  rqm::userInterface().showError(texto);
  if (aborta) throw EAbort();
}

bool EmptyString(const QString& texto) {
  return texto.trimmed().isEmpty();
}

QString Ajusta(const QString& codigo, int largura) {
  const QString code = codigo.trimmed();
  if (code.isEmpty() || largura <= 0 || code.size() >= largura) return code;
  // Only the ASCII digits count; QChar::isDigit would also accept digits of other scripts. "7" at
  // width 3 becomes "007", while "1-2" at width 5 stays "1-2".
  for (const QChar c : code)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return code;
  return code.rightJustified(largura, QLatin1Char('0'));
}

namespace {
[[noreturn]] void refuse(const QString& message, bool mostraErro) {
  if (mostraErro) {
    MensErro(message, true);
    // MensErro has already thrown here; this throw keeps the noreturn promise visible in the
    // function itself.
    throw EAbort();
  }
  throw Exception(message);
}
}  // namespace

QVariant CheckResultServ(const QVariant& resultado, bool mostraErro, int tipo) {
  const QString invalid = QStringLiteral("O servidor de aplicação enviou uma resposta inválida.");
  // The stored type must match exactly, here and for "ok": a text "true" or a number 1 is refused
  // rather than converted.
  if (resultado.typeId() != QMetaType::QVariantMap) refuse(invalid, mostraErro);
  const QVariantMap envelope = resultado.toMap();
  const QVariant ok = envelope.value(QStringLiteral("ok"));
  if (ok.typeId() != QMetaType::Bool) refuse(invalid, mostraErro);
  if (!ok.toBool()) {
    QString message = envelope.value(QStringLiteral("message")).toString();
    // A refusal without a usable message still gets a text, so the operator never sees an empty
    // error.
    if (message.trimmed().isEmpty())
      message = QStringLiteral("O servidor de aplicação recusou a operação.");
    refuse(message, mostraErro);
  }
  const QVariant payload = envelope.value(QStringLiteral("payload"));
  if (tipo == 14) {
    // A key is text; a number or any other value that merely converts to text is no key.
    if (payload.isValid() && !payload.isNull() && payload.typeId() != QMetaType::QString)
      refuse(invalid, mostraErro);
    // A missing or null payload passes the check above and becomes an empty text.
    return QVariant(payload.toString());
  }
  return payload;
}

QString PictPess(const QString& tipo) {
  const auto& overrides = Ambiente::Current().personMasks;
  // Presence is tested, not content, so an override with an empty mask switches the built-in mask
  // off.
  if (overrides.contains(tipo)) return overrides.value(tipo);
  if (tipo == QLatin1String("F")) return QStringLiteral("999.999.999-99;0; ");
  if (tipo == QLatin1String("J")) return QStringLiteral("99.999.999/9999-99;0; ");
  return {};
}

QString NomeSemana(const QDateTime& data) {
  if (!data.isValid()) return {};
  // Qt numbers the days from Monday 1 to Sunday 7, while the names begin with Sunday; the
  // remainder maps 7 to 0 and leaves Saturday at 6.
  return rqm::weekdayNames().value(data.date().dayOfWeek() % 7);
}

void InsereImagem(TDBGrid& grade, const TRect& celula, const TImage& imagem, TColor fundo) {
  const int width = imagem.Width() > 0 ? imagem.Width() : 16;
  const int height = imagem.Height() > 0 ? imagem.Height() : 16;
  // A 16-wide image in a 50-wide cell starts 17 in from the left. For an image larger than the
  // cell qMax gives 0, so it starts at the cell's edge and not before it.
  const int x = celula.Left + qMax(0, (celula.Width() - width) / 2);
  const int y = celula.Top + qMax(0, (celula.Height() - height) / 2);
  // The image takes the cell: what the grid wrote there before does not show around it.
  grade.Canvas().FillRect(celula);
  grade.Canvas().DrawTransparent(x, y, imagem.Picture(), fundo, celula);
}

}  // namespace Consiste
