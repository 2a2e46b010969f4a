#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class Ligacao;

// What a delete leaves to do, kept in the target (the program's own tables
// LinhasPorConverter and OrigensPorConverter) in the same transaction as the
// delete, so that no interruption loses it: that its own row must convert
// to its end, the rows to convert again and why. Each run's end names them,
// read from here, until it is done.
//
// A row whose delete ran and that has not converted to its end since holds
// what other rows need (documents, the product lines they take): the rows it
// asked for, and the rows after it in the table list that read one of the
// staging tables it reads, wait for it (IniciaSeccao). A request is done when
// the staging rows the delete set back are converted again (by any row, from
// the copy they were converted from), not when the asked row merely ran;
// their copy gone, when the asked row converts to its end from the new one.
// A request written by an earlier version names no staging rows: it is done
// when its row converts to its end.

// Why a row must convert again.
enum class MotivoLinhaPorConverter : char {
    Atribuicoes = 'A',      // its allocations went with the documents they linked
    LinhasRetomadas = 'L',  // its leftover lines went back to their documents' row
    Concluir = 'C',         // its own delete ran: it must convert to its end
};

struct LinhaPorConverter {
    QString seccao;    // the row to convert again (its key, upper case)
    QString pedidaPor; // the row whose delete asked for it (for Concluir, itself)
    MotivoLinhaPorConverter motivo;
    QStringList tabelas; // for Concluir: the staging tables the row reads (upper case)
};

// A staging row that a delete set back (its table upper case, and the copy
// it was converted from).
struct OrigemPorConverter {
    QString tabela;
    int32_t numRegisto = 0;
    QString copia;
};

// Creates the tables in the target when missing.
void PreparaLinhasPorConverter(Ligacao &destino);

// Inside the delete's transaction: `seccao` must convert again, once, for
// the staging rows given.
void PedeLinhaPorConverter(Ligacao &destino, const QString &seccao, const QString &pedidaPor,
                           MotivoLinhaPorConverter motivo, const std::vector<OrigemPorConverter> &origens);

// Inside the delete's transaction: the row `seccao`, which reads those
// staging tables, must convert to its end.
void PedeConclusao(Ligacao &destino, const QString &seccao, const QStringList &tabelasStaging);

// The row converted to its end from copy `copia`: it no longer must, and
// what it or any row converted again of what was asked is done; so are the
// rows asked of it that it ran over (`percorridas`, of that copy) and could
// not convert, named in the report, once, as the requests end without them.
void LinhaConvertidaDeNovo(Ligacao &destino, const QString &seccao, const QString &copia,
                           const std::vector<OrigemPorConverter> &percorridas = {});

// The staging rows asked of the row `seccao` from copy `copia` (table upper
// case and number), for it to tell those it runs over.
std::vector<OrigemPorConverter> OrigensPedidas(Ligacao &destino, const QString &seccao, const QString &copia);

// What is still asked, in the order asked; nothing when the table is missing.
std::vector<LinhaPorConverter> LeLinhasPorConverter(Ligacao &destino);
