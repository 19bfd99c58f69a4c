// How the lists paint: situation lamps, grey rows, money and registration formats.
#include <QLocale>

#include "host/forms/EditMask.h"
#include "host/services/Consiste.h"
#include "screen/TfrmSoliSupri.h"

namespace {

constexpr int kLampSize = 17;
// Consiste::InsereImagem gets this same colour when a lamp is put in a cell, so the bitmap's
// corners and that argument stay equal through this constant.
constexpr TColor kLampBackground = rqm::rgb(128, 128, 0);  // olive, drawn transparent
constexpr TColor kGreyText = rqm::rgb(110, 110, 110);
constexpr int kTextOffset = 2;  // the text stands this far right of and below the cell's corner

// A round lamp with a bevelled ring on the olive background: light on the upper left, shadow
// on the lower right, a dark outline and a glint on the lit side of the centre.
TBitmap lamp(TColor centre) {
  TBitmap bitmap(kLampSize, kLampSize, kLampBackground);
  const int middle = kLampSize / 2;
  for (int y = 0; y < kLampSize; ++y)
    for (int x = 0; x < kLampSize; ++x) {
      const int dx = x - middle;
      const int dy = y - middle;
      // Comparing 4 * distance2 with a squared diameter avoids roots and halves. Straight above
      // the centre, y = 0 gives 4 * 64 = 256, between 225 and 289, so outline grey; y = 2 gives
      // 144, above 121, so ring, white because dx + dy = -6; y = 3 gives 100, so the centre
      // colour. A corner gives 512 and stays background. The diameters are written out, so a
      // change of kLampSize has to carry them along.
      const int distance2 = dx * dx + dy * dy;  // compared with squared radii, times 4
      if (4 * distance2 > 17 * 17) continue;
      TColor color = centre;
      if (4 * distance2 > 15 * 15)
        color = clGray;
      else if (4 * distance2 > 11 * 11)
        color = dx + dy < 0 ? clWhite : clGray;
      bitmap.SetPixel(x, y, color);
    }
  for (const auto& [x, y] : {std::pair{middle - 2, middle - 2}, std::pair{middle - 1, middle - 2},
                             std::pair{middle - 2, middle - 1}})
    bitmap.SetPixel(x, y, clWhite);
  return bitmap;
}

// "#,##0.00" with the separators of the operator's locale.
QString moneyText(double value) {
  // Clearing OmitGroupSeparator keeps the thousands marks: 1234.5 gives 1,234.50 in a US locale
  // and 1.234,50 in a Brazilian one.
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', 2);
}

// A field without a value shows blank, which tells it apart from a stored zero.
QString moneyTextOf(const TField& field) {
  return field.AsString().isEmpty() ? QString() : moneyText(field.AsFloat());
}

// A registration number through the mask of the person type read from the same row.
QString registrationText(const TField& number, const QString& personType) {
  const rqm::EditMask mask(Consiste::PictPess(personType));
  return mask.isEmpty() ? number.AsString() : mask.format(number.AsString());
}

}  // namespace

// Runs after declareRecords, since it dereferences the field members set there and looks the item
// fields up by name.
void TfrmSoliSupri::bindPresentation() {
  using F = TfrmSoliSupri;
  const struct {
    TImage* image;
    TColor centre;
  } lamps[] = {{imgAmarelo, clYellow},
               {imgVerde, rqm::rgb(0, 255, 0)},
               {imgCinza, clSilver},
               {imgAzul, clBlue}};
  for (const auto& l : lamps) {
    l.image->SetPicture(l.image->Name());
    l.image->SetBitmap(lamp(l.centre));
    l.image->Transparent = true;
  }

  Bind(cdsSoliSupriVRAPROVADOSUP->OnGetText, &F::cdsSoliSupriVRAPROVADOSUPGetText);
  Bind(cdsSoliSupriVRAPROVADOSUP->OnSetText, &F::MoneySetText);
  // Only cdsItens has field members; the working copy's fields are declared without them, so both
  // sets go through FieldByName. The money handlers use nothing but Sender, which lets them serve
  // both.
  for (TClientDataSet* lines : {cdsItens, cdsItensJCad}) {
    const auto money = [lines](const char* name) {
      return lines->FieldByName(QLatin1String(name));
    };
    Bind(money("VRLIMITESOLISUP")->OnGetText, &F::cdsItensVRLIMITESOLISUPGetText);
    Bind(money("VRITEMSOLISUP")->OnGetText, &F::cdsItensVRITEMSOLISUPGetText);
    Bind(money("VRTOTAL")->OnGetText, &F::cdsItensVRTOTALGetText);
    for (const char* name : {"VRLIMITESOLISUP", "VRITEMSOLISUP", "VRTOTAL"})
      Bind(money(name)->OnSetText, &F::MoneySetText);
  }

  Bind(cdsSoliSupriNRINSJURFORN->OnGetText, &F::cdsSoliSupriNRINSJURFORNGetText);
  Bind(cdsSoliSupriNRINSJURFORN->OnSetText, &F::cdsSoliSupriNRINSJURFORNSetText);
  Bind(qryFornecedor.FieldByName(QStringLiteral("NRINSJURFORN"))->Field().OnGetText,
       &F::qryFornecedorNRINSJURFORNGetText);
  Bind(qryCliente.FieldByName(QStringLiteral("NRINSJURCLIE"))->Field().OnGetText,
       &F::qryClienteNRINSJURCLIEGetText);
}

void TfrmSoliSupri::cdsSoliSupriVRAPROVADOSUPGetText(TField& Sender, QString& Text, bool) {
  Text = moneyTextOf(Sender);
}

void TfrmSoliSupri::cdsItensVRLIMITESOLISUPGetText(TField& Sender, QString& Text, bool) {
  Text = moneyTextOf(Sender);
}

void TfrmSoliSupri::cdsItensVRITEMSOLISUPGetText(TField& Sender, QString& Text, bool) {
  Text = moneyTextOf(Sender);
}

void TfrmSoliSupri::cdsItensVRTOTALGetText(TField& Sender, QString& Text, bool) {
  Text = moneyTextOf(Sender);
}

// Reads with the default locale that moneyText writes with, so a shown amount can be entered back:
// 1.234,56 in a Brazilian locale becomes 1234.56. Blank text clears the field, and moneyTextOf
// then shows it blank again.
void TfrmSoliSupri::MoneySetText(TField& Sender, const QString& Text) {
  const QString text = Text.trimmed();
  if (text.isEmpty()) {
    Sender.Clear();
    return;
  }
  bool ok = false;
  const double value = QLocale().toDouble(text, &ok);
  if (ok)
    Sender.SetAsFloat(value);
  else
    Sender.SetAsString(text);  // the record set's own reading, with its message for bad input
}

void TfrmSoliSupri::cdsSoliSupriNRINSJURFORNGetText(TField& Sender, QString& Text, bool) {
  Text = registrationText(Sender, cdsSoliSupriIDTPIJURFORN->AsString());
}

// The person type has to be in the record before the number is entered, because the mask that
// turns the text into its stored form is picked from it here.
void TfrmSoliSupri::cdsSoliSupriNRINSJURFORNSetText(TField& Sender, const QString& Text) {
  const rqm::EditMask mask(Consiste::PictPess(cdsSoliSupriIDTPIJURFORN->AsString()));
  Sender.SetAsString(mask.isEmpty() ? Text : mask.storedValue(Text));
}

void TfrmSoliSupri::qryFornecedorNRINSJURFORNGetText(TField& Sender, QString& Text, bool) {
  Text = registrationText(Sender,
                          qryFornecedor.FieldByName(QStringLiteral("IDTPIJURFORN"))->AsString());
}

void TfrmSoliSupri::qryClienteNRINSJURCLIEGetText(TField& Sender, QString& Text, bool) {
  Text =
      registrationText(Sender, qryCliente.FieldByName(QStringLiteral("IDTPIJURCLIE"))->AsString());
}

// The text comes from DisplayText, so amounts and registration numbers keep their formats on a
// grey row. A column with no field still has its cell filled. A selected cell is painted a second
// time, the highlight covering the grey text.
void TfrmSoliSupri::paintGrey(TDBGrid& grid, const TRect& rect, TColumn& column,
                              TGridDrawState state) {
  TCanvas& canvas = grid.Canvas();
  const TField* field = column.Field();
  const QString text = field ? field->DisplayText() : QString();
  const int x = rect.Left + kTextOffset;
  const int y = rect.Top + kTextOffset;
  canvas.FillRect(rect);
  canvas.Font.Color = kGreyText;
  canvas.TextOut(x, y, text);
  if (state.testFlag(gdSelected)) {
    canvas.Brush.Color = clHighlight;
    canvas.Font.Color = clWhite;
    canvas.FillRect(rect);
    canvas.TextRect(rect, x, y, text);
  }
}

void TfrmSoliSupri::dbgPadraoDrawColumnCell(TObject*, const TRect& Rect, int, TColumn& Column,
                                            TGridDrawState State) {
  if (cdsSoliSupri->IsEmpty()) return;
  // The state is read from the current record, so the grid has to make the row being painted
  // current before it calls this handler.
  const QString situacao = cdsSoliSupriIDSITUSOLISUP->AsString();
  // Grey is kept for any state besides P, A and L, blank included, and those rows alone go through
  // paintGrey.
  TImage* lampOfRow = imgCinza;
  if (situacao == QLatin1String("P"))
    lampOfRow = imgAmarelo;
  else if (situacao == QLatin1String("A"))
    lampOfRow = imgVerde;
  else if (situacao == QLatin1String("L"))
    lampOfRow = imgAzul;
  else
    paintGrey(*dbgPadrao, Rect, Column, State);
  // Last, because paintGrey fills the whole cell and would wipe out a lamp drawn earlier.
  if (Column.FieldName == QLatin1String("IDSITUSOLISUP"))
    Consiste::InsereImagem(*dbgPadrao, Rect, *lampOfRow, kLampBackground);
}

void TfrmSoliSupri::dbgItensSolDrawColumnCell(TObject*, const TRect& Rect, int, TColumn& Column,
                                              TGridDrawState State) {
  if (cdsItens->IsEmpty()) return;
  // The lines carry no state of their own: the current request's decides for all of them. Only C
  // greys them, while the request list also greys states it does not know.
  if (cdsSoliSupriIDSITUSOLISUP->AsString() == QLatin1String("C"))
    paintGrey(*dbgItensSol, Rect, Column, State);
}
