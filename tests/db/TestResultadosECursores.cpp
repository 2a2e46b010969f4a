// What the ODBC path leaves on a session, checked through SQLite's ODBC
// driver: a statement's pending results discarded after it fails (else SQL
// Server takes no other statement on the session: the run would stop), its
// cursor closed by the driver's call, every statement on a forward-only
// cursor (never a server cursor), and money bound as decimal(19,4).
#include "common/Montante.h"
#include "db/ComandoPreparado.h"
#include "db/ErroBD.h"
#include "db/ExecucaoOdbc.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/DialectoOdbcTeste.h"
#include "support/ModeloInstalado.h"
#include "support/TraceOdbc.h"

#include <QSqlQuery>
#include <QSqlResult>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <map>
#include <memory>
#include <string>

namespace {

using ModeloSqlServer::Driver;

class SessaoOdbc : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pasta.isValid()); }

    void Abre(Ligacao &l, const PropriedadesServidor &p = {1252, false, false}, const char *extra = "")
    {
        l.AbreOdbc(QStringLiteral("DRIVER={SQLite3};Database=") + pasta.filePath(QStringLiteral("Docs.db"))
                       + QStringLiteral(";StepAPI=1;Timeout=1500;SyncPragma=OFF;") + QString::fromLatin1(extra),
                   QString(), 10, std::make_unique<DialectoOdbcTeste>(), 30, p);
    }

    static QString Textos(Ligacao &l, const QString &sql)
    {
        Registos r;
        r.Abre(l, sql);
        QStringList t;
        for (; !r.Fim(); r.MoveSeguinte())
            t << r.Valor(0).toString();
        return t.join(QLatin1Char(' '));
    }

    QTemporaryDir pasta;
};

class ResultadosDescartados : public SessaoOdbc, public ::testing::WithParamInterface<Driver> {};

// An insert that returns its identity, refused for a value too long: SQL
// Server still sends the identity's select after it. The connection goes on
// with its group of writes, and nothing it sends is refused as busy.
TEST_P(ResultadosDescartados, InsercaoRecusadaNaoOcupaASessao)
{
    ModeloInstalado modelo(GetParam());
    {
        Ligacao l;
        Abre(l);
        l.Executa(QStringLiteral("create table Docs (NumRegisto integer primary key autoincrement, "
                                 "Codigo varchar(4) check (length(Codigo) <= 4))"));
        const QString insere = QStringLiteral("insert into Docs (Codigo) values (?)");
        l.InsereDevolveIdentidade(insere, {QStringLiteral("A")});
        EXPECT_THROW(l.InsereDevolveIdentidade(insere, {QStringLiteral("LONGO")}), ErroBD);
        EXPECT_NO_THROW(l.InsereDevolveIdentidade(insere, {QStringLiteral("B")}));
        EXPECT_NO_THROW(l.Fecha());
    }
    Ligacao outra;
    Abre(outra);
    EXPECT_EQ(Textos(outra, QStringLiteral("select Codigo from Docs order by NumRegisto")).toStdString(), "A B");
    EXPECT_EQ(modelo.Recusas().join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Drivers, ResultadosDescartados, ::testing::Values(Driver::Microsoft, Driver::FreeTds),
                         [](const auto &info) { return std::string(ModeloSqlServer::NomeDriver(info.param)); });

// The driver's call that discards a statement's results closes its cursor:
// no row comes from it afterwards.
TEST_F(SessaoOdbc, DescartaFechaOCursor)
{
    Ligacao l;
    Abre(l);
    l.Executa(QStringLiteral("create table Linhas (N integer)"));
    for (int n = 1; n <= 3; ++n)
        l.Executa(QStringLiteral("insert into Linhas (N) values (?)"), {n});
    l.ConfirmaGrupo();
    QSqlQuery q(l.BaseEscrita());
    q.setForwardOnly(true);
    ASSERT_TRUE(q.prepare(QStringLiteral("select N from Linhas order by N")));
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.next());
    const QVariant h = q.result()->handle();
    ASSERT_TRUE(h.isValid());
    SQLHSTMT instrucao = *static_cast<const SQLHANDLE *>(h.constData());
    ExecucaoOdbc::Descarta(q);
    EXPECT_FALSE(SQL_SUCCEEDED(SQLFetch(instrucao)));
}

// Every statement of every road of the layer runs on a forward-only cursor,
// as the driver was told it: a static or keyset one is a server cursor on
// SQL Server, a round trip per fetch.
TEST_F(SessaoOdbc, NuncaUmCursorDoServidor)
{
    Ligacao l, versionada;
    Abre(l, {1252, false, false}, "JournalMode=WAL;");
    TraceOdbc trace(l, pasta.filePath(QStringLiteral("cursores.log")));
    l.Executa(QStringLiteral("create table Linhas (NumRegisto integer primary key autoincrement, N integer)"));
    l.Executa(QStringLiteral("insert into Linhas (N) values (?)"), {1});
    l.Executa(QStringLiteral("update Linhas set N = N + 1"));
    EXPECT_EQ(l.TamanhoTexto(QStringLiteral("Linhas"), QStringLiteral("N")), 0);
    EXPECT_EQ(l.ChavePrimaria(QStringLiteral("Linhas")), QStringList{QStringLiteral("NumRegisto")});
    EXPECT_EQ(Textos(l, QStringLiteral("select N from Linhas")), QStringLiteral("2"));
    EXPECT_EQ(l.Preparado(QStringLiteral("select N from Linhas where N = ?")).Consulta({2}).size(), 1u);
    {
        Registos u;
        u.Abre(l, QStringLiteral("select * from Linhas"), Registos::Modo::Actualizacao);
        u.AdicionaNovo();
        u.DefineValor(QStringLiteral("N"), 5);
        u.Actualiza();
    }
    l.ConfirmaGrupo();
    Abre(versionada, {1252, true, false}, "JournalMode=WAL;");
    ASSERT_TRUE(versionada.LeituraSeparada());
    EXPECT_EQ(Textos(versionada, QStringLiteral("select N from Linhas order by N")), QStringLiteral("2 5"));

    std::map<QString, QString> cursor; // statement -> the cursor type it was last given
    int execucoes = 0;
    for (const auto &c : trace.Chamadas()) {
        if (c.funcao == QLatin1String("SQLSetStmtAttr") && c.atributo == QLatin1String("SQL_ATTR_CURSOR_TYPE"))
            cursor[c.statement] = c.valor;
        if (c.funcao != QLatin1String("SQLExecute") && c.funcao != QLatin1String("SQLExecDirect"))
            continue;
        ++execucoes;
        const auto it = cursor.find(c.statement);
        const bool adiante = it == cursor.end() || it->second == QLatin1String("(nil)") || it->second == QLatin1String("0x0");
        EXPECT_TRUE(adiante) << "statement " << c.statement.toStdString() << " cursor " << it->second.toStdString()
                             << ": " << c.sql.toStdString();
    }
    EXPECT_GE(execucoes, 10);
}

// Money goes to the driver as decimal(19,4), one value at a time and in
// parameter arrays: the smallest amount, and the largest, as they are.
TEST_F(SessaoOdbc, DinheiroDeclaradoDecimalComQuatroCasas)
{
    Ligacao l;
    Abre(l);
    l.Executa(QStringLiteral("create table Valores (Via varchar(10), Texto varchar(30))"));
    TraceOdbc trace(l, pasta.filePath(QStringLiteral("dinheiro.log")));
    const Montante valores[] = {*Montante::DeTexto(QStringLiteral("0.0001")),
                                Montante::DeUnidades(INT64_MAX), Montante::DeUnidades(-12345)};
    for (const Montante &m : valores)
        l.Executa(QStringLiteral("insert into Valores (Via, Texto) values ('um', ?)"), {m.ParaVariant()});
    {
        ComandoPreparado lote(l, QStringLiteral("insert into Valores (Via, Texto) values ('lote', ?)"));
        for (const Montante &m : valores)
            lote.AdicionaLinha({m.ParaVariant()});
        lote.EnviaLinhas();
    }
    l.ConfirmaGrupo();
    QStringList tipos;
    for (const auto &c : trace.Chamadas())
        if (c.funcao == QLatin1String("SQLBindParameter"))
            tipos << c.campos.value(QStringLiteral("SQL Type")) + QLatin1Char(' ') + c.campos.value(QStringLiteral("Col Def"))
                         + QLatin1Char(',') + c.campos.value(QStringLiteral("Scale"));
    ASSERT_GE(tipos.size(), 4); // each value alone, and the array's column
    for (const QString &t : tipos)
        EXPECT_EQ(t.toStdString(), "3 SQL_DECIMAL 19,4");
    for (const char *via : {"um", "lote"})
        EXPECT_EQ(Textos(l, QStringLiteral("select Texto from Valores where Via = '%1' order by rowid")
                                .arg(QLatin1String(via)))
                      .toStdString(),
                  "0.0001 922337203685477.5807 -1.2345")
            << via;
}

} // namespace
