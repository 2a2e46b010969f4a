#pragma once

#include <QString>
#include <QStringList>

class Ligacao;

// A row run again with the delete option takes back exactly what it wrote and
// what depended on it, whole or not at all: one transaction on the target,
// so that an interruption leaves the row converted or deleted, never half;
// what the delete leaves for other rows to do is kept in that transaction
// too (exactlyonce/ConverterDeNovo.h).

// The delete option of a section. In one target transaction: every target row
// the section recorded (whatever copy it came from) and the records; the
// allocations that link a client or supplier document removed (they would
// point at a document that no longer exists) with their records, a balance
// they lowered given back, each named in the report; each series the section
// stepped put back (RepoeSeries, exactlyonce/SeriesConvertidas.h), so that its
// documents take again the numbers they had; a product whose last prices an
// entry removed had set takes those of its latest entry left
// (RepoePrecosProdutos, exactlyonce/DatasPrecosProdutos.h). Then the staging rows of the
// current copy whose records went are set back to "N"; should that fail, the
// mend of the next section finishes it. Recorded in the same transaction:
// that the section has started and must convert to its end
// (exactlyonce/LinhasPorConcluir.h), and what the delete asks of other rows.
void EliminaConvertidos(Ligacao &destino, Ligacao &staging, const QString &chave);
