// A database whose snapshot isolation its administrator turns off during a
// run: the reader's next statement fails with SQL Server's 3952 (here the
// tests' model of SQL Server gives it, under each driver), and the user is
// told in one sentence which database and what to ask of its administrator.
#include "common/MensagemErro.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/ModeloInstalado.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using ModeloSqlServer::Driver;

class SnapshotDesligado : public ::testing::TestWithParam<Driver> {};

TEST_P(SnapshotDesligado, UmaFraseComABaseEOQuePedir)
{
    struct Caso {
        const char *linha; // of "Passo 3"; empty: a command of its own
        const char *frase;
    };
    const Caso casos[] = {
        {"Clientes",
         "A base de dados \"ZD_Orvan01\" deixou de permitir o isolamento de instantâneo (snapshot) durante a "
         "execução: a linha \"Clientes\" não foi concluída; peça ao administrador do servidor que volte a permitir o "
         "isolamento de instantâneo nessa base de dados (ALTER DATABASE [ZD_Orvan01] SET ALLOW_SNAPSHOT_ISOLATION ON) "
         "e execute-a de novo."},
        {"",
         "A base de dados \"ZD_Orvan01\" deixou de permitir o isolamento de instantâneo (snapshot) durante a "
         "execução: o comando não foi concluído; peça ao administrador do servidor que volte a permitir o isolamento "
         "de instantâneo nessa base de dados (ALTER DATABASE [ZD_Orvan01] SET ALLOW_SNAPSHOT_ISOLATION ON) e "
         "execute-o de novo."},
    };
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString servidor = QStringLiteral("sqlite:") + pasta.path();
    {
        Ligacao master;
        master.Abre(servidor, QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 30, 15);
        master.CriaBaseDados(QStringLiteral("ZD_Orvan01"));
    }
    ModeloInstalado modelo(GetParam());
    Ligacao l;
    l.Abre(servidor, QStringLiteral("ZD_Orvan01"), QStringLiteral("sa"), QString(), 30, 15);
    l.Executa(QStringLiteral("create table ZdCl01 (Codi varchar(10))"));
    l.Executa(QStringLiteral("insert into ZdCl01 (Codi) values ('C1')"));
    l.ConfirmaGrupo();
    // The reader reads its own snapshot, on a session of its own.
    ASSERT_TRUE(l.LeituraSeparada());
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.linha);
        std::optional<LinhaEmCurso> linha;
        if (*c.linha)
            linha.emplace(QString::fromUtf8(c.linha));
        modelo.FalhaQuando(ModeloInstalado::Falha::SnapshotDesligado, [](const ModeloInstalado::Momento &m) {
            return m.sql.contains(QLatin1String("from ZdCl01"));
        });
        std::optional<ErroBD> erro;
        try {
            Registos r;
            r.Abre(l, QStringLiteral("select Codi from ZdCl01 order by Codi"));
        } catch (const ErroBD &e) {
            erro = e;
        }
        ASSERT_TRUE(erro.has_value());
        EXPECT_EQ(erro->Numero(), 3952);
        const QString texto = TextoErroFinal(*erro);
        EXPECT_EQ(texto.section(QStringLiteral("\n\n"), 0, 0).toStdString(), c.frase);
        EXPECT_TRUE(texto.section(QStringLiteral("\n\n"), 1).startsWith(QStringLiteral("Erro 3952: Snapshot isolation")))
            << texto.toStdString();
    }
    EXPECT_NO_THROW(l.Fecha());
    EXPECT_EQ(modelo.Recusas().join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Drivers, SnapshotDesligado, ::testing::Values(Driver::Microsoft, Driver::FreeTds),
                         [](const auto &info) { return std::string(ModeloSqlServer::NomeDriver(info.param)); });

} // namespace
