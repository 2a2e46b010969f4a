#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class Ligacao;

// Work done on the target outside Passo 3 that a delete of Passo 3 undoes:
// what the procedures of Passo 5 filled or recalculated in the rows the
// delete removes (converted again as the source holds them), the balances
// Passo 6's reset set on documents it removes, the allocations made in the
// allocation tabs that linked them. Kept in the target (the program's own
// table TrabalhosForaConversao), recorded in the delete's own transaction, so
// that no interruption loses it; named at the end of every conversion run and
// on the tab concerned until that command has run to its end again
// (TrabalhoConcluido).
//
// What a delete can undo is known from what those commands leave there: a
// procedure of Passo 5 that ran to its end, each document Passo 6 reset.

enum class TrabalhoFora {
    CamposVazios,            // Passo 5, "1ª Execução"
    PrecosMedios,            // Passo 5, "2ª Execução"
    PrecosCusto,             // Passo 5, "3ª Execução"
    GuiasRemessa,            // Passo 5, "4ª Execução"
    SaldosClientes,          // Passo 6, the clients' reset
    SaldosFornecedores,      // Passo 6, the suppliers' reset
    AtribuicoesClientes,     // "Atribuições Indirectas (Clientes)", by party
    AtribuicoesFornecedores, // "Atribuições Indirectas (Fornecedores)", by party
};

// A command to run again, for a party (the allocation tabs), because the
// delete of a row (its key) undid what it had done.
struct TrabalhoPorRefazer {
    TrabalhoFora trabalho;
    QString terceiro;
    QString pedidaPor;
};

// The command's key, as the declaration of who writes and reads what knows
// it (DependenciasLinhas.h).
QString ChaveTrabalho(TrabalhoFora trabalho);

// Creates the table in the target when missing.
void PreparaTrabalhosForaConversao(Ligacao &destino);

// Inside the delete of row `pedidaPor`, in its transaction: it removed rows
// of these target tables; the procedures of Passo 5 that ran and write them
// must run again.
void RegistaTabelasEliminadas(Ligacao &destino, const QString &pedidaPor, const QStringList &tabelas);

// Inside the delete: it removed an allocation made in the allocation tab of
// that side ("C" clients, "F" suppliers) for the party.
void RegistaAtribuicaoEliminada(Ligacao &destino, const QString &pedidaPor, const QString &cliFor,
                                const QString &terceiro);

// Inside the delete: the documents of that side it removes, by their key as
// the documents hold it; any whose balance Passo 6 reset leaves that reset to
// do again.
using DocumentoEliminado =
    std::function<bool(const QVariant &terceiro, const QVariant &tipo, const QVariant &ano, const QVariant &numero)>;
void RegistaSaldosEliminados(Ligacao &destino, const QString &pedidaPor, const QString &cliFor,
                             const DocumentoEliminado &eliminado);

// Passo 6 reset the balance of the document of that row of `tabelaDocumentos`
// (MovCliente, MovFornece), on the same connection and in the same
// transaction, so that a delete of the document knows it.
void RegistaSaldoReposto(Ligacao &destino, const QString &tabelaDocumentos, const QVariant &numRegisto);

// The command ran to its end (for the allocation tabs, for the party typed):
// what a delete left it to do again is done. The tabs' notices follow.
void TrabalhoConcluido(Ligacao &destino, TrabalhoFora trabalho, const QString &terceiro = {});

// What is still to do again, in the order of the commands; nothing when the
// table is missing.
std::vector<TrabalhoPorRefazer> LeTrabalhosPorRefazer(Ligacao &destino);

// The part of a conversion run's closing message that names them (empty
// when none); the report's lines that name them, one per command; the notice
// of each tab concerned set, the others emptied.
QString TextoTrabalhosPorRefazer(const std::vector<TrabalhoPorRefazer> &trabalhos);
void RelataTrabalhosPorRefazer(const std::vector<TrabalhoPorRefazer> &trabalhos);
void MostraTrabalhosPorRefazer(const std::vector<TrabalhoPorRefazer> &trabalhos);
