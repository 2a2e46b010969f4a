#pragma once

#include <QString>

class Ligacao;

// The number each source document was given by the series of its type, kept
// in the program's own table NumerosConvertidos of the target under the
// document's key (its party or entity, kind, number and date, as its section
// builds it), so that the document converted again keeps it: after a delete,
// after a new staging copy, whichever rows share the series and in whatever
// order they run. Written in the unit of the document, so that it commits
// with it; kept across deletes.

// Creates the table when missing.
void PreparaNumerosConvertidos(Ligacao &destino);

// A document's number and the key it is recorded under (the key itself, or
// "key#2", "key#3" ... for a document that the source holds more than once).
struct NumeroChave {
    QString chave;
    QString numero;
};

// The number for the document of `chave` under the type `tipo`, whose series
// offers `proximo` (UltNumero + 1): the number recorded for the key while no
// document of the type in `tabelaDocumento` holds it; for a key not yet
// recorded, the next free one, above the series and above every number
// recorded for the type, so that no later key takes the number of a document
// deleted meanwhile.
NumeroChave NumeroDaChave(Ligacao &destino, const QString &tipo, const QString &chave, const QString &proximo,
                          const QString &tabelaDocumento);

// Records the number of the key under the type, unless it is recorded.
void RegistaNumeroChave(Ligacao &destino, const QString &tipo, const NumeroChave &numero);

// Which of two series numbers is higher, as numbers (a longer number is the
// higher one, leading zeros aside).
bool NumeroMaior(const QString &a, const QString &b);
