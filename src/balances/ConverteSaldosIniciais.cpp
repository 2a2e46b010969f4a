#include "balances/ConverteSaldosIniciais.h"

void ConverteSaldosIniciais(QString &Tabela, int16_t &)
{
    Tabela = Tabela.toUpper();
}
