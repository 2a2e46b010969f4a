#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class Ligacao;

// What a delete leaves for other rows of the table list to do, kept in the
// target (the program's own table LinhasPorConverter) in the same transaction
// as the delete, so that no interruption loses it: the rows to convert again,
// and why. Each run's end names them, read from here, until they have run.

// Why a row must convert again.
enum class MotivoLinhaPorConverter : char {
    Atribuicoes = 'A',      // its allocations went with the documents they linked
    LinhasRetomadas = 'L',  // its leftover lines went back to their documents' row
};

struct LinhaPorConverter {
    QString seccao;    // the row to convert again (its key, upper case)
    QString pedidaPor; // the row whose delete asked for it
    MotivoLinhaPorConverter motivo;
};

// Creates the table in the target when missing.
void PreparaLinhasPorConverter(Ligacao &destino);

// Inside the delete's transaction: `seccao` must convert again, once.
void PedeLinhaPorConverter(Ligacao &destino, const QString &seccao, const QString &pedidaPor,
                           MotivoLinhaPorConverter motivo);

// A row that converted to its end: what was asked of it is done.
void LinhaConvertidaDeNovo(Ligacao &destino, const QString &seccao);

// What is still asked, in the order asked; nothing when the table is missing.
std::vector<LinhaPorConverter> LeLinhasPorConverter(Ligacao &destino);
