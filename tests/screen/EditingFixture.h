// Editing requests as an operator does, on the shared harness: ANA signed in, the demo's
// reference data but none of its requests (each test stores the ones it names), the screen open
// on the filter's default criteria.
#pragma once

#include "tests/screen/ScreenSession.h"

namespace rqm::test {

class EditingFixture : public harness::ScreenSession {
 protected:
  TfrmSoliSupri* f = nullptr;

  void SetUp() override {
    ScreenSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* table : {"ITEMSOLISUPRI", "SOLISUPRI", "SEQSOLISUPRI"})
      exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
  }

  void exec(const QString& statement, const QVariantList& values = {}) {
    database().exec(statement, values);
  }
  QVariant scalar(const QString& statement, const QVariantList& values = {}) {
    return database().scalar(statement, values);
  }

  // A request stored behind the screen, raised yesterday, so the filter's default month shows
  // it; requested of branch 0002, approved value 100, observation "obs".
  void addRequest(const QString& branch, const QString& number, const QString& situation,
                  const QString& raiser, const QString& supplier, const QString& type = "001") {
    const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(9, 0));
    const QVariant date = database().dialect() == db::Dialect::Sqlite
                              ? QVariant(yesterday.toString(Qt::ISODate))
                              : QVariant(yesterday);
    exec(QStringLiteral("INSERT INTO SOLISUPRI (CDFILISOLI, NRSOLISUPRI, IDSITUSOLISUP, "
                        "CDOPERSOLI, CDFORNBENEF, CDTIPOSUPRI, DTSOLISUPRI, CDFILAPROVSOLI, "
                        "CDCENTCUST, VRAPROVADOSUP, DSOBSSOLISUP) VALUES (?, ?, ?, ?, ?, ?, ?, "
                        "'0002', NULL, 100, 'obs')"),
         {branch, number, situation, raiser, supplier, type, date});
  }
  void addItem(const QString& branch, const QString& number, const QString& product,
               double quantity, double value) {
    exec(QStringLiteral("INSERT INTO ITEMSOLISUPRI (CDFILISOLI, NRSOLISUPRI, CDPRODSOLISUP, "
                        "QTPRODSOLISUP, NMFORNSOLISUP, VRLIMITESOLISUP, VRITEMSOLISUP, VRTOTAL, "
                        "IDREEMBVRPROD) VALUES (?, ?, ?, ?, 'Fornecedor', 1000, ?, ?, 'N')"),
         {branch, number, product, quantity, value, quantity * value});
  }

  // A request of ANA's of branch 0001 for supplier F0003, with one line of `product`.
  void storeRequest(const QString& number, const QString& situation,
                    const QString& product = QStringLiteral("0000000001"), double quantity = 1) {
    addRequest(QStringLiteral("0001"), number, situation, QStringLiteral("ANA"),
               QStringLiteral("F0003"));
    addItem(QStringLiteral("0001"), number, product, quantity, 10);
  }

  // The screen as ANA opens it, the filter confirmed with its defaults.
  TfrmSoliSupri& open() {
    openAs(QStringLiteral("ANA"));
    environment.nomeOperador = QStringLiteral("Ana Paula Souza");
    applyEnvironment();
    f = screen();
    return *f;
  }

  bool locate(const QString& branch, const QString& number) {
    return f->cdsSoliSupri->Locate({QStringLiteral("CDFILISOLI"), QStringLiteral("NRSOLISUPRI")},
                                   {branch, number}, true);
  }

  // Types into an edit and leaves it, as a Tab would, for a control that checks nothing.
  bool typeAndLeave(TEdit* edit, const QString& text) {
    edit->UserReplaceText(text);
    return leave();
  }
  bool leave() {
    TControl* away = f->pgcPadrao->ActivePage() == f->tshDadosAdic
                         ? static_cast<TControl*>(f->dbrReceber)
                         : static_cast<TControl*>(f->mmoObservacao);
    return away->UserFocus();
  }

  // Incluir, then the header of a request every check accepts (the requested branch comes from
  // the module's parameters). Its type, 005, is open to every operator and has no default lines,
  // so the lines are the test's own.
  void startValidRequest() {
    ASSERT_TRUE(f->sbtIncluir->UserClick());
    ASSERT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsInsert);
    fillValidHeader();
  }
  void fillValidHeader() {
    typeAndLeave(f->dbeCdFiliSolicitante, QStringLiteral("1"));
    typeAndLeave(f->dbeCdTipoSup, QStringLiteral("5"));
    typeAndLeave(f->dbeCdFornecedBene, QStringLiteral("12345678000195"));
  }

  // An item line as the item entry leaves it; the lines' own entry is tested with the items.
  void addLine(const QString& product, const QString& treeCode, double quantity, double value,
               double limit = 1500) {
    TClientDataSet& items = *f->cdsItens;
    items.Append();
    f->cdsItensCDFILISOLI->SetAsString(f->cdsSoliSupriCDFILISOLI->AsString());
    f->cdsItensNRSOLISUPRI->SetAsString(f->cdsSoliSupriNRSOLISUPRI->AsString());
    f->cdsItensCDPRODSOLISUP->SetAsString(product);
    f->cdsItensCDARVPROD->SetAsString(treeCode);
    f->cdsItensNMPRODUTO->SetAsString(QStringLiteral("Produto ") + treeCode);
    f->cdsItensSGUNIDADE->SetAsString(QStringLiteral("UN"));
    f->cdsItensQTPRODSOLISUP->SetAsFloat(quantity);
    f->cdsItensVRLIMITESOLISUP->SetAsFloat(limit);
    f->cdsItensVRITEMSOLISUP->SetAsFloat(value);
    f->cdsItensVRTOTAL->SetAsFloat(quantity * value);
    items.Post();
  }

  int requestsStored() { return scalar(QStringLiteral("SELECT COUNT(*) FROM SOLISUPRI")).toInt(); }
};

}  // namespace rqm::test
