#include "app/Comandos.h"

// The post-conversion procedures and the allocation maintenance are not part
// of this version: their buttons are placed and do nothing yet.
void PreencheCamposVazios() {}
void RecalculaPMCProdutos() {}
void RecalculaPrecosCusto() {}
void ReordenaGuiasRemessa() {}
void RecodificaProdutos26a29() {}
void RetiraDigitosCodigoProduto() {}
void VerificaAtribuicoesClientes() {}
void VerificaAtribuicoesFornecedores() {}
void ActualizaSaldoDocClientes() {}
void ActualizaSaldoDocFornecedores() {}
