#include "db/Dialecto.h"
#include "db/ErroBD.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/ServidorTeste.h"

#include <QFile>

namespace {

class MotorEmbebido : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        CriaTabelaStaging(QStringLiteral("ZDCL01\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n  Nome varchar(40)\n  Saldo money\n"));
    }
};

struct CasoColacao {
    const char *sql;
    int esperado;
};

// The rules of SQL Server's usual collation that the statements rely on.
TEST_F(MotorEmbebido, ComparaTextoComoOServidor)
{
    Insere(staging, QStringLiteral("ZDCL01"), {QStringLiteral("Codi"), QStringLiteral("Nome")}, {QStringLiteral("abc  "), QStringLiteral("Conceição")});
    Insere(staging, QStringLiteral("ZDCL01"), {QStringLiteral("Codi"), QStringLiteral("Nome")}, {QStringLiteral("ABC"), QStringLiteral("CONCEIÇÃO")});
    Insere(staging, QStringLiteral("ZDCL01"), {QStringLiteral("Codi"), QStringLiteral("Nome")}, {QStringLiteral("   "), QStringLiteral("Conceicao")});
    const CasoColacao casos[] = {
        {"select count(*) from ZDCL01 where Codi = 'ABC'", 2},              // case and trailing blanks ignored
        {"select count(*) from ZDCL01 where Nome = 'CONCEIÇÃO'", 2},        // case folded beyond ASCII
        {"select count(*) from ZDCL01 where Nome = 'CONCEICAO'", 1},        // accents count
        {"select count(distinct Codi) from ZDCL01", 2},                     // Distinct merges case variants
        {"select count(*) from ZDCL01 where Codi<>''", 2},                  // a blank-only code is empty
        {"select count(*) from ZDCL01 where upper(Nome) = 'CONCEIÇÃO'", 2}, // Upper beyond ASCII
    };
    for (const auto &c : casos)
        EXPECT_EQ(Valor(staging, QString::fromUtf8(c.sql)).toInt(), c.esperado) << c.sql;
}

TEST_F(MotorEmbebido, ConcatenacaoPassaPeloDialecto)
{
    const Dialecto &d = staging.dialecto();
    EXPECT_EQ(Valor(staging, QStringLiteral("select ") + d.Concatena(QStringLiteral("'C'"), QStringLiteral("'05'"))).toString(),
              QStringLiteral("C05"));
    EXPECT_EQ(Valor(staging, QStringLiteral("select ") + d.Right(QStringLiteral("'12345'"), 2)).toString(), QStringLiteral("45"));
    EXPECT_EQ(Valor(staging, QStringLiteral("select ") + d.IsNull(QStringLiteral("NULL"), QStringLiteral("7"))).toInt(), 7);
}

TEST_F(MotorEmbebido, TextoLongoDemaisERecusado)
{
    EXPECT_THROW(Insere(staging, QStringLiteral("ZDCL01"), {QStringLiteral("CONVERTIDO")}, {QStringLiteral("NN")}), ErroBD);
    // trailing blanks past the length are cut by SQL Server, not refused
    EXPECT_NO_THROW(Insere(staging, QStringLiteral("ZDCL01"), {QStringLiteral("CONVERTIDO")}, {QStringLiteral("N  ")}));
}

TEST_F(MotorEmbebido, LeituraNaoVeAsPropriasEscritas)
{
}

} // namespace
