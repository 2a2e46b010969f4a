// A tax line's VAT amount on the SQL Server path, under the tests' model of
// SQL Server (each driver), through SQLite's ODBC driver: it reaches the
// driver as the exact decimal the money column holds, declared
// decimal(19,4), as every other money value does.
#include "common/Janela.h"
#include "common/LigacaoGeral.h"
#include "common/Montante.h"
#include "db/Ligacao.h"
#include "posting/Impostos.h"
#include "support/DialectoOdbcTeste.h"
#include "support/JanelaFalsa.h"
#include "support/ModeloInstalado.h"
#include "support/TraceOdbc.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <string>

namespace {

using ModeloSqlServer::Driver;

class ImpostosNoServidor : public ::testing::TestWithParam<Driver> {
protected:
    void TearDown() override
    {
        LigacaoGeral().Fecha();
        DefineJanela(nullptr);
    }
};

TEST_P(ImpostosNoServidor, ValorIvaChegaExacto)
{
    struct Caso {
        const char *total, *taxa;
        const char *valorIva; // as the money column holds it
    };
    const Caso casos[] = {
        {"12.3456", "10", "1.2346"},
        {"123456789012.3456", "100", "123456789012.3456"}, // past what a double holds at 4 decimals
        {"1000.0001", "23", "230.0000"},
    };
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString ficheiro = pasta.filePath(QStringLiteral("Orvan01.db"));
    ModeloInstalado modelo(GetParam());
    Ligacao &geral = LigacaoGeral();
    geral.AbreOdbc(QStringLiteral("DRIVER={SQLite3};Database=") + ficheiro + QStringLiteral(";StepAPI=1;"), QString(),
                   10, std::make_unique<DialectoOdbcTeste>(), 30, {1252, false, false});
    // The money columns as text: each keeps what the driver was given.
    geral.Executa(QStringLiteral(
        "create table ImpostosMovProduto (NumRegisto integer primary key autoincrement, Tipo varchar(3), "
        "Numero varchar(20), Ano varchar(4), CliFor varchar(1), Terceiro varchar(20), Produto varchar(20), "
        "Identifica varchar(100), CodigoImposto varchar(10), ValorUnitario varchar(30), Factor1 varchar(30), "
        "Factor2 varchar(30), Factor3 varchar(30), Incidencia varchar(30), Imposto varchar(30), ValorIVA varchar(30), "
        "TaxaIVA varchar(30), TabIVA varchar(2), Processa varchar(1), Act_UPC varchar(1), Utilizador varchar(2), "
        "DataSys varchar(30))"));
    geral.ConfirmaGrupo();
    JanelaFalsa janela;
    janela.servidor = geral.Servidor();
    janela.baseDados = geral.BaseDados();
    DefineJanela(&janela);

    TraceOdbc trace(geral, pasta.filePath(QStringLiteral("trace.log")));
    for (const Caso &c : casos)
        Impostos().CalculaImposto_MovPro(QStringLiteral("C"), QStringLiteral("0001"), QStringLiteral("P1"),
                                         QStringLiteral("{1}"), QStringLiteral("FAC"), QStringLiteral("00000001"),
                                         QStringLiteral("2024"), QStringLiteral("A"), Montante(1),
                                         *Montante::DeTexto(QString::fromLatin1(c.total)),
                                         *Montante::DeTexto(QString::fromLatin1(c.taxa)), QStringLiteral("13"));
    EXPECT_EQ(&LigacaoGeralAberta(), &geral);

    // Every amount of the line (ValorUnitario, Incidencia, Imposto, ValorIVA,
    // TaxaIVA) as the driver was told it: none a floating-point number.
    QStringList tipos;
    for (const auto &ch : trace.Chamadas()) {
        if (ch.funcao != QLatin1String("SQLBindParameter"))
            continue;
        const QString tipo = ch.campos.value(QStringLiteral("SQL Type"));
        if (tipo.endsWith(QLatin1String("SQL_VARCHAR")) || tipo.endsWith(QLatin1String("SQL_WVARCHAR"))
            || tipo.endsWith(QLatin1String("SQL_INTEGER")) || tipo.endsWith(QLatin1String("SQL_TYPE_TIMESTAMP")))
            continue;
        tipos << tipo + QLatin1Char(' ') + ch.campos.value(QStringLiteral("Col Def")) + QLatin1Char(',')
                     + ch.campos.value(QStringLiteral("Scale"));
    }
    EXPECT_EQ(tipos.size(), 5 * static_cast<qsizetype>(std::size(casos)));
    for (const QString &t : tipos)
        EXPECT_EQ(t.toStdString(), "3 SQL_DECIMAL 19,4");

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ficheiro).constData(), &db), SQLITE_OK);
    sqlite3_stmt *q = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select ValorIVA from ImpostosMovProduto order by NumRegisto", -1, &q, nullptr),
              SQLITE_OK);
    for (const Caso &c : casos) {
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)), c.valorIva) << c.total;
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    EXPECT_EQ(modelo.Recusas().join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Drivers, ImpostosNoServidor, ::testing::Values(Driver::Microsoft, Driver::FreeTds),
                         [](const auto &info) { return std::string(ModeloSqlServer::NomeDriver(info.param)); });

} // namespace
