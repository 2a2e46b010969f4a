#pragma once

#include "db/Dialecto.h"

#include <QString>

#include <memory>
#include <source_location>

// The SQL Server text of every statement the program sends, written down
// while the test suite runs on the embedded engine, so that a T-SQL parser can
// check it. Off unless the environment variable CONVERSOR_CAPTURA_SQL names a
// folder; each process then appends one JSON line per distinct statement
// ({"sql": ..., "origem": "src/...cpp:line"}) to a file of its own there.
//
// Where the engines differ, the embedded text carries the SQL Server text
// beside it in comments (Marca), so that a statement built from the pieces of
// a connection's dialect can be written as SQL Server would receive it.
// Entering the layer, a statement loses these comments (Trata).
namespace CapturaSql {

bool Activa();

// The embedded text, marked with its SQL Server counterpart when capturing.
QString Marca(const QString &actual, const QString &servidor);

// The statement as the engine runs it: with capture on, its SQL Server
// rendering is written down first, under the caller's place in the code.
QString Trata(const QString &sql, const std::source_location &origem);

// Writes down a SQL Server statement that has no embedded counterpart.
void Regista(const QString &sqlServidor, const std::source_location &origem);

// The two readings of a marked text.
QString TextoServidor(const QString &sql);
QString TextoActual(const QString &sql);

// The dialect a connection uses: the engine's own, or, when capturing, one
// that marks each piece with the SQL Server dialect's rendering of it.
std::unique_ptr<Dialecto> DialectoDaLigacao(std::unique_ptr<Dialecto> dialecto);

} // namespace CapturaSql
