// Values longer than their target column, which SQL Server refuses statement
// by statement (8152/2628), under the tests' model of SQL Server (each of the
// two usual drivers): the refused insert leaves its batch's results behind it,
// which must not cost the connection its group of writes.
#include "db/Ligacao.h"
#include "support/ConversaoEmpresa.h"
#include "support/ModeloInstalado.h"

#include "EmpresaExemplo.h"

#include <gtest/gtest.h>

#include <QDir>

#include <optional>
#include <string>

namespace {

using namespace ConversaoEmpresa;
using ModeloSqlServer::Driver;

std::string Texto(const QStringList &l)
{
    return l.join(QLatin1Char('\n')).toStdString();
}

// A staging value past its target column's length, written where the staging
// copy's own check would have refused it.
struct ValorLongo {
    const char *nome;
    const char *tabela, *coluna;
    int comprimento;
    bool historico; // rows 15 to 31 run after the master rows
};

const ValorLongo Valores[] = {
    {"a client's card", "ZdCl01", "Nome", 130, false},          // Clientes.Descricao, 100
    {"a product line", "ZdPr03", "Nome", 130, true},            // MovProduto.Descricao, 100
    {"a bank movement", "ZdBc03", "Obse", 520, true},           // MovBanco.Observa, 500
};

void PoeValorLongo(const QString &pasta, const ValorLongo &v)
{
    Ligacao staging;
    staging.Abre(QStringLiteral("sqlite:") + pasta, QStringLiteral("ZD_") + Base, QStringLiteral("sa"), QString(), 30,
                 15);
    staging.Executa(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    staging.Executa(QStringLiteral("update %1 set %2 = ? where NumRegisto = (select min(NumRegisto) from %1)")
                        .arg(QLatin1String(v.tabela), QLatin1String(v.coluna)),
                    {QString(v.comprimento, QLatin1Char('L'))});
    staging.Fecha();
}

struct Resultado {
    QStringList mensagens, relatorio, recusas;
};

// The sample company copied, the value put in, and the rows run: what the
// window said, the folder's path taken out of it.
Resultado Converte(const QString &nome, const ValorLongo &v, std::optional<Driver> driver)
{
    const Empresa &empresa = Empresa::Uma();
    const QString pasta = empresa.Pasta(nome);
    EmpresaExemplo e;
    e.clientes = 40;
    e.fornecedores = 14;
    e.outrosCredores = 5;
    e.produtos = 40;
    e.Gera(pasta + QStringLiteral("-dbf"), pasta, Base);
    empresa.Copia(pasta);
    PoeValorLongo(pasta, v);
    std::optional<ModeloInstalado> modelo;
    if (driver)
        modelo.emplace(*driver);
    GruposPequenos grupos;
    Resultado r;
    for (const Execucao &x : {Executa(pasta, Mestres, false),
                              v.historico ? Executa(pasta, Historico, false) : Execucao{}}) {
        for (const QString &m : x.mensagens)
            r.mensagens << QString(m).replace(QDir::toNativeSeparators(pasta), QStringLiteral("<pasta>"));
        for (const QString &m : x.relatorio)
            r.relatorio << QString(m).replace(QDir::toNativeSeparators(pasta), QStringLiteral("<pasta>"));
    }
    if (modelo)
        r.recusas = modelo->Recusas();
    return r;
}

// A value SQL Server refuses statement by statement (8152/2628; the engine
// under the tests, its check) has the effect it has on the embedded engine,
// under each driver: the same row reported or named by the error that ends
// the command, and nothing the server would refuse after it (the refused
// insert's batch still returns the identity's result set).
TEST(ValoresLongosNoModelo, MesmoEfeitoQueNoMotorEmbebido)
{
    for (const ValorLongo &v : Valores) {
        SCOPED_TRACE(v.nome);
        const Resultado embebido = Converte(QStringLiteral("longo"), v, std::nullopt);
        // the value reached the target and was refused there
        EXPECT_TRUE(Texto(embebido.mensagens).find("CHECK constraint failed") != std::string::npos
                    || Texto(embebido.relatorio).find("CHECK constraint failed") != std::string::npos)
            << Texto(embebido.mensagens);
        for (const Driver driver : {Driver::Microsoft, Driver::FreeTds}) {
            SCOPED_TRACE(ModeloSqlServer::NomeDriver(driver));
            const Resultado r = Converte(QStringLiteral("longo"), v, driver);
            EXPECT_EQ(Texto(r.recusas), "");
            EXPECT_EQ(Texto(r.mensagens), Texto(embebido.mensagens));
            EXPECT_EQ(Texto(r.relatorio), Texto(embebido.relatorio));
        }
    }
}

} // namespace
