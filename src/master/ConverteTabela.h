#pragma once

#include <QString>
#include <cstdint>

// Converts the master table that the key names (trimmed and upper-cased in the
// caller's variable); keys of other converters do nothing.
void ConverteTabela(QString &Tabela, int16_t &Eliminar);
