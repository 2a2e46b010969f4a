#pragma once

#include <QString>
#include <QVariant>

class Registos;

// A text column of a source row ("" for Null), apostrophes kept.
QString TextoOrigem(Registos &origem, const QString &coluna);
// A source value as text: "" for Null, a number written out in full
// (1000000, 12.5), never in exponent form.
QString TextoDeValor(const QVariant &valor);
// Empty text for a null QString: a null QString reaches the database as Null,
// where the target expects empty text.
QString TextoNaoNulo(const QString &texto);

// A cash box or bank from a source account code: the code without its outer
// blanks, its apostrophes replaced as the master conversion stored the codes,
// cut to its last two characters (the whole code when shorter).
QString CodigoCaixaBanco(const QString &codi);
// A bank account as the target keeps it: the source code without its outer
// blanks, apostrophes kept. The bank master, the bank movements and the
// opening balance all take it so, and each finds the account the others wrote.
QString ContaBancaria(const QString &codi);
