#pragma once

#include <QString>
#include <cstdint>

// Converts banks with their accounts, cash boxes and payment forms.
void ConverteBancosCaixasPagaComo(QString &Tabela, int16_t &Eliminar);
