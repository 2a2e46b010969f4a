#include "db/Ligacao.h"

#include "db/CapturaSql.h"
#include "db/ComandoPreparado.h"
#include "db/ConfiguracaoMotor.h"
#include "db/ErroBD.h"
#include "db/TextosErroBD.h"
#include "db/EsperaBloqueio.h"
#include "db/FuncoesSqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

namespace {

std::atomic<int> contadorLigacoes{0};
QSet<Ligacao *> &LigacoesVivas()
{
    static QSet<Ligacao *> vivas;
    return vivas;
}

const QString PrefixoEmbebido = QStringLiteral("sqlite:");

// Connection-string value quoted by the ODBC rules, so that no field can add a key.
QString ValorOdbc(const QString &valor)
{
    QString v = valor;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

QString DriverSqlServer()
{
    // Prefer Microsoft's drivers, then FreeTDS.
    const QStringList preferidos = {QStringLiteral("ODBC Driver 18 for SQL Server"),
                                    QStringLiteral("ODBC Driver 17 for SQL Server"),
                                    QStringLiteral("FreeTDS")};
    QStringList instalados;
    for (const QString &ficheiro : {QStringLiteral("/etc/odbcinst.ini"), QStringLiteral("/usr/local/etc/odbcinst.ini")}) {
        QFile f(ficheiro);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        static const QRegularExpression seccao(QStringLiteral("^\\s*\\[(.+)\\]\\s*$"));
        while (!f.atEnd()) {
            auto m = seccao.match(QString::fromUtf8(f.readLine()));
            if (m.hasMatch())
                instalados << m.captured(1).trimmed();
        }
    }
    for (const QString &p : preferidos)
        if (instalados.contains(p, Qt::CaseInsensitive))
            return p;
    return preferidos.first();
}

// The DATABASE value of a connection string, its braces undone: what the
// connection's errors name.
QString BaseDaCadeia(const QString &cadeia)
{
    static const QRegularExpression chave(
        QStringLiteral("(?:^|;)\\s*DATABASE\\s*=\\s*(\\{(?:[^}]|\\}\\})*\\}|[^;]*)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = chave.match(cadeia);
    if (!m.hasMatch())
        return QString();
    QString valor = m.captured(1).trimmed();
    if (valor.startsWith(QLatin1Char('{')) && valor.endsWith(QLatin1Char('}')))
        valor = valor.mid(1, valor.size() - 2).replace(QStringLiteral("}}"), QStringLiteral("}"));
    return valor;
}

} // namespace

Ligacao::Ligacao()
{
    // Settings made as the program loads: asked here so that they are linked in.
    [[maybe_unused]] const bool configurado = MotorConfigurado();
    LigacoesVivas().insert(this);
}

Ligacao::~Ligacao()
{
    // Only here is a failed commit let go: a command that ends normally
    // closes its connections itself and meets the error there.
    try {
        Fecha();
    } catch (const ErroBD &) {
    }
    LigacoesVivas().remove(this);
}

void Ligacao::VerificaNomeBaseDados(const QString &nome)
{
    const QString t = nome.trimmed();
    bool mau = t.isEmpty() || t.contains(QLatin1Char('/')) || t.contains(QLatin1Char('\\'))
               || t.contains(QStringLiteral(".."));
    for (QChar c : nome)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            mau = true;
    if (mau)
        throw ErroBD(ErrosBD::NomeInvalido,
                     QStringLiteral("Nome de base de dados inválido: \"%1\". O nome não pode estar vazio "
                                    "nem conter separadores de pastas, \"..\" ou caracteres de controlo.")
                         .arg(nome));
}

QSqlDatabase Ligacao::CriaLigacaoQt(bool principal)
{
    const QString nome = QStringLiteral("conversor_%1").arg(++contadorLigacoes);
    QSqlDatabase db;
    if (embebida_) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(emMemoria_ ? QStringLiteral(":memory:") : ficheiro_);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(std::max(1, tempoLigacao_) * 1000));
        if (!db.open()) {
            QSqlError e = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nome);
            throw Erro(NumeroErro(e), e.text());
        }
        try {
            PreparaSqlite(db);
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nome);
            throw;
        }
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), nome);
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1")
                                 .arg(std::max(0, tempoLigacao_)));
        // The password joins the string for the open call only.
        QString cadeia = cadeiaOdbc_;
        if (!password_.isEmpty())
            cadeia += QStringLiteral("PWD=") + ValorOdbc(password_) + QLatin1Char(';');
        db.setDatabaseName(cadeia);
        bool ok = db.open();
        db.setDatabaseName(cadeiaOdbc_);
        cadeia.fill(QLatin1Char(' '));
        if (!ok) {
            QSqlError e = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nome);
            throw Erro(NumeroErro(e), e.text());
        }
        // Every number that is not an integer comes as its text, so that none
        // passes through a double; decimals the layer reads itself (ValorBD.h,
        // LeituraColuna).
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    }
    const int sessao = contadorLigacoes;
    try {
        DefineOpcoesSessao(db, sessao);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
        throw;
    }
    // A reader of a database that allows it reads in snapshot isolation: no
    // locks, the rows as they were when its query began. Sent on its own (not
    // prepared), so that it holds for the session.
    const QString snapshot = QStringLiteral("SET TRANSACTION ISOLATION LEVEL SNAPSHOT");
    if (!principal && !embebida_ && propriedades_.isolamentoSnapshot) {
        const CapturaSql::Texto t = CapturaSql::Prepara(snapshot, std::source_location::current());
        std::optional<ErroBD> erro;
        if (const auto recusa = CapturaSql::Antes(*this, sessao, t, false)) {
            erro = ErroDoServidor(recusa->erro.Numero(), recusa->erro.Descricao());
        } else {
            // A batch of its own: through QODBC it would open a static server
            // cursor, in which a SET may hold for that call alone.
            ExecucaoOdbc::ErroOdbc e;
            if (!ExecucaoOdbc::ExecutaDirecto(db.driver()->handle(), snapshot, tempoComando_, nullptr, e))
                erro = Erro(e.numero, e.texto);
        }
        DepoisDeEnviar(t, false, erro ? erro->Numero() : 0, sessao);
        if (erro) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nome);
            throw *erro;
        }
    } else if (!principal && embebida_) {
        CapturaSql::Regista(*this, sessao, snapshot, false, std::source_location::current());
    }
    if (principal) {
        nome_ = nome;
        sessao_ = sessao;
    }
    return db;
}

void Ligacao::PreparaSqlite(QSqlDatabase &db)
{
    QVariant h = db.driver()->handle();
    sqlite3 *handle = nullptr;
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
        handle = *static_cast<sqlite3 *const *>(h.data());
        if (handle) {
            RegistaFuncoesSqlite(handle);
            // A lock held by another connection is waited for as long as the
            // busy time-out above, saying so past the first second.
            RegistaEsperaSqlite(handle, baseDados_, ficheiro_, std::max(1, tempoLigacao_) * 1000);
        }
    }
    if (!emMemoria_) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // A unit's savepoint keeps the pages it changes in a journal of its
        // own: in memory while it is small, in a temporary file past that.
        // Held in memory whole, the journal is walked from its start at the
        // end of every statement of the unit, and a document of many lines
        // would cost the square of its lines.
        q.exec(QStringLiteral("PRAGMA temp_store=DEFAULT"));
        QString erro;
        if (const int rc = handle ? ActualizaIndicesTexto(handle, erro) : SQLITE_OK; rc != SQLITE_OK)
            throw Erro(rc, QStringLiteral("Os índices de texto não puderam ser refeitos para a ordem de texto do "
                                          "servidor: ")
                               + erro);
    }
}

QString Ligacao::CadeiaSqlServer(const QString &driver, const QString &servidor, const QString &baseDados,
                                 const QString &login)
{
    QString cadeia = QStringLiteral("DRIVER=") + ValorOdbc(driver) + QLatin1Char(';')
                     + QStringLiteral("SERVER=") + ValorOdbc(servidor) + QLatin1Char(';')
                     + QStringLiteral("DATABASE=") + ValorOdbc(baseDados) + QLatin1Char(';')
                     + QStringLiteral("UID=") + ValorOdbc(login) + QLatin1Char(';');
    // Encrypted where the server asks for it, not required by the client.
    // Microsoft's driver 17 knows only yes/no, and 18 reads "no" as optional;
    // FreeTDS has its own key, where "request" encrypts when the server can.
    if (driver.startsWith(QStringLiteral("FreeTDS"), Qt::CaseInsensitive))
        cadeia += QStringLiteral("Encryption=request;");
    else
        cadeia += QStringLiteral("Encrypt=no;");
    return cadeia;
}

void Ligacao::Abre(const QString &servidor, const QString &baseDados, const QString &login,
                   const QString &password, int tempoComando, int tempoLigacao)
{
    Fecha();
    servidor_ = servidor;
    baseDados_ = baseDados;
    login_ = login;
    password_ = password;
    tempoLigacao_ = tempoLigacao;
    tempoComando_ = std::max(0, tempoComando);
    propriedades_ = PropriedadesServidor();
    const QString srv = servidor.trimmed();
    if (srv.startsWith(PrefixoEmbebido, Qt::CaseInsensitive)) {
        embebida_ = true;
        dialecto_ = CapturaSql::DialectoDaLigacao(std::make_unique<DialectoSqlite>());
        const QString pasta = srv.mid(PrefixoEmbebido.size()).trimmed();
        if (pasta.isEmpty() || !QFileInfo(pasta).isDir())
            throw ErroBD(ErrosBD::BaseInexistente,
                         QStringLiteral("A pasta do servidor embebido não existe: \"%1\".").arg(pasta));
        if (baseDados.trimmed().compare(QStringLiteral("MASTER"), Qt::CaseInsensitive) == 0) {
            emMemoria_ = true;
            ficheiro_ = QDir(pasta).absolutePath();
        } else {
            VerificaNomeBaseDados(baseDados);
            emMemoria_ = false;
            ficheiro_ = QDir(pasta).absoluteFilePath(baseDados.trimmed() + QStringLiteral(".db"));
            if (!QFileInfo::exists(ficheiro_))
                throw ErroBD(ErrosBD::BaseInexistente,
                             QStringLiteral("O ficheiro \"%1\" não existe.").arg(QDir::toNativeSeparators(ficheiro_)),
                             ErroBD::Tipo::Geral, baseDados);
        }
    } else {
        embebida_ = false;
        emMemoria_ = false;
        dialecto_ = CapturaSql::DialectoDaLigacao(std::make_unique<DialectoSqlServer>());
        cadeiaOdbc_ = CadeiaSqlServer(DriverSqlServer(), servidor, baseDados, login);
    }
    CriaLigacaoQt(true);
    aberta_ = true;
    LePropriedadesServidor();
}

void Ligacao::AbreOdbc(const QString &cadeia, const QString &password, int tempoLigacao,
                       std::unique_ptr<Dialecto> dialecto, int tempoComando,
                       const PropriedadesServidor &propriedades)
{
    Fecha();
    embebida_ = false;
    emMemoria_ = false;
    cadeiaOdbc_ = cadeia.endsWith(QLatin1Char(';')) ? cadeia : cadeia + QLatin1Char(';');
    baseDados_ = BaseDaCadeia(cadeiaOdbc_);
    password_ = password;
    tempoLigacao_ = tempoLigacao;
    tempoComando_ = std::max(0, tempoComando);
    propriedades_ = propriedades;
    pagina_ = PaginaServidor(propriedades.paginaCodigo);
    dialecto_ = CapturaSql::DialectoDaLigacao(std::move(dialecto));
    CriaLigacaoQt(true);
    aberta_ = true;
}

bool Ligacao::EstaAberta() const
{
    return aberta_;
}

void Ligacao::Fecha()
{
    preparados_.clear();
    consultas_.clear();
    // SQLite does not close a connection that still has prepared statements.
    for (ComandoPreparado *c : std::exchange(comandos_, {}))
        c->Liberta();
    if (!aberta_ && nome_.isEmpty())
        return;
    std::optional<ErroBD> erro;
    if (aberta_) {
        try {
            // A unit still open at the close was not confirmed: nothing of it stays.
            while (unidades_ > 0)
                AnulaUnidade();
            ConfirmaGrupoSemVerificar();
        } catch (const ErroBD &e) {
            erro = e;
        }
        if (transaccao_ || grupoAberto_)
            AnulaNoServidor();
        // A group the server lost never closes as a success.
        if (!erro && grupoPerdido_)
            erro = grupoPerdido_;
    }
    transaccao_ = false;
    grupoAberto_ = false;
    unidades_ = 0;
    confirmaNoFimDaUnidade_ = false;
    grupoPerdido_.reset();
    aberta_ = false;
    for (const QString &n : todosLeitores_) {
        {
            QSqlDatabase leitor = QSqlDatabase::database(n, false);
            CapturaSql::Fim(SessaoDe(leitor));
            leitor.close();
        }
        QSqlDatabase::removeDatabase(n);
    }
    todosLeitores_.clear();
    leitoresLivres_.clear();
    if (!nome_.isEmpty()) {
        CapturaSql::Fim(sessao_);
        { QSqlDatabase::database(nome_, false).close(); }
        QSqlDatabase::removeDatabase(nome_);
        nome_.clear();
    }
    chaves_.clear();
    identidades_.clear();
    tamanhos_.clear();
    password_.fill(QLatin1Char(' '));
    password_.clear();
    if (erro)
        throw *erro;
}

const Dialecto &Ligacao::dialecto() const
{
    static const DialectoSqlServer porDefeito;
    return dialecto_ ? *dialecto_ : static_cast<const Dialecto &>(porDefeito);
}

QSqlDatabase Ligacao::BaseEscrita() const
{
    if (!aberta_)
        throw ErroBD(ErrosBD::LigacaoFechada,
                     TextoObjectoFechado());
    return QSqlDatabase::database(nome_, false);
}

bool Ligacao::LeituraSeparada() const
{
    // Inside a transaction a second connection would not see (or would wait
    // on) the command's own writes: read on the same connection then. Without
    // row versions, a reader suspended in its result would hold locks that
    // the command's next write waits on for ever.
    if (!aberta_ || transaccao_ || grupoAberto_)
        return false;
    return embebida_ ? !emMemoria_ : propriedades_.leituraVersionada;
}

QSqlDatabase Ligacao::ObtemLeitor()
{
    BaseEscrita();
    VerificaGrupo();
    ConfirmaGrupo();
    if (!leitoresLivres_.empty()) {
        QString n = leitoresLivres_.back();
        leitoresLivres_.pop_back();
        return QSqlDatabase::database(n, false);
    }
    const QString principal = nome_;
    QSqlDatabase db = CriaLigacaoQt(false);
    nome_ = principal;
    todosLeitores_.push_back(db.connectionName());
    return db;
}

void Ligacao::DevolveLeitor(const QSqlDatabase &leitor)
{
    const QString n = leitor.connectionName();
    if (std::find(todosLeitores_.begin(), todosLeitores_.end(), n) != todosLeitores_.end())
        leitoresLivres_.push_back(n);
}

int Ligacao::SessaoDe(const QSqlDatabase &db) const
{
    // "conversor_<n>"
    return db.connectionName().section(QLatin1Char('_'), -1).toInt();
}

bool Ligacao::EhEscrita(const QString &sql)
{
    // The first word, without a regular expression: this runs once per row.
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n && sql.at(i).isSpace())
        ++i;
    for (const QLatin1String palavra : {QLatin1String("insert"), QLatin1String("update"), QLatin1String("delete")}) {
        if (n - i < palavra.size())
            continue;
        if (QStringView(sql).mid(i, palavra.size()).compare(palavra, Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype f = i + palavra.size();
        if (f == n || !(sql.at(f).isLetterOrNumber() || sql.at(f) == QLatin1Char('_')))
            return true;
    }
    return false;
}

int Ligacao::Executa(const QString &sqlDado, const QVariantList &parametros, const Origem &origem)
{
    // A statement with values is mostly one run per row: prepared once per
    // connection, each run binds its values alone.
    if (!parametros.isEmpty())
        return Preparado(sqlDado, ComandoPreparado::Devolve::Nada, origem)
            .Executa(std::vector<QVariant>(parametros.begin(), parametros.end()));
    const CapturaSql::Texto texto = CapturaSql::Prepara(sqlDado, origem);
    QSqlDatabase db = BaseEscrita();
    PreparaGrupo(EhEscrita(texto.actual));
    QSqlQuery q(db);
    if (const auto erro = Corre(q, texto, parametros))
        LancaErro(*erro);
    int n = q.numRowsAffected();
    q.finish();
    ResultadosFechados();
    NotaEscrita();
    return n;
}

Ligacao::EscritasAbertas Ligacao::ContaEscritasAbertas()
{
    EscritasAbertas e;
    for (const Ligacao *l : LigacoesVivas()) {
        if (!l->aberta_)
            continue;
        e.grupos += l->grupoAberto_ ? 1 : 0;
        e.unidades += l->unidades_ > 0 ? 1 : 0;
        e.transaccoes += l->transaccao_ ? 1 : 0;
    }
    return e;
}

void Ligacao::ConfirmaTodosGrupos()
{
    std::optional<ErroBD> erro;
    for (Ligacao *l : LigacoesVivas()) {
        try {
            l->ConfirmaGrupo();
        } catch (const ErroBD &e) {
            if (!erro)
                erro = e;
        }
    }
    if (erro)
        throw *erro;
}
