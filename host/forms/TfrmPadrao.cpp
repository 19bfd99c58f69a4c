/*
 * Builds a maintenance form in its constructor and drives it from the state of one data source. A
 * tool-bar button, or the menu entry that presses it, runs a virtual handler, and the record
 * handlers act on the data set behind dtsPadrao. The state change that follows enables or disables
 * the commands and rewrites their disabled hints. Closing goes through FormCloseQuery, which looks
 * for pending changes in the main set and in the sets of the editable grids, then confirms,
 * discards or stays open. DataSetPadrao can be null, so the handlers test it before use.
 */
#include "host/forms/TfrmPadrao.h"

#include <algorithm>

#include "host/forms/UserInterfacePort.h"

TfrmPadrao::TfrmPadrao(QString name) : TForm(std::move(name)) {
  using namespace rqm::layout;
  FormStyle = TFormStyle::fsMDIChild;
  // Created before the controls because the grid, the name text and the navigator are handed this
  // pointer below.
  dtsPadrao = CreateDataSource(QStringLiteral("dtsPadrao"));

  // The member pointers have no initial value, so a parent must be declared before the controls
  // placed in it.
  Declare(panMenu, "panMenu", nullptr, TAlign::alTop);
  Declare(sbtIncluir, "sbtIncluir", panMenu, At{0, 0}, Glyph{"incluir"}, Hint{"Incluir"});
  Declare(sbtAlterar, "sbtAlterar", panMenu, At{0, 1}, Glyph{"alterar"}, Hint{"Alterar"});
  Declare(sbtExcluir, "sbtExcluir", panMenu, At{0, 2}, Glyph{"excluir"}, Hint{"Excluir"});
  Declare(sbtConfirmar, "sbtConfirmar", panMenu, At{0, 3}, Glyph{"confirmar"}, Hint{"Confirmar"});
  Declare(sbtCancelar, "sbtCancelar", panMenu, At{0, 4}, Glyph{"cancelar"}, Hint{"Cancelar"});
  Declare(sbtVerificar, "sbtVerificar", panMenu, At{0, 5}, Glyph{"verificar"}, Hint{"Atualizar"});
  Declare(btnEmail, "btnEmail", panMenu, At{0, 6}, Glyph{"email"}, Hint{"Enviar e-mail"});
  Declare(sbtImprimir, "sbtImprimir", panMenu, At{0, 7}, Glyph{"imprimir"}, Hint{"Imprimir"});
  Declare(sbtAjuda, "sbtAjuda", panMenu, At{0, 8}, Glyph{"ajuda"}, Hint{"Ajuda"});
  Declare(sbtFechar, "sbtFechar", panMenu, At{0, 9}, Glyph{"fechar"}, Hint{"Fechar"});
  Declare(lblCodTela, "lblCodTela", panMenu, At{0, kScreenCodeColumn});

  Declare(pgcPadrao, "pgcPadrao", nullptr, TAlign::alClient);
  Declare(tshFolhaDados, "tshFolhaDados", pgcPadrao, Label{"Folha de Dados"});
  Declare(dbgPadrao, "dbgPadrao", tshFolhaDados, TAlign::alClient, Source{dtsPadrao});
  // The list is read, not edited: its current row shows whole.
  dbgPadrao->SetOptions((dbgPadrao->Options() & ~TDBGridOptions(dgEditing)) | dgRowSelect);
  Declare(tshFormulario, "tshFormulario", pgcPadrao, Label{"Formulário"});
  pgcPadrao->SetActivePage(tshFormulario);

  Declare(panNavigator, "panNavigator", nullptr, TAlign::alBottom);
  Declare(dbtNome, "dbtNome", panNavigator, At{0, 0}, Source{dtsPadrao});
  Declare(dbnPadrao, "dbnPadrao", panNavigator, At{0, 1}, Source{dtsPadrao});
  dbnPadrao->VisibleButtons = {nbFirst, nbPrior, nbNext, nbLast};

  Declare(mnuMenu, "mnuMenu", nullptr);
  SetMenu(mnuMenu);
  TMenuItem* menuBar = &mnuMenu->Items();
  Declare(mnuOperacao, "mnuOperacao", menuBar, Label{"&Operação"});
  Declare(mnuFolhaDados, "mnuFolhaDados", mnuOperacao, Label{"&Folha de Dados"});
  Declare(mnuFormulario, "mnuFormulario", mnuOperacao, Label{"F&ormulário"});
  Declare(mnuListagem, "mnuListagem", mnuOperacao, Label{"&Listagem"});
  Declare(mnuConfigImpressora, "mnuConfigImpressora", mnuOperacao, Label{"&Configurar Impressora"});
  Declare(mnuSeparador, "mnuSeparador", mnuOperacao, Label{"-"});
  Declare(mnuSair, "mnuSair", mnuOperacao, Label{"Fec&har"});
  Declare(mnuManutencao, "mnuManutencao", menuBar, Label{"&Manutenção"});
  Declare(mnuIncluir, "mnuIncluir", mnuManutencao, Label{"&Incluir"}, ShortCut{"Ctrl+I"});
  Declare(mnuAlterar, "mnuAlterar", mnuManutencao, Label{"&Alterar"}, ShortCut{"Ctrl+A"});
  Declare(mnuExcluir, "mnuExcluir", mnuManutencao, Label{"&Excluir"}, ShortCut{"Ctrl+Del"});
  Declare(mnuConfirmar, "mnuConfirmar", mnuManutencao, Label{"C&onfirmar"}, ShortCut{"Ctrl+G"});
  Declare(mnuCancelar, "mnuCancelar", mnuManutencao, Label{"&Cancelar"}, ShortCut{"Ctrl+Z"});
  Declare(mnuVerificar, "mnuVerificar", mnuManutencao, Label{"A&tualizar"}, ShortCut{"F5"});
  Declare(mnuEmail, "mnuEmail", mnuManutencao, Label{"Enviar e-&mail"}, ShortCut{"Ctrl+M"});

  Declare(prdImprimir, "prdImprimir", nullptr);
  Declare(psdConfigurar, "psdConfigurar", nullptr);
  Declare(pmnNavegar, "pmnNavegar", nullptr);
  // These entries are held by the popup menu alone, not by members. They are named pmnNavegar1 to
  // pmnNavegar4 in this order, so a move inserted in the middle renames those after it.
  const std::pair<const char*, TNavigateBtn> moves[] = {
      {"Primeiro", nbFirst}, {"Anterior", nbPrior}, {"Próximo", nbNext}, {"Último", nbLast}};
  int index = 0;
  for (const auto& [caption, button] : moves) {
    TMenuItem* item = nullptr;
    Declare(item, QStringLiteral("pmnNavegar%1").arg(++index), &pmnNavegar->Items(),
            Label{QString::fromUtf8(caption)});
    // The init capture copies the button out of the structured binding, so the handler does not
    // depend on the loop variable. The move goes through the navigator's own BtnClick.
    item->OnClick = [this, b = button](TObject*) { dbnPadrao->BtnClick(b); };
  }

  Declare(msgPadrao, "msgPadrao", nullptr);
  Declare(msgMensagensPadroes, "msgMensagensPadroes", nullptr);
  msgMensagensPadroes->Messages = {
      QStringLiteral("Excl|Confirma a exclusão do registro?"),
      QStringLiteral("Canc|Confirma o cancelamento das alterações?"),
      QStringLiteral("Ajuda|Não há ajuda disponível para esta tela."),
      QStringLiteral("Pend|Há alterações não confirmadas. Confirmá-las antes de fechar?"),
  };

  // Handlers bound by name: the screen's overrides run.
  Bind(OnCreate, &TfrmPadrao::FormCreate);
  Bind(OnClose, &TfrmPadrao::FormClose);
  Bind(OnCloseQuery, &TfrmPadrao::FormCloseQuery);
  Bind(dbgPadrao->OnDblClick, &TfrmPadrao::dbgPadraoDblClick);
  Bind(dbgPadrao->OnKeyPress, &TfrmPadrao::dbgPadraoKeyPress);
  // A lambda instead of Bind, so that the focus moves after the screen's override has run. If the
  // override throws, the focus stays where it was.
  sbtIncluir->OnClick = [this](TObject* sender) {
    sbtIncluirClick(sender);
    focusFirstEntry();
  };
  sbtAlterar->OnClick = [this](TObject* sender) {
    sbtAlterarClick(sender);
    focusFirstEntry();
  };
  Bind(sbtExcluir->OnClick, &TfrmPadrao::sbtExcluirClick);
  Bind(sbtConfirmar->OnClick, &TfrmPadrao::sbtConfirmarClick);
  Bind(sbtCancelar->OnClick, &TfrmPadrao::sbtCancelarClick);
  Bind(sbtVerificar->OnClick, &TfrmPadrao::sbtVerificarClick);
  Bind(btnEmail->OnClick, &TfrmPadrao::btnEmailClick);
  Bind(sbtAjuda->OnClick, &TfrmPadrao::sbtAjudaClick);
  Bind(sbtFechar->OnClick, &TfrmPadrao::sbtFecharClick);
  Bind(pgcPadrao->OnChange, &TfrmPadrao::pgcPadraoChange);
  // The screen's enabling runs first; then what the base knows of why a command is closed.
  dtsPadrao->OnStateChange = [this](TDataSource& sender) {
    dtsPadraoStateChange(&sender);
    explainCommands();
  };
  // A menu entry does exactly what its button does.
  const std::pair<TMenuItem*, TButtonFlat*> commands[] = {
      {mnuIncluir, sbtIncluir},     {mnuAlterar, sbtAlterar},   {mnuExcluir, sbtExcluir},
      {mnuConfirmar, sbtConfirmar}, {mnuCancelar, sbtCancelar}, {mnuVerificar, sbtVerificar},
      {mnuEmail, btnEmail},         {mnuSair, sbtFechar}};
  for (const auto& [entry, button] : commands)
    pressesButton(entry, button);
  mnuFolhaDados->OnClick = [this](TObject*) { choosePage(tshFolhaDados); };
  mnuFormulario->OnClick = [this](TObject*) { choosePage(tshFormulario); };
}

void TfrmPadrao::pressesButton(TMenuItem* entry, TButtonFlat* button) {
  // Pressing the button, rather than calling its handler, gives the entry whatever was bound to
  // the button, such as the focus step of Incluir and Alterar.
  entry->OnClick = [button](TObject*) { button->Click(); };
}

void TfrmPadrao::choosePage(TTabSheet* page) {
  pgcPadrao->SetActivePage(page);
  // Called by hand because SetActivePage raises no OnChange; without it the menu would keep the
  // check on the page just left.
  pgcPadraoChange(pgcPadrao);
  // The focus went out of sight with the page it was on: the first control of the page shown
  // takes it.
  if (TControl* focused = FocusedControl(); focused && focused->Showing()) return;
  // Controls are tried in tab order. SetFocus can still refuse after CanFocus agreed, and then the
  // next control gets its turn.
  for (TControl* control : TabOrderedControls())
    if (control->IsInside(page) && control->CanFocus() && control->SetFocus()) return;
}

void TfrmPadrao::enableCommand(TMenuItem* entry, TButtonFlat* button, bool enabled) {
  entry->SetEnabled(enabled);
  // The button copies the state read back from the entry, not the argument, so the two agree
  // whatever the entry settles on.
  button->SetEnabled(entry->Enabled());
}

void TfrmPadrao::FormCreate(TObject*) {
  // The tool bar's commands are reached by their short cuts and menu entries, not by Tab.
  for (TControl* control : panMenu->Controls())
    if (auto* button = dynamic_cast<TButtonFlat*>(control)) button->TabStop = false;
  // The base's own versions: a screen's overrides may need what its creation sets up later.
  TfrmPadrao::dtsPadraoStateChange(dtsPadrao);
  TfrmPadrao::pgcPadraoChange(pgcPadrao);
  explainCommands();
}

void TfrmPadrao::FormClose(TObject*, TCloseAction& Action) {
  Action = caHide;
}

void TfrmPadrao::FormCloseQuery(TObject*, bool& CanClose) {
  // CanClose is left as the caller passed it, as it is after the answer Não.
  if (!HasPendingChanges()) return;
  const int answer = msgMensagensPadroes->ShowMsg(QStringLiteral("Pend"), mtConfirmation,
                                                  mbYes | mbNo | mbCancel, 0);
  if (answer == mrYes) {
    // A refused confirm shows its message and aborts: the form stays with its changes.
    if (sbtConfirmar->Enabled()) sbtConfirmar->Click();
    // Asked again instead of assumed: a disabled confirm button, or a confirm that leaves changes
    // still counted by ChangeCount, keeps the form open.
    CanClose = !HasPendingChanges();
  } else if (answer == mrNo) {
    DiscardChanges();
  } else {
    // Any answer other than Sim or Não lands here, so a dismissed question cannot lose changes.
    CanClose = false;
  }
}

QList<TClientDataSet*> TfrmPadrao::EditedDataSets() const {
  QList<TClientDataSet*> sets;
  // The main set goes first; DiscardChanges relies on this when it reverses the list.
  if (TClientDataSet* set = DataSetPadrao()) sets.append(set);
  // Grids are found among the form's components, so those a screen adds are covered without
  // registration. A grid without dgEditing, or without a data set, is left out, and two grids on
  // one set add it once.
  for (TComponent* component : Components())
    if (auto* grid = dynamic_cast<TDBGrid*>(component);
        grid && grid != dbgPadrao && grid->Options().testFlag(dgEditing) && grid->DataSet() &&
        !sets.contains(grid->DataSet()))
      sets.append(grid->DataSet());
  return sets;
}

bool TfrmPadrao::HasPendingChanges() const {
  const QList<TClientDataSet*> sets = EditedDataSets();
  return std::any_of(sets.begin(), sets.end(), [](const TClientDataSet* set) {
    const TDataSetState state = set->State();
    // The state alone is not enough: a posted record is back in dsBrowse, yet with a ChangeCount
    // of 1 it is still pending. A closed set never counts.
    return set->Active() && (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert ||
                             set->ChangeCount() > 0);
  });
}

void TfrmPadrao::DiscardChanges() {
  // For a main set M and grid sets A and B the list is M, A, B, and the reversal makes it B, A, M.
  QList<TClientDataSet*> sets = EditedDataSets();
  // The lines before the record they belong to.
  std::reverse(sets.begin(), sets.end());
  for (TClientDataSet* set : sets) {
    if (!set->Active()) continue;
    // The open record is cancelled first, so that ChangeCount below is read with no edit in
    // progress and covers what was already posted.
    if (set->State() == TDataSetState::dsEdit || set->State() == TDataSetState::dsInsert)
      set->Cancel();
    if (set->ChangeCount() > 0) set->CancelUpdates();
  }
  // The handler is called directly, once the sets are all restored, so what it shows comes from
  // the final data. An empty set has no current record to show and is skipped.
  if (TClientDataSet* set = DataSetPadrao();
      set && set->Active() && !set->IsEmpty() && set->AfterScroll)
    set->AfterScroll(*set);
}

void TfrmPadrao::dbgPadraoDblClick(TObject*) {
  const TClientDataSet* set = DataSetPadrao();
  if (!set || !set->Active() || set->IsEmpty()) return;
  // A screen may disable or hide the form page; the list then stays in front, since SetActivePage
  // is a change from code.
  if (!tshFormulario->Enabled() || !tshFormulario->TabVisible()) return;
  choosePage(tshFormulario);
}

void TfrmPadrao::dbgPadraoKeyPress(TObject* Sender, QChar& Key) {
  if (Key != rqm::keys::Enter) return;
  // Key is passed by reference, so clearing it tells the caller that Enter has been used up.
  Key = rqm::keys::None;
  dbgPadraoDblClick(Sender);
}

void TfrmPadrao::focusFirstEntry() {
  const TClientDataSet* set = DataSetPadrao();
  // Incluir or Alterar may have opened nothing, for example when the set is closed or an override
  // declined; the focus then stays put.
  if (!set || (set->State() != TDataSetState::dsEdit && set->State() != TDataSetState::dsInsert))
    return;
  const auto typeable = [](const TControl* control) {
    const auto* edit = dynamic_cast<const TCustomEdit*>(control);
    // A null control gives false here, because dynamic_cast of a null pointer is null, so
    // FocusedControl needs no test of its own.
    return edit && !edit->ReadOnly() && control->Showing() && control->CanFocus();
  };
  if (typeable(FocusedControl())) return;
  for (TControl* control : TabOrderedControls())
    if (typeable(control) && control->SetFocus()) return;
}

void TfrmPadrao::sbtIncluirClick(TObject*) {
  // With no data set, or a closed one, the command does nothing; the same holds for Alterar,
  // Confirmar and Cancelar below.
  if (TClientDataSet* set = DataSetPadrao(); set && set->Active()) set->Insert();
}

void TfrmPadrao::sbtAlterarClick(TObject*) {
  if (TClientDataSet* set = DataSetPadrao(); set && set->Active()) set->Edit();
}

void TfrmPadrao::sbtExcluirClick(TObject*) {
  TClientDataSet* set = DataSetPadrao();
  if (!set || !set->Active() || set->IsEmpty()) return;
  // Only mrYes deletes; a dismissed question counts as Não.
  if (msgMensagensPadroes->ShowMsg(QStringLiteral("Excl"), mtConfirmation, mbYes | mbNo, 0) !=
      mrYes)
    return;
  set->Delete();
}

void TfrmPadrao::sbtConfirmarClick(TObject*) {
  // Post ends the edit in the data set, and the state change it causes closes Confirmar and
  // Cancelar again.
  if (TClientDataSet* set = DataSetPadrao(); set && set->Active()) set->Post();
}

void TfrmPadrao::sbtCancelarClick(TObject*) {
  if (TClientDataSet* set = DataSetPadrao(); set && set->Active()) set->Cancel();
}

void TfrmPadrao::sbtVerificarClick(TObject*) {}

void TfrmPadrao::btnEmailClick(TObject*) {}

void TfrmPadrao::sbtAjudaClick(TObject*) {
  rqm::userInterface().showInformation(msgMensagensPadroes->Msg(QStringLiteral("Ajuda")));
}

void TfrmPadrao::sbtFecharClick(TObject*) {
  Close();
}

void TfrmPadrao::pgcPadraoChange(TObject*) {
  // Both entries are set on each call, so the check leaves one page as it reaches the other.
  mnuFolhaDados->SetChecked(pgcPadrao->ActivePage() == tshFolhaDados);
  mnuFormulario->SetChecked(pgcPadrao->ActivePage() == tshFormulario);
}

void TfrmPadrao::explainCommands() {
  const TClientDataSet* set = DataSetPadrao();
  const TDataSetState state = dtsPadrao->State();
  const bool editing = state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
  const bool empty = !set || !set->Active() || set->IsEmpty();
  const QString finishFirst = QStringLiteral("Confirme ou cancele antes o registro em edição.");
  const QString noRecord = QStringLiteral("Não há registro selecionado.");
  const QString nothingOpen = QStringLiteral("Não há registro em edição.");
  // Editing is tested before emptiness, so a record being inserted into an empty set gets the
  // advice to finish it, not the "no record" text. While browsing a set with records the hint is
  // empty.
  const QString onRecord = editing ? finishFirst : empty ? noRecord : QString();
  // Incluir needs no current record, so an empty set gives it no reason to be closed.
  sbtIncluir->SetDisabledHint(editing ? finishFirst : QString());
  for (TButtonFlat* button : {sbtAlterar, sbtExcluir, sbtVerificar, btnEmail})
    button->SetDisabledHint(onRecord);
  for (TButtonFlat* button : {sbtConfirmar, sbtCancelar})
    button->SetDisabledHint(editing ? QString() : nothingOpen);
}

void TfrmPadrao::dtsPadraoStateChange(TDataSource*) {
  const TClientDataSet* set = DataSetPadrao();
  const TDataSetState state = dtsPadrao->State();
  const bool browse = state == TDataSetState::dsBrowse;
  const bool editing = state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
  // Three cases follow. A closed set disables all these commands; an open set without records
  // leaves Incluir alone enabled; during an edit or insert just Confirmar and Cancelar are
  // enabled, so a second record cannot be started before the first is finished.
  const bool hasRecord = browse && set && !set->IsEmpty();
  enableCommand(mnuIncluir, sbtIncluir, browse);
  enableCommand(mnuAlterar, sbtAlterar, hasRecord);
  enableCommand(mnuExcluir, sbtExcluir, hasRecord);
  enableCommand(mnuConfirmar, sbtConfirmar, editing);
  enableCommand(mnuCancelar, sbtCancelar, editing);
  enableCommand(mnuVerificar, sbtVerificar, hasRecord);
  enableCommand(mnuEmail, btnEmail, hasRecord);
}
