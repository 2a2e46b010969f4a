#pragma once

#include <QString>
#include <QStringList>

class Ligacao;

// Who writes and reads what, across the rows of the table list and the
// commands outside Passo 3: declared once (DependenciasLinhas.cpp), for the
// rules that keep one row's or command's work from being undone or read
// half made by another:
// - a delete that removes what another row or command wrote asks it again, in
//   the delete's own transaction, named until it has run over it again;
//   where running it again cannot bring the work back, the deleting row keeps
//   it, or refuses before it deletes;
// - a row or command runs only when what it reads is there: while a request
//   stands on a row whose output it reads, or what a row leaves in the
//   staging database is missing from the copy it holds, it refuses and names
//   that row first (in the table list's order, so that it runs before).
// The rows that stand unfinished hold every other command whatever it reads
// (LinhasPorConcluir.h): that rule needs no declaration.

// Inside the delete of row `chave`, which empties the target table `tabela`
// whole: what other rows and commands wrote there is asked of them again or
// kept, as declared. The procedures of Passo 5 are asked through
// TrabalhosForaConversao (RegistaTabelasEliminadas).
void RegistaTabelaEsvaziada(Ligacao &destino, const QString &chave, const QString &tabela);

// Before the delete of the master row `chave` (which empties the tables it
// fills): why it must not run, in the words of a refusal; empty when it may.
// Work of others it would remove that converting again cannot bring back.
QString MotivoRecusaEliminacao(Ligacao &destino, const QString &chave);

// The row `chave` inserted a row of `tabela` under `codigo` (its unit still
// open): what another's work had set on the row its delete removed, and the
// row's delete kept, is set again.
void RepoeValoresMantidos(Ligacao &destino, const QString &chave, const QString &tabela, const QString &codigo);

// The rows whose output the row or command `chave` reads that must run
// first (keys, in the table list's order): those a delete asked again (or
// that wait in turn, LinhasPorConverter); those whose output in the staging
// database the copy it holds lacks, while the target holds what they
// converted from an earlier one.
QStringList LinhasPedidasQueLe(Ligacao &destino, const QString &chave);
QStringList LinhasEmFaltaNaCopia(Ligacao &destino, Ligacao &staging, const QString &chave);

// The target tables whose columns the command `chave` (of Passo 5) sets in
// rows that rows of the table list made: a delete of their rows undoes it.
QStringList TabelasAcertadas(const QString &chave);

// The program's table of what a delete keeps; created where missing, before
// the delete's transaction.
void PreparaValoresMantidos(Ligacao &destino);
// Whether the row `chave` gives back, on the rows of `tabela` it inserts,
// what another's work had set on them (RepoeValoresMantidos).
bool TemValoresMantidos(const QString &chave, const QString &tabela);
// The row `chave` reached its end: what it kept for rows it did not insert
// again (gone from the source) is dropped.
void DescartaValoresMantidos(Ligacao &destino, const QString &chave);
