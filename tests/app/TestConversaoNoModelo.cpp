// The sample company converted with the tests' model of SQL Server's
// transaction rules under every connection (support/ModeloInstalado.h),
// under each of the two usual drivers: the staging copy and rows 1 to 31, a
// crash at a commit and the run again, and the transactions the server loses
// on its own (a deadlock victim inside a unit and between two, a doomed
// transaction). Whatever happened, SQL Server refuses nothing the program
// sends, and a run again leaves the target as a run nothing interrupted. The
// reads of the snapshot connections stay snapshots (no table hint takes them
// out of it).
#include "db/Ligacao.h"
#include "support/ConversaoEmpresa.h"
#include "support/ModeloInstalado.h"

#include "EmpresaExemplo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ConversaoEmpresa;
using ModeloSqlServer::Driver;

const Driver Drivers[] = {Driver::Microsoft, Driver::FreeTds};

std::string Texto(const QStringList &l)
{
    return l.join(QLatin1Char('\n')).toStdString();
}

// "Passo 2" and rows 1 to 31 in one run from the files, as the consultant
// does it, with groups of a few units.
TEST(ConversaoNoModelo, LinhasUmATrintaEUmaComoNoMotorEmbebido)
{
    const Empresa &empresa = Empresa::Uma();
    for (const Driver driver : Drivers) {
        SCOPED_TRACE(ModeloSqlServer::NomeDriver(driver));
        const QString pasta = empresa.Pasta(QStringLiteral("completa-%1").arg(static_cast<int>(driver)));
        EmpresaExemplo e;
        e.clientes = 40;
        e.fornecedores = 14;
        e.outrosCredores = 5;
        e.produtos = 40;
        e.Gera(pasta + QStringLiteral("-dbf"), pasta, Base);
        ModeloInstalado modelo(driver);
        GruposPequenos grupos;
        empresa.Copia(pasta);
        const Execucao mestres = Executa(pasta, Mestres, false);
        ASSERT_FALSE(mestres.erro) << Texto(mestres.mensagens);
        const Execucao historico = Executa(pasta, Historico, false);
        EXPECT_FALSE(historico.erro) << Texto(historico.mensagens);
        EXPECT_EQ(Texto(modelo.Recusas()), "");
        EXPECT_EQ(Texto(modelo.ForaDoSnapshot()), "");
        EXPECT_EQ(Compara(empresa.Limpa(false), Fotografa(pasta, false)), "");
    }
}

// A crash at a commit, then the run again, without and with the delete
// option, as the fault-injection test does on the embedded engine: a few
// points across the run.
TEST(ConversaoNoModelo, ConfirmacaoFalhadaEExecutadaDeNovo)
{
    const Empresa &empresa = Empresa::Uma();
    constexpr int Amostra = 4;
    for (int i = 0; i < Amostra; ++i) {
        const int n = 1 + i * (empresa.Confirmacoes() - 1) / (Amostra - 1);
        const Driver driver = Drivers[i % 2];
        SCOPED_TRACE("commit " + std::to_string(n) + " [" + ModeloSqlServer::NomeDriver(driver) + "]");
        const QString trabalho = empresa.Pasta(QStringLiteral("interrompida"));
        const QString copia = empresa.Pasta(QStringLiteral("interrompida-copia"));
        CopiaPasta(empresa.Mestres(), trabalho);
        ModeloInstalado modelo(driver);
        GruposPequenos grupos;
        Ligacao::SimulaQueda(n);
        const Execucao interrompida = Executa(trabalho, Historico, false);
        const bool caiu = Ligacao::Caiu();
        Ligacao::FimDaQueda();
        ASSERT_TRUE(caiu);
        EXPECT_TRUE(interrompida.erro);
        CopiaPasta(trabalho, copia);

        const Execucao outra = Executa(trabalho, Historico, false);
        EXPECT_FALSE(outra.erro) << Texto(outra.mensagens);
        EXPECT_EQ(Compara(empresa.Limpa(false), Fotografa(trabalho, false)), "");
        EXPECT_EQ(Texto(EmFalta(empresa.RelatorioLimpo(), {LinhasDoFicheiro(trabalho)})), "");

        const Execucao eliminada = Executa(copia, Historico, true);
        EXPECT_FALSE(eliminada.erro) << Texto(eliminada.mensagens);
        EXPECT_EQ(Compara(empresa.Limpa(true), Fotografa(copia, true)), "");
        EXPECT_EQ(Texto(modelo.Recusas()), "");
    }
}

// The server loses a transaction of its own accord: the command ends with
// that error, said with the row it was converting, and reports no success;
// the run again converts what was lost, once.
TEST(ConversaoNoModelo, TransaccaoPerdidaPeloServidor)
{
    const Empresa &empresa = Empresa::Uma();
    struct Caso {
        const char *nome;
        ModeloInstalado::Falha falha;
        const char *base;      // the target or the staging database
        bool emUnidade;        // inside a unit, or between two with the group open
        long depois;           // at the first such statement past this many
        long numero;           // the error the command ends with
    };
    const Caso casos[] = {
        {"deadlock victim inside a unit", ModeloInstalado::Falha::Vitima, "Orvan01", true, 3000, 1205},
        {"deadlock victim between two units", ModeloInstalado::Falha::Vitima, "Orvan01", false, 6000, 1205},
        {"doomed inside a unit", ModeloInstalado::Falha::Condena, "Orvan01", true, 9000, 9002},
        {"deadlock victim inside a unit, staging", ModeloInstalado::Falha::Vitima, "ZD_Orvan01", true, 12000, 1205},
        {"doomed between two units, staging", ModeloInstalado::Falha::Condena, "ZD_Orvan01", false, 4000, 9002},
        {"conversion error inside a unit", ModeloInstalado::Falha::Conversao, "Orvan01", true, 7000, 245},
    };
    int vez = 0;
    for (const Caso &c : casos) {
        const Driver driver = Drivers[vez++ % 2];
        SCOPED_TRACE(std::string(c.nome) + " [" + ModeloSqlServer::NomeDriver(driver) + "]");
        const QString trabalho = empresa.Pasta(QStringLiteral("perdida"));
        CopiaPasta(empresa.Mestres(), trabalho);
        ModeloInstalado modelo(driver);
        GruposPequenos grupos;
        QString onde;
        modelo.FalhaQuando(c.falha, [&c, &onde](const ModeloInstalado::Momento &m) {
            onde = m.sql;
            return m.ordem > c.depois && m.base == QLatin1String(c.base) && m.nivel > 0 && m.emUnidade == c.emUnidade;
        });
        const Execucao perdida = Executa(trabalho, Historico, false);
        ASSERT_TRUE(modelo.Aconteceu());
        SCOPED_TRACE("at " + onde.toStdString());
        ASSERT_TRUE(perdida.erro) << Texto(perdida.mensagens);
        const QString fim = perdida.mensagens.last();
        EXPECT_TRUE(fim.startsWith(QString::number(c.numero) + QLatin1Char('\n'))) << fim.toStdString();
        EXPECT_TRUE(fim.contains(QStringLiteral(", NumRegisto "))) << fim.toStdString();
        EXPECT_FALSE(perdida.mensagens.contains(QStringLiteral("Fim da Conversão das Tabelas Seleccionadas.")));
        const Execucao outra = Executa(trabalho, Historico, false);
        EXPECT_FALSE(outra.erro) << Texto(outra.mensagens);
        EXPECT_EQ(Texto(modelo.Recusas()), "");
        EXPECT_EQ(Compara(empresa.Limpa(false), Fotografa(trabalho, false)), "");
    }
}

} // namespace
