#pragma once

// The commands the window's buttons, lists and tabs run. Each works through
// frmConversor() and opens and closes its own connections.

// "Passo 2"
void ConverteDbfParaSql();
// "Passo 3"
void ExecutaConversao();
// "Passo 4"
void CarregaTiposMovimento();
void MostraTipoMovimento(int linha);
void ActualizaTipoMovimento();
// "Passo 5"
void PreencheCamposVazios();
void RecalculaPMCProdutos();
void RecalculaPrecosCusto();
void ReordenaGuiasRemessa();
void RecodificaProdutos26a29();
void RetiraDigitosCodigoProduto();
void AcertaDataFimObras(); // the hidden button Command1
// "Passo 6" and the two allocation tabs
void VerificaAtribuicoesClientes();
void VerificaAtribuicoesFornecedores();
void ActualizaSaldoDocClientes();
void ActualizaSaldoDocFornecedores();
void AnulaAtribuicoesDocCliente(); // the hidden "Acertar"
void AtribuiPorAntiguidadeClientes();
void AtribuiPorAntiguidadeFornecedores();
