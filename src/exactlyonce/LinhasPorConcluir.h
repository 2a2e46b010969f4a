#pragma once

#include <QString>
#include <QStringList>

class Ligacao;

// One rule for what is unfinished, whatever the row or command.
//
// Every row of the table list, the master rows included, records that it has
// started in its first transaction, before it deletes or writes anything (the
// delete's transaction, or its first group of writes), and that it has
// finished when it reaches its end as its own rule ends it: a section that
// stops early by its rule (a missing creditor, the repeated-cash limit) has
// finished, and says why. A row refused for any reason has not started.
// Kept in the target (LinhasPorConverter, motive Concluir,
// exactlyonce/ConverterDeNovo.h); one an earlier version wrote for an
// interrupted delete counts the same.
//
// While a row has started and not finished, its data are half there: every
// other command that writes the target refuses, converting and writing
// nothing, and names what to run first: the other rows of the list, the
// procedures of "Passo 5", "Passo 6" and the allocation tabs. No map of which
// command reads what: one unfinished row holds all the others. The staging
// copy of "Passo 2" stays allowed.
//
// After a new staging copy, the rows holding records of an earlier copy must
// run again, with the delete option, in list order (a row refuses while one
// above it that reads the same tables still holds such records): an
// unfinished row among them can only run after those above it. So, of the
// unfinished rows the first in list order runs, and so do the rows above it
// that hold records of another copy; they run in list order, the unfinished
// one in its place. What the messages name first is that order, so that no
// message names a row that then refuses. Should one of those rows be
// interrupted in turn, it is the first unfinished row, and the order holds.

// What must run before anything else while rows are unfinished, in order.
struct OrdemConclusao {
    QStringList porConcluir; // the rows started and not finished (keys, list order)
    QStringList linhas;      // what to run, in order: those and the rows of another copy ahead of them
    bool eliminar = false;   // with the delete option: some of them hold records of another copy
    // Every row of the list holding records of a copy other than the one the
    // staging database holds: each must convert again with the delete option.
    QStringList deOutraCopia;
    bool Vazia() const { return porConcluir.isEmpty(); }
};

// The rows started and not finished, by key (upper case), in list order;
// nothing when the record's table is missing.
QStringList LinhasPorConcluir(Ligacao &destino);

// The order above, `copia` the identity of the staging copy (empty: none
// known, no row counts as holding records of another copy).
OrdemConclusao LeOrdemConclusao(Ligacao &destino, const QString &copia);

// Whether the row `chave` may start now: no row unfinished, or it is the
// first unfinished one, or one of another copy ahead of it (the copy read
// from `staging`); and, but for the first unfinished one, what it reads of
// other rows is there (DependenciasLinhas.h). Otherwise the row is refused,
// told what to run first (exactlyonce/AvisosExecucao.h).
bool LinhaPodeComecar(Ligacao &destino, Ligacao &staging, const QString &chave);

// The row started: in the caller's first transaction or group of writes.
void RegistaInicioLinha(Ligacao &destino, const QString &chave);

// A master row, which records nothing else, reached its end: in its last
// group of writes. (A section of the history finishes through
// SeccaoConcluida, with what a delete asked of it.)
void RegistaFimLinha(Ligacao &destino, const QString &chave);

// The start of every command outside "Passo 3" that writes the target:
// false, with the command refused in one box naming what to run first, while
// a row of the list is unfinished, or while a delete asks again a row whose
// output the command reads (by `chave`, as DependenciasLinhas.h declares it).
// `comando` as the window names it.
bool ExigeLinhasConcluidas(Ligacao &destino, const QString &comando, const QString &chave);

// The part of a message that says what to run first; `depois` ends its first
// sentence ("antes das outras"). Empty when nothing is unfinished.
QString TextoOrdemConclusao(const OrdemConclusao &ordem, const QString &depois);
