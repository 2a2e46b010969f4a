#pragma once

#include <QString>
#include <cstdint>

// Posts the opening balances of one staging balance table.
void ConverteSaldosIniciais(QString &Tabela, int16_t &Eliminar);
