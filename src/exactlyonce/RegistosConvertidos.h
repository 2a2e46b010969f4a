#pragma once

#include "common/Definicoes.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class Ligacao;

// What each converted staging row produced in the target, so that the delete
// option of a conversion removes exactly its own rows, whatever table it
// shares with other conversions (MovCliente, MovFornece, MovProduto ...).
//
// Kept in the target database, in the program's own table RegistosConvertidos:
// it commits with the rows it describes, so it is the one truth of what is
// converted. The staging marks (Convertido) follow it: they commit later, on
// another connection, and a crash between the two commits leaves them behind;
// every section mends the marks of its staging tables from the record before
// it reads them, so that nothing is converted twice or left out.
//
// Each staging copy has an identity of its own (IdentidadeCopia, in the
// staging database) and every record names the copy it was made from: a
// staging row's NumRegisto means nothing in another copy.
//
// A conversion runs inside a SeccaoConversao (its key, e.g. "MOVCLIENTE" or
// "ZDCL02"); each staging row it converts inside an OrigemConversao. Every
// routine that writes a target row calls RegistaDestino; marking a staging row
// converted goes through MarcaConvertido. Outside a section nothing is
// recorded, so the posting routines run unchanged when called alone.

struct EstadoSeccao;

class SeccaoConversao {
public:
    SeccaoConversao(Ligacao &destino, Ligacao &staging, const QString &chave);
    ~SeccaoConversao();
    SeccaoConversao(const SeccaoConversao &) = delete;
    SeccaoConversao &operator=(const SeccaoConversao &) = delete;

private:
    EstadoSeccao *anterior_;
};

// What the current section does before it reads its staging rows. These bar
// it, converting nothing, the row refused and the user told
// (exactlyonce/AvisosExecucao.h); false:
// - another row started and has not finished (exactlyonce/LinhasPorConcluir.h);
// and records of an earlier staging copy (the rows' numbers no longer name
// what was converted):
// - records of a row that comes earlier in the table list, on the staging
//   tables named, with or without the delete option: the rows that share a
//   staging table take its rows in list order, each what the earlier ones
//   left, so the earlier rows must take theirs from the new copy first;
// - its own records, without the delete option.
// Otherwise the row has started, recorded with its first writes: with the
// delete option, `avisa` (the status line), then EliminaConvertidos; the
// later rows that still hold records of an earlier copy on those tables
// named, to be run with the delete option too; then the marks of the staging
// tables named mended from the record.
bool IniciaSeccao(bool eliminar, const QStringList &tabelasStaging, const std::function<void()> &avisa = {});

// The current section reached its end, as its own rule ends it (a stop by
// that rule included): it has finished, and what a delete asked that is now
// converted again is done (exactlyonce/ConverterDeNovo.h).
void SeccaoConcluida();

// The frame ran over this staging row of the current section, converted or
// not: one that a delete asked the section to convert again, which it ran
// over and could not convert, is no longer asked once the section ends
// (SeccaoConcluida), and is named in the report.
void LinhaPercorrida(const QString &tabelaStaging, int32_t numRegisto);

// The staging rows of a table from which the current section recorded target
// rows, from the current copy: an opening balance or a points row already
// posted is not posted again.
QSet<int32_t> OrigensRegistadas(const QString &tabelaStaging);

// The staging row being converted; nested origins restore the outer one
// (a document's header, then each of its lines).
class OrigemConversao {
public:
    OrigemConversao(const QString &tabelaStaging, int32_t numRegisto);
    ~OrigemConversao();
    OrigemConversao(const OrigemConversao &) = delete;
    OrigemConversao &operator=(const OrigemConversao &) = delete;

private:
    QString tabela_;
    int32_t numRegisto_;
    bool registada_ = false;
};

// Records a target row written for the current staging row.
void RegistaDestino(const QString &tabelaDestino, int64_t numRegisto);

// "Update <table> set Convertido='S' where NumRegisto=n" on the staging
// connection, recorded under the current section, so that the row counts as
// converted even when it wrote nothing.
void MarcaConvertido(Ligacao &staging, const QString &tabelaStaging, int32_t numRegisto);

// Whether a conversion section runs on this target connection.
bool SeccaoEmCurso(const Ligacao &destino);
// The key of the section under way on this target connection and the staging
// row it converts (0 when none); false outside a section.
bool OrigemEmCurso(const Ligacao &destino, QString &seccao, int32_t &numRegisto);

// Where the type's series stands, recorded for the current section before it
// first steps it (AvancaSerie), with the unit under way; kept across deletes.
void RegistaSerie(Ligacao &destino, const QString &tipo);

// A unit of conversion (a document with its lines, an allocation with its
// balance changes): a unit of writes on both connections (Ligacao::IniciaUnidade),
// grouped with the units before it into one commit per connection, the
// target's first. Not confirmed, both are rolled back, so a later run
// converts the unit whole. Inside another unit, or inside a transaction, it
// does nothing.
// The code widths (TamCodCliente ...) that a longer code raised inside a unit
// not confirmed go back to what they were: the codes that raised them were
// never written.
class UnidadeConversao {
public:
    UnidadeConversao(Ligacao &destino, Ligacao *staging = nullptr);
    ~UnidadeConversao();
    UnidadeConversao(const UnidadeConversao &) = delete;
    UnidadeConversao &operator=(const UnidadeConversao &) = delete;

    void Confirma();

private:
    Ligacao *destino_ = nullptr;
    Ligacao *staging_ = nullptr;
    bool confirmada_ = false;
    std::optional<LargurasCodigo> larguras_; // when this one opened the unit
};
