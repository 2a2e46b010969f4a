#pragma once

// The procedures of "Passo 5", run by its buttons. Each works through
// frmConversor() and opens and closes its own connections, and refuses,
// changing nothing, while a row of the table list is unfinished
// (exactlyonce/LinhasPorConcluir.h).

void PreencheCamposVazios();
void RecalculaPMCProdutos();
void RecalculaPrecosCusto();
void ReordenaGuiasRemessa();
void RecodificaProdutos26a29();
void RetiraDigitosCodigoProduto();
void AcertaDataFimObras(); // the hidden button Command1
