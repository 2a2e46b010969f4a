#include "db/CapturaSql.h"
#include "db/ComandoPreparado.h"
#include "db/Dialecto.h"
#include "db/ErroBD.h"
#include "db/ExecucaoOdbc.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/DialectoOdbcTeste.h"
#include "support/FalhaConfirmacao.h"
#include "support/TraceOdbc.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <optional>

// What the program sends to a SQL Server, checked without one: the strings
// and statements it builds, and the ODBC path through SQLite's ODBC driver.
namespace {

TEST(CadeiaSqlServer, CadaDriverComOSeuValorDeEncriptacao)
{
    struct Caso {
        const char *driver;
        const char *servidor;
        const char *login;
        const char *esperada;
    };
    const Caso casos[] = {
        {"ODBC Driver 18 for SQL Server", "pc\\SQL2019", "sa",
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER={pc\\SQL2019};DATABASE={Orvan01};UID={sa};Encrypt=no;"},
        {"ODBC Driver 17 for SQL Server", "10.0.0.5,1433", "sa",
         "DRIVER={ODBC Driver 17 for SQL Server};SERVER={10.0.0.5,1433};DATABASE={Orvan01};UID={sa};Encrypt=no;"},
        {"FreeTDS", "pc", "sa", "DRIVER={FreeTDS};SERVER={pc};DATABASE={Orvan01};UID={sa};Encryption=request;"},
        // a field cannot add a key of its own
        {"FreeTDS", "pc;UID=outro", "x};PWD={y", "DRIVER={FreeTDS};SERVER={pc;UID=outro};DATABASE={Orvan01};UID={x}};PWD={y};Encryption=request;"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Ligacao::CadeiaSqlServer(QString::fromUtf8(c.driver), QString::fromUtf8(c.servidor),
                                           QStringLiteral("Orvan01"), QString::fromUtf8(c.login)),
                  QString::fromUtf8(c.esperada))
            << c.driver;
}

TEST(CadeiaSqlServer, BaseDeStagingComColacaoEVersoesDeLinhas)
{
    EXPECT_EQ(Ligacao::SqlCriaBaseDadosServidor(QStringLiteral("ZD_Orvan]01")),
              QStringList({QStringLiteral("Create Database [ZD_Orvan]]01] COLLATE Latin1_General_CI_AS"),
                           QStringLiteral("Alter Database [ZD_Orvan]]01] Set ALLOW_SNAPSHOT_ISOLATION ON"),
                           QStringLiteral("Alter Database [ZD_Orvan]]01] Set READ_COMMITTED_SNAPSHOT ON")}));
}

TEST(TipoDoTexto, NaPaginaDaBaseQuandoCabeNelaSenaoLargo)
{
    struct Caso {
        const char *texto;
        int pagina;
        short tipo;
        unsigned long tamanho;
    };
    const QByteArray longo(200, 'a');
    const QByteArray enorme(5000, 'a');
    const Caso casos[] = {
        {"C0001", 1252, SQL_VARCHAR, 8000},
        {"Ação çedilha £ § º", 1252, SQL_VARCHAR, 8000},
        {"€", 1252, SQL_VARCHAR, 8000},
        {"Łódź", 1252, SQL_WVARCHAR, 4000},  // not in the page: no character lost
        {"Łódź", 1250, SQL_VARCHAR, 8000},
        {"ç", 850, SQL_VARCHAR, 8000},
        {"€", 850, SQL_WVARCHAR, 4000},
        {"日本", 932, SQL_VARCHAR, 8000},
        {"Ł", 932, SQL_WVARCHAR, 4000},
        {"Ł😀", 65001, SQL_VARCHAR, 8000},   // a UTF-8 collation holds anything
        {"C0001", 0, SQL_WVARCHAR, 4000},    // page unknown
        {longo.constData(), 1252, SQL_VARCHAR, 8000}, // never a long type in a comparison
        {enorme.constData(), 1252, SQL_VARCHAR, 0},
        {"", 1252, SQL_VARCHAR, 8000},
    };
    for (const Caso &c : casos) {
        const PaginaServidor pagina(c.pagina);
        const auto t = ExecucaoOdbc::TipoDoTexto(QString::fromUtf8(c.texto), pagina);
        EXPECT_EQ(t.tipoSql, c.tipo) << c.texto << " " << c.pagina;
        EXPECT_EQ(t.tamanho, c.tamanho) << c.texto << " " << c.pagina;
    }
}

class CaminhoOdbc : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        ficheiro = pasta.filePath(QStringLiteral("odbc.db"));
    }

    // The code page and row versions as a SQL Server would report them.
    void Abre(Ligacao &l, const PropriedadesServidor &p = {1252, false, false}, const QString &extra = QString(),
              int tempoComando = 30)
    {
        l.AbreOdbc(QStringLiteral("DRIVER={SQLite3};Database=") + ficheiro + QStringLiteral(";StepAPI=1;Timeout=1500;SyncPragma=OFF;")
                       + extra,
                   QString(), 10, std::make_unique<DialectoOdbcTeste>(), tempoComando, p);
    }

    static int Conta(Ligacao &l, const QString &sql, const QVariantList &parametros = {})
    {
        Registos r;
        r.Abre(l, sql, Registos::Modo::Leitura, parametros);
        return r.Fim() ? -1 : r.Valor(0).toInt();
    }

    QTemporaryDir pasta;
    QString ficheiro;
};

// A look-up by a text finds its row whether the text goes in the database's
// code page or wide, and whatever its length.
TEST_F(CaminhoOdbc, ProcuraPorTextoComQualquerCaracter)
{
    Ligacao l;
    Abre(l);
    l.Executa(QStringLiteral("create table Clientes (NumRegisto integer primary key autoincrement, Codigo varchar(10), "
                             "Nome varchar(300))"));
    const QString longo = QString(150, QLatin1Char('x')) + QStringLiteral("ção");
    const QStringList textos = {QStringLiteral("C'1"), QStringLiteral("Ação£§"), QStringLiteral("Łódź"), QString(),
                                longo};
    for (int i = 0; i < textos.size(); ++i)
        l.Executa(QStringLiteral("insert into Clientes (Codigo, Nome) values (?, ?)"),
                  {QString::number(i), textos[i]});
    l.Executa(QStringLiteral("insert into Clientes (Codigo, Nome) values (?, ?)"), {QStringLiteral("N"), QVariant()});
    for (int i = 0; i < textos.size(); ++i) {
        Registos r;
        r.Abre(l, QStringLiteral("select Codigo, Nome from Clientes where Nome = ?"), Registos::Modo::Leitura,
               {textos[i]});
        ASSERT_FALSE(r.Fim()) << textos[i].toStdString();
        EXPECT_EQ(r.Valor(0).toString(), QString::number(i));
        EXPECT_EQ(r.Valor(1).toString(), textos[i]);
        // The same look-up as a per-row statement the connection keeps.
        const auto linhas = l.Preparado(QStringLiteral("select Codigo, Nome from Clientes where Nome = ?")).Consulta({textos[i]});
        ASSERT_EQ(linhas.size(), 1u) << textos[i].toStdString();
        EXPECT_EQ(linhas[0][0].toString(), QString::number(i));
        EXPECT_EQ(linhas[0][1].toString(), textos[i]);
    }
    EXPECT_EQ(Conta(l, QStringLiteral("select count(*) from Clientes where Nome is null")), 1);
}

// Every statement on the ODBC path is given the command time-out before it
// runs, where the driver's default would hold: prepared, but for the
// transaction statements, each sent as a batch of its own (a transaction
// begun or ended inside a prepared statement's procedure call is an error of
// SQL Server's).
TEST_F(CaminhoOdbc, CadaInstrucaoTemOTempoDoComando)
{
    Ligacao l, versionada;
    Abre(l, {1252, false, false}, QString(), 7);
    TraceOdbc trace(l, pasta.filePath(QStringLiteral("trace.log")));
    l.Executa(QStringLiteral("create table Linhas (NumRegisto integer primary key autoincrement, Codigo varchar(10))"));
    l.Executa(QStringLiteral("insert into Linhas (Codigo) values (?)"), {QStringLiteral("A")});
    EXPECT_EQ(l.InsereDevolveIdentidade(QStringLiteral("insert into Linhas (Codigo) values (?)"), {QStringLiteral("B")}),
              QVariant()); // SQLite's driver returns no result from an insert
    {
        ComandoPreparado c(l, QStringLiteral("insert into Linhas (Codigo) values (?)"));
        c.Executa({QStringLiteral("C")});
        for (int i = 0; i < 3; ++i)
            c.AdicionaLinha({QStringLiteral("L%1").arg(i)});
        c.EnviaLinhas();
    }
    {
        Registos u;
        u.Abre(l, QStringLiteral("select * from Linhas where Codigo = ?"), Registos::Modo::Actualizacao,
               {QStringLiteral("A")});
        u.DefineValor(QStringLiteral("Codigo"), QStringLiteral("A2"));
        u.Actualiza();
        u.AdicionaNovo();
        u.DefineValor(QStringLiteral("Codigo"), QStringLiteral("D"));
        u.Actualiza();
    }
    EXPECT_EQ(Conta(l, QStringLiteral("select count(*) from Linhas")), 7);
    l.Preparado(QStringLiteral("update Linhas set Codigo = ? where Codigo = ?")).Executa({QStringLiteral("C2"), QStringLiteral("C")});
    EXPECT_EQ(l.Preparado(QStringLiteral("select Codigo from Linhas where Codigo = ?")).Consulta({QStringLiteral("C2")}).size(), 1u);
    l.ConfirmaGrupo();
    Abre(versionada, {1252, true, false}, QStringLiteral("JournalMode=WAL;"), 7);
    EXPECT_EQ(Conta(versionada, QStringLiteral("select count(*) from Linhas where Codigo <> ?"), {QStringLiteral("x")}), 7);

    const auto chamadas = trace.Chamadas();
    QSet<QString> comTempo;
    int execucoes = 0;
    QStringList directas;
    static const QRegularExpression transaccao(QStringLiteral("^\\[(BEGIN|COMMIT|ROLLBACK|SAVEPOINT|RELEASE)\\b"));
    for (const auto &c : chamadas) {
        // (QODBC's own probe when it connects aside)
        if (c.funcao == QLatin1String("SQLExecDirect") && !c.sql.startsWith(QLatin1String("[select 'test']"))) {
            EXPECT_TRUE(comTempo.contains(c.statement)) << "sent without its time-out: " << c.sql.toStdString();
            EXPECT_TRUE(c.sql.contains(transaccao)) << "sent directly: " << c.sql.toStdString();
            directas << c.sql.section(QLatin1Char(']'), 0, 0).mid(1);
            comTempo.remove(c.statement); // freed once run
        }
        if (c.funcao == QLatin1String("SQLPrepare")) {
            EXPECT_FALSE(c.sql.contains(transaccao)) << "prepared: " << c.sql.toStdString();
            comTempo.remove(c.statement);
        }
        else if (c.funcao == QLatin1String("SQLSetStmtAttr") && c.atributo == QLatin1String("SQL_ATTR_QUERY_TIMEOUT")
                 && c.valor == QLatin1String("0x7"))
            comTempo.insert(c.statement);
        else if (c.funcao == QLatin1String("SQLExecute")) {
            ++execucoes;
            EXPECT_TRUE(comTempo.contains(c.statement)) << "statement " << c.statement.toStdString();
        }
    }
    EXPECT_GE(execucoes, 10);
    // the group and the copy's unit
    EXPECT_TRUE(directas.contains(QStringLiteral("BEGIN"))) << directas.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(directas.contains(QStringLiteral("SAVEPOINT u1"))) << directas.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(directas.contains(QStringLiteral("COMMIT"))) << directas.join(QLatin1Char(' ')).toStdString();
}

// A read-only set is a snapshot that never stands in the way of the command's
// own writes: streamed where the database keeps row versions, read in full
// where it keeps none (here SQLite without WAL, whose reader would lock the
// writer out, as SQL Server's shared locks would).
TEST_F(CaminhoOdbc, LeituraNuncaBloqueiaAEscritaDoComando)
{
    struct Caso {
        const char *nome;
        PropriedadesServidor propriedades;
        const char *extra;
        bool separada;
    };
    const Caso casos[] = {
        {"sem versoes de linhas", {1252, false, false}, "", false},
        {"com versoes de linhas", {1252, true, false}, "JournalMode=WAL;", true},
    };
    for (const Caso &c : casos) {
        QFile::remove(ficheiro);
        Ligacao l;
        Abre(l, c.propriedades, QString::fromUtf8(c.extra));
        EXPECT_EQ(l.LeituraSeparada(), c.separada) << c.nome;
        l.Executa(QStringLiteral("create table Linhas (NumRegisto integer primary key autoincrement, Codigo varchar(10), "
                                 "Marca varchar(1))"));
        for (int i = 0; i < 300; ++i)
            l.Executa(QStringLiteral("insert into Linhas (Codigo, Marca) values (?, 'N')"), {QString::number(i)});
        Registos r;
        r.Abre(l, QStringLiteral("select Codigo, Marca from Linhas order by NumRegisto"));
        int lidas = 0;
        while (!r.Fim()) {
            EXPECT_EQ(r.Valor(1).toString(), QStringLiteral("N")) << c.nome;
            ASSERT_NO_THROW(l.Executa(QStringLiteral("update Linhas set Marca = 'S' where Codigo = ?"), {r.Valor(0)}))
                << c.nome;
            if (lidas == 0) {
                ASSERT_NO_THROW(l.Executa(QStringLiteral("update Linhas set Marca = 'T'"))) << c.nome;
            }
            ++lidas;
            r.MoveSeguinte();
        }
        EXPECT_EQ(lidas, 300) << c.nome;
        EXPECT_EQ(Conta(l, QStringLiteral("select count(*) from Linhas where Marca = 'S'")), 299) << c.nome;
    }
}

// The copy's rows go as parameter arrays, and an error leaves every row
// before the failing one written, and none after it.
TEST_F(CaminhoOdbc, LinhasEmLotesDeParametros)
{
    Ligacao l;
    Abre(l);
    l.Executa(QStringLiteral("create table Copia (NumRegisto integer primary key autoincrement, "
                             "Codigo varchar(4) check (length(Codigo) <= 4), Nome varchar(20), Saldo money)"));
    TraceOdbc trace(l, pasta.filePath(QStringLiteral("lotes.log")));
    {
        ComandoPreparado c(l, QStringLiteral("insert into Copia (Codigo, Nome, Saldo) values (?, ?, ?)"));
        for (int i = 0; i < 1234; ++i)
            c.AdicionaLinha({QString::number(i), i % 2 ? QStringLiteral("Ação") : QStringLiteral("Łódź"),
                             i % 7 ? QVariant(i * 1.25) : QVariant()});
        c.EnviaLinhas();
    }
    QStringList tamanhos;
    for (const auto &ch : trace.Chamadas())
        if (ch.funcao == QLatin1String("SQLSetStmtAttr") && ch.atributo == QLatin1String("SQL_ATTR_PARAMSET_SIZE")
            && ch.valor != QLatin1String("0x1"))
            tamanhos << ch.valor;
    EXPECT_EQ(tamanhos, QStringList({QStringLiteral("0x1f4"), QStringLiteral("0x1f4"), QStringLiteral("0xea")}));
    EXPECT_EQ(Conta(l, QStringLiteral("select count(*) from Copia")), 1234);
    EXPECT_EQ(Conta(l, QStringLiteral("select count(*) from Copia where Nome = ?"), {QStringLiteral("Łódź")}), 617);
    EXPECT_EQ(Conta(l, QStringLiteral("select count(*) from Copia where Saldo is null")), 177);
    EXPECT_EQ(Conta(l, QStringLiteral("select cast(Saldo * 100 as integer) from Copia where Codigo = '1233'")), 154125);

    l.Executa(QStringLiteral("delete from Copia"));
    std::optional<ErroBD> erro;
    {
        ComandoPreparado c(l, QStringLiteral("insert into Copia (Codigo, Nome) values (?, ?)"));
        try {
            for (int i = 0; i < 1200; ++i)
                c.AdicionaLinha({i == 700 ? QStringLiteral("LONGO") : QString::number(i), QStringLiteral("x")});
            c.EnviaLinhas();
        } catch (const ErroBD &e) {
            erro = e;
        }
    }
    ASSERT_TRUE(erro.has_value());
    EXPECT_EQ(Conta(l, QStringLiteral("select count(*) from Copia")), 700);
    EXPECT_EQ(Conta(l, QStringLiteral("select max(NumRegisto) - min(NumRegisto) + 1 from Copia")), 700);
    EXPECT_EQ(Conta(l, QStringLiteral("select count(*) from Copia where Codigo = '699'")), 1);
}

// A caller's unit (its transaction) is not split: a failing array fails it whole.
TEST_F(CaminhoOdbc, LoteDentroDeUmaTransaccaoFalhaInteiro)
{
    Ligacao l;
    Abre(l);
    l.Executa(QStringLiteral("create table Copia (Codigo varchar(4) check (length(Codigo) <= 4))"));
    l.IniciaTransaccao();
    {
        ComandoPreparado c(l, QStringLiteral("insert into Copia (Codigo) values (?)"));
        c.AdicionaLinha({QStringLiteral("A")});
        c.AdicionaLinha({QStringLiteral("LONGO")});
        EXPECT_THROW(c.EnviaLinhas(), ErroBD);
    }
    l.AnulaTransaccao();
    EXPECT_EQ(Conta(l, QStringLiteral("select count(*) from Copia")), 0);
}

// An array whose group's commit is refused reaches the caller as its error,
// and the connection writes on as before: not inside a transaction nobody
// commits.
TEST_F(CaminhoOdbc, LoteCujaConfirmacaoERecusada)
{
    Ligacao l;
    FalhaConfirmacao falha({QStringLiteral("Copia")});
    Abre(l);
    l.Executa(QStringLiteral("create table Copia (Codigo varchar(4))"));
    l.Executa(QStringLiteral("create table Depois (Codigo varchar(4))"));
    {
        ComandoPreparado c(l, QStringLiteral("insert into Copia (Codigo) values (?)"));
        c.AdicionaLinha({QStringLiteral("A")});
        c.AdicionaLinha({QStringLiteral("B")});
        c.EnviaLinhas();
        EXPECT_THROW(l.ConfirmaGrupo(), ErroBD);
    }
    EXPECT_GE(falha.Recusas(), 1);
    l.Executa(QStringLiteral("insert into Depois (Codigo) values ('x')"));
    EXPECT_NO_THROW(l.Fecha());
    Ligacao outra;
    Abre(outra);
    EXPECT_EQ(Conta(outra, QStringLiteral("select count(*) from Depois")), 1);
    EXPECT_EQ(Conta(outra, QStringLiteral("select count(*) from Copia")), 0);
}

// The T-SQL check reads what the capture writes: the marks of a connection's
// dialect give back both texts, pieces inside pieces and empty pieces included.
TEST(CapturaSql, MarcasDaoOsDoisTextos)
{
    if (!CapturaSql::Activa())
        GTEST_SKIP() << "capture is off (CONVERSOR_CAPTURA_SQL)";
    const auto d = CapturaSql::DialectoDaLigacao(std::make_unique<DialectoSqlite>());
    const QString sql = QStringLiteral("Select ") + d->Top(1)
                        + d->Concatena({d->IsNull(d->Identificador(QStringLiteral("Nome")), QStringLiteral("''")),
                                        d->Right(QStringLiteral("Codigo"), 3)})
                        + QStringLiteral(" as X from T") + d->NoLock() + QStringLiteral(" where 'a' = '/*@'")
                        + d->Limite(1);
    EXPECT_EQ(CapturaSql::TextoActual(sql),
              QStringLiteral("Select ifnull(\"Nome\",'') || substr(Codigo,-3) as X from T where 'a' = '/*@' Limit 1"));
    EXPECT_EQ(CapturaSql::TextoServidor(sql),
              QStringLiteral("Select Top 1 IsNull([Nome],'') + Right(Codigo,3) as X from T With (NoLock) where 'a' = '/*@'"));
}

} // namespace
