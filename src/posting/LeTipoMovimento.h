#pragma once

#include <QString>
#include <cstdint>

class Ligacao;

// Finds a movement type of TabTipoMov by the source kind it was created for
// (Observa) and/or by its code; with both blank, the first type the database
// gives. A type found hands back its code, effects, module and VAT effect and,
// unless ultNumero holds "Nothing", the next number of its series (8 digits,
// a longer number whole). No type found: every argument keeps its value, so a
// caller that needs to know sets an output beforehand and tests it.
void LeTipoMovimento(Ligacao &conn, const QString &observa, QString &codigo, QString &afectaCli,
                     QString &afectaFor, QString &afectaStk, QString &afectaBan, QString &afectaCaixa,
                     QString &modulo, int16_t &afectaIva, QString &ultNumero);
