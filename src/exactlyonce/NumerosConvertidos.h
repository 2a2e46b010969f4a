#pragma once

#include <QString>
#include <QStringList>

class Ligacao;

// The number each source document was given by the series of its type, kept
// in the program's own table NumerosConvertidos of the target under the
// document's key, so that the document converted again keeps it: after a
// delete, after a new staging copy, whichever rows share the series and in
// whatever order they run. Written in the unit of the document, so that it
// commits with it; kept across deletes.
//
// The key is what the source document holds, as the source holds it (its
// staging table, its party's own code, kind, number, date, total ...), so that
// neither its place among the others nor the code widths of the run change it;
// "key#2", "key#3" ... tell apart documents identical in all of it. Keys
// written by earlier versions (the party's code as the target fills it, no
// total) are still found: a document without a number under its own key takes
// the one recorded under its earlier key, unless another document has it.

// Creates the table when missing.
void PreparaNumerosConvertidos(Ligacao &destino);

// A document's number and the key it is recorded under.
struct NumeroChave {
    QString chave;
    QString numero;
};

// The number for the document of key `partes` under the type `tipo`, whose
// series offers `proximo` (UltNumero + 1): the number recorded for the key
// while no document of the type in `tabelaDocumento` holds it (else the
// key's next occurrence's); one recorded by an earlier version under
// `partesAnteriores` (when given) that no document holds and no other key
// took; for a key not yet recorded, the next free one, above the series and
// above every number recorded for the type, so that no later key takes the
// number of a document deleted meanwhile.
NumeroChave NumeroDaChave(Ligacao &destino, const QString &tipo, const QStringList &partes,
                          const QStringList &partesAnteriores, const QString &proximo, const QString &tabelaDocumento);

// Records the number of the key under the type, unless it is recorded.
void RegistaNumeroChave(Ligacao &destino, const QString &tipo, const NumeroChave &numero);

// Which of two series numbers is higher, as numbers (a longer number is the
// higher one, leading zeros aside).
bool NumeroMaior(const QString &a, const QString &b);
