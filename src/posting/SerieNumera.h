#pragma once

#include <QString>

class Ligacao;

// Whether a type's series can number a document: its next number fits the
// series (TabTipoMov.UltNumero) and the column that holds it
// (<tabelaDocumento>.Numero), and has no more characters than the series'
// current number (8 at least): the series steps by comparing texts, and a
// longer number, ordered below it, would stop it whatever the columns' width.
// One that does not would give every later document of the type the same
// number, and allocations and deletes find documents by type, number and
// year: the document is left unconverted and named in the report with its
// staging row (onde: "ZdFr03, NumRegisto 7").
bool SerieNumera(Ligacao &destino, const QString &tipo, const QString &numero, const QString &data,
                 const QString &tabelaDocumento, const QString &onde);
