// The screen's message catalogue: every key the screen raises or shows, with its text.
#include "screen/TfrmSoliSupri.h"

#include "host/services/Consiste.h"

// Fills msgPadrao with the texts that Msg looks up. It has to run before the first Refuse or
// disabled hint, since both take their words from here.
void TfrmSoliSupri::declareCatalogue() {
  // Each entry is a key, a bar and the text, and no text contains a bar of its own. The assignment
  // replaces the whole list, so entries set earlier do not survive it. Keys are plain strings
  // repeated at their point of use, so a renamed key must be changed there too, in its exact
  // spelling. The Altera_ and Excl_erro_ keys exist for A, L and C, the three situations
  // situationKey answers for; P has none because it closes nothing. A new closing situation needs
  // an entry in both families and a branch in situationKey.
  msgPadrao->Messages = {
      QStringLiteral("sitP|Pendente"),
      QStringLiteral("sitA|Aprovada"),
      QStringLiteral("sitL|Liberada"),
      QStringLiteral("sitC|Concluída"),
      QStringLiteral("sim|Sim"),
      QStringLiteral("nao|Não"),
      QStringLiteral("Oper_Tipo_cad|Não há tipo de suprimento cadastrado para operador."),
      QStringLiteral("OperSoli_Modif|Operador solicitante não pode ser modificado."),
      QStringLiteral("Oper_deve_autentica|Essa operação deve ser autenticada."),
      QStringLiteral("Produto|Produto"),
      QStringLiteral("Produto_Inf|Não há produto cadastrado para o agrupamento parametrizado."),
      QStringLiteral("Produto_cad|Produto não cadastrado."),
      QStringLiteral("Produto_ja_cad|Código de produto já cadastrado."),
      QStringLiteral("ValorItem_Maior|Valor do item deve ser menor ou igual ao valor limite."),
      QStringLiteral("Fili_cad|Filial não cadastrada."),
      QStringLiteral("TipoSupri_cad|Tipo de suprimento não cadastrado."),
      QStringLiteral("OperCad_cad|Operador não cadastrado."),
      QStringLiteral("CentCust_cad|Centro de custo não cadastrado."),
      QStringLiteral("Nao_Aprov|Aguardando aprovação"),
      QStringLiteral("Quantidade_maior|Quantidade de itens do suprimento deve ser maior que zero."),
      QStringLiteral("ValorItem_maior_zero|Valor do item de suprimento deve ser maior que zero."),
      QStringLiteral("Aprovada|Solicitação de suprimento aprovada."),
      QStringLiteral(
          "Oper_nao_altera|Operador não tem permissão para alterar a solicitação de suprimento."),
      QStringLiteral(
          "Oper_nao_insert|Operador não tem permissão para inserir a solicitação de suprimento."),
      QStringLiteral("Enviada|E-mail enviado com sucesso!"),
      QStringLiteral("fornece_deve|Fornecedor deve ser informado."),
      QStringLiteral("FiliAprov_inf|Filial Solicitada deve ser informada."),
      QStringLiteral("FiliSoli_inf|Filial Solicitante deve ser informada."),
      QStringLiteral("Tipo_inf|Tipo de Suprimento deve ser informado."),
      QStringLiteral("ForBenef_inf|Fornecedor Beneficiário deve ser informado."),
      QStringLiteral("Valor_Aprov|Valor a ser aprovado"),
      QStringLiteral("Digite_valor|Digite o valor abaixo:"),
      QStringLiteral("CliCad_cad|Cliente não cadastrado."),
      QStringLiteral("Prop_cad|Não há proposta cadastrada."),
      QStringLiteral("Excl_erro_A|Solicitação de suprimento foi aprovada."),
      QStringLiteral("Excl_erro_L|Solicitação de suprimento foi liberada."),
      QStringLiteral("Excl_erro_C|Solicitação de suprimento está concluida."),
      QStringLiteral(
          "Aprov=Total| não é um valor válido. Valor aprovado será igual ao valor total de itens."),
      QStringLiteral("Data_util|Data inicial deve ser menor que data final."),
      QStringLiteral("ForCad_cad|Fornecedor não cadastrado."),
      QStringLiteral("For_inf|Fornecedor deve ser informado."),
      QStringLiteral("Oper_nao_aprova|Operador não tem permissão para aprovar solicitação."),
      QStringLiteral("Soli_Arov_A|Solicitação já está aprovada."),
      QStringLiteral("Soli_Arov_L|Solicitação foi liberada."),
      QStringLiteral("Soli_Arov_C|Solicitação foi Concluida."),
      QStringLiteral("quantidade_deve|A quantidade dever ser informada."),
      QStringLiteral("valor_item_deve|Valor do item deve ser informado."),
      QStringLiteral("prod_deve|Produto deve ser informado."),
      QStringLiteral("FiliSoli_Modif|Filial Solicitante não pode ser modificada."),
      QStringLiteral("Altera_L|Solicitação está Liberada."),
      QStringLiteral("Altera_C|Solicitação está Concluída."),
      QStringLiteral("prosp_cad|Não há proposta cadastrada."),
      QStringLiteral("Altera_A|Solicitação está aprovada."),
      QStringLiteral("CDPRODINF|Código do produto deve ser informado."),
      QStringLiteral("ITENSEMPTY|Solicitação de Suprimentos deve ter itens de produto."),
      QStringLiteral("oper_ncad_tipo|Operador não cadastrado para tipo de suprimento informado."),
      QStringLiteral("Excl_Itens|Solitação deve ter pelo menos um item informado."),
      QStringLiteral("deuti_inf|Data de utilização inicial deve ser informada."),
      QStringLiteral("ateuti_inf|Data de utilização final deve ser informada."),
      QStringLiteral("VrItem_M_Zero|Valor do item deve ser maior ou igual a zero."),
  };
}

// Serves both ways of telling the user, so a refusal and a disabled hint share their wording: for
// Altera_A, Vd_Status raises "Solicitação está aprovada." and HabilitaCamposEdicao shows the same
// sentence on the closed controls. Callers with a possibly empty key, as from situationKey, test
// it before they ask.
QString TfrmSoliSupri::Msg(const QString& key) const {
  return msgPadrao->Msg(key);
}

// Ends the running operation with the catalogue text for the key. Callers build on its not
// returning: Vd_Status lines up its tests without else, and Vd_Acesso has it as the last
// statement, where coming back would mean permission. Call it before changing data, because the
// exception skips whatever follows in the caller.
void TfrmSoliSupri::Refuse(const QString& key) const {
  Consiste::MensErro(Msg(key), true);
  // Keeps that promise within this method too: even if the call above came back, control would
  // leave by exception and a refused change could not go on.
  throw EAbort();  // MensErro with its flag set never returns
}
