/*
 * Builds a modal filter dialog and keeps its criteria as "name=value" lines in Opcoes. Saving
 * passes the whole list to an OptionSetStore, keyed by operator code, screen code and a name;
 * loading replaces the whole list with a stored one. Neither reads or writes the criteria
 * controls, so a derived dialog fills Opcoes before the base save and reads it back after the base
 * load. EAbort leaves both commands early, which also skips the code an override has after its
 * base call.
 */
#include "host/forms/TfrmFiltroPadrao.h"

#include "host/data/Exceptions.h"
#include "host/forms/HostContext.h"
#include "host/forms/OptionSetStore.h"
#include "host/forms/UserInterfacePort.h"

TfrmFiltroPadrao::TfrmFiltroPadrao(QString name) : TForm(std::move(name)) {
  using namespace rqm::layout;
  FormStyle = TFormStyle::fsDialog;

  Declare(panMenu, "panMenu", nullptr, TAlign::alTop);
  Declare(btfSaveOpc, "btfSaveOpc", panMenu, At{0, 0}, Glyph{"salvar"}, Hint{"Salvar opções"});
  Declare(btfLoadOpc, "btfLoadOpc", panMenu, At{0, 1}, Glyph{"carregar"}, Hint{"Carregar opções"});
  Declare(lblCodTela, "lblCodTela", panMenu, At{0, 2});
  Declare(grbFiltroPadrao, "grbFiltroPadrao", nullptr, TAlign::alClient);
  Declare(panBotoes, "panBotoes", nullptr, TAlign::alBottom);
  Declare(sbtConfirma, "sbtConfirma", panBotoes, At{0, 0}, Label{"&Confirmar"}, Glyph{"confirmar"});
  Declare(sbtCancela, "sbtCancela", panBotoes, At{0, 1}, Label{"C&ancelar"}, Glyph{"cancelar"});
  // Cancelling closes through the button's ModalResult, while confirming gets its result in
  // sbtConfirmaClick, so an override can check the criteria and keep the dialog open by not
  // calling the base.
  sbtCancela->ModalResult = mrCancel;
  sbtConfirma->Default = true;
  sbtCancela->Cancel = true;

  Declare(msgPadrao, "msgPadrao", nullptr);
  Declare(ppmOpcoes, "ppmOpcoes", nullptr);
  Declare(ppmSalvarOpcoes, "ppmSalvarOpcoes", ppmOpcoes, Label{"&Salvar opções"});
  Declare(ppmCarregarOpcoes, "ppmCarregarOpcoes", ppmOpcoes, Label{"&Carregar opções"});
  Declare(PopupMenu1, "PopupMenu1", nullptr);
  cdsCarregaOpcoes = CreateDataSet(QStringLiteral("cdsCarregaOpcoes"));
  cdsCarregaOpcoes->AddField(QStringLiteral("NMOPCAO"), TFieldType::ftString, 60,
                             QStringLiteral("Opção"));

  Bind(OnCreate, &TfrmFiltroPadrao::FormCreate);
  Bind(OnClose, &TfrmFiltroPadrao::FormClose);
  Bind(sbtConfirma->OnClick, &TfrmFiltroPadrao::sbtConfirmaClick);
  Bind(btfSaveOpc->OnClick, &TfrmFiltroPadrao::btfSaveOpcClick);
  Bind(btfLoadOpc->OnClick, &TfrmFiltroPadrao::btfLoadOpcClick);
  ppmSalvarOpcoes->OnClick = [this](TObject*) { btfSaveOpc->Click(); };
  ppmCarregarOpcoes->OnClick = [this](TObject*) { btfLoadOpc->Click(); };
}

QString TfrmFiltroPadrao::Opcao(const QString& name) const {
  // The "=" belongs to the prefix, so "Data" does not match the line "DataFim=5". The match is
  // case-sensitive, and the first matching line wins.
  const QString prefix = name + QLatin1Char('=');
  for (const QString& line : Opcoes)
    if (line.startsWith(prefix)) return line.mid(prefix.size());
  return {};
}

void TfrmFiltroPadrao::SetOpcao(const QString& name, const QString& value) {
  const QString prefix = name + QLatin1Char('=');
  for (QString& line : Opcoes)
    if (line.startsWith(prefix)) {
      // The line is replaced where it stands, which keeps the order of the list and one line per
      // name.
      line = prefix + value;
      return;
    }
  Opcoes.append(prefix + value);
}

void TfrmFiltroPadrao::FormCreate(TObject*) {}

void TfrmFiltroPadrao::FormClose(TObject*, TCloseAction& Action) {
  Action = caHide;
}

void TfrmFiltroPadrao::sbtConfirmaClick(TObject*) {
  SetModalResult(mrOk);
}

void TfrmFiltroPadrao::btfSaveOpcClick(TObject*) {
  rqm::OptionSetStore store;
  const QString operatorCode = rqm::currentOperatorCode();
  const std::optional<QString> name =
      rqm::userInterface().nameOptionSet(ScreenCode(), store.names(operatorCode, ScreenCode()));
  // A name of blanks counts as a cancelled naming.
  if (!name || name->trimmed().isEmpty()) throw EAbort();
  store.save(operatorCode, ScreenCode(), name->trimmed(), Opcoes);
}

void TfrmFiltroPadrao::btfLoadOpcClick(TObject*) {
  rqm::OptionSetStore store;
  const QString operatorCode = rqm::currentOperatorCode();
  const QStringList names = store.names(operatorCode, ScreenCode());
  if (names.isEmpty()) {
    rqm::userInterface().showInformation(QStringLiteral("Não há opções salvas para esta tela."));
    throw EAbort();
  }
  // The set is created on the first load and stays open; later loads empty it, so names from an
  // earlier choice do not pile up.
  if (!cdsCarregaOpcoes->Active()) cdsCarregaOpcoes->CreateDataSet();
  cdsCarregaOpcoes->EmptyDataSet();
  for (const QString& n : names) {
    cdsCarregaOpcoes->Append();
    cdsCarregaOpcoes->FieldByName(QStringLiteral("NMOPCAO"))->SetAsString(n);
    cdsCarregaOpcoes->Post();
  }
  const std::optional<QString> chosen = rqm::userInterface().chooseOptionSet(ScreenCode(), names);
  if (!chosen) throw EAbort();
  const std::optional<QStringList> lines = store.load(operatorCode, ScreenCode(), *chosen);
  // The chosen set can be missing from the store; Opcoes is assigned after this test and so keeps
  // its old lines.
  if (!lines) throw EAbort();
  Opcoes = *lines;
}
