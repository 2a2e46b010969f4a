/*
 * Builds SQL text for SQL Server and for SQLite: each dialect gives the same operations in its own
 * syntax. Shared static helpers quote string literals and write numbers the same way whatever the
 * locale. Each quoted identifier passes VerificaNome first, so a blank name or one with control
 * characters throws ErroBD before any SQL is built. The catalogue queries leave the table name,
 * and the index name, as ? markers for the caller to bind.
 */
#include "db/Dialecto.h"

#include "db/ErroBD.h"

#include <QLocale>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>

namespace {

// Refuses a name that is blank after trimming or holds a character below U+0020 or DEL; the
// callers only double the quote character, so such characters are stopped here.
void VerificaNome(const QString &nome)
{
    if (nome.trimmed().isEmpty())
        throw ErroBD(ErrosBD::NomeInvalido, QStringLiteral("Nome de objecto vazio."));
    for (QChar c : nome) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw ErroBD(ErrosBD::NomeInvalido,
                         QStringLiteral("Nome de objecto com caracteres de controlo: ") + nome);
    }
}

} // namespace

// Doubles each single quote and wraps the result in quotes: it's becomes 'it''s'.
QString Dialecto::Literal(const QString &texto)
{
    QString r = texto;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

// Always a point and four decimals, whatever the system locale: 2.5 gives 2.5000 and 1e6 gives
// 1000000.0000.
QString Dialecto::Numero(double valor)
{
    return QLocale::c().toString(valor, 'f', 4);
}

QString DialectoSqlServer::Concatena(const QStringList &partes) const
{
    return partes.join(QStringLiteral(" + "));
}

QString DialectoSqlServer::Top(int n) const
{
    // The trailing space lets it sit straight before the select list: Top(10) gives "Top 10 ".
    return QStringLiteral("Top %1 ").arg(n);
}

QString DialectoSqlServer::IsNull(const QString &a, const QString &b) const
{
    return QStringLiteral("IsNull(%1,%2)").arg(a, b);
}

QString DialectoSqlServer::Right(const QString &s, int n) const
{
    return QStringLiteral("Right(%1,%2)").arg(s).arg(n);
}

QString DialectoSqlServer::Identificador(const QString &nome) const
{
    // Doubles each closing bracket: a]b becomes [a]]b].
    VerificaNome(nome);
    QString r = nome;
    r.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + r + QLatin1Char(']');
}

QString DialectoSqlServer::TipoIdentidade() const
{
    return QStringLiteral("numeric(18,0) IDENTITY(1,1) NOT NULL");
}

QString DialectoSqlServer::TipoTexto(const QString &, int tamanho) const
{
    return QStringLiteral("varchar(%1)").arg(tamanho);
}

QString DialectoSqlite::Concatena(const QStringList &partes) const
{
    return partes.join(QStringLiteral(" || "));
}

// The leading space is there because it is appended after the statement, unlike Top, which goes
// before the select list.
QString DialectoSqlite::Limite(int n) const
{
    return QStringLiteral(" Limit %1").arg(n);
}

QString DialectoSqlite::IsNull(const QString &a, const QString &b) const
{
    return QStringLiteral("ifnull(%1,%2)").arg(a, b);
}

QString DialectoSqlite::Right(const QString &s, int n) const
{
    // A negative start counts from the end: Right(x,3) gives substr(x,-3), the last three
    // characters.
    return QStringLiteral("substr(%1,-%2)").arg(s).arg(n);
}

QString DialectoSqlite::ComColacao(const QString &expressao) const
{
    // The parentheses make the collation apply to the whole expression, not just to its last
    // operand.
    return QStringLiteral("(%1) COLLATE %2").arg(expressao, QLatin1String(Colacao));
}

QString DialectoSqlite::Identificador(const QString &nome) const
{
    VerificaNome(nome);
    QString r = nome;
    // Doubles each double quote: a"b becomes "a""b".
    r.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

QString DialectoSqlite::TipoIdentidade() const
{
    // An INTEGER PRIMARY KEY is the rowid's alias, the shape that ConsultaColunaIdentidade looks
    // for.
    return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString DialectoSqlite::TipoTexto(const QString &coluna, int tamanho) const
{
    // SQL Server refuses a value longer than its column (trailing blanks aside);
    // the check makes SQLite refuse it at the same place. The declared type
    // keeps the length where the catalogue shows it (its affinity is text).
    return QStringLiteral("VARCHAR(%3) COLLATE %1 CHECK (length(rtrim(%2)) <= %3)")
        .arg(QLatin1String(Colacao), Identificador(coluna))
        .arg(tamanho);
}

QString DialectoSqlServer::CriaIndice(const QString &nome, const QString &tabela, const QStringList &colunas) const
{
    // Each column is quoted and sorted ascending, the list is joined with commas, and the table is
    // put in the dbo schema.
    QStringList cols;
    for (const QString &c : colunas)
        cols << Identificador(c) + QStringLiteral(" ASC");
    return QStringLiteral("CREATE NONCLUSTERED INDEX %1 ON [dbo].%2(%3)WITH (PAD_INDEX  = OFF, STATISTICS_NORECOMPUTE  = OFF, "
                          "SORT_IN_TEMPDB = OFF, IGNORE_DUP_KEY = OFF, DROP_EXISTING = OFF, ONLINE = OFF, "
                          "ALLOW_ROW_LOCKS  = ON, ALLOW_PAGE_LOCKS  = ON) ON [PRIMARY]")
        .arg(Identificador(nome), Identificador(tabela), cols.join(QLatin1Char(',')));
}

QString DialectoSqlite::CriaIndice(const QString &nome, const QString &tabela, const QStringList &colunas) const
{
    // The same column list as the SQL Server form, with no schema and no index options.
    QStringList cols;
    for (const QString &c : colunas)
        cols << Identificador(c) + QStringLiteral(" ASC");
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(Identificador(nome), Identificador(tabela), cols.join(QLatin1Char(',')));
}

QString DialectoSqlServer::ConsultaChavePrimaria() const
{
    // The key's columns come in key order; OBJECT_ID turns the bound table name into the object it
    // names.
    return QStringLiteral("select c.name from sys.indexes i join sys.index_columns ic on ic.object_id = i.object_id "
                          "and ic.index_id = i.index_id join sys.columns c on c.object_id = ic.object_id "
                          "and c.column_id = ic.column_id where i.is_primary_key = 1 and i.object_id = OBJECT_ID(?) "
                          "order by ic.key_ordinal");
}

QString DialectoSqlServer::ConsultaColunaIdentidade() const
{
    // A table has at most one identity column, so this gives one row or none.
    return QStringLiteral("select name from sys.identity_columns where object_id = OBJECT_ID(?)");
}

QString DialectoSqlServer::ConsultaTamanhosTexto() const
{
    return QStringLiteral("select c.name, CAST(COLUMNPROPERTY(c.object_id, c.name, 'CharMaxLen') AS int) "
                          "from sys.columns c where c.object_id = OBJECT_ID(?)");
}

QString DialectoSqlServer::ConsultaIndice() const
{
    // A count above zero means an index of that name exists on that table.
    return QStringLiteral("select count(*) from sys.indexes where object_id = OBJECT_ID(?) and name = ?");
}

QString DialectoSqlServer::DevolveIdentidade() const
{
    // SCOPE_IDENTITY, not @@IDENTITY: a trigger's own inserts do not count;
    // and in the insert's batch, where a prepared insert leaves it.
    return QStringLiteral("; select CAST(SCOPE_IDENTITY() AS bigint)");
}

QString DialectoSqlite::ConsultaChavePrimaria() const
{
    return QStringLiteral("select name from pragma_table_info(?) where pk > 0 order by pk");
}

QString DialectoSqlite::ConsultaColunaIdentidade() const
{
    // The rowid's alias: a key of one INTEGER column.
    return QStringLiteral("with c as (select name, type, pk from pragma_table_info(?)) select name from c "
                          "where pk = 1 and upper(type) = 'INTEGER' and (select count(*) from c where pk > 0) = 1");
}

QString DialectoSqlite::ConsultaTamanhosTexto() const
{
    // "VARCHAR(20)" as TipoTexto declares it.
    return QStringLiteral("select name, CAST(substr(type, 9, length(type) - 9) AS INTEGER) from pragma_table_info(?) "
                          "where type like 'varchar(%)'");
}

QString DialectoSqlite::ConsultaIndice() const
{
    // Nocase so that names match whatever their case.
    return QStringLiteral("select count(*) from sqlite_master where type = 'index' and tbl_name = ? collate nocase "
                          "and name = ? collate nocase");
}

QString DialectoSqlServer::OpcoesSessao(int milissegundosBloqueio) const
{
    // The lock wait is given in milliseconds; with XACT_ABORT OFF, most errors undo only the
    // failing statement, not the whole transaction.
    return QStringLiteral("SET LOCK_TIMEOUT %1; SET XACT_ABORT OFF").arg(milissegundosBloqueio);
}

bool DialectoSqlite::ErroBloqueio(long numero) const
{
    // Both primary and extended result codes are listed, so a lock is recognised whichever form
    // the engine returns.
    static constexpr long Bloqueios[] = {SQLITE_BUSY, SQLITE_LOCKED, SQLITE_BUSY_RECOVERY, SQLITE_LOCKED_SHAREDCACHE,
                                         SQLITE_BUSY_SNAPSHOT, SQLITE_LOCKED_VTAB, SQLITE_BUSY_TIMEOUT};
    return std::find(std::begin(Bloqueios), std::end(Bloqueios), numero) != std::end(Bloqueios);
}
