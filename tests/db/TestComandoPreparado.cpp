#include "db/ComandoPreparado.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"

#include <QDate>
#include "support/ServidorTeste.h"

namespace {

class ComandoPreparadoTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        CriaTabelaStaging(QStringLiteral("ZDCL01\n  NumRegisto identity\n  Codi varchar(3)\n  Nome varchar(10)\n"));
    }

    // What another connection sees: only what was committed.
    int ContaNoutraLigacao()
    {
        Ligacao outra;
        outra.Abre(Servidor(), NomeStaging(), QStringLiteral("sa"), QString(), 30, 15);
        return Conta(outra, QStringLiteral("ZDCL01"));
    }
};

// Empty text stays empty text through every way of binding a value; only a
// null QVariant is a database Null.
TEST_F(ComandoPreparadoTeste, TextoVazioNaoENulo)
{
    staging.Executa(QStringLiteral("insert into ZDCL01 (Codi, Nome) values (?, ?)"), {QString(), QVariant()});
    ComandoPreparado c(staging, QStringLiteral("insert into ZDCL01 (Codi, Nome) values (?, ?)"));
    c.Executa({QVariant(QString()), QVariant()});
    {
        Registos r;
        r.Abre(staging, QStringLiteral("select * from ZDCL01 where 1=0"), Registos::Modo::Actualizacao);
        r.AdicionaNovo();
        r.DefineValor(QStringLiteral("Codi"), QString());
        r.DefineValor(QStringLiteral("Nome"), QVariant());
        r.Actualiza();
    }
    staging.ConfirmaGrupo();
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDCL01"), QStringLiteral("Codi = '' and Nome is null")), 3);
}

// Rows go in short transactions: an error leaves every row before it written.
TEST_F(ComandoPreparadoTeste, ErroDeixaAsLinhasAnteriores)
{
    {
        ComandoPreparado c(staging, QStringLiteral("insert into ZDCL01 (Codi) values (?)"));
        for (int i = 0; i < 1500; ++i)
            c.Executa({QString::number(i % 1000)});
        EXPECT_THROW(c.Executa({QStringLiteral("LONGO")}), ErroBD);
    }
    staging.Fecha();
    EXPECT_EQ(ContaNoutraLigacao(), 1500);
}

// Closing the connection releases the statement (SQLite keeps open a
// connection with statements alive) and the command refuses to run.
TEST_F(ComandoPreparadoTeste, FecharALigacaoLibertaOComando)
{
    ComandoPreparado c(staging, QStringLiteral("insert into ZDCL01 (Codi, Nome) values (?, ?)"));
    c.Executa({QStringLiteral("A"), QDate(2014, 12, 25)}); // a value SQLite takes through Qt
    c.Executa({QStringLiteral("B"), 7});
    staging.Fecha();
    EXPECT_THROW(c.Executa({QStringLiteral("C"), QVariant()}), ErroBD);
    EXPECT_EQ(ContaNoutraLigacao(), 2);
}

TEST_F(ComandoPreparadoTeste, ComandoInvalidoDaErro)
{
    EXPECT_THROW(ComandoPreparado(staging, QStringLiteral("insert into NaoExiste (x) values (?)")), ErroBD);
}

// The new row's identity comes back with the insert, by whatever way the
// values are bound, and the statement kept for the next row survives the
// groups' commits and the connection's closing.
TEST_F(ComandoPreparadoTeste, InsereDevolveIdentidade)
{
    const QString sql = QStringLiteral("insert into ZDCL01 (Codi, Nome) values (?, ?)");
    EXPECT_EQ(staging.InsereDevolveIdentidade(sql, {QStringLiteral("A"), QStringLiteral("Um")}).toLongLong(), 1);
    EXPECT_EQ(staging.InsereDevolveIdentidade(sql, {QStringLiteral("B"), QDate(2014, 12, 25)}).toLongLong(), 2);
    staging.Executa(QStringLiteral("insert into ZDCL01 (Codi) values ('C')"));
    staging.ConfirmaGrupo();
    EXPECT_EQ(staging.InsereDevolveIdentidade(sql, {QStringLiteral("D"), QVariant()}).toLongLong(), 4);
    staging.Fecha();
    staging.Abre(Servidor(), NomeStaging(), QStringLiteral("sa"), QString(), 30, 15);
    EXPECT_EQ(staging.InsereDevolveIdentidade(sql, {QStringLiteral("E"), QString()}).toLongLong(), 5);
    staging.ConfirmaGrupo();
    EXPECT_EQ(Valor(staging, QStringLiteral("select Codi from ZDCL01 where NumRegisto = 4")).toString(), QStringLiteral("D"));
    EXPECT_EQ(ContaNoutraLigacao(), 5);
}

// The identity column is the catalogue's, not the key's.
TEST_F(ComandoPreparadoTeste, ColunaIdentidadeDoCatalogo)
{
    staging.Executa(QStringLiteral("create table ChaveTexto (Codigo TEXT PRIMARY KEY, Nome TEXT)"));
    staging.Executa(QStringLiteral("create table ChaveDupla (A INTEGER, B INTEGER, PRIMARY KEY (A, B))"));
    staging.Executa(QStringLiteral("create table SemChave (A INTEGER)"));
    const std::pair<const char *, const char *> casos[] = {
        {"ZDCL01", "NumRegisto"}, {"zdcl01", "NumRegisto"}, {"ChaveTexto", ""}, {"ChaveDupla", ""}, {"SemChave", ""},
    };
    for (const auto &[tabela, coluna] : casos)
        EXPECT_EQ(staging.ColunaIdentidade(QString::fromLatin1(tabela)), QString::fromLatin1(coluna)) << tabela;
    EXPECT_EQ(staging.ChavePrimaria(QStringLiteral("ChaveDupla")), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
}

// A per-row look-up: the rows read in full, with the values a read-only
// record set gives; on the writing connection it sees the pending writes
// and leaves their group open.
TEST_F(ComandoPreparadoTeste, ConsultaLeAsLinhasSemConfirmarOGrupo)
{
    staging.Executa(QStringLiteral("alter table ZDCL01 add Saldo money"));
    ComandoPreparado insere(staging, QStringLiteral("insert into ZDCL01 (Codi, Nome, Saldo) values (?, ?, ?)"),
                            ComandoPreparado::Devolve::Identidade);
    insere.Executa({QStringLiteral("A"), QStringLiteral("João"), 0.1 + 0.2});
    insere.Executa({QStringLiteral("A"), QVariant(), -3.0});
    staging.ConfirmaGrupo();
    ComandoPreparado consulta(staging, QStringLiteral("select NumRegisto, Nome, Saldo from ZDCL01 where Codi = ? order by NumRegisto"));

    const auto a = consulta.Consulta({QStringLiteral("a")}); // the staging collation ignores case
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0][0].toLongLong(), 1);
    EXPECT_EQ(a[0][1].toString(), QStringLiteral("João"));
    EXPECT_EQ(a[0][2].toDouble(), 0.3); // money read back at 4 decimals
    EXPECT_TRUE(a[1][1].isNull());
    EXPECT_EQ(a[1][2].toDouble(), -3.0);
    EXPECT_TRUE(consulta.Consulta({QStringLiteral("B")}).empty());

    // A write of the open group is seen, and the read commits nothing.
    EXPECT_EQ(insere.ExecutaDevolveIdentidade({QStringLiteral("B"), QString(), 1.0}).toLongLong(), 3);
    EXPECT_EQ(consulta.Consulta({QStringLiteral("B")}).size(), 1u);
    EXPECT_EQ(ContaNoutraLigacao(), 2);
    staging.ConfirmaGrupo();
    EXPECT_EQ(ContaNoutraLigacao(), 3);
}

// One statement per text and connection; a connection opened again prepares anew.
TEST_F(ComandoPreparadoTeste, PreparadoUmaVezPorLigacao)
{
    const QString sql = QStringLiteral("select Codi from ZDCL01 where Codi = ?");
    ComandoPreparado &primeiro = staging.Preparado(sql);
    EXPECT_EQ(&staging.Preparado(sql), &primeiro);
    EXPECT_NE(&staging.Preparado(sql + QStringLiteral(" ")), &primeiro);
    staging.Executa(QStringLiteral("insert into ZDCL01 (Codi) values ('X')"));
    EXPECT_EQ(staging.Preparado(sql).Consulta({QStringLiteral("X")}).size(), 1u);

    staging.Fecha();
    EXPECT_THROW(staging.Preparado(sql), ErroBD);
    staging.Abre(Servidor(), NomeStaging(), QStringLiteral("sa"), QString(), 30, 15);
    EXPECT_EQ(staging.Preparado(sql).Consulta({QStringLiteral("X")}).size(), 1u);
}

// Past the texts the connection keeps, the one least recently used goes: a
// per-row statement in use stays prepared however many other texts pass.
TEST_F(ComandoPreparadoTeste, PreparadoEmUsoFicaEntreMuitosTextos)
{
    const QString sql = QStringLiteral("select Codi from ZDCL01 where Codi = ?");
    ComandoPreparado *const emUso = &staging.Preparado(sql);
    for (std::size_t i = 0; i < 3 * Ligacao::PreparadosGuardados; ++i) {
        const QString outro = QStringLiteral("select Nome from ZDCL01 where NumRegisto = %1").arg(i);
        EXPECT_TRUE(staging.Preparado(outro).Consulta({}).empty());
        ASSERT_EQ(&staging.Preparado(sql), emUso) << i;
    }
    // An insert that returns its identity is kept apart from the same text run plainly.
    const QString insere = QStringLiteral("insert into ZDCL01 (Codi) values (?)");
    staging.Preparado(insere).Executa({QStringLiteral("Y")});
    EXPECT_EQ(staging.InsereDevolveIdentidade(insere, {QStringLiteral("Z")}).toLongLong(), 2);
    EXPECT_NE(&staging.Preparado(insere), &staging.Preparado(insere, ComandoPreparado::Devolve::Identidade));
}

TEST(EhEscrita, PrimeiraPalavra)
{
    const std::pair<const char *, bool> casos[] = {
        {"insert into t values (1)", true}, {"  UPDATE t set a=1", true}, {"\n\tDelete from t", true},
        {"select * from t", false},         {"inserted", false},          {"update_t", false},
        {"Insert", true},                   {"", false},                  {"Alter Table t add x int", false},
    };
    for (const auto &[sql, esperado] : casos)
        EXPECT_EQ(Ligacao::EhEscrita(QString::fromLatin1(sql)), esperado) << sql;
}

} // namespace
