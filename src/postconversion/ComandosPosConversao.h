#pragma once

// The procedures of "Passo 5", run by its buttons. Each works through
// frmConversor() and opens and closes its own connections.

void PreencheCamposVazios();
void RecalculaPMCProdutos();
void RecalculaPrecosCusto();
void ReordenaGuiasRemessa();
void RecodificaProdutos26a29();
void RetiraDigitosCodigoProduto();
void AcertaDataFimObras(); // the hidden button Command1
