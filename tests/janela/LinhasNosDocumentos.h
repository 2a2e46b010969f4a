#pragma once

#include <QString>
#include <QStringList>

class Ligacao;

// Where the conversion put each product line of the staging ZdPr03, checked
// against the rule it must follow, worked out here on its own: a line belongs
// to the document of its party and key (client documents and delivery notes:
// Clie, Num1, Num2, Num3; supplier documents: Forn, Num1 and the document's
// Num2 in the line's Num3) whose date is nearest its own, a tie to the
// earlier; a key of one document takes all its lines. A supplier's document
// with no line of its own date takes none, and its lines are stock entries
// ("AE+"/"AE-") each of its own date. A direct movement (no party) is dated by
// the first line of its key in its calendar year.
struct LinhasNosDocumentos {
    int mesmoDia = 0;        // under its document, of the line's own date
    int outroDia = 0;        // under the one document of its key, dated apart
    int maisProximo = 0;     // under the nearest of several documents of its key
    int semLinhaDoDia = 0;   // a supplier's, its document without a line of its date: a stock entry
    int directosDoAno = 0;   // a direct movement dated by its year's first line, another day than its own
    QStringList erradas;     // each line not where the rule puts it
};

LinhasNosDocumentos VerificaLinhasNosDocumentos(Ligacao &staging, Ligacao &destino);
