#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/ServidorTeste.h"

#include <QFile>

namespace {

class InstrucoesPreparadas : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        CriaTabelaStaging(QStringLiteral("ZDCL03\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n"));
        for (int i = 1; i <= 6; ++i)
            Insere(staging, QStringLiteral("ZDCL03"), {QStringLiteral("CONVERTIDO"), QStringLiteral("Codi")},
                   {QStringLiteral("N"), QString::number(i % 2)});
    }

    // Whether every frame of the staging log can be copied back now (no read
    // of another connection holds an older view).
    bool LogPodeSerReposto()
    {
        Ligacao outra;
        outra.Abre(Servidor(), NomeStaging(), QStringLiteral("sa"), QString(), 30, 15);
        Registos r;
        r.Abre(outra, QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"), Registos::Modo::LeituraCompleta);
        return r.Valor(1).toInt() == r.Valor(2).toInt();
    }
};

// The same parameterised read open twice at once, each with its own values,
// streams its own rows.
TEST_F(InstrucoesPreparadas, MesmaConsultaAbertaDuasVezes)
{
    const QString sql = QStringLiteral("select NumRegisto from ZDCL03 where Codi=? order by NumRegisto");
    Registos impares, pares;
    impares.Abre(staging, sql, Registos::Modo::Leitura, {QStringLiteral("1")});
    pares.Abre(staging, sql, Registos::Modo::Leitura, {QStringLiteral("0")});
    QStringList lidos;
    while (!impares.Fim() || !pares.Fim()) {
        for (Registos *r : {&impares, &pares}) {
            if (r->Fim())
                continue;
            lidos << r->Valor(0).toString();
            r->MoveSeguinte();
        }
    }
    EXPECT_EQ(lidos, (QStringList{"1", "2", "3", "4", "5", "6"}));

    // Opened again once closed, with other values.
    impares.Abre(staging, sql, Registos::Modo::Leitura, {QStringLiteral("0")});
    EXPECT_EQ(impares.Valor(0).toInt(), 2);
}

// Parameterised writes, one of them failed, must not keep the connection
// from closing nor its database from being dropped.
TEST_F(InstrucoesPreparadas, FechoComInstrucoesGuardadas)
{
    for (int i = 0; i < 3; ++i)
        staging.Executa(QStringLiteral("update ZDCL03 set Convertido='S' where NumRegisto=?"), {i});
    EXPECT_THROW(staging.Executa(QStringLiteral("insert into ZDCL03 (Codi) values (?)"), {QStringLiteral("12345678901")}),
                 ErroBD); // longer than the column
    staging.Executa(QStringLiteral("insert into ZDCL03 (Codi) values (?)"), {QStringLiteral("7")});
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDCL03")), 7);
    staging.Fecha();

    Ligacao master;
    master.Abre(Servidor(), QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 30, 15);
    master.EliminaBaseDados(NomeStaging());
    EXPECT_FALSE(QFile::exists(pasta.filePath(NomeStaging() + QStringLiteral(".db"))));
}

// A small read kept while the command writes: read in full, it holds nothing
// that keeps the log from being reset; a streaming read does.
TEST_F(InstrucoesPreparadas, LeituraCompletaNaoPrendeOLog)
{
    staging.Executa(QStringLiteral("update ZDCL03 set Convertido='S' where NumRegisto=?"), {1});
    staging.ConfirmaGrupo();
    {
        Registos completa;
        completa.Abre(staging, QStringLiteral("select * from ZDCL03 where NumRegisto>?"), Registos::Modo::LeituraCompleta, {0});
        staging.Executa(QStringLiteral("delete from ZDCL03 where NumRegisto=?"), {2});
        staging.ConfirmaGrupo();
        EXPECT_TRUE(LogPodeSerReposto());
        int linhas = 0;
        for (; !completa.Fim(); completa.MoveSeguinte())
            ++linhas;
        EXPECT_EQ(linhas, 6); // what it saw when opened
    }
    {
        Registos corrente;
        corrente.Abre(staging, QStringLiteral("select * from ZDCL03 where NumRegisto>?"), Registos::Modo::Leitura, {0});
        staging.Executa(QStringLiteral("delete from ZDCL03 where NumRegisto=?"), {3});
        staging.ConfirmaGrupo();
        EXPECT_FALSE(LogPodeSerReposto());
    }
    EXPECT_TRUE(LogPodeSerReposto());
}

} // namespace
