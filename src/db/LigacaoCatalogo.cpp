/*
 * Reads the database's facts and manages databases and kept statements for a Ligacao, on either
 * engine. On the embedded engine, database creation, removal and the property read send nothing to
 * a server: each registers with the capture the statement SQL Server would have been sent, then
 * acts on files or the sqlite3 handle directly. On the ODBC path, each catalogue query runs
 * through Corre, reads its rows, then calls finish and ResultadosFechados so the session takes the
 * next statement. Keys, identities and text lengths are cached per upper-cased table name.
 * Preparado and ConsultaGuardada each keep at most PreparadosGuardados entries and evict the least
 * recently used, ranked by one shared counter.
 */
#include "db/Ligacao.h"

#include "db/CapturaSql.h"
#include "db/ComandoPreparado.h"
#include "db/ErroBD.h"
#include "db/TextosErroBD.h"
#include "db/FuncoesSqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>

// The database's own facts: its properties, its databases, its tables' keys
// and identities; and the statements the connection keeps prepared, among
// them the insert that returns an identity.

namespace {

using Origem = std::source_location;

// Three columns: the read-committed-snapshot flag, the snapshot isolation state, and the code page
// of the database's collation; LePropriedadesServidor reads them by position.
const QString ConsultaPropriedades = QStringLiteral(
    "select CAST(is_read_committed_snapshot_on AS int), CAST(snapshot_isolation_state AS int), "
    "CAST(COLLATIONPROPERTY(CAST(DATABASEPROPERTYEX(DB_NAME(), 'Collation') AS nvarchar(128)), 'CodePage') AS int) "
    "from sys.databases where database_id = DB_ID()");

// The code page of Latin1_General_CI_AS, which the embedded engine's text columns stand for.
constexpr int PaginaEmbebida = 1252;

// The name is bound as the one parameter; a count above zero means the database exists.
const QString ConsultaExiste = QStringLiteral("Select Count(*) from sys.databases where name = ?");

// Case-insensitive, accent-sensitive: what the conversion's comparisons,
// look-ups and Distincts expect, whatever the server's default.
const QString ColacaoStaging = QStringLiteral("Latin1_General_CI_AS");

} // namespace

// The embedded branch queries nothing: its code page is whatever CapturaSql::PaginaCodigo gives,
// with 1252 passed in, and that page also goes to the sqlite3 handle through
// RegistaComprimentoTexto.
void Ligacao::LePropriedadesServidor()
{
    if (embebida_) {
        CapturaSql::Regista(*this, sessao_, ConsultaPropriedades, true, Origem::current());
        // The embedded engine stands for a server of Latin1_General_CI_AS; the
        // tests' model of SQL Server may answer for another collation, whose
        // lengths the columns' check then counts.
        propriedades_.paginaCodigo = CapturaSql::PaginaCodigo(*this, PaginaEmbebida);
        pagina_ = PaginaServidor(propriedades_.paginaCodigo);
        const QVariant h = BaseEscrita().driver()->handle();
        // The raw handle is used only when the driver reports its type as sqlite3*; otherwise
        // RegistaComprimentoTexto is skipped.
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            if (sqlite3 *handle = *static_cast<sqlite3 *const *>(h.data()))
                RegistaComprimentoTexto(handle, propriedades_.paginaCodigo);
        return;
    }
    // Without an answer, texts go wide and readers read in full: slower, never wrong.
    PropriedadesServidor p;
    {
        QSqlQuery q(BaseEscrita());
        // Only an error-free run that returns a row fills p; otherwise p keeps code page 0 and
        // both flags false.
        if (!Corre(q, CapturaSql::Prepara(ConsultaPropriedades, Origem::current()), {}) && q.next()) {
            // Either form of row versioning counts: read-committed snapshot 1 with snapshot state
            // 0 gives leituraVersionada true and isolamentoSnapshot false.
            p.leituraVersionada = q.value(0).toInt() == 1 || q.value(1).toInt() == 1;
            p.isolamentoSnapshot = q.value(1).toInt() == 1;
            p.paginaCodigo = q.value(2).toInt();
        }
        // The result set is closed and reported before any other statement is sent, since the
        // session takes none while it is pending.
        q.finish();
        ResultadosFechados();
    }
    // The whole struct is replaced, so a failed read also clears any values set before.
    propriedades_ = p;
    pagina_ = PaginaServidor(p.paginaCodigo);
}

bool Ligacao::ExisteBaseDados(const QString &nome)
{
    if (embebida_) {
        VerificaNomeBaseDados(nome);
        CapturaSql::Regista(*this, sessao_, ConsultaExiste, true, Origem::current());
        // The name is trimmed and given ".db": " Stock " is looked for as <folder>/Stock.db.
        return QFileInfo::exists(QDir(ficheiro_).absoluteFilePath(nome.trimmed() + QStringLiteral(".db")));
    }
    QSqlQuery q(BaseEscrita());
    if (const auto erro = Corre(q, CapturaSql::Prepara(ConsultaExiste, Origem::current()), {nome}))
        LancaErro(*erro);
    const bool existe = q.next() && q.value(0).toInt() > 0;
    q.finish();
    ResultadosFechados();
    return existe;
}

QStringList Ligacao::SqlCriaBaseDadosServidor(const QString &nome)
{
    // Creation first, then the two row-versioning options, which need the database to exist.
    const QString bd = DialectoSqlServer().Identificador(nome);
    return {QStringLiteral("Create Database ") + bd + QStringLiteral(" COLLATE ") + ColacaoStaging,
            QStringLiteral("Alter Database ") + bd + QStringLiteral(" Set ALLOW_SNAPSHOT_ISOLATION ON"),
            QStringLiteral("Alter Database ") + bd + QStringLiteral(" Set READ_COMMITTED_SNAPSHOT ON")};
}

void Ligacao::CriaBaseDados(const QString &nome)
{
    // Never inside a transaction on SQL Server.
    ConfirmaGrupo();
    if (embebida_) {
        VerificaNomeBaseDados(nome);
        // The three statements are only registered with the capture; the database is the new file.
        for (const QString &sql : SqlCriaBaseDadosServidor(nome))
            CapturaSql::Regista(*this, sessao_, sql, true, Origem::current());
        const QString f = QDir(ficheiro_).absoluteFilePath(nome.trimmed() + QStringLiteral(".db"));
        // An existing file is refused before sqlite3_open_v2 could open it as it is.
        if (QFileInfo::exists(f))
            throw ErroBD(1801, TextoBaseJaExiste(nome));
        sqlite3 *h = nullptr;
        // WAL is set when the file is created, so that read-only record sets can later stream on
        // their own connection.
        int rc = sqlite3_open_v2(f.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        // The message is read before sqlite3_close frees the handle; closing a null handle does
        // nothing.
        QString erro = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString();
        sqlite3_close(h);
        if (rc != SQLITE_OK)
            throw ErroBD(rc, QStringLiteral("Não foi possível criar a base de dados \"%1\" (ficheiro \"%2\"): %3")
                                 .arg(nome, QDir::toNativeSeparators(f), erro));
        return;
    }
    for (const QString &sql : SqlCriaBaseDadosServidor(nome))
        Executa(sql);
}

void Ligacao::EliminaBaseDados(const QString &nome)
{
    // Built before the branch so that the embedded path registers the same text SQL Server would
    // get.
    const QString sql = QStringLiteral("Drop Database ") + DialectoSqlServer().Identificador(nome);
    ConfirmaGrupo();
    if (embebida_) {
        VerificaNomeBaseDados(nome);
        CapturaSql::Regista(*this, sessao_, sql, true, Origem::current());
        const QString f = QDir(ficheiro_).absoluteFilePath(nome.trimmed() + QStringLiteral(".db"));
        if (!QFileInfo::exists(f))
            throw ErroBD(3701, TextoBaseNaoEliminavel(nome));
        if (!QFile::remove(f))
            throw ErroBD(3702, TextoBaseEmUso(nome));
        // The WAL companions may not exist, so their removal result is ignored.
        QFile::remove(f + QStringLiteral("-wal"));
        QFile::remove(f + QStringLiteral("-shm"));
        return;
    }
    Executa(sql);
}

bool Ligacao::ExisteTabela(const QString &tabela)
{
    QSqlDatabase db = BaseEscrita();
    if (embebida_) {
        QSqlQuery q(db);
        // "collate nocase" makes the name match case aside, as the header promises.
        q.prepare(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ? collate nocase"));
        q.addBindValue(tabela);
        if (!q.exec())
            LancaErro(q.lastError(), QString());
        return q.next() && q.value(0).toInt() > 0;
    }
    // The driver's catalogue (SQLTables) rather than a query of one engine's
    // system views, so that any ODBC source answers.
    return db.tables(QSql::Tables).contains(tabela, Qt::CaseInsensitive);
}

// Returns the first column of the first row, or an invalid QVariant when there is none; when todas
// is given, it also collects the first column of every row. The table name is the query's one
// parameter.
QVariant Ligacao::LeCatalogo(const QString &consulta, const QString &tabela, QStringList *todas)
{
    const CapturaSql::Texto texto = CapturaSql::Prepara(consulta, Origem::current());
    QSqlQuery q(BaseEscrita());
    q.setForwardOnly(true);
    if (const auto erro = Corre(q, texto, {tabela}))
        LancaErro(*erro);
    QVariant primeira;
    while (q.next()) {
        if (!primeira.isValid())
            primeira = q.value(0);
        if (todas)
            *todas << q.value(0).toString();
    }
    q.finish();
    ResultadosFechados();
    return primeira;
}

QStringList Ligacao::ChavePrimaria(const QString &tabela)
{
    // Upper-casing the key lets "Artigos" and "ARTIGOS" share one entry, while the query gets the
    // name as given.
    const QString k = tabela.toUpper();
    auto it = chaves_.constFind(k);
    if (it != chaves_.constEnd())
        return *it;
    QStringList cols;
    LeCatalogo(dialecto().ConsultaChavePrimaria(), tabela, &cols);
    // An empty list is cached too, so a table without a key is not queried again.
    chaves_.insert(k, cols);
    return cols;
}

QString Ligacao::ColunaIdentidade(const QString &tabela)
{
    const QString k = tabela.toUpper();
    auto it = identidades_.constFind(k);
    if (it != identidades_.constEnd())
        return *it;
    const QVariant v = LeCatalogo(dialecto().ConsultaColunaIdentidade(), tabela, nullptr);
    // No row gives an empty string, cached like any other answer.
    const QString coluna = v.isValid() ? v.toString() : QString();
    identidades_.insert(k, coluna);
    return coluna;
}

int Ligacao::TamanhoTexto(const QString &tabela, const QString &coluna)
{
    const QString k = tabela.toUpper();
    auto it = tamanhos_.constFind(k);
    if (it == tamanhos_.constEnd()) {
        const CapturaSql::Texto texto = CapturaSql::Prepara(dialecto().ConsultaTamanhosTexto(), Origem::current());
        QSqlQuery q(BaseEscrita());
        q.setForwardOnly(true);
        if (const auto erro = Corre(q, texto, {tabela}))
            LancaErro(*erro);
        QHash<QString, int> colunas;
        // The whole table is read once; a negative length is stored as 0, which the header reads
        // as no limit.
        while (q.next())
            colunas.insert(q.value(0).toString().toUpper(), std::max(0, q.value(1).toInt()));
        q.finish();
        ResultadosFechados();
        it = tamanhos_.insert(k, colunas);
    }
    // A column the catalogue did not list gives 0.
    return it->value(coluna.toUpper(), 0);
}

ComandoPreparado &Ligacao::Preparado(const QString &sql, ComandoPreparado::Devolve devolve, const Origem &origem)
{
    BaseEscrita();
    // The kind is part of the key, so the same text asked with Nada and with Identidade yields two
    // statements.
    const auto chave = std::make_pair(devolve, sql);
    auto it = preparados_.find(chave);
    if (it == preparados_.end()) {
        // Eviction comes before insertion, so at most 64 stay; the entry with the smallest uso is
        // destroyed, and any reference a caller still holds to it is left dangling.
        if (preparados_.size() >= PreparadosGuardados)
            preparados_.erase(std::min_element(preparados_.begin(), preparados_.end(), [](const auto &a, const auto &b) {
                return a.second.uso < b.second.uso;
            }));
        it = preparados_.emplace(chave, Guardado{std::make_unique<ComandoPreparado>(*this, sql, devolve, origem)}).first;
    }
    // usos_ is shared with consultas_ and only grows, so every use ranks after all earlier ones.
    it->second.uso = ++usos_;
    return *it->second.comando;
}

QSqlQuery &Ligacao::ConsultaGuardada(const QString &sql)
{
    QSqlDatabase db = BaseEscrita();
    auto it = consultas_.find(sql);
    if (it == consultas_.end()) {
        if (consultas_.size() >= PreparadosGuardados)
            consultas_.erase(std::min_element(consultas_.begin(), consultas_.end(), [](const auto &a, const auto &b) {
                return a.second.uso < b.second.uso;
            }));
        auto q = std::make_unique<QSqlQuery>(db);
        q->setForwardOnly(true);
        // A text that fails to prepare throws before anything is kept.
        if (!Prepara(*q, sql))
            LancaErro(ErroDaConsulta(*q));
        it = consultas_.emplace(sql, ConsultaEmUso{std::move(q)}).first;
    }
    it->second.uso = ++usos_;
    return *it->second.consulta;
}

QVariant Ligacao::InsereDevolveIdentidade(const QString &sql, const QVariantList &parametros, const Origem &origem)
{
    // The parameters are copied into a vector for ExecutaDevolveIdentidade.
    return Preparado(sql, ComandoPreparado::Devolve::Identidade, origem)
        .ExecutaDevolveIdentidade(std::vector<QVariant>(parametros.begin(), parametros.end()));
}
