#pragma once

#include "db/PaginaServidor.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <vector>

class QSqlQuery;

// Statements of the ODBC path, through the statement handle that QODBC
// exposes: the layer binds the values itself and gives each statement its
// command time-out.
namespace ExecucaoOdbc {

// How a text value goes to the server. In the database's code page a text
// compared with a varchar column lets the server seek the column's index (a
// wide text turns the column to nvarchar under a SQL collation, and the
// look-up scans); a text the code page cannot hold goes wide, so that no
// character is lost or mistaken. Never as a long type, which SQL Server
// refuses in a comparison.
struct TipoTexto {
    short tipoSql;          // SQL_VARCHAR or SQL_WVARCHAR
    unsigned long tamanho;  // declared size; 0 for (max)
};
TipoTexto TipoDoTexto(QStringView texto, const PaginaServidor &pagina);

struct ErroOdbc {
    long numero = 0;
    QString texto;
};

// The error the last call on q's statement met, from the records the driver
// left on its handle (read before anything else is done with the statement):
// the first that carries the error's own number, never SQL Server's 3621
// "The statement has been terminated." nor an informational record. False
// when the handle holds none.
bool ErroDaInstrucao(const QSqlQuery &q, ErroOdbc &erro);

// A decimal column (SQL Server's decimal, numeric and money) of the row q
// stands on, read as its text by the layer itself. Qt's ODBC plugin reads one
// into a buffer of the column's size and two: a negative money of fifteen
// integer digits is a character longer, and a driver that gives a
// fixed-length value in one piece (FreeTDS) cuts it there without a word.
// This buffer holds the longest decimal SQL Server has; a value the driver
// still gives cut or with any warning is Cortado, never a value (its start in
// `texto`). The driver is asked in column order: the columns before it must
// have been read.
enum class Decimal { Lido, Nulo, Cortado, Falhou };
Decimal LeDecimal(const QSqlQuery &q, int coluna, QByteArray &texto, ErroOdbc &erro);

// Discards what a statement left on its handle, whether it ran or failed: its
// cursor closed and every pending result with it (SQLFreeStmt SQL_CLOSE), so
// that the connection takes the next statement. A batch whose first statement
// failed alone still has the results of the rest pending.
void Descarta(QSqlQuery &q);

// Gives a prepared statement the command time-out (seconds; 0 leaves none).
void DefineTempo(QSqlQuery &q, int segundos);

// Runs a prepared statement with these values. False with the error in q.
bool Executa(QSqlQuery &q, const QVariantList &valores, const PaginaServidor &pagina);

// Sends rows as one parameter array (SQL_ATTR_PARAMSET_SIZE) in one round
// trip. Impossivel when the rows cannot share one binding (a column mixing
// kinds of value): send them one by one then.
enum class Lote { Feito, Falhou, Impossivel };
Lote ExecutaLote(QSqlQuery &q, const std::vector<std::vector<QVariant>> &linhas, const PaginaServidor &pagina,
                 ErroOdbc &erro);

// A statement sent as a batch of its own (SQLExecDirect on a statement of its
// own), with the command time-out: the transaction statements, which a
// procedure call (a prepared statement's sp_prepexec) must neither begin nor
// end. The first row's numbers in `linha` when given. False with the error.
bool ExecutaDirecto(const QVariant &ligacao, const QString &sql, int segundos, std::vector<long long> *linha,
                    ErroOdbc &erro);

} // namespace ExecucaoOdbc
