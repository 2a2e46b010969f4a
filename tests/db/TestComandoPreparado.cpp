#include "db/ComandoPreparado.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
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
