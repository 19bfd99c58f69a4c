#include "host/forms/TfrmFiltroPadrao.h"

#include "host/data/Exceptions.h"
#include "host/forms/HostContext.h"
#include "host/forms/OptionSetStore.h"
#include "host/forms/UserInterfacePort.h"

TfrmFiltroPadrao::TfrmFiltroPadrao(QString name) : TForm(std::move(name)) {
  FormStyle = TFormStyle::fsDialog;
  panMenu = Create<TPanel>(QStringLiteral("panMenu"));
  panMenu->SetAlign(TAlign::alTop);
  btfSaveOpc =
      Create<TButtonFlat>(QStringLiteral("btfSaveOpc"), static_cast<TWinControl*>(panMenu));
  btfSaveOpc->SetGlyph(QStringLiteral("salvar"));
  btfSaveOpc->SetHint(QStringLiteral("Salvar opções"));
  btfSaveOpc->SetCell(0, 0);
  btfLoadOpc =
      Create<TButtonFlat>(QStringLiteral("btfLoadOpc"), static_cast<TWinControl*>(panMenu));
  btfLoadOpc->SetGlyph(QStringLiteral("carregar"));
  btfLoadOpc->SetHint(QStringLiteral("Carregar opções"));
  btfLoadOpc->SetCell(0, 1);
  lblCodTela = Create<TLabel>(QStringLiteral("lblCodTela"), static_cast<TWinControl*>(panMenu));
  lblCodTela->SetCell(0, 2);

  grbFiltroPadrao = Create<TGroupBox>(QStringLiteral("grbFiltroPadrao"));
  grbFiltroPadrao->SetAlign(TAlign::alClient);

  panBotoes = Create<TPanel>(QStringLiteral("panBotoes"));
  panBotoes->SetAlign(TAlign::alBottom);
  sbtConfirma =
      Create<TButtonFlat>(QStringLiteral("sbtConfirma"), static_cast<TWinControl*>(panBotoes));
  sbtConfirma->SetCaption(QStringLiteral("Confirmar"));
  sbtConfirma->SetGlyph(QStringLiteral("confirmar"));
  sbtConfirma->SetCell(0, 0);
  sbtCancela =
      Create<TButtonFlat>(QStringLiteral("sbtCancela"), static_cast<TWinControl*>(panBotoes));
  sbtCancela->SetCaption(QStringLiteral("Cancelar"));
  sbtCancela->SetGlyph(QStringLiteral("cancelar"));
  sbtCancela->SetCell(0, 1);
  sbtCancela->ModalResult = mrCancel;

  msgPadrao = Create<TMessages>(QStringLiteral("msgPadrao"));
  ppmOpcoes = Create<TPopupMenu>(QStringLiteral("ppmOpcoes"));
  ppmSalvarOpcoes = Create<TMenuItem>(QStringLiteral("ppmSalvarOpcoes"), ppmOpcoes);
  ppmSalvarOpcoes->SetCaption(QStringLiteral("&Salvar opções"));
  ppmCarregarOpcoes = Create<TMenuItem>(QStringLiteral("ppmCarregarOpcoes"), ppmOpcoes);
  ppmCarregarOpcoes->SetCaption(QStringLiteral("&Carregar opções"));
  PopupMenu1 = Create<TPopupMenu>(QStringLiteral("PopupMenu1"));
  cdsCarregaOpcoes = CreateDataSet(QStringLiteral("cdsCarregaOpcoes"));
  cdsCarregaOpcoes->AddField(QStringLiteral("NMOPCAO"), TFieldType::ftString, 60,
                             QStringLiteral("Opção"));

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  sbtConfirma->OnClick = [this](TObject* s) { sbtConfirmaClick(s); };
  btfSaveOpc->OnClick = [this](TObject* s) { btfSaveOpcClick(s); };
  btfLoadOpc->OnClick = [this](TObject* s) { btfLoadOpcClick(s); };
  ppmSalvarOpcoes->OnClick = [this](TObject*) { btfSaveOpc->Click(); };
  ppmCarregarOpcoes->OnClick = [this](TObject*) { btfLoadOpc->Click(); };
}

QString TfrmFiltroPadrao::Opcao(const QString& name) const {
  const QString prefix = name + QLatin1Char('=');
  for (const QString& line : Opcoes)
    if (line.startsWith(prefix)) return line.mid(prefix.size());
  return {};
}

void TfrmFiltroPadrao::SetOpcao(const QString& name, const QString& value) {
  const QString prefix = name + QLatin1Char('=');
  for (QString& line : Opcoes)
    if (line.startsWith(prefix)) {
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
  if (!lines) throw EAbort();
  Opcoes = *lines;
}
