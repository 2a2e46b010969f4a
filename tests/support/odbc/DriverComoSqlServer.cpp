// An ODBC driver of the tests that stands between the driver manager and
// SQLite's ODBC driver and answers errors as SQL Server does. Every call goes
// on to SQLite's driver, its handles unchanged; but a statement that SQLite
// refuses for a lock (busy, locked) or for a duplicate key comes back with SQL
// Server's diagnostic records: 1222 "Lock request time out period exceeded."
// or 2627, followed, when the statement writes, by 3621 "The statement has
// been terminated.", which SQL Server ranks last. A program that reads the
// last record's number (as Qt's ODBC plugin does) sees 3621. A column whose
// declared type begins with "money" is described as SQL Server's drivers
// describe money, an exact decimal(19,4); declared "money text", SQLite keeps
// each value as the text it was given, every digit of it.
//
// With "DecimalNumaPeca=1" in the connection string, a money column read as
// text comes as FreeTDS gives a fixed-length value: in one piece, cut to the
// caller's buffer with no 01004 warning and SQL_SUCCESS, the next read of it
// in the same row SQL_NO_DATA. SQLite's own driver hands a text out in parts.
//
// Loaded by the driver manager from its path: "DRIVER=<this library>;Database=...".

#include <sql.h>
#include <sqlext.h>

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The entry points are exported unmangled and with default visibility, so the driver manager finds
// them by name even when the library builds with hidden symbols.
#define EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

// SQLite's primary result codes, as its driver reports them.
constexpr SQLINTEGER SqliteOcupada = 5;
constexpr SQLINTEGER SqliteBloqueada = 6;
constexpr SQLINTEGER SqliteRestricao = 19;

// Put in front of every message text this driver makes up, as SQL Server's driver prefixes its
// own.
const std::string Prefixo = "[Microsoft][ODBC Driver 17 for SQL Server][SQL Server]";

// Finds a function in SQLite's ODBC driver. It returns nullptr when the library or the symbol is
// missing, and each wrapper turns that into SQL_ERROR. dlsym on the library's own handle gives
// SQLite's function, not this library's export of the same name.
void *Original(const char *nome)
{
    // The static makes dlopen run once, on the first lookup from any wrapper. RTLD_LOCAL keeps
    // SQLite's symbols out of the global scope, where they would share names with these exports.
    static void *const biblioteca = dlopen(CONVERSOR_DRIVER_SQLITE_ODBC, RTLD_NOW | RTLD_LOCAL);
    return biblioteca ? dlsym(biblioteca, nome) : nullptr;
}

// Casts the symbol to the wrapped function's type, such as decltype(&::SQLExecute), so each call
// is checked against sql.h.
template <typename F>
F Real(const char *nome)
{
    return reinterpret_cast<F>(Original(nome));
}

// One diagnostic record as SQL Server gives it: the SQLSTATE, the native error number and the
// message.
struct Registo {
    std::string estado;
    SQLINTEGER numero;
    std::string texto;
};

// What the driver keeps of a statement: whether its text writes, and the
// records of its last call when they are SQL Server's.
struct Instrucao {
    // Set by SQLPrepare and SQLExecDirect from the statement's first word. Only a write gets 3621
    // after its error.
    bool escreve = false;
    // SQL Server's records of the last call. Empty when that call's diagnostics are SQLite's own,
    // which the diagnostic calls then ask for.
    std::vector<Registo> registos;
    std::size_t dados = 0; // the records SQLError has handed out
    bool numaPeca = false; // of a connection opened with DecimalNumaPeca=1
    std::vector<SQLUSMALLINT> lidas; // money columns of the row already handed out whole
};

// Guards both maps. Every access to them below takes this lock, and none holds it while calling
// SQLite's driver.
std::mutex mutex;
// Keyed by statement handle. operator[] makes an entry on first use, and SQLFreeHandle or
// SQLFreeStmt(SQL_DROP) removes it.
std::unordered_map<SQLHANDLE, Instrucao> instrucoes;
// Connection handles whose connection string asked for DecimalNumaPeca=1. They are read only when
// a statement is allocated on them.
std::unordered_set<SQLHANDLE> ligacoesNumaPeca;

// A text the driver manager hands over, of a length or ending in a null.
std::string TextoDe(const SQLCHAR *texto, SQLINTEGER comprimento)
{
    // A null text is the empty string. A negative length other than SQL_NTS is taken as 0.
    if (!texto)
        return {};
    return comprimento == SQL_NTS ? std::string(reinterpret_cast<const char *>(texto))
                                  : std::string(reinterpret_cast<const char *>(texto),
                                                static_cast<std::size_t>(std::max<SQLINTEGER>(0, comprimento)));
}

// Whether a connection string asks for money in one piece.
bool PedeNumaPeca(const SQLCHAR *texto, SQLSMALLINT comprimento)
{
    // Lower-cased first, so the key matches in any case. Spaces around the = are not allowed:
    // "DecimalNumaPeca = 1" doesn't match.
    std::string t = TextoDe(texto, comprimento);
    for (char &c : t)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t.find("decimalnumapeca=1") != std::string::npos;
}

// A new row or result: every column can be read again.
void NovaLinha(SQLHANDLE h)
{
    // A handle with no entry is left without one.
    std::lock_guard<std::mutex> l(mutex);
    const auto it = instrucoes.find(h);
    if (it != instrucoes.end())
        it->second.lidas.clear();
}

// A statement writes when its first word, made of letters with case ignored, is insert, update or
// delete. For example, "  Update Docs set ..." is true. "select ...", "with ...", text that starts
// with a bracket, and empty or blank text are false.
bool Escreve(const SQLCHAR *texto, SQLINTEGER comprimento)
{
    const std::string t = TextoDe(texto, comprimento);
    const auto inicio = t.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos)
        return false;
    std::string palavra;
    for (std::size_t i = inicio; i < t.size() && std::isalpha(static_cast<unsigned char>(t[i])); ++i)
        palavra += static_cast<char>(std::tolower(static_cast<unsigned char>(t[i])));
    return palavra == "insert" || palavra == "update" || palavra == "delete";
}

// Each call on a statement starts with its records of the last call gone.
void Esquece(SQLHANDLE h)
{
    // Only the records and SQLError's position are dropped. escreve, numaPeca and lidas stay.
    std::lock_guard<std::mutex> l(mutex);
    const auto it = instrucoes.find(h);
    if (it != instrucoes.end()) {
        it->second.registos.clear();
        it->second.dados = 0;
    }
}

// "UNIQUE constraint failed: Docs.Codigo" -> "Docs"
std::string TabelaDe(const std::string &mensagem)
{
    // Takes the text after the first ": " up to the next dot. With no ": " the result is "?", and
    // with no dot it is the rest of the message. For example, "UNIQUE constraint failed:
    // Docs.Codigo, Docs.Serie" gives "Docs".
    const auto dois = mensagem.find(": ");
    if (dois == std::string::npos)
        return "?";
    const auto inicio = dois + 2;
    const auto ponto = mensagem.find('.', inicio);
    return mensagem.substr(inicio, ponto == std::string::npos ? std::string::npos : ponto - inicio);
}

// A call that SQLite's driver refused: its record in SQL Server's words, where
// SQL Server has them.
SQLRETURN Traduz(SQLHSTMT h, SQLRETURN r)
{
    // Only SQL_ERROR is looked at. Success, warnings and SQL_NO_DATA pass unchanged.
    if (r != SQL_ERROR)
        return r;
    // SQLite's own SQLGetDiagRec, looked up once. Calling it directly means the first record read
    // is SQLite's, never one made here.
    static const auto diagnostico = Real<decltype(&::SQLGetDiagRec)>("SQLGetDiagRec");
    SQLCHAR estado[6] = {};
    SQLINTEGER nativo = 0;
    SQLCHAR texto[1024] = {};
    SQLSMALLINT comprimento = 0;
    if (!diagnostico
        || !SQL_SUCCEEDED(diagnostico(SQL_HANDLE_STMT, h, 1, estado, &nativo, texto, sizeof(texto), &comprimento)))
        return r;
    // The message is null-terminated, because the buffer starts zeroed and the driver writes at
    // most its size.
    const std::string mensagem(reinterpret_cast<const char *>(texto));
    std::vector<Registo> registos;
    // Masking to the low byte gives the primary code whether the native number is a primary or an
    // extended result code. For example, 2067 & 0xff = 19, and 5 stays 5.
    const SQLINTEGER primario = nativo & 0xff;
    // Busy and locked both become SQL Server's lock time-out, HYT00 with 1222.
    if (primario == SqliteOcupada || primario == SqliteBloqueada) {
        registos.push_back({"HYT00", 1222, Prefixo + "Lock request time out period exceeded."});
    } else if (primario == SqliteRestricao
               && (mensagem.find("UNIQUE") != std::string::npos || mensagem.find("PRIMARY KEY") != std::string::npos)) {
        // A constraint failure counts as a duplicate key only when the message names UNIQUE or
        // PRIMARY KEY. Other constraint failures keep SQLite's record. The constraint name is made
        // up from the table, for example PK_Docs in object dbo.Docs.
        const std::string tabela = TabelaDe(mensagem);
        registos.push_back({"23000", 2627,
                            Prefixo + "Violation of PRIMARY KEY constraint 'PK_" + tabela
                                + "'. Cannot insert duplicate key in object 'dbo." + tabela + "'."});
    } else {
        // Any other error keeps SQLite's records. Every caller of Traduz has already dropped the
        // statement's records of the call before.
        return r;
    }
    std::lock_guard<std::mutex> l(mutex);
    // operator[] makes an entry for a handle not seen before, and its escreve is then false.
    Instrucao &i = instrucoes[h];
    // 3621 goes last and only after an insert, update or delete. So a failed read's last record
    // stays 1222 or 2627, while a failed write's last record is 3621.
    if (i.escreve)
        registos.push_back({"01000", 3621, Prefixo + "The statement has been terminated."});
    i.registos = std::move(registos);
    // Resets SQLError's position, so the new records are handed out from the first.
    i.dados = 0;
    return r;
}

// Whether a column of the statement's result was declared money.
bool Dinheiro(SQLHSTMT h, SQLUSMALLINT coluna)
{
    // Asks SQLite's own SQLColAttribute rather than the export below. The export calls Dinheiro
    // and clears the statement's records, so going through it would recurse and lose the error.
    static const auto atributo = Real<decltype(&::SQLColAttribute)>("SQLColAttribute");
    SQLCHAR tipo[64] = {};
    SQLSMALLINT comprimento = 0;
    if (!atributo || !SQL_SUCCEEDED(atributo(h, coluna, SQL_DESC_TYPE_NAME, tipo, sizeof(tipo), &comprimento, nullptr)))
        return false;
    // Compares the first five letters with case ignored. "money", "MONEY" and "money text" all
    // count, and so does any type name that starts with money.
    return strncasecmp(reinterpret_cast<const char *>(tipo), "money", 5) == 0;
}

// The records of a statement when they are SQL Server's; false otherwise.
bool RegistosDe(SQLSMALLINT tipo, SQLHANDLE h, std::vector<Registo> &registos)
{
    // Only statements get made-up records. Environment and connection diagnostics always come from
    // SQLite's driver.
    if (tipo != SQL_HANDLE_STMT)
        return false;
    std::lock_guard<std::mutex> l(mutex);
    const auto it = instrucoes.find(h);
    if (it == instrucoes.end() || it->second.registos.empty())
        return false;
    // Copied out under the lock, so the caller uses them after releasing it.
    registos = it->second.registos;
    return true;
}

// A text into a caller's buffer: SQL_SUCCESS_WITH_INFO when it was cut.
SQLRETURN Copia(const std::string &texto, SQLCHAR *destino, SQLINTEGER tamanho, SQLSMALLINT *comprimento)
{
    // The length reported is the whole text's, not what fit, so a caller can see that the text was
    // cut.
    if (comprimento)
        *comprimento = static_cast<SQLSMALLINT>(texto.size());
    // With no buffer nothing is copied, and the result is a warning unless the text is empty.
    if (!destino || tamanho <= 0)
        return texto.empty() ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
    // Room is left for the terminating null. A 6-byte buffer takes 5 characters, the size of an
    // SQLSTATE such as "HYT00".
    const std::size_t n = std::min<std::size_t>(texto.size(), static_cast<std::size_t>(tamanho) - 1);
    std::memcpy(destino, texto.data(), n);
    destino[n] = 0;
    // For example, a 120-character message in a 100-byte buffer copies 99 characters and returns
    // SQL_SUCCESS_WITH_INFO, with length 120.
    return n < texto.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

} // namespace

// Exports a function under its ODBC name that passes every argument straight to SQLite's driver. A
// missing library or symbol gives SQL_ERROR. The lookup is a function-local static, done on the
// first call.
#define REENVIA(nome, parametros, argumentos)                                                                        \
    EXPORTA SQLRETURN SQL_API nome parametros                                                                        \
    {                                                                                                                \
        static const auto original = Real<decltype(&::nome)>(#nome);                                                 \
        return original ? original argumentos : SQL_ERROR;                                                           \
    }

// A call on a statement: the records of its last call go first.
#define REENVIA_INSTRUCAO(nome, parametros, argumentos, instrucao)                                                   \
    EXPORTA SQLRETURN SQL_API nome parametros                                                                        \
    {                                                                                                                \
        static const auto original = Real<decltype(&::nome)>(#nome);                                                 \
        Esquece(instrucao);                                                                                          \
        return original ? original argumentos : SQL_ERROR;                                                           \
    }

// Environment and connection calls keep no state here and pass straight through. SQLDriverConnect,
// the allocation and the freeing of handles are wrapped further down, because they record which
// connections want money in one piece.
REENVIA(SQLSetEnvAttr, (SQLHENV e, SQLINTEGER a, SQLPOINTER v, SQLINTEGER n), (e, a, v, n))
REENVIA(SQLGetEnvAttr, (SQLHENV e, SQLINTEGER a, SQLPOINTER v, SQLINTEGER n, SQLINTEGER *c), (e, a, v, n, c))
REENVIA(SQLSetConnectAttr, (SQLHDBC d, SQLINTEGER a, SQLPOINTER v, SQLINTEGER n), (d, a, v, n))
REENVIA(SQLGetConnectAttr, (SQLHDBC d, SQLINTEGER a, SQLPOINTER v, SQLINTEGER n, SQLINTEGER *c), (d, a, v, n, c))
REENVIA(SQLConnect,
        (SQLHDBC d, SQLCHAR *s, SQLSMALLINT ns, SQLCHAR *u, SQLSMALLINT nu, SQLCHAR *p, SQLSMALLINT np),
        (d, s, ns, u, nu, p, np))
REENVIA(SQLDisconnect, (SQLHDBC d), (d))
REENVIA(SQLGetInfo, (SQLHDBC d, SQLUSMALLINT t, SQLPOINTER v, SQLSMALLINT n, SQLSMALLINT *c), (d, t, v, n, c))
REENVIA(SQLGetFunctions, (SQLHDBC d, SQLUSMALLINT f, SQLUSMALLINT *s), (d, f, s))
REENVIA(SQLEndTran, (SQLSMALLINT t, SQLHANDLE h, SQLSMALLINT c), (t, h, c))
REENVIA(SQLNativeSql, (SQLHDBC d, SQLCHAR *e, SQLINTEGER ne, SQLCHAR *s, SQLINTEGER ns, SQLINTEGER *c),
        (d, e, ne, s, ns, c))

REENVIA_INSTRUCAO(SQLSetStmtAttr, (SQLHSTMT h, SQLINTEGER a, SQLPOINTER v, SQLINTEGER n), (h, a, v, n), h)
REENVIA_INSTRUCAO(SQLGetStmtAttr, (SQLHSTMT h, SQLINTEGER a, SQLPOINTER v, SQLINTEGER n, SQLINTEGER *c),
                  (h, a, v, n, c), h)
REENVIA_INSTRUCAO(SQLBindParameter,
                  (SQLHSTMT h, SQLUSMALLINT p, SQLSMALLINT e, SQLSMALLINT c, SQLSMALLINT s, SQLULEN t, SQLSMALLINT d,
                   SQLPOINTER v, SQLLEN n, SQLLEN *i),
                  (h, p, e, c, s, t, d, v, n, i), h)
REENVIA_INSTRUCAO(SQLNumParams, (SQLHSTMT h, SQLSMALLINT *n), (h, n), h)
REENVIA_INSTRUCAO(SQLDescribeParam,
                  (SQLHSTMT h, SQLUSMALLINT p, SQLSMALLINT *t, SQLULEN *n, SQLSMALLINT *d, SQLSMALLINT *u),
                  (h, p, t, n, d, u), h)
REENVIA_INSTRUCAO(SQLNumResultCols, (SQLHSTMT h, SQLSMALLINT *n), (h, n), h)
REENVIA_INSTRUCAO(SQLBindCol, (SQLHSTMT h, SQLUSMALLINT c, SQLSMALLINT t, SQLPOINTER v, SQLLEN n, SQLLEN *i),
                  (h, c, t, v, n, i), h)
REENVIA_INSTRUCAO(SQLRowCount, (SQLHSTMT h, SQLLEN *n), (h, n), h)
REENVIA_INSTRUCAO(SQLCloseCursor, (SQLHSTMT h), (h), h)
REENVIA_INSTRUCAO(SQLCancel, (SQLHSTMT h), (h), h)
REENVIA_INSTRUCAO(SQLParamData, (SQLHSTMT h, SQLPOINTER *v), (h, v), h)
REENVIA_INSTRUCAO(SQLPutData, (SQLHSTMT h, SQLPOINTER v, SQLLEN n), (h, v, n), h)
REENVIA_INSTRUCAO(SQLGetTypeInfo, (SQLHSTMT h, SQLSMALLINT t), (h, t), h)
REENVIA_INSTRUCAO(SQLTables,
                  (SQLHSTMT h, SQLCHAR *c, SQLSMALLINT nc, SQLCHAR *s, SQLSMALLINT ns, SQLCHAR *t, SQLSMALLINT nt,
                   SQLCHAR *ti, SQLSMALLINT nti),
                  (h, c, nc, s, ns, t, nt, ti, nti), h)
REENVIA_INSTRUCAO(SQLColumns,
                  (SQLHSTMT h, SQLCHAR *c, SQLSMALLINT nc, SQLCHAR *s, SQLSMALLINT ns, SQLCHAR *t, SQLSMALLINT nt,
                   SQLCHAR *co, SQLSMALLINT nco),
                  (h, c, nc, s, ns, t, nt, co, nco), h)
REENVIA_INSTRUCAO(SQLPrimaryKeys,
                  (SQLHSTMT h, SQLCHAR *c, SQLSMALLINT nc, SQLCHAR *s, SQLSMALLINT ns, SQLCHAR *t, SQLSMALLINT nt),
                  (h, c, nc, s, ns, t, nt), h)
REENVIA_INSTRUCAO(SQLSpecialColumns,
                  (SQLHSTMT h, SQLUSMALLINT i, SQLCHAR *c, SQLSMALLINT nc, SQLCHAR *s, SQLSMALLINT ns, SQLCHAR *t,
                   SQLSMALLINT nt, SQLUSMALLINT a, SQLUSMALLINT u),
                  (h, i, c, nc, s, ns, t, nt, a, u), h)
REENVIA_INSTRUCAO(SQLStatistics,
                  (SQLHSTMT h, SQLCHAR *c, SQLSMALLINT nc, SQLCHAR *s, SQLSMALLINT ns, SQLCHAR *t, SQLSMALLINT nt,
                   SQLUSMALLINT u, SQLUSMALLINT r),
                  (h, c, nc, s, ns, t, nt, u, r), h)

EXPORTA SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT tipo, SQLHANDLE entrada, SQLHANDLE *saida)
{
    static const auto original = Real<decltype(&::SQLAllocHandle)>("SQLAllocHandle");
    const SQLRETURN r = original ? original(tipo, entrada, saida) : SQL_ERROR;
    // A new statement takes its connection's DecimalNumaPeca choice now. A statement already
    // allocated keeps the choice it was given.
    if (SQL_SUCCEEDED(r) && tipo == SQL_HANDLE_STMT && saida) {
        std::lock_guard<std::mutex> l(mutex);
        // When a statement is allocated, entrada is its connection handle.
        instrucoes[*saida].numaPeca = ligacoesNumaPeca.count(entrada) > 0;
    }
    return r;
}

EXPORTA SQLRETURN SQL_API SQLDriverConnect(SQLHDBC d, SQLHWND w, SQLCHAR *entrada, SQLSMALLINT ne, SQLCHAR *saida,
                                           SQLSMALLINT ns, SQLSMALLINT *c, SQLUSMALLINT f)
{
    static const auto original = Real<decltype(&::SQLDriverConnect)>("SQLDriverConnect");
    const SQLRETURN r = original ? original(d, w, entrada, ne, saida, ns, c, f) : SQL_ERROR;
    // Only SQLDriverConnect reads the option, so a connection made with SQLConnect never gives
    // money in one piece. A failed connect leaves the handle unrecorded.
    if (SQL_SUCCEEDED(r) && PedeNumaPeca(entrada, ne)) {
        std::lock_guard<std::mutex> l(mutex);
        ligacoesNumaPeca.insert(d);
    }
    return r;
}

EXPORTA SQLRETURN SQL_API SQLGetData(SQLHSTMT h, SQLUSMALLINT coluna, SQLSMALLINT tipo, SQLPOINTER valor,
                                     SQLLEN tamanho, SQLLEN *indicador)
{
    static const auto original = Real<decltype(&::SQLGetData)>("SQLGetData");
    // Like every statement call, this drops the records of the call before.
    Esquece(h);
    if (!original)
        return SQL_ERROR;
    bool numaPeca = false;
    {
        std::lock_guard<std::mutex> l(mutex);
        const auto it = instrucoes.find(h);
        numaPeca = it != instrucoes.end() && it->second.numaPeca;
    }
    // Anything other than a character read of a money column on a one-piece connection goes to
    // SQLite's driver. That includes a wide-character read (SQL_C_WCHAR), which SQLite hands out
    // in parts.
    if (!numaPeca || tipo != SQL_C_CHAR || !Dinheiro(h, coluna))
        return original(h, coluna, tipo, valor, tamanho, indicador);
    {
        std::lock_guard<std::mutex> l(mutex);
        std::vector<SQLUSMALLINT> &lidas = instrucoes[h].lidas;
        // A second read of the same column in the same row gets SQL_NO_DATA. lidas is emptied by
        // the next SQLFetch, SQLFetchScroll, SQLExecute, SQLExecDirect, SQLMoreResults or
        // SQLFreeStmt.
        if (std::find(lidas.begin(), lidas.end(), coluna) != lidas.end())
            return SQL_NO_DATA;
        // The column is marked before the read, so a failed or NULL read also counts as handed
        // out.
        lidas.push_back(coluna);
    }
    char todo[128] = {};
    SQLLEN comprimento = 0;
    // Reads into a 128-byte local buffer instead of the caller's, so the caller's size never
    // splits the value. Up to 127 characters come back in one call.
    const SQLRETURN r = original(h, coluna, SQL_C_CHAR, todo, sizeof(todo), &comprimento);
    // A failure or a NULL passes through with SQLite's return code and indicator, which for NULL
    // is SQL_NULL_DATA.
    if (!SQL_SUCCEEDED(r) || comprimento == SQL_NULL_DATA) {
        if (indicador)
            *indicador = comprimento;
        return r;
    }
    // The whole length said, what the buffer holds copied, and no warning.
    const std::size_t n = std::strlen(todo);
    // For example, "1234.5600" read into a 5-byte buffer sets the indicator to 9, leaves "1234" in
    // the buffer and returns SQL_SUCCESS. The next read of that column in the row then gets
    // SQL_NO_DATA.
    if (indicador)
        *indicador = static_cast<SQLLEN>(n);
    // With no buffer, only the indicator is set.
    if (valor && tamanho > 0) {
        const std::size_t copiados = std::min(n, static_cast<std::size_t>(tamanho) - 1);
        std::memcpy(valor, todo, copiados);
        static_cast<char *>(valor)[copiados] = 0;
    }
    return SQL_SUCCESS;
}

EXPORTA SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT h, SQLUSMALLINT coluna, SQLCHAR *nome, SQLSMALLINT tamanho,
                                         SQLSMALLINT *comprimento, SQLSMALLINT *tipo, SQLULEN *precisao,
                                         SQLSMALLINT *escala, SQLSMALLINT *nulos)
{
    static const auto original = Real<decltype(&::SQLDescribeCol)>("SQLDescribeCol");
    Esquece(h);
    const SQLRETURN r = original ? original(h, coluna, nome, tamanho, comprimento, tipo, precisao, escala, nulos) : SQL_ERROR;
    // A money column is described as decimal(19,4) whatever SQLite reports. Its name, name length
    // and nullability stay as SQLite gives them.
    if (SQL_SUCCEEDED(r) && Dinheiro(h, coluna)) {
        if (tipo)
            *tipo = SQL_DECIMAL;
        if (precisao)
            *precisao = 19;
        if (escala)
            *escala = 4;
    }
    return r;
}

EXPORTA SQLRETURN SQL_API SQLColAttribute(SQLHSTMT h, SQLUSMALLINT coluna, SQLUSMALLINT campo, SQLPOINTER texto,
                                          SQLSMALLINT tamanho, SQLSMALLINT *comprimento, SQLLEN *numero)
{
    static const auto original = Real<decltype(&::SQLColAttribute)>("SQLColAttribute");
    Esquece(h);
    const SQLRETURN r = original ? original(h, coluna, campo, texto, tamanho, comprimento, numero) : SQL_ERROR;
    // Only numeric answers change. Text fields such as SQL_DESC_TYPE_NAME pass through, and that
    // field is what Dinheiro reads to find money.
    if (!SQL_SUCCEEDED(r) || !numero || !Dinheiro(h, coluna))
        return r;
    switch (campo) {
    case SQL_DESC_TYPE:
    case SQL_DESC_CONCISE_TYPE: *numero = SQL_DECIMAL; break;
    case SQL_DESC_PRECISION:
    case SQL_COLUMN_PRECISION:
    case SQL_DESC_LENGTH:
    // Precision and length are both 19 and the scale is 4. A display size of 21 leaves room for a
    // sign and a decimal point beside the 19 digits.
    case SQL_COLUMN_LENGTH: *numero = 19; break;
    case SQL_DESC_SCALE:
    case SQL_COLUMN_SCALE: *numero = 4; break;
    case SQL_DESC_DISPLAY_SIZE: *numero = 21; break;
    default: break;
    }
    return r;
}

EXPORTA SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT tipo, SQLHANDLE h)
{
    static const auto original = Real<decltype(&::SQLFreeHandle)>("SQLFreeHandle");
    // The state is forgotten before SQLite's driver frees the handle, so a handle allocated later
    // at the same address starts with none.
    if (tipo == SQL_HANDLE_STMT) {
        std::lock_guard<std::mutex> l(mutex);
        instrucoes.erase(h);
    } else if (tipo == SQL_HANDLE_DBC) {
        std::lock_guard<std::mutex> l(mutex);
        ligacoesNumaPeca.erase(h);
    }
    return original ? original(tipo, h) : SQL_ERROR;
}

EXPORTA SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT h, SQLUSMALLINT opcao)
{
    static const auto original = Real<decltype(&::SQLFreeStmt)>("SQLFreeStmt");
    Esquece(h);
    // Every option drops the records and makes the money columns readable again. Only SQL_DROP
    // forgets the statement.
    NovaLinha(h);
    if (opcao == SQL_DROP) {
        std::lock_guard<std::mutex> l(mutex);
        instrucoes.erase(h);
    }
    return original ? original(h, opcao) : SQL_ERROR;
}

EXPORTA SQLRETURN SQL_API SQLPrepare(SQLHSTMT h, SQLCHAR *texto, SQLINTEGER comprimento)
{
    static const auto original = Real<decltype(&::SQLPrepare)>("SQLPrepare");
    {
        std::lock_guard<std::mutex> l(mutex);
        Instrucao &i = instrucoes[h];
        // A prepare's own errors aren't translated and keep SQLite's records. escreve is set here
        // for the SQLExecute calls that follow, which don't see the text.
        i.registos.clear();
        i.escreve = Escreve(texto, comprimento);
    }
    return original ? original(h, texto, comprimento) : SQL_ERROR;
}

EXPORTA SQLRETURN SQL_API SQLExecDirect(SQLHSTMT h, SQLCHAR *texto, SQLINTEGER comprimento)
{
    static const auto original = Real<decltype(&::SQLExecDirect)>("SQLExecDirect");
    {
        std::lock_guard<std::mutex> l(mutex);
        Instrucao &i = instrucoes[h];
        i.registos.clear();
        i.escreve = Escreve(texto, comprimento);
        // lidas is cleared here directly, since a new statement text starts a new result.
        i.lidas.clear();
    }
    return Traduz(h, original ? original(h, texto, comprimento) : SQL_ERROR);
}

EXPORTA SQLRETURN SQL_API SQLExecute(SQLHSTMT h)
{
    static const auto original = Real<decltype(&::SQLExecute)>("SQLExecute");
    Esquece(h);
    // Each execution starts a new result, so every money column can be read again before its first
    // fetch.
    NovaLinha(h);
    return Traduz(h, original ? original(h) : SQL_ERROR);
}

EXPORTA SQLRETURN SQL_API SQLFetch(SQLHSTMT h)
{
    static const auto original = Real<decltype(&::SQLFetch)>("SQLFetch");
    Esquece(h);
    NovaLinha(h);
    // A fetch can fail on a lock too, so its error is translated like an execution's.
    return Traduz(h, original ? original(h) : SQL_ERROR);
}

EXPORTA SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT h, SQLSMALLINT orientacao, SQLLEN deslocamento)
{
    static const auto original = Real<decltype(&::SQLFetchScroll)>("SQLFetchScroll");
    Esquece(h);
    NovaLinha(h);
    return Traduz(h, original ? original(h, orientacao, deslocamento) : SQL_ERROR);
}

EXPORTA SQLRETURN SQL_API SQLMoreResults(SQLHSTMT h)
{
    static const auto original = Real<decltype(&::SQLMoreResults)>("SQLMoreResults");
    Esquece(h);
    NovaLinha(h);
    // Moving to the next result makes every column readable again, and a lock error there is
    // translated.
    return Traduz(h, original ? original(h) : SQL_ERROR);
}

EXPORTA SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT tipo, SQLHANDLE h, SQLSMALLINT numero, SQLCHAR *estado,
                                        SQLINTEGER *nativo, SQLCHAR *texto, SQLSMALLINT tamanho,
                                        SQLSMALLINT *comprimento)
{
    static const auto original = Real<decltype(&::SQLGetDiagRec)>("SQLGetDiagRec");
    std::vector<Registo> registos;
    // Goes to SQLite's driver unless this statement's last call left SQL Server's records.
    if (!RegistosDe(tipo, h, registos))
        return original ? original(tipo, h, numero, estado, nativo, texto, tamanho, comprimento) : SQL_ERROR;
    // Record numbers start at 1. A number past the last, such as 3 when there are two, gives
    // SQL_NO_DATA.
    if (numero < 1)
        return SQL_ERROR;
    if (static_cast<std::size_t>(numero) > registos.size())
        return SQL_NO_DATA;
    const Registo &r = registos[static_cast<std::size_t>(numero - 1)];
    // The SQLSTATE goes into 6 bytes: five characters and the null.
    if (estado)
        Copia(r.estado, estado, 6, nullptr);
    if (nativo)
        *nativo = r.numero;
    // The call's return code is the message copy's, so a short buffer gives SQL_SUCCESS_WITH_INFO
    // and the full length.
    return Copia(r.texto, texto, tamanho, comprimento);
}

EXPORTA SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT tipo, SQLHANDLE h, SQLSMALLINT numero, SQLSMALLINT campo,
                                          SQLPOINTER valor, SQLSMALLINT tamanho, SQLSMALLINT *comprimento)
{
    static const auto original = Real<decltype(&::SQLGetDiagField)>("SQLGetDiagField");
    std::vector<Registo> registos;
    if (!RegistosDe(tipo, h, registos))
        return original ? original(tipo, h, numero, campo, valor, tamanho, comprimento) : SQL_ERROR;
    auto texto = [&](const std::string &t) { return Copia(t, static_cast<SQLCHAR *>(valor), tamanho, comprimento); };
    // Record 0 is the header. It gives the number of records, SQL_ERROR as the return code, no row
    // counts and no known function. For example, 1222 followed by 3621 gives SQL_DIAG_NUMBER 2.
    if (numero == 0) {
        switch (campo) {
        case SQL_DIAG_NUMBER: *static_cast<SQLINTEGER *>(valor) = static_cast<SQLINTEGER>(registos.size()); return SQL_SUCCESS;
        case SQL_DIAG_RETURNCODE: *static_cast<SQLRETURN *>(valor) = SQL_ERROR; return SQL_SUCCESS;
        case SQL_DIAG_ROW_COUNT:
        case SQL_DIAG_CURSOR_ROW_COUNT: *static_cast<SQLLEN *>(valor) = 0; return SQL_SUCCESS;
        case SQL_DIAG_DYNAMIC_FUNCTION: return texto("");
        case SQL_DIAG_DYNAMIC_FUNCTION_CODE: *static_cast<SQLINTEGER *>(valor) = SQL_DIAG_UNKNOWN_STATEMENT; return SQL_SUCCESS;
        default: return SQL_ERROR;
        }
    }
    // A negative record number is an error, and one past the last gives SQL_NO_DATA, as in
    // SQLGetDiagRec.
    if (numero < 0)
        return SQL_ERROR;
    if (static_cast<std::size_t>(numero) > registos.size())
        return SQL_NO_DATA;
    const Registo &r = registos[static_cast<std::size_t>(numero - 1)];
    switch (campo) {
    case SQL_DIAG_SQLSTATE: return texto(r.estado);
    case SQL_DIAG_NATIVE: *static_cast<SQLINTEGER *>(valor) = r.numero; return SQL_SUCCESS;
    case SQL_DIAG_MESSAGE_TEXT: return texto(r.texto);
    case SQL_DIAG_CLASS_ORIGIN:
    // The class origin is ODBC 3.0 for an IM state and ISO 9075 otherwise. None of the states made
    // here start with IM, so they all get ISO 9075.
    case SQL_DIAG_SUBCLASS_ORIGIN: return texto(r.estado.rfind("IM", 0) == 0 ? "ODBC 3.0" : "ISO 9075");
    case SQL_DIAG_CONNECTION_NAME:
    case SQL_DIAG_SERVER_NAME: return texto("");
    // These errors belong to no particular row or column.
    case SQL_DIAG_ROW_NUMBER: *static_cast<SQLLEN *>(valor) = SQL_NO_ROW_NUMBER; return SQL_SUCCESS;
    case SQL_DIAG_COLUMN_NUMBER: *static_cast<SQLINTEGER *>(valor) = SQL_NO_COLUMN_NUMBER; return SQL_SUCCESS;
    default: return SQL_ERROR;
    }
}

// ODBC 2's way: each call hands out the next record.
EXPORTA SQLRETURN SQL_API SQLError(SQLHENV e, SQLHDBC d, SQLHSTMT h, SQLCHAR *estado, SQLINTEGER *nativo,
                                   SQLCHAR *texto, SQLSMALLINT tamanho, SQLSMALLINT *comprimento)
{
    static const auto original = Real<decltype(&::SQLError)>("SQLError");
    // Only statement records are made up. Without a statement handle, or with none of SQL Server's
    // records, the call goes to SQLite's driver.
    if (h) {
        std::lock_guard<std::mutex> l(mutex);
        const auto it = instrucoes.find(h);
        if (it != instrucoes.end() && !it->second.registos.empty()) {
            Instrucao &i = it->second;
            // Each call moves dados on. With 2627 and 3621, the first call gives 2627, the second
            // 3621 and the third SQL_NO_DATA. Esquece or a new translated error starts the count
            // again.
            if (i.dados >= i.registos.size())
                return SQL_NO_DATA;
            const Registo &r = i.registos[i.dados++];
            if (estado)
                Copia(r.estado, estado, 6, nullptr);
            if (nativo)
                *nativo = r.numero;
            return Copia(r.texto, texto, tamanho, comprimento);
        }
    }
    return original ? original(e, d, h, estado, nativo, texto, tamanho, comprimento) : SQL_ERROR;
}
