#pragma once

#include <QString>
#include <QStringList>

#include "exactlyonce/ConverterDeNovo.h"
#include "exactlyonce/LinhasPorConcluir.h"
#include "exactlyonce/TrabalhosForaConversao.h"

#include <limits>
#include <vector>

// What a conversion row tells the user beyond its report lines, said where
// it is read: inside a run of the table list, once, in the message that ends
// the run (one box for all the rows, not one per row); outside a run, at once.
// Rows are named as the table list shows them.

// The delete option as the window names it, in quotes.
QString OpcaoEliminar();

// The text of the table list's row whose key ("Destino") is `chave`, in any
// case; the key itself for a section the list has no row for.
QString NomeLinhaTabelas(const QString &chave);
// The row's place in the table list; a section the list has no row for
// comes after every row.
constexpr int ForaDaLista = std::numeric_limits<int>::max();
int PosicaoLinhaTabelas(const QString &chave);
// Keys put in the table list's order, as the user reads them.
void OrdenaPelaListaTabelas(QStringList &chaves);
// Texts one a line, indented, to follow what introduces them.
QString ListaEmLinhas(const QStringList &textos);
// The rows of the keys as the list shows them, one a line, indented.
QString ListaLinhasTabelas(const QStringList &chaves);

// A row that converts nothing: "Não Convertido-> <row>: <motivo>" in the
// report, once per row and run; the motive in a message box at once outside
// a run, at the run's end inside one, where the rows refused for one motive
// are listed once under it. A motive given as one text says it for any
// number of rows.
void RecusaLinha(const QString &chave, const QString &motivo);

// A motive that speaks of the row it refuses, in the words for one row and
// for several: what the closing message says once for all the rows refused
// for it (those whose `variasLinhas` is the same).
struct MotivoRecusa {
    QString umaLinha;     // this row alone, whole: the report's line, a box of its own
    QString variasLinhas; // several rows at once; followed, when `primeiro` is not empty, by a list
    // The rows to run (keys), the refused ones among them when they are
    // to: listed once, in the table list's order, for all the rows of the
    // motive; those of them not listed said to come after.
    QStringList primeiro;
};
void RecusaLinha(const QString &chave, const MotivoRecusa &motivo);

// A command outside the table list that does nothing, in one box at once,
// its words on top of the report too: `comando` as the window names it, then why.
void RecusaComando(const QString &comando, const QString &motivo);

// A row that stopped early by its own rule (the section ends there, having
// finished; its own box and report lines said so as it stopped): inside a
// run, its closing message says it again, with `motivo`: where it stopped,
// why, and what to mend.
void RegistaParagem(const QString &chave, const QString &motivo);

// Rows that hold data of an earlier staging copy on tables another row
// reads: named in the report (inside a run, at its end) and at the run's end,
// unless the run converts them with the delete option meanwhile.
void PedeEliminacao(const QStringList &chaves, const QString &chaveQueLe);

// A row whose delete removed allocations: the run's end says so.
void RegistaAtribuicoesEliminadas(const QString &chave);

// A row that converts (with the delete option or not) after what came
// before in the run: a refusal it met earlier in the run no longer holds.
void RegistaConversao(const QString &chave, bool eliminar);

// The run's end, and an error that ends a run: the report's lines that ask
// for rows to run again, for what the run left to do, and for what earlier
// deletes left that no row has done yet (`pendentes`, read from the target),
// the unfinished rows (`ordem`) on top; and for the commands outside Passo 3
// whose work a delete undid (`trabalhos`).
void RelataPedidosFimExecucao(const std::vector<LinhaPorConverter> &pendentes, const OrdemConclusao &ordem = {},
                              const std::vector<TrabalhoPorRefazer> &trabalhos = {});

// What the run's end adds to its closing message, what to run first while
// rows are unfinished named first, the commands outside Passo 3 to run again
// last; empty when nothing. The delete option is named whole once, "essa
// opção" after.
QString TextoFimExecucao(const std::vector<LinhaPorConverter> &pendentes = {}, const OrdemConclusao &ordem = {},
                         const std::vector<TrabalhoPorRefazer> &trabalhos = {});

// A text of several parts that each name the delete option, with the option
// named whole at its first mention alone.
QString OpcaoEliminarUmaVez(const QString &texto);
