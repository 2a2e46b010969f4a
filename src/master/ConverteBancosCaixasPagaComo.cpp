#include "master/ConverteBancosCaixasPagaComo.h"

void ConverteBancosCaixasPagaComo(QString &Tabela, int16_t &)
{
    Tabela = Tabela.trimmed().toUpper();
}
