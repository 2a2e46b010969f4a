#pragma once

#include <QString>

// The program's own errors of a value, under the numbers the user knows them
// by, in the words the Portuguese edition of the original program used: no
// English of the program's reaches a box or the report.
inline QString TextoCapacidadeExcedida() { return QStringLiteral("Capacidade excedida"); } // 6
inline QString TextoTiposIncompativeis() { return QStringLiteral("Tipos incompatíveis"); } // 13
inline QString TextoNuloInvalido() { return QStringLiteral("Utilização inválida de Nulo"); } // 94
