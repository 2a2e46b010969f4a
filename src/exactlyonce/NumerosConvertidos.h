#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Ligacao;

// The number each source document was given by the series of its type, kept
// in the program's own table NumerosConvertidos of the target under the
// document's key, so that the document converted again keeps it: after a
// delete, after a new staging copy, whichever rows share the series and in
// whatever order they run. Written in the unit of the document, so that it
// commits with it; kept across deletes.
//
// The key is what the source document holds, as the source holds it (its
// staging table, its party's own code, kind, number ...), so that neither its
// place among the others nor the code widths of the run change it. Keys
// written by earlier versions (the party's code as the target fills it, no
// total) are still found: a document without a number under its own key takes
// the one recorded under its earlier key, unless another document has it.

// Creates the table when missing; a table of an earlier version gets the
// column that tells alike documents apart, its documents' keys rewritten.
void PreparaNumerosConvertidos(Ligacao &destino);

// A document's number, the key it is recorded under and, for a supplier's
// document, what tells it apart from documents alike in that key and the
// record it took (0: none, a new one is written).
struct NumeroChave {
    QString chave;
    QString numero;
    QString distingue;
    long long registo = 0;
};

// The number for the document of key `partes` under the type `tipo`, whose
// series offers `proximo` (UltNumero + 1): the number recorded for the key
// while no document of the type in `tabelaDocumento` holds it (else the
// key's next occurrence's, "key#2" ...); one recorded by an earlier version
// under `partesAnteriores` (when given) that no document holds and no other
// key took; for a key not yet recorded, the next free one, above the series
// and above every number recorded for the type, so that no later key takes
// the number of a document deleted meanwhile.
NumeroChave NumeroDaChave(Ligacao &destino, const QString &tipo, const QStringList &partes,
                          const QStringList &partesAnteriores, const QString &proximo, const QString &tabelaDocumento);

// A supplier's or other creditor's document: the key is what a mend of the
// source leaves as it is (`identidade`: staging table, the party's code as
// stored, kind, the document's own number). Among the records of documents
// alike in it whose numbers no document holds, the document takes the one of
// its date and total, else of its date, else of its total (the other one
// mended), else the only one; of several equal, the first recorded. A record
// whose own document (alike, of the record's date and total) the source still
// holds to convert is that document's, never taken for another's mend
// (`porConverter`, asked with the record's date and total). Otherwise as
// NumeroDaChave.
NumeroChave NumeroDoDocumento(Ligacao &destino, const QString &tipo, const QStringList &identidade,
                              const QString &data, const QString &total, const QStringList &partesAnteriores,
                              const QString &proximo, const QString &tabelaDocumento,
                              const std::function<bool(const QString &data, const QString &total)> &porConverter);

// Records the number of the key under the type, unless it is recorded; the
// record a document took is brought to its date and total.
void RegistaNumeroChave(Ligacao &destino, const QString &tipo, const NumeroChave &numero);

// Which of two series numbers is higher, as numbers (a longer number is the
// higher one, leading zeros aside).
bool NumeroMaior(const QString &a, const QString &b);
