// The screen's layout: every control with its parent, cell, caption, field and state as built,
// then the handler bound to each event.
#include "screen/TfrmSoliSupri.h"

namespace {
// Shared hint of all seven search buttons; changing it here changes it for the header and the
// additional-data page alike.
const QString kPesquisar = QStringLiteral("Pesquisar");
}

// The constructor runs this after declareRecords and before bindHandlers, which reaches through
// the control pointers. A container is declared ahead of the controls placed in it. At takes row
// and column, with an optional row span and column span after them. dtsPadrao gets its data set
// only after this method, so the boxes bound here have no record behind them yet.
void TfrmSoliSupri::declareLayout() {
  using namespace rqm::layout;
  SetCaption(QStringLiteral("Solicitação de Suprimento"));
  lblCodTela->SetCaption(QStringLiteral("RQM00500"));

  // Tool bar and menus.
  Declare(sbtFiltro, "sbtFiltro", panMenu, At{0, 11}, Glyph{"filtro", 2}, Hint{"Filtrar"});
  Declare(imgAmarelo, "imgAmarelo", panMenu, At{0, 12}, Size{17, 17}, Hidden);
  Declare(imgVerde, "imgVerde", panMenu, At{0, 13}, Size{17, 17}, Hidden);
  Declare(imgCinza, "imgCinza", panMenu, At{0, 14}, Size{17, 17}, Hidden);
  Declare(imgAzul, "imgAzul", panMenu, At{0, 15}, Size{17, 17}, Hidden);
  Declare(mnuDadosAdic, "mnuDadosAdic", mnuOperacao, Label{"&Dados Adicionais"}, Position{2});
  Declare(mnuFiltro, "mnuFiltro", mnuManutencao, Label{"&Filtro"}, ShortCut{"Ctrl+L"}, Position{7});
  // A caption of a single dash is the VCL convention for a separator. Position 8 puts it right
  // after the filter entry at 7.
  Declare(N1, "N1", mnuManutencao, Label{"-"}, Position{8});
  // The action has no parent because it takes no place on the screen; it is reached through its
  // OnExecute event.
  Declare(ActionDeleta, "ActionDeleta", nullptr);
  ActionDeleta->Caption = QStringLiteral("ActionDeleta");

  // List page.
  TColumn& situacao = dbgPadrao->AddColumn(QStringLiteral("IDSITUSOLISUP"), QStringLiteral("4"));
  // With the symbol character set the "4" given as title stands for a glyph and not for a digit.
  // The column is 20 wide, too narrow for a title in words.
  situacao.Title.Font.Charset = TFontCharset::SYMBOL_CHARSET;
  situacao.Width = 20;
  // The composed columns are one character wide as fields; their widths are the texts'.
  columns(*dbgPadrao, {{"CDFILISOLI", "Filial", false, 45},
                       {"SOLICITANTE", "Solicitante", false, 230},
                       {"NMTIPOSUPRI", "Tipo", false, 200},
                       {"BENEFICIARIO", "Beneficiário", false, 200},
                       {"VRAPROVADOSUP", "Valor", false, 90},
                       {"DTLIBESOLISUPRI", "Dt. Liberação", false, 135},
                       {"DTCONCPRESTCONT", "Dt. Conclusão", false, 135}});

  // Form page, header: four rows of code, search and name on the left; four rows on the right;
  // then the groups. The entry order runs down the left column and the right one, then through
  // the groups, the lines, the observations and the additional data.
  Declare(panCabecalho, "panCabecalho", tshFormulario, TAlign::alTop);
  Declare(Label1, "Label1", panCabecalho, At{0, 0}, Label{"Filial Solicitada"}, Bold);
  Declare(dbeCdFiliSolicitada, "dbeCdFiliSolicitada", panCabecalho, TabOrder{0}, At{0, 1},
          Field{dtsPadrao, "CDFILAPROVSOLI"}, Color{clInfoBk});
  // Both branch searches read from dtsFilial, so a change to that source reaches the two of them.
  // Associate ties the button to the code box it serves, and the last text of Search is the
  // message for an empty list.
  Declare(BtnPesqFilSolicitada, "BtnPesqFilSolicitada", panCabecalho, At{0, 2}, Source{&dtsFilial},
          Hint{kPesquisar}, Associate{dbeCdFiliSolicitada},
          Search{"Filial", "Não há filial cadastrada."});
  Declare(dbeNmFiliSolicitada, "dbeNmFiliSolicitada", panCabecalho, At{0, 3},
          Field{dtsPadrao, "NMFILAPROVSOLI"}, Color{clBtnFace}, Disabled);
  Declare(lblFiliSolicitante, "lblFiliSolicitante", panCabecalho, At{1, 0},
          Label{"Filial Solicitante"}, Bold);
  // This is the unlocked look. FormCreate disables the label, this box and its button, and turns
  // the box to clBtnFace, when Ambiente::ModuFili() is true.
  Declare(dbeCdFiliSolicitante, "dbeCdFiliSolicitante", panCabecalho, TabOrder{1}, At{1, 1},
          Field{dtsPadrao, "CDFILISOLI"}, Color{clInfoBk});
  Declare(BtnPesqFiliSolicitante, "BtnPesqFiliSolicitante", panCabecalho, At{1, 2},
          Source{&dtsFilial}, Hint{kPesquisar}, Associate{dbeCdFiliSolicitante},
          Search{"Filial", "Não há filial cadastrada."});
  Declare(dbeNmFiliSolicitante, "dbeNmFiliSolicitante", panCabecalho, At{1, 3},
          Field{dtsPadrao, "NMFILISOLI"}, Color{clBtnFace}, Disabled);
  Declare(Label3, "Label3", panCabecalho, At{2, 0}, Label{"Centro de Custo"}, Bold);
  Declare(dbeCdCtrCusto, "dbeCdCtrCusto", panCabecalho, TabOrder{2}, At{2, 1},
          Field{dtsPadrao, "CDCENTCUST"}, Color{clWindow});
  Declare(BtnPesqCtroCusto, "BtnPesqCtroCusto", panCabecalho, At{2, 2}, Source{&dtsCentCust},
          Hint{kPesquisar}, Associate{dbeCdCtrCusto},
          Search{"Centro de Custo", "Não há centro de custo cadastrado para filial informada."});
  Declare(dbeNmCtrCusto, "dbeNmCtrCusto", panCabecalho, At{2, 3}, Field{dtsPadrao, "NMCENTCUST"},
          Color{clBtnFace}, Disabled);
  Declare(lblTipo, "lblTipo", panCabecalho, At{3, 0}, Label{"Tipo"}, Bold);
  // The item search and InsereItensPadrao take the supply type from this box's text, not from the
  // record's field, so what stands in the box decides which products they offer.
  Declare(dbeCdTipoSup, "dbeCdTipoSup", panCabecalho, TabOrder{4}, At{3, 1},
          Field{dtsPadrao, "CDTIPOSUPRI"}, Color{clInfoBk});
  Declare(BtnPesqTipoSup, "BtnPesqTipoSup", panCabecalho, At{3, 2}, Source{&dtsTipo},
          Hint{kPesquisar}, Associate{dbeCdTipoSup},
          Search{"Tipo de Suprimento", "Não há tipo de suprimento cadastrado."});
  Declare(dbeNmTipoSup, "dbeNmTipoSup", panCabecalho, At{3, 3}, Field{dtsPadrao, "NMTIPOSUPRI"},
          Color{clBtnFace}, Disabled);

  Declare(lblSolicitacao, "lblSolicitacao", panCabecalho, At{0, 4}, Label{"Solicitação"}, Bold,
          Disabled);
  // The number is shown and not typed. cdsItensBeforePost copies it, with the requesting branch,
  // into each line being inserted, which is what ties the line to its request.
  Declare(dbeNmSol, "dbeNmSol", panCabecalho, At{0, 5}, Field{dtsPadrao, "NRSOLISUPRI"},
          Color{clBtnFace}, Disabled);
  Declare(lblSituacao, "lblSituacao", panCabecalho, At{1, 4}, Label{"Situação"}, Bold, Disabled);
  // The field behind this box steers the screen: cdsSoliSupriAfterScroll passes
  // HabilitaCamposEdicao true only for "P", and cdsItensBeforeDelete refuses to delete lines under
  // "L" or "C".
  Declare(dbeNmSituacao, "dbeNmSituacao", panCabecalho, At{1, 5}, Field{dtsPadrao, "IDSITUSOLISUP"},
          Color{clBtnFace}, Disabled);
  Declare(lblAcerto, "lblAcerto", panCabecalho, At{2, 4}, Label{"Acerto"}, Bold);
  // Tab crosses the columns here: from the cost centre (2) to this box on the right (3), then back
  // to the type on the left (4).
  Declare(dbcAcerto, "dbcAcerto", panCabecalho, TabOrder{3}, At{2, 5},
          Field{dtsPadrao, "IDACERTOSOLISUP"},
          Items{{QStringLiteral("Sim"), QStringLiteral("Não")}}, Color{clWindow});
  // A drop-down list takes no free text, so the operator can only pick one of the two items.
  dbcAcerto->Style = TComboBoxStyle::csDropDownList;
  Declare(lblData, "lblData", panCabecalho, At{3, 4}, Label{"Data"}, Bold);
  // The box holds place 5 in the entry order, but Tab skips a disabled control: while it stays
  // disabled, focus goes from the type (4) to the supplier (6).
  Declare(depOper, "depOper", panCabecalho, TabOrder{5}, At{3, 5}, Field{dtsPadrao, "DTSOLISUPRI"},
          Color{clBtnFace}, Disabled, ReadOnly);

  Declare(grbSolicitante, "grbSolicitante", panCabecalho, At{4, 0, 1, 4}, Label{"Solicitante"},
          Bold, Disabled);
  Declare(lblOperador, "lblOperador", grbSolicitante, At{0, 0}, Label{"Operador"}, Disabled);
  Declare(dbeCdOper, "dbeCdOper", grbSolicitante, At{0, 1}, Field{dtsPadrao, "CDOPERSOLI"},
          Color{clBtnFace}, Disabled, ReadOnly);
  Declare(dbeNmOper, "dbeNmOper", grbSolicitante, At{0, 2}, Field{dtsPadrao, "NMOPERSOLI"},
          Color{clBtnFace}, Disabled);
  Declare(grbBeneficiario, "grbBeneficiario", panCabecalho, At{5, 0, 1, 4}, Label{"Beneficiário"},
          Bold);
  Declare(lblFornBenef, "lblFornBenef", grbBeneficiario, At{0, 0}, Label{"Fornecedor"}, Bold);
  Declare(dbeCdFornecedBene, "dbeCdFornecedBene", grbBeneficiario, TabOrder{6}, At{0, 1},
          Field{dtsPadrao, "NRINSJURFORN"}, Color{clInfoBk});
  Declare(BtnPesqFornecedBene, "BtnPesqFornecedBene", grbBeneficiario, At{0, 2},
          Source{&dtsFornecedor}, Hint{kPesquisar}, Associate{dbeCdFornecedBene},
          Search{"Fornecedor", "Não há fornecedor cadastrado."});
  Declare(dbeNmFornecedBene, "dbeNmFornecedBene", grbBeneficiario, At{0, 3},
          Field{dtsPadrao, "NMFANTFORN"}, Color{clBtnFace}, Disabled);
  // The four numbers are row 4, column 4, two rows, two columns. The group therefore fills rows 4
  // and 5 on the right, beside the requester group in row 4 and the beneficiary group in row 5,
  // which each span columns 0 to 3.
  Declare(grbPeriodUti, "grbPeriodUti", panCabecalho, At{4, 4, 2, 2},
          Label{"Período de Utilização"}, Bold);
  Declare(Label12, "Label12", grbPeriodUti, At{0, 0}, Label{"de"}, Bold);
  Declare(depDeUti, "depDeUti", grbPeriodUti, TabOrder{7}, At{0, 1},
          Field{dtsPadrao, "DTINIUTILIZASUP"}, Color{clWindow});
  Declare(Label13, "Label13", grbPeriodUti, At{1, 0}, Label{"até"}, Bold);
  Declare(depAteUti, "depAteUti", grbPeriodUti, TabOrder{8}, At{1, 1},
          Field{dtsPadrao, "DTFINUTILIZASUP"}, Color{clWindow});

  // Form page, items.
  Declare(panGrid, "panGrid", tshFormulario, TAlign::alClient);
  Declare(dbgItensSol, "dbgItensSol", panGrid, TabOrder{9}, TAlign::alClient, Source{dtsItens},
          Color{clInfoBk});
  // SetOptions replaces the whole set, so every wanted option must be listed. dgEditing is only
  // the starting state: dbgItensSolColEnter switches it on or off for each column entered. dgTabs
  // lets Tab move between cells instead of leaving the grid, and dgConfirmDelete asks before a
  // line is deleted from the grid.
  dbgItensSol->SetOptions(TDBGridOptions(dgEditing) | dgTitles | dgColumnResize | dgColLines |
                          dgRowLines | dgTabs | dgConfirmDelete);
  // The columns flagged true are filled by code, and they are the ones isEntryColumn leaves out. A
  // new column meant for typing must be added there too, or dbgItensSolColEnter turns editing off
  // when it is entered.
  columns(*dbgItensSol, {{"CDARVPROD", "Código"},
                         {"NMPRODUTO", "Nome", true},
                         {"VRLIMITESOLISUP", "Valor Limite", true},
                         {"QTPRODSOLISUP", "Quantidade"},
                         {"VRITEMSOLISUP", "Valor Item"},
                         {"VRTOTAL", "Total", true}});
  // Index 0 is CDARVPROD because it heads the list above; a column put before it would take the
  // button away. The button raises OnEditButtonClick, whose handler returns unless CDARVPROD is
  // the selected field.
  dbgItensSol->Columns(0).ButtonStyle = TColumnButtonStyle::cbsEllipsis;

  // Form page, bottom strip: observations and the total.
  Declare(panRodape, "panRodape", tshFormulario, TAlign::alBottom);
  Declare(panObservacao, "panObservacao", panRodape, TAlign::alTop);
  Declare(Label16, "Label16", panObservacao, At{0, 0}, Label{"Observações"}, Bold);
  Declare(lblValorTotal, "lblValorTotal", panObservacao, At{0, 2}, Label{"Valor Total"}, Bold,
          Disabled);
  // The total shown is the request's own field VRAPROVADOSUP, not a sum taken from the grid. The
  // box is read-only but stays enabled, so it can still receive focus and key presses.
  Declare(dbeVrTotal, "dbeVrTotal", panObservacao, At{0, 3}, Field{dtsPadrao, "VRAPROVADOSUP"},
          Color{clWindow}, ReadOnly);
  Declare(mmoObservacao, "mmoObservacao", panRodape, TabOrder{10}, TAlign::alClient,
          Field{dtsPadrao, "DSOBSSOLISUP"}, MaxLength{2000}, Color{clWindow});

  // Additional-data page.
  Declare(tshDadosAdic, "tshDadosAdic", pgcPadrao, Label{"Dados Adicionais"});
  Declare(panDadosAdic, "panDadosAdic", tshDadosAdic, TAlign::alTop);
  Declare(Label19, "Label19", panDadosAdic, At{0, 0}, Label{"Cliente"}, Bold);
  Declare(dbeCdCliente, "dbeCdCliente", panDadosAdic, TabOrder{11}, At{0, 1},
          Field{dtsPadrao, "NRINSJURCLIE"}, Color{clWindow});
  Declare(BtnPesqCliente, "BtnPesqCliente", panDadosAdic, At{0, 2}, Source{&dtsCliente},
          Hint{kPesquisar}, Associate{dbeCdCliente},
          Search{"Cliente", "Não há cliente cadastrado."});
  Declare(dbeNmCliente, "dbeNmCliente", panDadosAdic, At{0, 3}, Field{dtsPadrao, "NMRAZSOCCLIE"},
          Color{clBtnFace}, Disabled);
  Declare(Label20, "Label20", panDadosAdic, At{1, 0}, Label{"Proposta"}, Bold);
  Declare(dbeCdProposta, "dbeCdProposta", panDadosAdic, TabOrder{12}, At{1, 1},
          Field{dtsPadrao, "NRPROPOSFAS"}, Color{clWindow});
  Declare(BtnPesqProposta, "BtnPesqProposta", panDadosAdic, At{1, 2}, Source{dtsProposta},
          Hint{kPesquisar}, Associate{dbeCdProposta},
          Search{"Proposta", "Não há proposta cadastrada."});
  // No field is bound: pgcPadraoChange writes the text from the proposal it fetches, and clears it
  // when the request has no proposal number.
  Declare(dbeNmProposta, "dbeNmProposta", panDadosAdic, At{1, 3}, Color{clBtnFace}, Disabled);
  Declare(dbrReceber, "dbrReceber", panDadosAdic, TabOrder{13}, At{2, 0, 1, 4},
          Label{"Prefere receber em"}, Bold, Field{dtsPadrao, "IDTPRECSOLISUPR"},
          Items{{QStringLiteral("Depósito"), QStringLiteral("Dinheiro")}, 2});
  // Values pair with the items by position, not by initial: "Depósito" stores P and "Dinheiro"
  // stores D. Reordering one list without the other would swap the meaning of stored requests.
  dbrReceber->SetValues({QStringLiteral("P"), QStringLiteral("D")});

  // Navigator bar.
  dbtNome->SetDataField(QStringLiteral("INFOSOLISUPRI"));
  dbnPadrao->SetShowHint(false);
  // Setting the page from code raises no change event, so pgcPadraoChange does not run here. The
  // first activation moves on to tshFolhaDados.
  pgcPadrao->SetActivePage(tshFormulario);

  sbtImprimir->SetEnabled(false);
  mnuListagem->SetEnabled(false);
  mnuConfigImpressora->SetEnabled(false);
}

// Must follow declareRecords and declareLayout, since it dereferences their data sets, fields and
// controls. It runs before dtsPadrao is given its data set; the constructor then wraps that
// source's OnStateChange itself.
void TfrmSoliSupri::bindHandlers() {
  using F = TfrmSoliSupri;
  // Activation can happen many times; FormActivate uses boCreate to open the filter on the first
  // one only.
  Bind(OnActivate, &F::FormActivate);
  Bind(sbtFiltro->OnClick, &F::sbtFiltroClick);
  Bind(mnuFiltro->OnClick, &F::mnuFiltroClick);
  Bind(mnuDadosAdic->OnClick, &F::mnuDadosAdicClick);
  Bind(ActionDeleta->OnExecute, &F::ActionDeletaExecute);
  // Enter and exit keep boFocoGrid, which cdsItensBeforeDelete reads: under "P", deleting the last
  // remaining line is refused only while the focus is in this panel.
  Bind(panGrid->OnEnter, &F::panGridEnter);
  Bind(panGrid->OnExit, &F::panGridExit);
  Bind(dtsItens->OnStateChange, &F::dtsItensStateChange);
  Bind(dbgPadrao->OnDrawColumnCell, &F::dbgPadraoDrawColumnCell);
  Bind(dbgItensSol->OnDrawColumnCell, &F::dbgItensSolDrawColumnCell);
  Bind(dbgItensSol->OnColEnter, &F::dbgItensSolColEnter);
  // The exit event comes while SelectedIndex still names the column being left, which lets the
  // handler check the product code just typed.
  Bind(dbgItensSol->OnColExit, &F::dbgItensSolColExit);
  Bind(dbgItensSol->OnEditButtonClick, &F::dbgItensSolEditButtonClick);
  // Leaving the grid posts an open line, so the store rules run at that moment; a refusal by
  // refuseAt moves the focus back to the offending cell.
  Bind(dbgItensSol->OnExit, &F::dbgItensSolExit);
  Bind(dbeVrTotal->OnKeyPress, &F::dbeVrTotalKeyPress);

  Bind(dbeCdFiliSolicitada->OnChange, &F::dbeCdFiliSolicitadaChange);
  Bind(dbeCdFiliSolicitada->OnExit, &F::dbeCdFiliSolicitadaExit);
  Bind(dbeCdFiliSolicitada->OnKeyPress, &F::dbeCdFiliSolicitadaKeyPress);
  Bind(dbeCdFiliSolicitante->OnChange, &F::dbeCdFiliSolicitanteChange);
  Bind(dbeCdFiliSolicitante->OnExit, &F::dbeCdFiliSolicitanteExit);
  Bind(dbeCdFiliSolicitante->OnKeyPress, &F::dbeCdFiliSolicitanteKeyPress);
  Bind(dbeCdCtrCusto->OnChange, &F::dbeCdCtrCustoChange);
  Bind(dbeCdCtrCusto->OnExit, &F::dbeCdCtrCustoExit);
  Bind(dbeCdCtrCusto->OnKeyPress, &F::dbeCdCtrCustoKeyPress);
  Bind(dbeCdTipoSup->OnChange, &F::dbeCdTipoSupChange);
  Bind(dbeCdTipoSup->OnExit, &F::dbeCdTipoSupExit);
  Bind(dbeCdTipoSup->OnKeyPress, &F::dbeCdTipoSupKeyPress);
  Bind(dbeCdFornecedBene->OnChange, &F::dbeCdFornecedBeneChange);
  Bind(dbeCdFornecedBene->OnExit, &F::dbeCdFornecedBeneExit);
  Bind(dbeCdFornecedBene->OnKeyPress, &F::dbeCdFornecedBeneKeyPress);
  // The client and proposal boxes get change and exit handlers but no key handler, unlike the code
  // boxes of the header.
  Bind(dbeCdCliente->OnChange, &F::dbeCdClienteChange);
  Bind(dbeCdCliente->OnExit, &F::dbeCdClienteExit);
  Bind(dbeCdProposta->OnChange, &F::dbeCdPropostaChange);
  Bind(dbeCdProposta->OnExit, &F::dbeCdPropostaExit);
  Bind(depDeUti->OnExit, &F::depDeUtiExit);
  Bind(depAteUti->OnExit, &F::depAteUtiExit);

  Bind(BtnPesqFilSolicitada->OnBeforePesq, &F::BtnPesqFilSolicitadaBeforePesq);
  Bind(BtnPesqFilSolicitada->OnAfterPesq, &F::BtnPesqFilSolicitadaAfterPesq);
  Bind(BtnPesqFiliSolicitante->OnBeforePesq, &F::BtnPesqFiliSolicitanteBeforePesq);
  Bind(BtnPesqFiliSolicitante->OnAfterPesq, &F::BtnPesqFiliSolicitanteAfterPesq);
  Bind(BtnPesqCtroCusto->OnBeforePesq, &F::BtnPesqCtroCustoBeforePesq);
  Bind(BtnPesqCtroCusto->OnAfterPesq, &F::BtnPesqCtroCustoAfterPesq);
  Bind(BtnPesqTipoSup->OnBeforePesq, &F::BtnPesqTipoSupBeforePesq);
  Bind(BtnPesqTipoSup->OnAfterPesq, &F::BtnPesqTipoSupAfterPesq);
  Bind(BtnPesqFornecedBene->OnBeforePesq, &F::BtnPesqFornecedBeneBeforePesq);
  Bind(BtnPesqFornecedBene->OnAfterPesq, &F::BtnPesqFornecedBeneAfterPesq);
  Bind(BtnPesqCliente->OnBeforePesq, &F::BtnPesqClienteBeforePesq);
  Bind(BtnPesqCliente->OnAfterPesq, &F::BtnPesqClienteAfterPesq);
  Bind(BtnPesqProposta->OnBeforePesq, &F::BtnPesqPropostaBeforePesq);
  Bind(BtnPesqProposta->OnAfterPesq, &F::BtnPesqPropostaAfterPesq);

  Bind(cdsSoliSupri->BeforeInsert, &F::cdsSoliSupriBeforeInsert);
  Bind(cdsSoliSupri->AfterInsert, &F::cdsSoliSupriAfterInsert);
  Bind(cdsSoliSupri->OnNewRecord, &F::cdsSoliSupriNewRecord);
  Bind(cdsSoliSupri->BeforeEdit, &F::cdsSoliSupriBeforeEdit);
  Bind(cdsSoliSupri->BeforePost, &F::cdsSoliSupriBeforePost);
  Bind(cdsSoliSupri->AfterDelete, &F::cdsSoliSupriAfterDelete);
  // Each move to another request reloads cdsItens through Remote.getItens and resets the enabling
  // for that request's situation.
  Bind(cdsSoliSupri->AfterScroll, &F::cdsSoliSupriAfterScroll);

  // The working copy runs the same item handlers as the lines themselves.
  for (TClientDataSet* lines : {cdsItens, cdsItensJCad}) {
    // Unless the request itself is being inserted, this checks status and access first. It then
    // refreshes the working copy, so the duplicate search compares with the lines as they stood
    // before the new one.
    Bind(lines->BeforeInsert, &F::cdsItensBeforeInsert);
    // Also records the line's code and product as they were, which cdsItensBeforePost needs to
    // tell whether the product must be checked and the limit read again.
    Bind(lines->BeforeEdit, &F::cdsItensBeforeEdit);
    // InsereItensPadrao takes this handler off cdsItens while it adds the default lines and puts
    // it back afterwards.
    Bind(lines->BeforePost, &F::cdsItensBeforePost);
    Bind(lines->AfterDelete, &F::cdsItensAfterDelete);
    // The handler finds its data set through the field that changed, so each set computes its own
    // total: quantity 4 at 2.5 gives VRTOTAL 10. It writes only during an insert or edit.
    Bind(lines->FieldByName(QStringLiteral("QTPRODSOLISUP"))->OnChange,
         &F::cdsItensQTPRODSOLISUPChange);
    Bind(lines->FieldByName(QStringLiteral("VRITEMSOLISUP"))->OnChange,
         &F::cdsItensVRITEMSOLISUPChange);
  }
  // The proposals carry the lines' before-edit and before-post handlers as well. Nothing edits
  // them; raised by them, the handlers still work on cdsItens.
  Bind(qryProposta->BeforeEdit, &F::cdsItensBeforeEdit);
  Bind(qryProposta->BeforePost, &F::cdsItensBeforePost);
  // Bound to the lines alone, so the delete rules do not apply to the working copy. A refusal here
  // stops the deletion before cdsItensAfterDelete could send it.
  Bind(cdsItens->BeforeDelete, &F::cdsItensBeforeDelete);
  Bind(cdsItens->AfterScroll, &F::cdsItensAfterScroll);
}
