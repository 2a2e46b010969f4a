/*
 * Binds values to the statement handle that QODBC exposes and runs the statement, and reads
 * decimals and driver errors straight from that handle; ExecutaDirecto instead runs a statement of
 * its own on the connection handle. HandleDe takes the SQLHSTMT out of a QSqlQuery's result. When
 * there is none, Executa falls back to a plain exec, and the other functions that need the handle
 * report failure or do nothing. For one row, EspecieDe classifies each value and Associa binds it
 * into a Valores whose buffers outlive the exec. ExecutaLote instead builds one column-wise array
 * per parameter. Error paths read the diagnostic records through ErroDe, and Repoe returns the
 * handle to single-row binding after a batch.
 */
#include "db/ExecucaoOdbc.h"

#include "db/ValorBD.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>

namespace {

// Texts up to this size are declared varchar(8000) / nvarchar(4000), always
// the same, so that a statement prepared once is never prepared again for a
// longer value; longer ones as (max).
constexpr qsizetype TamanhoMaximoDeclarado = 4000;

// An exact decimal goes as its text, declared decimal(19,4): the driver turns
// it into the server's numeric without a double between (money's range has
// 19 digits, 4 of them decimals). Compared with a money column, the
// parameter converts to money and the column's index can be sought.
constexpr SQLULEN PrecisaoDecimal = 19;
constexpr SQLSMALLINT EscalaDecimal = 4;
constexpr std::size_t LarguraDecimal = 24; // "-922337203685477.5808" and its terminator
// Read back: SQL Server's widest decimal, 38 digits with its sign, point and terminator, and room to spare.
constexpr std::size_t LarguraDecimalLido = 64;

// Null unless the result is QODBC's: only a handle whose QVariant holds exactly an SQLHANDLE is
// used, so any other driver's result yields nullptr rather than a misread pointer.
SQLHSTMT HandleDe(const QSqlQuery &q)
{
    const QSqlResult *r = q.result();
    if (!r)
        return nullptr;
    const QVariant h = r->handle();
    if (!h.isValid() || h.metaType() != QMetaType::fromType<SQLHANDLE>())
        return nullptr;
    return *static_cast<const SQLHANDLE *>(h.constData());
}

TIMESTAMP_STRUCT Instante(const QVariant &v)
{
    // A date without time becomes midnight of that day; the fraction is in nanoseconds
    // (TIMESTAMP_STRUCT's unit), so 250 ms becomes 250000000.
    const QDateTime d = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
    TIMESTAMP_STRUCT t{};
    t.year = static_cast<SQLSMALLINT>(d.date().year());
    t.month = static_cast<SQLUSMALLINT>(d.date().month());
    t.day = static_cast<SQLUSMALLINT>(d.date().day());
    t.hour = static_cast<SQLUSMALLINT>(d.time().hour());
    t.minute = static_cast<SQLUSMALLINT>(d.time().minute());
    t.second = static_cast<SQLUSMALLINT>(d.time().second());
    t.fraction = static_cast<SQLUINTEGER>(d.time().msec()) * 1000000u;
    return t;
}

// The binding family of a value. Outro is sent as text by Associa but makes a batch impossible.
enum class Especie { Nulo, Texto, Inteiro, Real, Decimal, Bit, DataHora, Binario, Outro };

Especie EspecieDe(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return Especie::Nulo;
    // Tested before the meta-type switch, so a DecimalBD value is always taken as Decimal whatever
    // its meta-type.
    if (DecimalBD::De(v))
        return Especie::Decimal;
    switch (v.typeId()) {
    case QMetaType::QString: return Especie::Texto;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return Especie::Inteiro;
    case QMetaType::Double:
    case QMetaType::Float: return Especie::Real;
    case QMetaType::Bool: return Especie::Bit;
    case QMetaType::QDateTime:
    case QMetaType::QDate: return Especie::DataHora;
    case QMetaType::QByteArray: return Especie::Binario;
    default: return Especie::Outro;
    }
}

// Buffers that stay where they are until the statement has run.
struct Valores {
    // reserve(n) is what keeps every bound pointer valid: Associa pushes at most one element into
    // each vector per parameter, so with n parameters no vector reallocates and no address handed
    // to the driver moves.
    explicit Valores(std::size_t n)
    {
        textos.reserve(n);
        indicadores.reserve(n);
        inteiros.reserve(n);
        inteiros32.reserve(n);
        reais.reserve(n);
        bits.reserve(n);
        instantes.reserve(n);
        binarios.reserve(n);
        decimais.reserve(n);
    }
    std::vector<QString> textos;
    std::vector<SQLLEN> indicadores;
    std::vector<long long> inteiros;
    std::vector<SQLINTEGER> inteiros32;
    std::vector<double> reais;
    std::vector<unsigned char> bits;
    std::vector<TIMESTAMP_STRUCT> instantes;
    std::vector<QByteArray> binarios;
    std::vector<QByteArray> decimais;
    // The data buffer for a NULL parameter; the driver reads its indicator, not this byte.
    char vazio[2] = {0, 0};
};

// Binds parameter n (1-based) to a copy of v kept in b, together with its own length or null
// indicator. The return value is the driver's; Executa stops binding at the first failure.
SQLRETURN Associa(SQLHSTMT h, SQLUSMALLINT n, const QVariant &v, Valores &b, const PaginaServidor &pagina)
{
    // One indicator per parameter, even for kinds that pass nullptr. It is a reference into the
    // reserved vector, so later writes to ind reach the slot the driver reads.
    SQLLEN &ind = b.indicadores.emplace_back(0);
    switch (EspecieDe(v)) {
    case Especie::Nulo:
        ind = SQL_NULL_DATA;
        // As varchar: a Null of it converts to any column type of the schema.
        return SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, b.vazio, 1, &ind);
    case Especie::Inteiro:
        // An int as int: a wider parameter would turn an int column to it.
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Short || v.typeId() == QMetaType::UShort) {
            b.inteiros32.push_back(static_cast<SQLINTEGER>(v.toInt()));
            return SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &b.inteiros32.back(), 0,
                                    nullptr);
        }
        // Every other integer type goes as a 64-bit bigint.
        b.inteiros.push_back(v.toLongLong());
        return SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &b.inteiros.back(), 0, nullptr);
    case Especie::Real:
        b.reais.push_back(v.toDouble());
        return SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &b.reais.back(), 0, nullptr);
    case Especie::Decimal: {
        const QByteArray &d = b.decimais.emplace_back(DecimalBD::De(v)->ParaTexto().toLatin1());
        // The length in bytes of the decimal's text, so the driver needs no terminator.
        ind = d.size();
        return SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, PrecisaoDecimal, EscalaDecimal,
                                const_cast<char *>(d.constData()), d.size(), &ind);
    }
    case Especie::Bit:
        b.bits.push_back(v.toBool() ? 1 : 0);
        return SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 0, 0, &b.bits.back(), 0, nullptr);
    case Especie::DataHora:
        b.instantes.push_back(Instante(v));
        // 23 characters with 3 fractional digits is the ODBC size of a datetime with milliseconds.
        return SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3,
                                &b.instantes.back(), sizeof(TIMESTAMP_STRUCT), nullptr);
    case Especie::Binario: {
        const QByteArray &d = b.binarios.emplace_back(v.toByteArray());
        ind = d.size();
        // Up to 8000 bytes declare their size (at least 1, so an empty array still gets a valid
        // size); longer ones declare 0, which is (max).
        return SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY,
                                d.size() > 8000 ? 0 : std::max<SQLULEN>(1, static_cast<SQLULEN>(d.size())), 0,
                                const_cast<char *>(d.constData()), d.size(), &ind);
    }
    case Especie::Texto:
    case Especie::Outro:
        break;
    }
    // A null QString is empty text, as everywhere in the layer.
    const QString &t = b.textos.emplace_back(v.toString());
    const ExecucaoOdbc::TipoTexto tipo = ExecucaoOdbc::TipoDoTexto(t, pagina);
    // The length in bytes of the UTF-16 text: "abc" gives 6.
    ind = static_cast<SQLLEN>(t.size() * 2);
    // A null QString has no buffer of its own, so the bind points to an empty literal and the
    // indicator stays 0.
    return SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_WCHAR, tipo.tipoSql, tipo.tamanho, 0,
                            const_cast<char16_t *>(t.isNull() ? u"" : reinterpret_cast<const char16_t *>(t.utf16())),
                            ind, &ind);
}

// The error a call met, from the diagnostic records the driver left: the first
// that carries the error's own number. SQL Server follows a write's error with
// 3621 "The statement has been terminated." and may add informational records
// (class 01); both usual drivers rank them after the error, and the Qt that
// Debian ships reports the last record's number. A record without a number
// stands only where no error record has one (a driver's own refusal). False
// when the handle holds no record.
bool ErroDe(SQLHANDLE h, SQLSMALLINT tipo, ExecucaoOdbc::ErroOdbc &e)
{
    // Counted as informational, so it loses to the error that caused it.
    constexpr SQLINTEGER Terminada = 3621;
    struct Registo {
        long numero;
        QString texto;
        bool informativo;
    };
    std::vector<Registo> registos;
    SQLWCHAR estado[6];
    SQLWCHAR mensagem[1024];
    // Records are numbered from 1; the loop ends at the first index the driver has no record for.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLINTEGER nativo = 0;
        SQLSMALLINT tamanho = 0;
        const SQLRETURN r = SQLGetDiagRecW(tipo, h, i, estado, &nativo, mensagem,
                                           static_cast<SQLSMALLINT>(std::size(mensagem)), &tamanho);
        if (!SQL_SUCCEEDED(r))
            break;
        // tamanho is the full message length even when the buffer cut it, so it is capped at the
        // buffer's 1023 characters.
        const QString texto = QString::fromUtf16(reinterpret_cast<const char16_t *>(mensagem),
                                                 std::min<qsizetype>(tamanho, std::size(mensagem) - 1));
        // SQLSTATE class 01 is a warning.
        const bool aviso = estado[0] == u'0' && estado[1] == u'1';
        registos.push_back({nativo, texto.trimmed(), aviso || nativo == Terminada});
    }
    if (registos.empty())
        return false;
    const auto primeiro = [&registos](auto &&aceita) {
        return std::find_if(registos.begin(), registos.end(), aceita);
    };
    // Priority from highest: an error with a number, then any error, then any numbered record,
    // then the first record. With only [3621], the first two passes find nothing and the third
    // picks 3621.
    auto escolhido = primeiro([](const Registo &r) { return !r.informativo && r.numero != 0; });
    if (escolhido == registos.end())
        escolhido = primeiro([](const Registo &r) { return !r.informativo; });
    if (escolhido == registos.end())
        escolhido = primeiro([](const Registo &r) { return r.numero != 0; });
    if (escolhido == registos.end())
        escolhido = registos.begin();
    e.numero = escolhido->numero;
    e.texto = escolhido->texto.isEmpty() ? QStringLiteral("Erro ODBC sem descrição.") : escolhido->texto;
    return true;
}

// Always returns an ErroOdbc; with no record, only the text is set and the number stays 0.
ExecucaoOdbc::ErroOdbc ErroDe(SQLHANDLE h, SQLSMALLINT tipo = SQL_HANDLE_STMT)
{
    ExecucaoOdbc::ErroOdbc e;
    if (!ErroDe(h, tipo, e))
        e.texto = QStringLiteral("Erro ODBC sem descrição.");
    return e;
}

// Puts the statement back as a statement of single rows.
void Repoe(SQLHSTMT h)
{
    SQLFreeStmt(h, SQL_CLOSE);
    SQLFreeStmt(h, SQL_RESET_PARAMS);
    // Paramset size 1 and null status pointers, because a batch's estados and processadas are
    // locals of ExecutaLote and would dangle once it returns.
    SQLSetStmtAttr(h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(1)), 0);
    SQLSetStmtAttr(h, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(h, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
}

} // namespace

namespace ExecucaoOdbc {

TipoTexto TipoDoTexto(QStringView texto, const PaginaServidor &pagina)
{
    // Size is counted in UTF-16 units. A 5000-unit text the code page holds goes as varchar with
    // size 0, that is varchar(max).
    const bool cabe = texto.size() <= TamanhoMaximoDeclarado;
    if (pagina.Representa(texto))
        return {SQL_VARCHAR, cabe ? 8000ul : 0ul};
    return {SQL_WVARCHAR, cabe ? 4000ul : 0ul};
}

bool ErroDaInstrucao(const QSqlQuery &q, ErroOdbc &erro)
{
    SQLHSTMT h = HandleDe(q);
    // False both without a handle and when the handle holds no record.
    return h && ErroDe(h, SQL_HANDLE_STMT, erro);
}

Decimal LeDecimal(const QSqlQuery &q, int coluna, QByteArray &texto, ErroOdbc &erro)
{
    SQLHSTMT h = HandleDe(q);
    if (!h) {
        erro = {0, QStringLiteral("Instrução ODBC sem handle.")};
        return Decimal::Falhou;
    }
    char valor[LarguraDecimalLido] = {};
    SQLLEN comprimento = 0;
    // ODBC columns are 1-based, hence coluna + 1. The buffer is zeroed, so strnlen finds the end
    // of whatever the driver wrote.
    const SQLRETURN r =
        SQLGetData(h, static_cast<SQLUSMALLINT>(coluna + 1), SQL_C_CHAR, valor, sizeof(valor), &comprimento);
    if (!SQL_SUCCEEDED(r)) {
        erro = ErroDe(h);
        return Decimal::Falhou;
    }
    if (comprimento == SQL_NULL_DATA)
        return Decimal::Nulo;
    const std::size_t escritos = strnlen(valor, sizeof(valor));
    // comprimento is the full length the driver had. The copy takes what was written, but no more
    // than that length when it is known.
    texto = QByteArray(valor, static_cast<qsizetype>(
                                  comprimento >= 0 ? std::min(escritos, static_cast<std::size_t>(comprimento)) : escritos));
    // A warning converting a number to text is a cut (01004) or decimals
    // dropped (01S07): the value is not the server's.
    const bool cortado = r == SQL_SUCCESS_WITH_INFO || comprimento < 0
                         || static_cast<std::size_t>(comprimento) >= sizeof(valor);
    return cortado ? Decimal::Cortado : Decimal::Lido;
}

void Descarta(QSqlQuery &q)
{
    // Closes the cursor and pending results; a query without a handle is left as it is.
    if (SQLHSTMT h = HandleDe(q))
        SQLFreeStmt(h, SQL_CLOSE);
}

void DefineTempo(QSqlQuery &q, int segundos)
{
    SQLHSTMT h = HandleDe(q);
    // A non-positive value leaves the statement's current time-out as it was.
    if (h && segundos > 0)
        SQLSetStmtAttr(h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(segundos)),
                       SQL_IS_UINTEGER);
}

bool Executa(QSqlQuery &q, const QVariantList &valores, const PaginaServidor &pagina)
{
    SQLHSTMT h = HandleDe(q);
    // b lives until q.exec returns, so the buffers bound below stay valid while the statement
    // runs.
    Valores b(static_cast<std::size_t>(valores.size()));
    if (h) {
        // Drops the previous run's bindings, whose buffers belonged to a Valores that no longer
        // exists.
        SQLFreeStmt(h, SQL_RESET_PARAMS);
        for (qsizetype i = 0; i < valores.size(); ++i) {
            const SQLRETURN r = Associa(h, static_cast<SQLUSMALLINT>(i + 1), valores.at(i), b, pagina);
            if (!SQL_SUCCEEDED(r))
                break; // the statement then fails with the driver's own message
        }
    }
    // QODBC binds nothing of its own: no value was given to it.
    return q.exec();
}

Lote ExecutaLote(QSqlQuery &q, const std::vector<std::vector<QVariant>> &linhas, const PaginaServidor &pagina,
                 ErroOdbc &erro)
{
    // No handle, no rows, or rows of unequal length cannot form one array.
    SQLHSTMT h = HandleDe(q);
    if (!h || linhas.empty())
        return Lote::Impossivel;
    const std::size_t n = linhas.size();
    const std::size_t colunas = linhas.front().size();
    for (const auto &l : linhas)
        if (l.size() != colunas)
            return Lote::Impossivel;

    struct Coluna {
        Especie especie = Especie::Nulo;
        // A column's texts share one row width: "ab" and "abcde" give 6, so each row takes 6
        // UTF-16 units.
        std::size_t largura = 1; // characters per row, the terminator included
        bool representa = true;
        std::vector<char16_t> textos;
        std::vector<long long> inteiros;
        std::vector<double> reais;
        std::vector<char> decimais; // LarguraDecimal per row
        std::vector<unsigned char> bits;
        std::vector<TIMESTAMP_STRUCT> instantes;
        std::vector<SQLLEN> indicadores;
    };
    std::vector<Coluna> cols(colunas);
    for (std::size_t c = 0; c < colunas; ++c) {
        Coluna &col = cols[c];
        for (const auto &l : linhas) {
            const Especie e = EspecieDe(l[c]);
            // A null fits any kind, so it never decides the column's kind.
            if (e == Especie::Nulo)
                continue;
            if (e == Especie::Outro || e == Especie::Binario)
                return Lote::Impossivel;
            // An exact decimal shares its column with no other kind: a double
            // beside it would take its exactness.
            if (col.especie == Especie::Nulo || col.especie == e)
                col.especie = e;
            else if ((col.especie == Especie::Inteiro || col.especie == Especie::Real)
                     && (e == Especie::Inteiro || e == Especie::Real))
                col.especie = Especie::Real;
            else
                return Lote::Impossivel;
            // Only texts widen the column; one text the code page cannot hold sends the whole
            // column as nvarchar.
            if (e == Especie::Texto) {
                // Safe to read as a QString because EspecieDe gives Texto only for that meta-type.
                const QString *t = static_cast<const QString *>(l[c].constData());
                col.largura = std::max<std::size_t>(col.largura, static_cast<std::size_t>(t->size()) + 1);
                if (col.representa && !pagina.Representa(*t))
                    col.representa = false;
            }
        }
    }

    for (std::size_t c = 0; c < colunas; ++c) {
        Coluna &col = cols[c];
        col.indicadores.assign(n, 0);
        switch (col.especie) {
        case Especie::Texto:
        // A column that is null in every row stays Nulo and is bound as text, with every indicator
        // SQL_NULL_DATA.
        case Especie::Nulo: col.textos.assign(n * col.largura, u'\0'); break;
        case Especie::Inteiro: col.inteiros.assign(n, 0); break;
        case Especie::Real: col.reais.assign(n, 0.0); break;
        case Especie::Decimal: col.decimais.assign(n * LarguraDecimal, '\0'); break;
        case Especie::Bit: col.bits.assign(n, 0); break;
        case Especie::DataHora: col.instantes.assign(n, TIMESTAMP_STRUCT{}); break;
        default: return Lote::Impossivel;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const QVariant &v = linhas[i][c];
            // Null rows keep their zeroed slot and are marked only through the indicator.
            if (EspecieDe(v) == Especie::Nulo) {
                col.indicadores[i] = SQL_NULL_DATA;
                continue;
            }
            switch (col.especie) {
            case Especie::Texto: {
                const QString *t = static_cast<const QString *>(v.constData());
                std::copy(t->utf16(), t->utf16() + t->size(), col.textos.begin() + static_cast<std::ptrdiff_t>(i * col.largura));
                // The indicator is the byte length; the rest of the row's slot stays zero.
                col.indicadores[i] = static_cast<SQLLEN>(t->size() * 2);
                break;
            }
            // Every integer in a batch goes as bigint, unlike Associa, which sends an int as int.
            case Especie::Inteiro: col.inteiros[i] = v.toLongLong(); break;
            case Especie::Real: col.reais[i] = v.toDouble(); break;
            case Especie::Decimal: {
                const QByteArray d = DecimalBD::De(v)->ParaTexto().toLatin1();
                std::copy(d.begin(), d.end(), col.decimais.begin() + static_cast<std::ptrdiff_t>(i * LarguraDecimal));
                // The indicator is the text's byte length, so the slot needs no terminator.
                col.indicadores[i] = d.size();
                break;
            }
            case Especie::Bit: col.bits[i] = v.toBool() ? 1 : 0; break;
            case Especie::DataHora: col.instantes[i] = Instante(v); break;
            default: break;
            }
        }
    }

    // The driver fills one status per row; the preset SQL_PARAM_UNUSED stays for rows it never
    // reached.
    std::vector<SQLUSMALLINT> estados(n, SQL_PARAM_UNUSED);
    SQLULEN processadas = 0;
    SQLFreeStmt(h, SQL_RESET_PARAMS);
    // Column-wise binding: each parameter points to an array with one element per row, and the
    // stride comes from the buffer length given to SQLBindParameter.
    bool ok = SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_PARAM_BIND_TYPE,
                                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_PARAM_BIND_BY_COLUMN)), 0))
              && SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_PARAMSET_SIZE,
                                              reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(n)), 0))
              && SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_PARAM_STATUS_PTR, estados.data(), 0))
              && SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_PARAMS_PROCESSED_PTR, &processadas, 0));
    for (std::size_t c = 0; ok && c < colunas; ++c) {
        Coluna &col = cols[c];
        const auto p = static_cast<SQLUSMALLINT>(c + 1);
        SQLRETURN r = SQL_ERROR;
        switch (col.especie) {
        case Especie::Texto:
        case Especie::Nulo: {
            const qsizetype maior = static_cast<qsizetype>(col.largura) - 1;
            const bool cabe = maior <= TamanhoMaximoDeclarado;
            const short tipo = col.representa ? SQL_VARCHAR : SQL_WVARCHAR;
            // The declared sizes follow TipoDoTexto, but for the column's longest text, so that
            // every row shares one declaration.
            const SQLULEN tamanho = !cabe ? 0 : (col.representa ? 8000 : 4000);
            r = SQLBindParameter(h, p, SQL_PARAM_INPUT, SQL_C_WCHAR, tipo, tamanho, 0, col.textos.data(),
                                 static_cast<SQLLEN>(col.largura * 2), col.indicadores.data());
            break;
        }
        case Especie::Inteiro:
            r = SQLBindParameter(h, p, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, col.inteiros.data(), 0,
                                 col.indicadores.data());
            break;
        case Especie::Real:
            r = SQLBindParameter(h, p, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, col.reais.data(), 0,
                                 col.indicadores.data());
            break;
        case Especie::Decimal:
            r = SQLBindParameter(h, p, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, PrecisaoDecimal, EscalaDecimal,
                                 col.decimais.data(), static_cast<SQLLEN>(LarguraDecimal), col.indicadores.data());
            break;
        case Especie::Bit:
            r = SQLBindParameter(h, p, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 0, 0, col.bits.data(), 0,
                                 col.indicadores.data());
            break;
        case Especie::DataHora:
            r = SQLBindParameter(h, p, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3,
                                 col.instantes.data(), sizeof(TIMESTAMP_STRUCT), col.indicadores.data());
            break;
        default: break;
        }
        ok = SQL_SUCCEEDED(r);
    }
    if (!ok) {
        // A driver without parameter arrays: the rows go one by one.
        Repoe(h);
        return Lote::Impossivel;
    }
    const SQLRETURN r = SQLExecute(h);
    // SQL_NO_DATA counts as success, since a statement that affects no row returns it.
    bool falhou = !SQL_SUCCEEDED(r) && r != SQL_NO_DATA;
    // Some drivers report a failed row only in its status, or stop short.
    const std::size_t feitas = processadas == 0 ? n : std::min<std::size_t>(n, processadas);
    falhou = falhou || feitas < n;
    for (std::size_t i = 0; !falhou && i < feitas; ++i)
        falhou = estados[i] == SQL_PARAM_ERROR;
    if (falhou)
        erro = ErroDe(h);
    // Run after ErroDe, because resetting the statement could clear the diagnostic records.
    Repoe(h);
    return falhou ? Lote::Falhou : Lote::Feito;
}

bool ExecutaDirecto(const QVariant &ligacao, const QString &sql, int segundos, std::vector<long long> *linha,
                    ErroOdbc &erro)
{
    // Only a connection QVariant that holds exactly an SQLHANDLE is used.
    if (!ligacao.isValid() || ligacao.metaType() != QMetaType::fromType<SQLHANDLE>()) {
        erro = {0, QStringLiteral("Ligação ODBC sem handle.")};
        return false;
    }
    SQLHDBC hdbc = *static_cast<const SQLHANDLE *>(ligacao.constData());
    SQLHSTMT h = SQL_NULL_HSTMT;
    // A fresh statement handle, so the prepared statements' handles are never touched; it is freed
    // on every path that allocated it.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &h))) {
        erro = ErroDe(hdbc, SQL_HANDLE_DBC);
        return false;
    }
    if (segundos > 0)
        SQLSetStmtAttr(h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(segundos)),
                       SQL_IS_UINTEGER);
    // The UTF-16 text is kept in a local so its buffer stays alive for the call.
    std::u16string texto = sql.toStdU16String();
    SQLRETURN r = SQLExecDirectW(h, reinterpret_cast<SQLWCHAR *>(texto.data()), static_cast<SQLINTEGER>(texto.size()));
    bool ok = SQL_SUCCEEDED(r) || r == SQL_NO_DATA;
    if (ok && linha) {
        linha->clear();
        SQLSMALLINT colunas = 0;
        SQLNumResultCols(h, &colunas);
        // Only the first row is read. A statement that returns no row makes SQLFetch fail the
        // whole call.
        r = SQLFetch(h);
        ok = SQL_SUCCEEDED(r);
        for (SQLSMALLINT c = 1; ok && c <= colunas; ++c) {
            SQLBIGINT valor = 0;
            SQLLEN indicador = 0;
            ok = SQL_SUCCEEDED(SQLGetData(h, static_cast<SQLUSMALLINT>(c), SQL_C_SBIGINT, &valor, 0, &indicador));
            // Each column is read as a 64-bit integer, and a NULL becomes 0.
            linha->push_back(indicador == SQL_NULL_DATA ? 0 : static_cast<long long>(valor));
        }
    }
    if (!ok)
        erro = ErroDe(h);
    SQLFreeStmt(h, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return ok;
}

} // namespace ExecucaoOdbc
