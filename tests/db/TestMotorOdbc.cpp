#include "db/ComandoPreparado.h"
#include "db/Dialecto.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/DialectoOdbcTeste.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// The ODBC path, driven through SQLite's ODBC driver: no SQL Server is
// reachable here, but the connection, the reads and the errors take the same road.
namespace {

class MotorOdbc : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        ficheiro = pasta.filePath(QStringLiteral("odbc.db"));
        ligacao.AbreOdbc(QStringLiteral("DRIVER={SQLite3};Database=") + ficheiro, QString(), 10,
                         std::make_unique<DialectoOdbcTeste>());
    }

    QTemporaryDir pasta;
    QString ficheiro;
    Ligacao ligacao;
};

// The length of a text column, read from the catalogue over the ODBC path.
TEST_F(MotorOdbc, TamanhoDasColunasDeTexto)
{
    ligacao.Executa(QStringLiteral("create table Clientes (NumRegisto integer primary key, Codigo varchar(10), Valor money)"));
    EXPECT_EQ(ligacao.TamanhoTexto(QStringLiteral("Clientes"), QStringLiteral("codigo")), 10);
    EXPECT_EQ(ligacao.TamanhoTexto(QStringLiteral("Clientes"), QStringLiteral("Valor")), 0);
}

TEST_F(MotorOdbc, AbreExecutaELe)
{
    ASSERT_TRUE(ligacao.EstaAberta());
    ligacao.Executa(QStringLiteral("create table Clientes (NumRegisto integer primary key, Codigo varchar(10), Nome varchar(40))"));
    ligacao.Executa(QStringLiteral("insert into Clientes (Codigo, Nome) values (?, ?)"), {QStringLiteral("C'1"), QStringLiteral("João")});
    ligacao.Executa(QStringLiteral("insert into Clientes (Codigo, Nome) values (?, ?)"), {QStringLiteral("C2"), QVariant()});

    Registos r;
    r.Abre(ligacao, QStringLiteral("select * from Clientes order by Codigo"));
    ASSERT_FALSE(r.Fim());
    EXPECT_EQ(r.Valor(QStringLiteral("codigo")).toString(), QStringLiteral("C'1"));
    EXPECT_EQ(r.Valor(QStringLiteral("Nome")).toString(), QStringLiteral("João"));
    r.MoveSeguinte();
    EXPECT_TRUE(r.Valor(QStringLiteral("Nome")).isNull());
    r.MoveSeguinte();
    EXPECT_TRUE(r.Fim());

    // records opened for update write through the key
    Registos u;
    u.Abre(ligacao, QStringLiteral("select * from Clientes where Codigo = ?"), Registos::Modo::Actualizacao, {QStringLiteral("C2")});
    ASSERT_FALSE(u.Fim());
    u.DefineValor(QStringLiteral("Nome"), QStringLiteral("Dois"));
    u.Actualiza();
    Registos v;
    v.Abre(ligacao, QStringLiteral("select Nome from Clientes where Codigo = 'C2'"));
    EXPECT_EQ(v.Valor(0).toString(), QStringLiteral("Dois"));
}

// The per-row statements of the posting routines through ODBC: prepared once,
// a look-up read in full (no cursor left open on the connection between two runs).
TEST_F(MotorOdbc, PreparadoConsultaEExecuta)
{
    ligacao.Executa(QStringLiteral("create table Produtos (Codigo varchar(10), Preco float)"));
    ComandoPreparado &insere = ligacao.Preparado(QStringLiteral("insert into Produtos (Codigo, Preco) values (?, ?)"));
    insere.Executa({QStringLiteral("P1"), 1.25});
    insere.Executa({QStringLiteral("P2"), QVariant()});
    ComandoPreparado &consulta = ligacao.Preparado(QStringLiteral("select Codigo, Preco from Produtos where Codigo = ?"));
    for (int vez = 0; vez < 2; ++vez) {
        const auto p1 = consulta.Consulta({QStringLiteral("P1")});
        ASSERT_EQ(p1.size(), 1u);
        EXPECT_EQ(p1[0][0].toString(), QStringLiteral("P1"));
        EXPECT_EQ(p1[0][1].toDouble(), 1.25);
        ligacao.Preparado(QStringLiteral("update Produtos set Preco = ? where Codigo = ?")).Executa({2.5, QStringLiteral("P2")});
    }
    const auto p2 = consulta.Consulta({QStringLiteral("P2")});
    ASSERT_EQ(p2.size(), 1u);
    EXPECT_EQ(p2[0][1].toDouble(), 2.5);
    EXPECT_TRUE(consulta.Consulta({QStringLiteral("P3")}).empty());
}

TEST_F(MotorOdbc, ErroTrazNumeroEDescricao)
{
    try {
        ligacao.Executa(QStringLiteral("select * from TabelaQueNaoExiste"));
        FAIL() << "no error";
    } catch (const ErroBD &e) {
        EXPECT_NE(e.Numero(), 0);
        EXPECT_TRUE(e.Descricao().contains(QStringLiteral("TabelaQueNaoExiste"))) << e.Descricao().toStdString();
        // the database of the connection string, so that two databases are told apart
        EXPECT_TRUE(e.Descricao().contains(QStringLiteral("base de dados \"%1\"").arg(ficheiro))) << e.what();
    }
}

TEST_F(MotorOdbc, DriverInexistenteFalhaAoAbrir)
{
    Ligacao l;
    EXPECT_THROW(l.AbreOdbc(QStringLiteral("DRIVER={Nao Existe};Database=x"), QStringLiteral("segredo"), 5,
                            std::make_unique<DialectoSqlServer>()),
                 ErroBD);
    EXPECT_FALSE(l.EstaAberta());
}

// A SQL Server the tests cannot reach: the error comes from the driver
// manager, and it does not carry the password.
TEST(MotorSqlServer, ServidorInalcancavelFalhaSemMostrarAPassword)
{
    Ligacao l;
    try {
        l.Abre(QStringLiteral("servidor-que-nao-existe;UID=outro"), QStringLiteral("Orvan01"), QStringLiteral("sa"),
               QStringLiteral("segredo}x"), 5, 1);
        FAIL() << "opened";
    } catch (const ErroBD &e) {
        EXPECT_FALSE(e.Descricao().contains(QStringLiteral("segredo")));
    }
    EXPECT_FALSE(l.EstaAberta());
}

} // namespace

namespace {

// Units of writes over the ODBC path: each all or nothing inside the
// connection's group, which the close commits.
TEST_F(MotorOdbc, UnidadesNoGrupoDeEscritas)
{
    ligacao.Executa(QStringLiteral("create table Docs (NumRegisto integer primary key, Codigo varchar(10))"));
    const QString insere = QStringLiteral("insert into Docs (Codigo) values (?)");
    ligacao.IniciaUnidade();
    ligacao.Executa(insere, {QStringLiteral("A")});
    ligacao.ConfirmaUnidade();
    ligacao.IniciaUnidade();
    ligacao.Executa(insere, {QStringLiteral("B")});
    ligacao.AnulaUnidade();
    ligacao.IniciaUnidade();
    ligacao.Executa(insere, {QStringLiteral("C")});
    ligacao.ConfirmaUnidade();
    ligacao.Fecha();

    Ligacao outra;
    outra.AbreOdbc(QStringLiteral("DRIVER={SQLite3};Database=") + ficheiro, QString(), 10, std::make_unique<DialectoOdbcTeste>());
    Registos r;
    r.Abre(outra, QStringLiteral("select Codigo from Docs order by Codigo"));
    QStringList codigos;
    for (; !r.Fim(); r.MoveSeguinte())
        codigos << r.Valor(0).toString();
    EXPECT_EQ(codigos, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
}

} // namespace
