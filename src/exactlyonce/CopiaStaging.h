#pragma once

#include <QString>

class Ligacao;

// The staging copy ("Passo 2") as the conversion rows see it, kept in the
// staging table IdentidadeCopia: an identity of its own, so that the record
// of conversions can tell its rows from an earlier copy's of the same number,
// and whether it is complete. The copy writes its identity before it copies
// anything and marks it complete after its last file and final statements: a
// copy that stopped half way (killed, a full disk) leaves it incomplete, and
// no conversion row reads it.

// The identity of the copy the staging database holds. A staging database
// without one (made outside the copy, or by an earlier version) gets one
// here, complete; the records written before copies had an identity are
// taken as made from it.
QString IdentidadeCopia(Ligacao &staging, Ligacao &destino);

// The identity as it stands, written nowhere: empty when the staging
// database has none.
QString LeIdentidadeCopia(Ligacao &staging);

// Gives a freshly copied staging database a new identity, not complete yet
// (the copy calls it before it copies any table).
void RegistaNovaCopia(Ligacao &staging);
// The copy's last step.
void MarcaCopiaCompleta(Ligacao &staging);

// Whether the staging database holds a whole copy. One made by an earlier
// version (no mark at all) counts as whole, unless it holds no table: a copy
// stopped before its identity was written.
bool CopiaCompleta(Ligacao &staging);

// What the user is told of a copy that is not whole; the staging database
// named when given.
QString TextoCopiaIncompleta(const QString &baseDados = QString());

// The start of a conversion row: false, with the row refused and the user
// told that the copy must be made again, when the copy is not whole. A
// connection that did not open is left to fail at its first statement.
bool ExigeCopiaCompleta(Ligacao &staging, const QString &chave);
