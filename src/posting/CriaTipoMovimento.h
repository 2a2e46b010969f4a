#pragma once

#include <QString>
#include <cstdint>

class Ligacao;

// Adds a movement type when no type has its code; an existing type is left as
// it is. Every column the caller does not choose gets its fixed default.
void CriaTipoMovimento(Ligacao &ligacao, const QString &chave, const QString &codigo,
                       const QString &descricao, const QString &modulo, const QString &afectaStk,
                       const QString &afectaCli, const QString &afectaFor, const QString &afectaBan,
                       const QString &afectaCaixa, int16_t afectaIva);
