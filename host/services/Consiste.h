// Checks and small conversions the screens rely on.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include "host/forms/Graphics.h"

class TDBGrid;
class TImage;

namespace Consiste {

// Shows `texto` as an error through the user-interface port; with `aborta` (as every caller
// passes it) then ends the running operation silently (EAbort).
void MensErro(const QString& texto, bool aborta = true);

// True when the text is empty or only blanks.
bool EmptyString(const QString& texto);

// The code as the reference tables store it: blanks around it removed; a numeric code shorter
// than `largura` left-padded with zeros ("1" at 4 is "0001"). A non-numeric code, a code as
// long as or longer than the width, an empty code and a width of 0 or less give the trimmed
// code unchanged: nothing is cut, so a wrong code stays visible and is reported as not found.
QString Ajusta(const QString& codigo, int largura);

// Reads a remote result envelope, a QVariantMap { "ok": bool, "payload": QVariant,
// "message": QString } (on the wire {"ok":true,"payload":...} / {"ok":false,"message":"..."}).
// Success: returns the payload; with `tipo` 14 the payload read as text. Failure (or a result
// that is no envelope): with `mostraErro` shows the message as an error and aborts (EAbort);
// without it throws Exception with the message.
QVariant CheckResultServ(const QVariant& resultado, bool mostraErro, int tipo);

// Edit mask of a person type's registration number: "F" natural person (CPF)
// "999.999.999-99;0; ", "J" legal person (CNPJ) "99.999.999/9999-99;0; "; none for other
// codes. The environment's person masks override these.
QString PictPess(const QString& tipo);

// "Domingo" to "Sábado"; empty for no date.
QString NomeSemana(const QDateTime& data);

// Draws the image centred in the cell on the grid's canvas, over the cell filled with the
// canvas's brush; `fundo` is the image's background colour, drawn transparent so the cell's
// colour shows through around the picture.
void InsereImagem(TDBGrid& grade, const TRect& celula, const TImage& imagem, TColor fundo);

}  // namespace Consiste
