#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class Ligacao;

// What a row leaves to do, kept in the target (the program's own tables
// LinhasPorConverter and OrigensPorConverter) in the transaction that makes
// it due, so that no interruption loses it: that a row which started must
// convert to its end (exactlyonce/LinhasPorConcluir.h), the rows a delete
// asks to convert again and why. Each run's end names them, read from here,
// until it is done.
//
// A request is done when the staging rows the delete set back are converted
// again (by any row, from the copy they were converted from), not when the
// asked row merely ran; their copy gone, when the asked row converts to its
// end from the new one. A request written by an earlier version names no
// staging rows: it is done when its row converts to its end.

// Why a row must convert again.
enum class MotivoLinhaPorConverter : char {
    Atribuicoes = 'A',      // its allocations went with the documents they linked
    LinhasRetomadas = 'L',  // its leftover lines went back to their documents' row
    Concluir = 'C',         // it started (an earlier version: its delete ran): it must convert to its end
    Eliminados = 'E',       // what it converted went with another row's delete (a table emptied whole)
    Esperou = 'F',          // it was refused: what it reads of the row that asked was still to convert
    NovaCopia = 'N',        // the staging copy lacks what it leaves there for the row that asked
};

struct LinhaPorConverter {
    QString seccao;    // the row to convert again (its key, upper case)
    QString pedidaPor; // the row whose delete asked for it (for Concluir, itself)
    MotivoLinhaPorConverter motivo;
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

// Inside the row's first transaction: the row `seccao` must convert to its
// end. Once however often it starts.
void PedeConclusao(Ligacao &destino, const QString &seccao);

// The row `seccao` reached its end, in the caller's writes: it no longer
// must, nor is it asked again for what another row's delete took (a row that
// records nothing else: the master rows).
void RetiraConclusao(Ligacao &destino, const QString &seccao);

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
