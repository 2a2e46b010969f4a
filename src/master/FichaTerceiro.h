#pragma once

#include "master/SeccaoMestre.h"

#include <QString>
#include <QVariant>
#include <cstdint>

// What the clients', suppliers' and other creditors' sections share: the code
// zero-filled to the module's width, the status line with the name, the report
// line of a code already present, and the columns their new rows have in common.

// The section over one staging table: every row, empty codes included; the
// code gets the prefix and is then filled with "0" to the width (the setting
// itself, raised by a longer code) when it is greater than 0; a code already
// in the target writes the report text followed by the code.
SeccaoMestre SeccaoTerceiro(ContextoMestre &ctx, const QString &tabelaOrigem, int16_t &tamanhoCodigo,
                            const QString &prefixo, const QString &textoRepetido);

// Sets the columns that a client and a supplier row share, with the given group
// and the type column ("TipoCli" / "TipoFor"); records the postal code in TabPostal.
void PreencheTerceiro(ContextoMestre &ctx, Registos &origem, Registos &novo, const QString &grupo,
                      const QString &colunaTipo);

// Obse1 to Obse3 joined by CR LF, each only when it holds more than blanks.
QString JuntaObservacoes(Registos &origem);
