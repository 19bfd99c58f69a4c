#include "host/forms/TfrmPadrao.h"

#include "host/forms/UserInterfacePort.h"

TButtonFlat* TfrmPadrao::toolButton(const QString& name, const QString& glyph, const QString& hint,
                                    int column) {
  auto* button = Create<TButtonFlat>(name, static_cast<TWinControl*>(panMenu));
  button->SetGlyph(glyph);
  button->SetHint(hint);
  button->SetCell(0, column);
  return button;
}

TMenuItem* TfrmPadrao::menuEntry(TMenuItem* parent, const QString& name, const QString& caption,
                                 const QString& shortCut) {
  auto* item = Create<TMenuItem>(name, parent);
  item->SetCaption(caption);
  item->SetShortCut(shortCut);
  return item;
}

TfrmPadrao::TfrmPadrao(QString name) : TForm(std::move(name)) {
  FormStyle = TFormStyle::fsMDIChild;
  dtsPadrao = CreateDataSource(QStringLiteral("dtsPadrao"));

  panMenu = Create<TPanel>(QStringLiteral("panMenu"));
  panMenu->SetAlign(TAlign::alTop);
  sbtIncluir = toolButton(QStringLiteral("sbtIncluir"), QStringLiteral("incluir"),
                          QStringLiteral("Incluir"), 0);
  sbtAlterar = toolButton(QStringLiteral("sbtAlterar"), QStringLiteral("alterar"),
                          QStringLiteral("Alterar"), 1);
  sbtExcluir = toolButton(QStringLiteral("sbtExcluir"), QStringLiteral("excluir"),
                          QStringLiteral("Excluir"), 2);
  sbtConfirmar = toolButton(QStringLiteral("sbtConfirmar"), QStringLiteral("confirmar"),
                            QStringLiteral("Confirmar"), 3);
  sbtCancelar = toolButton(QStringLiteral("sbtCancelar"), QStringLiteral("cancelar"),
                           QStringLiteral("Cancelar"), 4);
  sbtVerificar = toolButton(QStringLiteral("sbtVerificar"), QStringLiteral("verificar"),
                            QStringLiteral("Atualizar"), 5);
  btnEmail = toolButton(QStringLiteral("btnEmail"), QStringLiteral("email"),
                        QStringLiteral("Enviar e-mail"), 6);
  sbtImprimir = toolButton(QStringLiteral("sbtImprimir"), QStringLiteral("imprimir"),
                           QStringLiteral("Imprimir"), 7);
  sbtAjuda =
      toolButton(QStringLiteral("sbtAjuda"), QStringLiteral("ajuda"), QStringLiteral("Ajuda"), 8);
  sbtFechar = toolButton(QStringLiteral("sbtFechar"), QStringLiteral("fechar"),
                         QStringLiteral("Fechar"), 9);
  lblCodTela = Create<TLabel>(QStringLiteral("lblCodTela"), static_cast<TWinControl*>(panMenu));
  lblCodTela->SetCell(0, 10);

  pgcPadrao = Create<TPageControl>(QStringLiteral("pgcPadrao"));
  pgcPadrao->SetAlign(TAlign::alClient);
  tshFolhaDados =
      Create<TTabSheet>(QStringLiteral("tshFolhaDados"), static_cast<TWinControl*>(pgcPadrao));
  tshFolhaDados->SetCaption(QStringLiteral("Folha de Dados"));
  dbgPadrao =
      Create<TDBGrid>(QStringLiteral("dbgPadrao"), static_cast<TWinControl*>(tshFolhaDados));
  dbgPadrao->SetAlign(TAlign::alClient);
  dbgPadrao->SetDataSource(dtsPadrao);
  dbgPadrao->SetOptions(dbgPadrao->Options() & ~TDBGridOptions(dgEditing));
  tshFormulario =
      Create<TTabSheet>(QStringLiteral("tshFormulario"), static_cast<TWinControl*>(pgcPadrao));
  tshFormulario->SetCaption(QStringLiteral("Formulário"));
  pgcPadrao->SetActivePage(tshFormulario);

  panNavigator = Create<TPanel>(QStringLiteral("panNavigator"));
  panNavigator->SetAlign(TAlign::alBottom);
  dbtNome = Create<TDBText>(QStringLiteral("dbtNome"), static_cast<TWinControl*>(panNavigator));
  dbtNome->SetCell(0, 0);
  dbtNome->SetDataSource(dtsPadrao);
  dbnPadrao =
      Create<TDBNavigator>(QStringLiteral("dbnPadrao"), static_cast<TWinControl*>(panNavigator));
  dbnPadrao->SetCell(0, 1);
  dbnPadrao->SetDataSource(dtsPadrao);
  dbnPadrao->VisibleButtons = {nbFirst, nbPrior, nbNext, nbLast};

  mnuMenu = Create<TMainMenu>(QStringLiteral("mnuMenu"));
  SetMenu(mnuMenu);
  mnuOperacao =
      menuEntry(&mnuMenu->Items(), QStringLiteral("mnuOperacao"), QStringLiteral("&Operação"));
  mnuFolhaDados =
      menuEntry(mnuOperacao, QStringLiteral("mnuFolhaDados"), QStringLiteral("&Folha de Dados"));
  mnuFormulario =
      menuEntry(mnuOperacao, QStringLiteral("mnuFormulario"), QStringLiteral("F&ormulário"));
  mnuListagem = menuEntry(mnuOperacao, QStringLiteral("mnuListagem"), QStringLiteral("&Listagem"));
  mnuConfigImpressora = menuEntry(mnuOperacao, QStringLiteral("mnuConfigImpressora"),
                                  QStringLiteral("&Configurar Impressora"));
  mnuSeparador = menuEntry(mnuOperacao, QStringLiteral("mnuSeparador"), QStringLiteral("-"));
  mnuSair = menuEntry(mnuOperacao, QStringLiteral("mnuSair"), QStringLiteral("&Fechar"));
  mnuManutencao =
      menuEntry(&mnuMenu->Items(), QStringLiteral("mnuManutencao"), QStringLiteral("&Manutenção"));
  mnuIncluir = menuEntry(mnuManutencao, QStringLiteral("mnuIncluir"), QStringLiteral("&Incluir"),
                         QStringLiteral("Ctrl+I"));
  mnuAlterar = menuEntry(mnuManutencao, QStringLiteral("mnuAlterar"), QStringLiteral("&Alterar"),
                         QStringLiteral("Ctrl+A"));
  mnuExcluir = menuEntry(mnuManutencao, QStringLiteral("mnuExcluir"), QStringLiteral("&Excluir"),
                         QStringLiteral("Ctrl+Del"));
  mnuConfirmar = menuEntry(mnuManutencao, QStringLiteral("mnuConfirmar"),
                           QStringLiteral("C&onfirmar"), QStringLiteral("Ctrl+G"));
  mnuCancelar = menuEntry(mnuManutencao, QStringLiteral("mnuCancelar"), QStringLiteral("&Cancelar"),
                          QStringLiteral("Ctrl+Z"));
  mnuVerificar = menuEntry(mnuManutencao, QStringLiteral("mnuVerificar"),
                           QStringLiteral("A&tualizar"), QStringLiteral("F5"));
  mnuEmail = menuEntry(mnuManutencao, QStringLiteral("mnuEmail"), QStringLiteral("Enviar &e-mail"),
                       QStringLiteral("Ctrl+M"));

  prdImprimir = Create<TPrintDialog>(QStringLiteral("prdImprimir"));
  psdConfigurar = Create<TPrinterSetupDialog>(QStringLiteral("psdConfigurar"));
  pmnNavegar = Create<TPopupMenu>(QStringLiteral("pmnNavegar"));
  const std::pair<const char*, TNavigateBtn> moves[] = {
      {"Primeiro", nbFirst}, {"Anterior", nbPrior}, {"Próximo", nbNext}, {"Último", nbLast}};
  int index = 0;
  for (const auto& [caption, button] : moves) {
    TMenuItem* item = menuEntry(&pmnNavegar->Items(), QStringLiteral("pmnNavegar%1").arg(++index),
                                QString::fromUtf8(caption));
    item->OnClick = [this, b = button](TObject*) { dbnPadrao->BtnClick(b); };
  }

  msgPadrao = Create<TMessages>(QStringLiteral("msgPadrao"));
  msgMensagensPadroes = Create<TMessages>(QStringLiteral("msgMensagensPadroes"));
  msgMensagensPadroes->Messages = {
      QStringLiteral("Excl|Confirma a exclusão do registro?"),
      QStringLiteral("Canc|Confirma o cancelamento das alterações?"),
      QStringLiteral("Ajuda|Não há ajuda disponível para esta tela."),
  };

  // Handlers bound by name: the screen's overrides run.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  sbtIncluir->OnClick = [this](TObject* s) { sbtIncluirClick(s); };
  sbtAlterar->OnClick = [this](TObject* s) { sbtAlterarClick(s); };
  sbtExcluir->OnClick = [this](TObject* s) { sbtExcluirClick(s); };
  sbtConfirmar->OnClick = [this](TObject* s) { sbtConfirmarClick(s); };
  sbtCancelar->OnClick = [this](TObject* s) { sbtCancelarClick(s); };
  sbtVerificar->OnClick = [this](TObject* s) { sbtVerificarClick(s); };
  btnEmail->OnClick = [this](TObject* s) { btnEmailClick(s); };
  sbtAjuda->OnClick = [this](TObject* s) { sbtAjudaClick(s); };
  sbtFechar->OnClick = [this](TObject* s) { sbtFecharClick(s); };
  pgcPadrao->OnChange = [this](TObject* s) { pgcPadraoChange(s); };
  dtsPadrao->OnStateChange = [this](TDataSource& s) { dtsPadraoStateChange(&s); };
  // A menu entry does exactly what its button does.
  const std::pair<TMenuItem*, TButtonFlat*> commands[] = {
      {mnuIncluir, sbtIncluir},     {mnuAlterar, sbtAlterar},   {mnuExcluir, sbtExcluir},
      {mnuConfirmar, sbtConfirmar}, {mnuCancelar, sbtCancelar}, {mnuVerificar, sbtVerificar},
      {mnuEmail, btnEmail},         {mnuSair, sbtFechar}};
  for (const auto& [entry, button] : commands)
    entry->OnClick = [b = button](TObject*) { b->Click(); };
  mnuFolhaDados->OnClick = [this](TObject*) {
    pgcPadrao->SetActivePage(tshFolhaDados);
    pgcPadraoChange(pgcPadrao);
  };
  mnuFormulario->OnClick = [this](TObject*) {
    pgcPadrao->SetActivePage(tshFormulario);
    pgcPadraoChange(pgcPadrao);
  };
}

void TfrmPadrao::enableCommand(TMenuItem* entry, TButtonFlat* button, bool enabled) {
  entry->SetEnabled(enabled);
  button->SetEnabled(entry->Enabled());
}

void TfrmPadrao::FormCreate(TObject*) {
  // The base's own versions: a screen's overrides may need what its creation sets up later.
  TfrmPadrao::dtsPadraoStateChange(dtsPadrao);
  TfrmPadrao::pgcPadraoChange(pgcPadrao);
}

void TfrmPadrao::FormClose(TObject*, TCloseAction& Action) {
  Action = caHide;
}

void TfrmPadrao::sbtIncluirClick(TObject*) {
  if (TClientDataSet* set = DataSetPadrao(); set && set->Active()) set->Insert();
}

void TfrmPadrao::sbtAlterarClick(TObject*) {
  if (TClientDataSet* set = DataSetPadrao(); set && set->Active()) set->Edit();
}

void TfrmPadrao::sbtExcluirClick(TObject*) {
  TClientDataSet* set = DataSetPadrao();
  if (!set || !set->Active() || set->IsEmpty()) return;
  if (msgMensagensPadroes->ShowMsg(QStringLiteral("Excl"), mtConfirmation, mbYes | mbNo, 0) !=
      mrYes)
    return;
  set->Delete();
}

void TfrmPadrao::sbtConfirmarClick(TObject*) {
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
  mnuFolhaDados->SetChecked(pgcPadrao->ActivePage() == tshFolhaDados);
  mnuFormulario->SetChecked(pgcPadrao->ActivePage() == tshFormulario);
}

void TfrmPadrao::dtsPadraoStateChange(TDataSource*) {
  const TClientDataSet* set = DataSetPadrao();
  const TDataSetState state = dtsPadrao->State();
  const bool browse = state == TDataSetState::dsBrowse;
  const bool editing = state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
  const bool hasRecord = browse && set && !set->IsEmpty();
  enableCommand(mnuIncluir, sbtIncluir, browse);
  enableCommand(mnuAlterar, sbtAlterar, hasRecord);
  enableCommand(mnuExcluir, sbtExcluir, hasRecord);
  enableCommand(mnuConfirmar, sbtConfirmar, editing);
  enableCommand(mnuCancelar, sbtCancelar, editing);
  enableCommand(mnuVerificar, sbtVerificar, hasRecord);
  enableCommand(mnuEmail, btnEmail, hasRecord);
}
