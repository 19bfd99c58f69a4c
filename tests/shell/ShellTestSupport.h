// What the shell's tests share: one QApplication on the offscreen platform, a small
// maintenance form with every kind of control, and helpers to let the desktop's events run.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include "host/forms/TBtnPesquisa.h"
#include "host/forms/TCheckBox.h"
#include "host/forms/TfrmFiltroPadrao.h"
#include "host/forms/TfrmPadrao.h"
#include "host/services/Consiste.h"
#include "tests/forms/ScriptedUiTest.h"

namespace rqm::test {

// Gives tests a Qt application and two forms to drive. qtApplication has to run before the first
// widget is built, and settle goes between an action and the check of what it caused. In
// frmPedido, entries reach the cdsPedido record through dtsPadrao, and leaving the code field
// looks the code up in qryFilial and copies the name back into that record. The menu entry and the
// tool-bar button end in one handler, which counts the presses. frmFiltroTeste is a minimal dialog
// on another base form.
inline QApplication& qtApplication() {
  // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
  // static rather than local.
  static int argc = 1;
  static char name[] = "rqm_shell_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // The platform is read when the application is built, so it must be set before that. A value
    // already in the environment wins, which lets the tests run on a real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is not deleted, so it outlives the tests and plays no part in the order of
    // static destruction.
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Runs the desktop's pending events (queued focus moves, repaints).
inline void settle() {
  // Handling one event can post another, such as a focus move that asks for a repaint, so one pass
  // may not be enough. The three waits last about a millisecond each; anything on a longer timer
  // needs a wait of its own.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(1);
  }
}

// Screenshots go to the build tree (screenshots/), wherever the tests run from.
inline QString screenshotDir() {
  const QString dir = QStringLiteral(RQM_SCREENSHOT_DIR);
  // mkpath also makes missing parents and succeeds when the directory is already there, so
  // repeated calls do no harm.
  QDir().mkpath(dir);
  return dir;
}

// A maintenance form with a code field validated on exit, a search button, a name field, a memo,
// a check box, a radio group, a drop-down list, a date editor, an editable item grid on the form
// page, the list grid and a Ctrl+L menu entry that presses a tool-bar button.
class frmPedido : public TfrmPadrao {
 public:
  // The order of the steps matters: the member pointers hold nothing until CreateDataSet,
  // CreateDataSource or Declare sets them. Datasets come before their data sources, and controls
  // before the properties and handlers that use them.
  frmPedido() : TfrmPadrao(QStringLiteral("frmPedido")) {
    using namespace rqm::layout;
    using enum TFieldType;
    SetCaption(QStringLiteral("Pedidos de teste"));
    lblCodTela->SetCaption(QStringLiteral("TST00001"));
    cdsPedido = CreateDataSet(QStringLiteral("cdsPedido"));
    cdsPedido->AddField(QStringLiteral("CDFILIAL"), ftString, 4, QStringLiteral("Filial"));
    cdsPedido->AddField(QStringLiteral("NMFILIAL"), ftString, 40, QStringLiteral("Nome"));
    cdsPedido->AddField(QStringLiteral("DSOBS"), ftString, 50, QStringLiteral("Observação"));
    cdsPedido->AddField(QStringLiteral("IDURGENTE"), ftString, 1, QStringLiteral("Urgente"));
    cdsPedido->AddField(QStringLiteral("IDRECEBER"), ftString, 1, QStringLiteral("Receber"));
    cdsPedido->AddField(QStringLiteral("IDACERTO"), ftString, 3, QStringLiteral("Acerto"));
    cdsPedido->AddField(QStringLiteral("DTPEDIDO"), ftDateTime, 0, QStringLiteral("Data"));
    // The fields come first, because CreateDataSet builds the empty set from them.
    cdsPedido->CreateDataSet();
    dtsPadrao->SetDataSet(cdsPedido);
    // The column order counts: the tests read the branch name as column 1 of this grid.
    dbgPadrao->AddColumn(QStringLiteral("CDFILIAL"));
    dbgPadrao->AddColumn(QStringLiteral("NMFILIAL"));
    dbgPadrao->AddColumn(QStringLiteral("DSOBS"));

    qryFilial = CreateDataSet(QStringLiteral("qryFilial"));
    qryFilial->AddField(QStringLiteral("CDFILIAL"), ftString, 4, QStringLiteral("Código"));
    qryFilial->AddField(QStringLiteral("NMFILIAL"), ftString, 40, QStringLiteral("Filial"));
    // The tests lean on these two codes: 1 or 2 typed into the code field finds a row here, 9 does
    // not.
    fillRows(*qryFilial, {{"0001", "Matriz"}, {"0002", "Filial Sul"}});
    dtsFilial = CreateDataSource(QStringLiteral("dtsFilial"), qryFilial);

    cdsItens = CreateDataSet(QStringLiteral("cdsItens"));
    cdsItens->AddField(QStringLiteral("CDPRODUTO"), ftString, 7, QStringLiteral("Produto"));
    cdsItens->AddField(QStringLiteral("QTPRODUTO"), ftFloat, 0, QStringLiteral("Quantidade"));
    cdsItens->CreateDataSet();
    dtsItens = CreateDataSource(QStringLiteral("dtsItens"), cdsItens);

    Declare(lblFilial, QStringLiteral("lblFilial"), tshFormulario, At{0, 0},
            Label{QStringLiteral("Filial")}, Bold);
    Declare(dbeCdFilial, QStringLiteral("dbeCdFilial"), tshFormulario, At{0, 1},
            Field{dtsPadrao, QStringLiteral("CDFILIAL")}, Color{clInfoBk});
    Declare(BtnPesqFilial, QStringLiteral("BtnPesqFilial"), tshFormulario, At{0, 2},
            Source{dtsFilial}, Hint{QStringLiteral("Pesquisar")});
    // A person cannot type here; dbeCdFilialExit supplies the name. Being disabled, the field is
    // also no Tab stop, so Tab goes from the search button to the memo.
    Declare(dbeNmFilial, QStringLiteral("dbeNmFilial"), tshFormulario, At{0, 3},
            Field{dtsPadrao, QStringLiteral("NMFILIAL")}, Color{clBtnFace}, Disabled);
    Declare(mmoObs, QStringLiteral("mmoObs"), tshFormulario, At{1, 0, 1, 4},
            Field{dtsPadrao, QStringLiteral("DSOBS")});
    // No Field is given, so the state lives in the control alone and tests compare Checked()
    // rather than a dataset value.
    Declare(chkUrgente, QStringLiteral("chkUrgente"), tshFormulario, At{2, 0, 1, 2},
            Label{QStringLiteral("Urgente")});
    Declare(dbrReceber, QStringLiteral("dbrReceber"), tshFormulario, At{3, 0, 1, 2},
            Field{dtsPadrao, QStringLiteral("IDRECEBER")}, Label{QStringLiteral("Receber em")},
            Items{{QStringLiteral("Depósito"), QStringLiteral("Dinheiro")}, 2});
    // Values pair with the items by position: Depósito stores P and Dinheiro stores D, so choosing
    // index 1 writes D to IDRECEBER.
    dbrReceber->SetValues({QStringLiteral("P"), QStringLiteral("D")});
    Declare(dbcAcerto, QStringLiteral("dbcAcerto"), tshFormulario, At{3, 2},
            Field{dtsPadrao, QStringLiteral("IDACERTO")},
            Items{{QStringLiteral("Sim"), QStringLiteral("Não")}});
    // With this style a person can only pick from the list, not type a text of their own.
    dbcAcerto->Style = TComboBoxStyle::csDropDownList;
    Declare(depData, QStringLiteral("depData"), tshFormulario, At{3, 3},
            Field{dtsPadrao, QStringLiteral("DTPEDIDO")});
    Declare(dbgItens, QStringLiteral("dbgItens"), tshFormulario, At{4, 0, 1, 4}, Source{dtsItens},
            Color{clInfoBk});
    // The ellipsis button reports to the grid's OnEditButtonClick, which is left unset here for a
    // test to fill.
    dbgItens->AddColumn(QStringLiteral("CDPRODUTO")).ButtonStyle = TColumnButtonStyle::cbsEllipsis;
    dbgItens->AddColumn(QStringLiteral("QTPRODUTO"));
    // Without the indicator column CDPRODUTO starts at the grid's left edge; a test clicks at x =
    // 20 to reach it.
    dbgItens->SetOptions(dbgItens->Options() & ~TDBGridOptions(dgIndicator));

    Declare(sbtFiltro, QStringLiteral("sbtFiltro"), panMenu, At{0, 11},
            Glyph{QStringLiteral("filtro"), 2}, Hint{QStringLiteral("Filtrar")});
    Declare(mnuFiltro, QStringLiteral("mnuFiltro"), mnuManutencao, Label{QStringLiteral("Filtro")},
            ShortCut{QStringLiteral("Ctrl+L")});
    BtnPesqFilial->Associate = dbeCdFilial;
    BtnPesqFilial->Title = QStringLiteral("Filial");
    BtnPesqFilial->EmptyError = QStringLiteral("Não há filial cadastrada.");

    Bind(dbeCdFilial->OnKeyPress, &frmPedido::dbeCdFilialKeyPress);
    Bind(dbeCdFilial->OnExit, &frmPedido::dbeCdFilialExit);
    Bind(BtnPesqFilial->OnAfterPesq, &frmPedido::BtnPesqFilialAfterPesq);
    Bind(sbtFiltro->OnClick, &frmPedido::sbtFiltroClick);
    Bind(mnuFiltro->OnClick, &frmPedido::mnuFiltroClick);
  }

  // The key comes by reference, and setting it to None swallows it: typing 1x leaves 1. The
  // editing and leaving keys must pass, or the person could neither correct the code nor move on.
  void dbeCdFilialKeyPress(TObject*, QChar& key) {
    if (!(key.isDigit() || key == rqm::keys::Backspace || key == rqm::keys::Tab ||
          key == rqm::keys::Enter || key == rqm::keys::Escape))
      key = rqm::keys::None;
  }
  void dbeCdFilialExit(TObject*) {
    TField* code = cdsPedido->FieldByName(QStringLiteral("CDFILIAL"));
    const TDataSetState state = cdsPedido->State();
    // An empty code may be left without a lookup, so the field does not trap the focus. Outside
    // edit and insert the record must not be written, so the handler stops there too.
    if (code->AsString().isEmpty() ||
        (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert))
      return;
    // The padded code is stored before the lookup, so a refused 9 stays in the field as 0009.
    code->SetAsString(Consiste::Ajusta(code->AsString(), 4));
    // A failed lookup must not reach the copy below, which would take the name from whichever row
    // is current. A found row becomes the current one: 0001 gives Matriz.
    if (!qryFilial->Locate({QStringLiteral("CDFILIAL")}, {code->AsString()}, false))
      Consiste::MensErro(QStringLiteral("Filial não cadastrada."), true);
    cdsPedido->FieldByName(QStringLiteral("NMFILIAL"))
        ->SetAsString(qryFilial->FieldByName(QStringLiteral("NMFILIAL"))->AsString());
  }
  // Only the code is taken over here; the name follows when dbeCdFilialExit runs.
  void BtnPesqFilialAfterPesq(TObject*) {
    dbeCdFilial->SetText(qryFilial->FieldByName(QStringLiteral("CDFILIAL"))->AsString());
  }
  void sbtFiltroClick(TObject*) {
    // The toggle alone could not tell two presses from none, since the second undoes the first;
    // the counter can.
    ++filterClicks;
    sbtFiltro->SetDown(!sbtFiltro->Down());
  }
  // Going through the button's Click gives the menu, its Ctrl+L and the tool bar one path, so a
  // press counts the same from each.
  void mnuFiltroClick(TObject*) { sbtFiltro->Click(); }

  TClientDataSet* cdsPedido;
  TClientDataSet* qryFilial;
  TDataSource* dtsFilial;
  TClientDataSet* cdsItens;
  TDataSource* dtsItens;
  TLabel* lblFilial;
  TDBEdit* dbeCdFilial;
  TBtnPesquisa* BtnPesqFilial;
  TDBEdit* dbeNmFilial;
  TDBMemo* mmoObs;
  TCheckBox* chkUrgente;
  TDBRadioGroup* dbrReceber;
  TDBComboBox* dbcAcerto;
  TDBDateEditPlus* depData;
  TDBGrid* dbgItens;
  TButtonFlat* sbtFiltro;
  TMenuItem* mnuFiltro;
  int filterClicks = 0;
};

// A filter dialog with one criterion.
class frmFiltroTeste : public TfrmFiltroPadrao {
 public:
  // Only the criterion is added here; the confirm and cancel buttons the tests press are
  // inherited.
  frmFiltroTeste() : TfrmFiltroPadrao(QStringLiteral("frmFiltroTeste")) {
    using namespace rqm::layout;
    SetCaption(QStringLiteral("Filtro"));
    lblCodTela->SetCaption(QStringLiteral("TST00002"));
    Declare(lblTipo, QStringLiteral("lblTipo"), grbFiltroPadrao, At{0, 0},
            Label{QStringLiteral("Tipo")}, Bold);
    Declare(edtTipo, QStringLiteral("edtTipo"), grbFiltroPadrao, At{0, 1}, Color{clInfoBk});
  }
  TLabel* lblTipo;
  TEdit* edtTipo;
};

}  // namespace rqm::test
