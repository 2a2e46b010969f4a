#pragma once

#include "db/Dialecto.h"
#include "db/ObservadorServidor.h"

#include <QString>

#include <memory>
#include <optional>
#include <source_location>

class Ligacao;

// What each session of the program sends to SQL Server, as SQL Server would
// receive it, while the tests run on the embedded engine: for the tests'
// model of SQL Server's transaction rules (ObservadorServidor), and for the
// capture that CONVERSOR_CAPTURA_SQL turns on (a folder): each process then
// writes, to a file of its own there, one JSON line per statement run and per
// transaction call, in order:
//   {"ligacao":3,"id":7,"sql":"<text>","origem":"src/x.cpp:12","preparada":true}
//       the first run of a text from a file of the code, sent prepared or not
//   {"ligacao":3,"sql":7}          a later run of text 7
//   {"ligacao":3,"sql":[7,9,7]}    later runs, in order (a session's runs
//                                  are gathered: lines of different sessions
//                                  keep no order between them)
//   {"ligacao":3,"transaccao":"commit"}   autocommit-off, autocommit-on, commit, rollback
// -1 among a session's runs: the result set of the run before it was
// discarded (written after the runs whose SQL Server text may return one; a
// run of another text returned none);
// a run that failed with ,"erro":<number>, the question of the transaction's
// state with its answer ,"resposta":[<@@TRANCOUNT>,<XACT_STATE()>];
//   {"ligacao":3,"busca":1222}   the rows of the session's last run stopped
//                                 with that error (its result set still pending);
// a statement refused for a lock and sent again is one run per try. "ligacao"
// is the session, unique within its file. The T-SQL check parses each text;
// the replay checks each session's sequence against the model's rules.
//
// Where the engines differ, the embedded text carries the SQL Server text
// beside it in comments (Marca), so that a statement built from the pieces of
// a connection's dialect can be written as SQL Server would receive it.
// Entering the layer, a statement loses these comments (Prepara). None of it
// costs anything while neither the capture nor a model is on.
namespace CapturaSql {

// The capture's file is written.
bool Activa();
// Statements carry SQL Server's text: the capture is on or a model watches.
bool Observada();

// A statement as the layer keeps it.
struct Texto {
    QString actual;   // what the engine runs
    QString servidor; // as SQL Server receives it; empty while not observed
    std::source_location origem;
    mutable int id[2] = {-1, -1}; // its number in the capture, sent as a batch / prepared
};

// The statement as the engine runs it, with its SQL Server text when observed.
Texto Prepara(const QString &sql, const std::source_location &origem);
// A statement whose two texts the layer writes itself (the transactions').
Texto Proprio(const QString &actual, const QString &servidor, const std::source_location &origem);

// The embedded text, marked with its SQL Server counterpart when observed.
QString Marca(const QString &actual, const QString &servidor);

// The two readings of a marked text.
QString TextoServidor(const QString &sql);
QString TextoActual(const QString &sql);

// The dialect a connection uses: the engine's own, or, when observed, one
// that marks each piece with the SQL Server dialect's rendering of it.
std::unique_ptr<Dialecto> DialectoDaLigacao(std::unique_ptr<Dialecto> dialecto);

// A statement about to reach a session: the model may refuse it, as SQL
// Server would (nothing reaches the engine then).
std::optional<ObservadorServidor::Recusa> Antes(const Ligacao &ligacao, int sessao, const Texto &texto,
                                                bool preparada);
// The statement ran: its error (0 none; doMotor when the engine gave it, not
// the model), and the answer to the question of the transaction's state.
void Depois(int sessao, const Texto &texto, bool preparada, long erro, bool doMotor = true,
            const EstadoTransaccao *resposta = nullptr);
// A statement SQL Server receives that the embedded engine has no use for
// (the catalogue of databases, the reader's isolation).
void Regista(const Ligacao &ligacao, int sessao, const QString &sqlServidor, bool preparada,
             const std::source_location &origem);
// A transaction call of the ODBC API, before and after: the layer turns no
// driver's autocommit off today, and any code that would goes through these.
std::optional<ErroBD> AntesDaChamada(int sessao, ChamadaTransaccao chamada);
void DepoisDaChamada(int sessao, ChamadaTransaccao chamada, long erro);
// The answer the server gives to the question of the transaction's state.
EstadoTransaccao Estado(int sessao, EstadoTransaccao motor);
// The server's failure part way through a statement (ObservadorServidor::Busca, Lote).
std::optional<ObservadorServidor::Recusa> Busca(int sessao, long lidas);
// The rows of the session's last statement stopped with that error (the
// server's or the engine's): a line of its own.
void FalhaNaBusca(int sessao, long erro);
std::optional<ObservadorServidor::FalhaLote> Lote(int sessao, std::size_t linhas);
// The code page of the database's collation as the server answers it.
int PaginaCodigo(const Ligacao &ligacao, int motor);
// The session's last result set is discarded (its cursor closed, its
// pending results read past), as the layer does on the ODBC path.
void ResultadosFechados(int sessao);
void Fim(int sessao);

} // namespace CapturaSql
