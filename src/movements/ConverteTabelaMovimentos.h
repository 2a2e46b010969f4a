#pragma once

#include <QString>
#include <cstdint>

// Converts one table of the movement history, chosen by its key (the row's
// "Destino"; upper-cased in the caller's variable), from the staging database
// into the target's movement tables. Eliminar 1: the section's earlier
// conversion is removed first. Either connection not open: the conversion run
// ends (LigacoesNaoAbertas) after the connection message, with nothing deleted.
void ConverteTabelaMovimentos(QString &Tabela, int16_t &Eliminar);
