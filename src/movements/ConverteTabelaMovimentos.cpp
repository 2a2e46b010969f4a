#include "movements/ConverteTabelaMovimentos.h"

void ConverteTabelaMovimentos(QString &Tabela, int16_t &)
{
    Tabela = Tabela.toUpper();
}
