// The screen's record sets, their fields in order, the code tables and the text handlers.
#include <array>

#include "host/services/Consiste.h"
#include "screen/TfrmSoliSupri.h"

namespace {

struct Code {
  const char* code;
  const char* key;  // of msgPadrao
};
// The same codes are tested as plain letters elsewhere, in the edit check, the confirm and the
// grid painting, so a state added here only gains its text.
constexpr std::array<Code, 4> kSituacoes{
    {{"P", "sitP"}, {"A", "sitA"}, {"L", "sitL"}, {"C", "sitC"}}};
constexpr std::array<Code, 2> kSimNao{{{"S", "sim"}, {"N", "nao"}}};

template <std::size_t N>
QString textOfCode(const TfrmSoliSupri& form, const std::array<Code, N>& table,
                   const QString& code) {
  for (const Code& c : table)
    if (code == QLatin1String(c.code)) return form.Msg(QLatin1String(c.key));
  // Reached by a code missing from the table, an empty one included: X shows blank, while L shows
  // the message sitL.
  return {};
}

// An entered text that is no code's text leaves the field as it was.
template <std::size_t N>
void codeOfText(const TfrmSoliSupri& form, const std::array<Code, N>& table, TField& field,
                const QString& text) {
  // The comparison is exact, case and blanks included, against the message texts as Msg gives
  // them. If two codes had the same text, the earlier in the table would win.
  for (const Code& c : table)
    if (text == form.Msg(QLatin1String(c.key))) {
      field.SetAsString(QLatin1String(c.code));
      return;
    }
}

// The date separator of the regional settings: the first mark between the day, month and year
// of the short date format; a slash where the format has none (names of months, blanks only).
QChar dateSeparator() {
  // A format of dd.MM.yyyy gives a dot and yyyy-MM-dd a hyphen. The quote is skipped because Qt's
  // formats put literal words in single quotes, and it would otherwise be taken for the separator.
  for (const QChar c : QLocale::system().dateFormat(QLocale::ShortFormat))
    if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\'')) return c;
  return QLatin1Char('/');
}

}  // namespace

// Has to run before anything uses the field members, bindPresentation included, as they are set
// here through declareFields. Inside, the record sets come first, then the data sources built on
// them, and last the handlers, which are bound through the new fields.
void TfrmSoliSupri::declareRecords() {
  using enum TFieldType;
  cdsSoliSupri = CreateDataSet(QStringLiteral("cdsSoliSupri"));
  // An entry with nullptr has no member, so its field is reached by name. SOLICITANTE and
  // BENEFICIARIO can be one character wide because what they show is not stored in them: their
  // display handlers take it from other fields.
  rqm::declareFields(
      *cdsSoliSupri,
      {
          {&cdsSoliSupriCDFILISOLI, "CDFILISOLI", ftString, 4, "Filial"},
          {&cdsSoliSupriNMFILISOLI, "NMFILISOLI", ftString, 30, {}, false},
          {&cdsSoliSupriNRSOLISUPRI, "NRSOLISUPRI", ftString, 10, {}, false},
          {&cdsSoliSupriCDFILAPROVSOLI, "CDFILAPROVSOLI", ftString, 4, {}, false},
          {&cdsSoliSupriNMFILAPROVSOLI, "NMFILAPROVSOLI", ftString, 30, {}, false},
          {&cdsSoliSupriIDSITUSOLISUP, "IDSITUSOLISUP", ftString, 1, "Situação", false},
          {&cdsSoliSupriCDCENTCUST, "CDCENTCUST", ftString, 4, {}, false},
          {&cdsSoliSupriNMCENTCUST, "NMCENTCUST", ftString, 40, {}, false},
          {&cdsSoliSupriIDACERTOSOLISUP, "IDACERTOSOLISUP", ftString, 1, {}, false},
          {&cdsSoliSupriCDTIPOSUPRI, "CDTIPOSUPRI", ftString, 3, "Tipo", false},
          {&cdsSoliSupriSOLICITANTE, "SOLICITANTE", ftString, 1, "Solicitante", false},
          {&cdsSoliSupriNMTIPOSUPRI, "NMTIPOSUPRI", ftString, 50, "Tipo"},
          {&cdsSoliSupriCDOPERSOLI, "CDOPERSOLI", ftString, 12, {}, false},
          {&cdsSoliSupriNMOPERSOLI, "NMOPERSOLI", ftString, 40, "Solicitante"},
          {&cdsSoliSupriDTSOLISUPRI, "DTSOLISUPRI", ftDateTime, 0, {}, false},
          {&cdsSoliSupriCDFORNBENEF, "CDFORNBENEF", ftString, 21, "Fornecedor", false},
          {&cdsSoliSupriNMFANTFORN, "NMFANTFORN", ftString, 40, "Beneficiário"},
          {&cdsSoliSupriDTINIUTILIZASUP, "DTINIUTILIZASUP", ftDateTime, 0, {}, false},
          {&cdsSoliSupriDTFINUTILIZASUP, "DTFINUTILIZASUP", ftDateTime, 0, {}, false},
          {&cdsSoliSupriIDFATURASOLISUP, "IDFATURASOLISUP", ftString, 1, {}, false},
          {&cdsSoliSupriCDCLIENTE, "CDCLIENTE", ftString, 21, {}, false},
          {&cdsSoliSupriNMFANTCLIE, "NMFANTCLIE", ftString, 50, {}, false},
          {&cdsSoliSupriNRVERPROPFAS, "NRVERPROPFAS", ftString, 2, {}, false},
          {&cdsSoliSupriCDTIPOSERV, "CDTIPOSERV", ftString, 3, {}, false},
          {&cdsSoliSupriNRSERVPROP, "NRSERVPROP", ftString, 3, {}, false},
          {&cdsSoliSupriVRAPROVADOSUP, "VRAPROVADOSUP", ftFloat, 0, {}, false},
          {nullptr, "CDBANCDEST", ftString, 3, {}, false},
          {nullptr, "CDAGENDEST", ftString, 5, {}, false},
          {nullptr, "CDCCORDEST", ftString, 16, {}, false},
          {nullptr, "NRSOLISUPPREST", ftString, 10, {}, false},
          {nullptr, "NRPRESTACONTA", ftString, 10, {}, false},
          {&cdsSoliSupriBENEFICIARIO, "BENEFICIARIO", ftString, 1, "Beneficiário", false},
          {&cdsSoliSupriDSOBSSOLISUP, "DSOBSSOLISUP", ftString, 2000, {}, false},
          {&cdsSoliSupriNRPROPOSFAS, "NRPROPOSFAS", ftString, 20, {}, false},
          {&cdsSoliSupriNMRAZSOCFORN, "NMRAZSOCFORN", ftString, 40, {}, false},
          {&cdsSoliSupriNRINSJURFORN, "NRINSJURFORN", ftString, 20, {}, false},
          {&cdsSoliSupriNMRAZSOCCLIE, "NMRAZSOCCLIE", ftString, 50, {}, false},
          {&cdsSoliSupriNRINSJURCLIE, "NRINSJURCLIE", ftString, 20, {}, false},
          {&cdsSoliSupriIDTPIJURFORN, "IDTPIJURFORN", ftString, 1, {}, false},
          {&cdsSoliSupriIDREEMBSOLISUPR, "IDREEMBSOLISUPR", ftString, 1, {}, false},
          {&cdsSoliSupriIDTPRECSOLISUPR, "IDTPRECSOLISUPR", ftString, 1, {}, false},
          {&cdsSoliSupriDTCONCPRESTCONT, "DTCONCPRESTCONT", ftDateTime, 0, {}, false},
          {&cdsSoliSupriDTLIBESOLISUPRI, "DTLIBESOLISUPRI", ftDateTime, 0, "Dt. Liberação", false},
          {&cdsSoliSupriINFOSOLISUPRI, "INFOSOLISUPRI", ftString, 50, {}, false},
      });

  // The lines and their working copy share the eleven item fields; the copy adds the server's
  // reimbursement flag, which only it declares.
  // The lines and their working copy share the eleven item fields; the copy adds the server's
  // reimbursement flag, which only it declares.
  const auto declareItemFields = [](TClientDataSet& set, std::array<TField**, 11> m) {
    // Each slot of m belongs to the column on its line. All slots have the same type, so two
    // addresses swapped in a call would compile and silently tie the members to the wrong columns.
    rqm::declareFields(set, {
                                {m[0], "SGUNIDADE", ftString, 10, "Un."},
                                {m[1], "CDFILISOLI", ftString, 4},
                                {m[2], "NRSOLISUPRI", ftString, 10},
                                {m[3], "CDPRODSOLISUP", ftString, 10, "Código"},
                                {m[4], "CDARVPROD", ftString, 20},
                                {m[5], "NMPRODUTO", ftString, 50, "Nome"},
                                {m[6], "QTPRODSOLISUP", ftFloat, 0, "Quantidade"},
                                {m[7], "NMFORNSOLISUP", ftString, 50, "Fornecedor"},
                                {m[8], "VRLIMITESOLISUP", ftFloat, 0, "Valor Limite"},
                                {m[9], "VRITEMSOLISUP", ftFloat, 0, "Valor Item"},
                                {m[10], "VRTOTAL", ftFloat, 0, "Total"},
                            });
  };
  cdsItens = CreateDataSet(QStringLiteral("cdsItens"));
  declareItemFields(
      *cdsItens,
      {&cdsItensSGUNIDADE, &cdsItensCDFILISOLI, &cdsItensNRSOLISUPRI, &cdsItensCDPRODSOLISUP,
       &cdsItensCDARVPROD, &cdsItensNMPRODUTO, &cdsItensQTPRODSOLISUP, &cdsItensNMFORNSOLISUP,
       &cdsItensVRLIMITESOLISUP, &cdsItensVRITEMSOLISUP, &cdsItensVRTOTAL});
  cdsItensJCad = CreateDataSet(QStringLiteral("cdsItensJCad"));
  // Empty braces make all eleven slots null, so the copy's fields have no members and code has to
  // ask for them by name.
  declareItemFields(*cdsItensJCad, {});
  // This second call adds a twelfth field to the shared eleven.
  rqm::declareFields(*cdsItensJCad,
                     {{nullptr, "IDREEMBVRPROD", ftString, 1, "Presta Conta", true, {}, true}});

  // A client record set like the others, in spite of its name: it is not one of the TADOIBQuery
  // lookups, so All() does not list it and its data source is created below.
  qryProposta = CreateDataSet(QStringLiteral("qryProposta"));
  rqm::declareFields(*qryProposta,
                     {
                         {nullptr, "NRPROPOSFAS", ftString, 20, "Número Proposta"},
                         {nullptr, "NRVERPROPFAS", ftString, 2, "Versão", true, "99;0; "},
                         {nullptr, "CDTIPOSERV", ftString, 3, "Código Serviço", false},
                         {&qryPropostaNMTIPOSERV, "NMTIPOSERV", ftString, 80, "Serviço"},
                         {nullptr, "NRSERVPROP", ftString, 3, "Número Serviço"},
                     });

  dtsItens = CreateDataSource(QStringLiteral("dtsItens"), cdsItens);
  dtsProposta = CreateDataSource(QStringLiteral("dtsProposta"), qryProposta);
  // These sources, and the queries after them, already exist as members of TSoliSupriQueries, so
  // they are only exposed, while the two sources above are created here.
  for (TDataSource* lookup :
       {&dtsFilial, &dtsCentCust, &dtsTipo, &dtsFornecedor, &dtsCliente, &dtsInsereItens})
    Expose(*lookup);
  for (TADOIBQuery* query : All())
    Expose(query->Query);

  Bind(cdsSoliSupriIDSITUSOLISUP->OnGetText, &TfrmSoliSupri::cdsSoliSupriIDSITUSOLISUPGetText);
  Bind(cdsSoliSupriIDSITUSOLISUP->OnSetText, &TfrmSoliSupri::cdsSoliSupriIDSITUSOLISUPSetText);
  // The shared handlers work on Sender alone, which lets one pair serve all three flags.
  for (TField* flag :
       {cdsSoliSupriIDACERTOSOLISUP, cdsSoliSupriIDFATURASOLISUP, cdsSoliSupriIDREEMBSOLISUPR}) {
    Bind(flag->OnGetText, &TfrmSoliSupri::SimNaoGetText);
    Bind(flag->OnSetText, &TfrmSoliSupri::SimNaoSetText);
  }
  // These two get no OnSetText, since their text is derived from other fields and an entered one
  // would have no single place to go.
  Bind(cdsSoliSupriSOLICITANTE->OnGetText, &TfrmSoliSupri::cdsSoliSupriSOLICITANTEGetText);
  Bind(cdsSoliSupriBENEFICIARIO->OnGetText, &TfrmSoliSupri::cdsSoliSupriBENEFICIARIOGetText);
}

// AsString gives the stored code and not this text, which is why comparisons elsewhere can test
// for P or L whatever Msg returns.
void TfrmSoliSupri::cdsSoliSupriIDSITUSOLISUPGetText(TField& Sender, QString& Text, bool) {
  Text = textOfCode(*this, kSituacoes, Sender.AsString());
}

void TfrmSoliSupri::cdsSoliSupriIDSITUSOLISUPSetText(TField& Sender, const QString& Text) {
  codeOfText(*this, kSituacoes, Sender, Text);
}

void TfrmSoliSupri::SimNaoGetText(TField& Sender, QString& Text, bool) {
  Text = textOfCode(*this, kSimNao, Sender.AsString());
}

void TfrmSoliSupri::SimNaoSetText(TField& Sender, const QString& Text) {
  codeOfText(*this, kSimNao, Sender, Text);
}

void TfrmSoliSupri::cdsSoliSupriSOLICITANTEGetText(TField&, QString& Text, bool) {
  const QDateTime date = cdsSoliSupriDTSOLISUPRI->AsDateTime();
  const QString operatorName = cdsSoliSupriNMOPERSOLI->AsString();
  // Without a valid date, or with no request, the text is the operator's name alone, with no
  // weekday or blanks in front of it.
  if (!date.isValid() || cdsSoliSupri->IsEmpty()) {
    Text = operatorName;
    return;
  }
  const QString separator(dateSeparator());
  // With a slash this is dd/MM/yy, so 5 March 2024 gives 05/03/24. The full text is the first
  // three letters of the weekday name, the date and the operator's name, divided by single blanks.
  const QString pattern = QStringLiteral("dd%1MM%1yy").arg(separator);
  Text = Consiste::NomeSemana(date).left(3) + QLatin1Char(' ') + date.date().toString(pattern) +
         QLatin1Char(' ') + operatorName;
}

void TfrmSoliSupri::cdsSoliSupriBENEFICIARIOGetText(TField&, QString& Text, bool) {
  // The field's own value is not read: the text follows NMFANTFORN, so a change there shows here
  // without BENEFICIARIO being written.
  Text = cdsSoliSupri->IsEmpty() ? QString() : cdsSoliSupriNMFANTFORN->AsString();
}
