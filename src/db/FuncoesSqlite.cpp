/*
 * Adds to a SQLite connection the collation and the functions its statements call by T-SQL names,
 * each a plain callback that reads its arguments as UTF-8 text through Qt strings and returns its
 * result as a copy SQLite takes at once. RegistaFuncoesSqlite installs the TEXTOPT collation and a
 * fixed set of functions. RegistaComprimentoTexto replaces length() with one that carries a
 * PaginaServidor as user data, which SQLite owns and deletes. AgoraLocalBD and TextoDataHoraBD
 * produce the single date-time text that GetDate returns. ActualizaIndicesTexto rebuilds the
 * TEXTOPT indexes when the file's user_version is below VersaoColacao.
 */
#include "db/FuncoesSqlite.h"

#include "db/ExecucaoOdbc.h"
#include "db/TextosErroBD.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <sqlite3.h>

#include <cmath>
#include <memory>

namespace {

int Colacao(void *, int na, const void *a, int nb, const void *b)
{
    // SQLite passes the two texts with their byte lengths and not null-terminated, so both lengths
    // are passed on.
    return ComparaTextoBD(static_cast<const char *>(a), na, static_cast<const char *>(b), nb);
}

QString TextoArg(sqlite3_value *v)
{
    const unsigned char *t = sqlite3_value_text(v);
    // A NULL value gives a null QString. The byte count is read after sqlite3_value_text, so it is
    // the length of the UTF-8 form just produced.
    return t ? QString::fromUtf8(reinterpret_cast<const char *>(t), sqlite3_value_bytes(v)) : QString();
}

void DevolveTexto(sqlite3_context *ctx, const QString &s)
{
    QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, because the QByteArray is
    // freed when this function ends.
    sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
}

void GetDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    // SQLite's own datetime('now') is UTC; GetDate() is the server's local time.
    DevolveTexto(ctx, AgoraLocalBD());
}

void Maiusculas(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULL in gives NULL out. Any other type is first turned into its text and then upper-cased by
    // Qt.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    DevolveTexto(ctx, TextoArg(argv[0]).toUpper());
}

void Minusculas(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    DevolveTexto(ctx, TextoArg(argv[0]).toLower());
}

// Len() ignores trailing blanks, as on SQL Server.
void Len(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    QString s = TextoArg(argv[0]);
    int n = s.size();
    // Only spaces at the end are dropped. 'ab  ' counts 2, '  ab' counts 4, and a text of spaces
    // only counts 0.
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    sqlite3_result_int(ctx, n);
}

void CharIndex(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The optional third argument is a 1-based start position, raised to 1 when lower. indexOf
    // wants it 0-based.
    int inicio = argc > 2 ? std::max(1, sqlite3_value_int(argv[2])) : 1;
    // The first argument is searched for inside the second, ignoring case. Not found gives -1, so
    // the result is 0; a match at index 2 gives 3.
    int pos = TextoArg(argv[1]).indexOf(TextoArg(argv[0]), inicio - 1, Qt::CaseInsensitive);
    sqlite3_result_int(ctx, pos + 1);
}

void Replicate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    int n = sqlite3_value_int(argv[1]);
    // A negative count gives NULL, and a count of zero gives an empty text.
    if (n < 0) { sqlite3_result_null(ctx); return; }
    DevolveTexto(ctx, TextoArg(argv[0]).repeated(n));
}

void Space(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    int n = sqlite3_value_int(argv[0]);
    // A count of zero or less gives an empty text. A NULL argument reads as 0, so it also gives an
    // empty text.
    DevolveTexto(ctx, n > 0 ? QString(n, QLatin1Char(' ')) : QString());
}

QDate DataArg(sqlite3_value *v)
{
    // Only the first ten characters are parsed, so a text in TextoDataHoraBD's form reads as its
    // date. The yyyy-MM-dd order is tried first, then dd/MM/yyyy.
    QString s = TextoArg(v).left(10);
    QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
    return d;
}

void ParteData(sqlite3_context *ctx, sqlite3_value *v, int parte)
{
    if (sqlite3_value_type(v) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    QDate d = DataArg(v);
    // A text that parses in neither form raises an SQL error instead of returning NULL.
    if (!d.isValid()) {
        sqlite3_result_error(ctx, TextoDataInvalidaUtf8, -1);
        return;
    }
    // parte selects the field: 0 is the year, 1 the month, and any other value the day.
    sqlite3_result_int(ctx, parte == 0 ? d.year() : parte == 1 ? d.month() : d.day());
}

void Year(sqlite3_context *ctx, int, sqlite3_value **argv) { ParteData(ctx, argv[0], 0); }
void Month(sqlite3_context *ctx, int, sqlite3_value **argv) { ParteData(ctx, argv[0], 1); }
void Day(sqlite3_context *ctx, int, sqlite3_value **argv) { ParteData(ctx, argv[0], 2); }

void IsNumeric(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) { sqlite3_result_int(ctx, 1); return; }
    if (t == SQLITE_NULL) { sqlite3_result_int(ctx, 0); return; }
    bool ok = false;
    // Text counts as numeric when, trimmed of surrounding white space, it parses wholly as a
    // double. An empty text fails the parse and gives 0.
    TextoArg(argv[0]).trimmed().toDouble(&ok);
    sqlite3_result_int(ctx, ok ? 1 : 0);
}

// length() of a text in the connection's code page; of anything else as SQLite's own.
void ComprimentoNaPagina(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    const int tipo = sqlite3_value_type(v);
    if (tipo == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // This is the PaginaServidor that RegistaComprimentoTexto handed to
    // sqlite3_create_function_v2.
    const auto *pagina = static_cast<const PaginaServidor *>(sqlite3_user_data(ctx));
    if (tipo == SQLITE_BLOB) {
        // A blob counts its bytes, whatever the code page.
        sqlite3_result_int(ctx, sqlite3_value_bytes(v));
        return;
    }
    const char *texto = reinterpret_cast<const char *>(sqlite3_value_text(v));
    const int bytes = sqlite3_value_bytes(v);
    // A number's text is ASCII, and SQLite holds text as UTF-8: its bytes are the count there.
    if (tipo != SQLITE_TEXT || pagina->Pagina() == 65001) {
        sqlite3_result_int(ctx, bytes);
        return;
    }
    sqlite3_result_int64(ctx, pagina->Comprimento(QString::fromUtf8(texto, bytes)));
}

void Regista(sqlite3 *h, const char *nome, int n, void (*f)(sqlite3_context *, int, sqlite3_value **),
             bool determinista = true)
{
    // SQLITE_DETERMINISTIC lets SQLite reuse a result for equal arguments. GetDate is registered
    // without it because its value changes from call to call.
    int flags = SQLITE_UTF8 | (determinista ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function(h, nome, n, flags, nullptr, f, nullptr, nullptr);
}

} // namespace

// Asking the time zone for each row costs more than the insert that wants the
// time: its offset is asked once a minute, and rows of one millisecond share
// the text.
QString AgoraLocalBD()
{
    // The state is per thread, so no locking is needed. ultimo is the millisecond last formatted;
    // offsetLidoEm is when the offset was last read.
    thread_local qint64 ultimo = -1, offsetLidoEm = 0;
    thread_local int offset = 0;
    thread_local QString texto;
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    if (agora == ultimo)
        return texto;
    // The offset is read again on the first call, once 60000 ms have passed, or when the clock has
    // gone back before the last read. Read at time t, it is reused up to t + 59999.
    if (ultimo < 0 || agora < offsetLidoEm || agora - offsetLidoEm >= 60000) {
        offset = QDateTime::currentDateTime().offsetFromUtc();
        offsetLidoEm = agora;
    }
    ultimo = agora;
    // The offset is fixed on the QDateTime, so formatting does not ask the time zone again.
    texto = TextoDataHoraBD(QDateTime::fromMSecsSinceEpoch(agora, Qt::OffsetFromUTC, offset));
    return texto;
}

QString TextoDataHoraBD(const QDateTime &momento)
{
    return momento.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

int VersaoIndicesTexto(sqlite3 *h)
{
    sqlite3_stmt *q = nullptr;
    int versao = -1;
    if (sqlite3_prepare_v2(h, "PRAGMA user_version", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
        versao = sqlite3_column_int(q, 0);
    // Finalizing a null statement is a no-op, so this runs whether or not the prepare succeeded.
    sqlite3_finalize(q);
    return versao;
}

int ActualizaIndicesTexto(sqlite3 *h, QString &erro)
{
    if (VersaoIndicesTexto(h) >= VersaoColacao)
        return SQLITE_OK;
    // Rebuilt and recorded in one transaction: an interruption leaves it to
    // the next open, never an index half rebuilt or rebuilt unrecorded.
    const QByteArray sql = QStringLiteral("BEGIN IMMEDIATE; REINDEX TEXTOPT; PRAGMA user_version=%1; COMMIT")
                               .arg(VersaoColacao)
                               .toUtf8();
    char *mensagem = nullptr;
    // sqlite3_exec runs the statements in turn and stops at the first failure. If BEGIN succeeded,
    // the transaction is left open.
    const int rc = sqlite3_exec(h, sql.constData(), nullptr, nullptr, &mensagem);
    if (rc != SQLITE_OK) {
        // The message from sqlite3_exec is preferred over the connection's. It must be freed with
        // sqlite3_free.
        erro = QString::fromUtf8(mensagem ? mensagem : sqlite3_errmsg(h));
        sqlite3_free(mensagem);
        // Autocommit being off means BEGIN took effect and nothing was committed, so the
        // transaction is rolled back. The failing code is returned unchanged.
        if (!sqlite3_get_autocommit(h))
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    }
    return SQLITE_OK;
}

void RegistaComprimentoTexto(sqlite3 *h, int paginaCodigo)
{
    auto pagina = std::make_unique<PaginaServidor>(paginaCodigo);
    // When ContaBytes() is false, nothing is registered and unique_ptr frees the page.
    if (!pagina->ContaBytes())
        return;
    // release() passes ownership to SQLite, and the lambda deletes the page when SQLite drops the
    // function.
    sqlite3_create_function_v2(h, "length", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, pagina.release(),
                               ComprimentoNaPagina, nullptr, nullptr,
                               [](void *p) { delete static_cast<PaginaServidor *>(p); });
}

void RegistaFuncoesSqlite(sqlite3 *h)
{
    sqlite3_create_collation(h, "TEXTOPT", SQLITE_UTF8, nullptr, Colacao);
    // GetDate is the only function here registered as not deterministic.
    Regista(h, "GetDate", 0, GetDate, false);
    Regista(h, "upper", 1, Maiusculas);
    Regista(h, "lower", 1, Minusculas);
    Regista(h, "Len", 1, Len);
    // Functions are registered per argument count. CharIndex is registered for 2 and for 3
    // arguments, both on the same callback, which reads argc.
    Regista(h, "CharIndex", 2, CharIndex);
    Regista(h, "CharIndex", 3, CharIndex);
    Regista(h, "Replicate", 2, Replicate);
    Regista(h, "Space", 1, Space);
    Regista(h, "Year", 1, Year);
    Regista(h, "Month", 1, Month);
    Regista(h, "Day", 1, Day);
    Regista(h, "IsNumeric", 1, IsNumeric);
}
