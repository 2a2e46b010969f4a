#pragma once

#include <QString>
#include <cstdint>

// Converts one movement-history table of the staging database.
void ConverteTabelaMovimentos(QString &Tabela, int16_t &Eliminar);
