#include "SaldosTeste.h"

#include "app/Comandos.h"
#include "app/ExecutaConversao.h"
#include "common/SessaoConversor.h"
#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/EliminaConvertidos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "posting/LancaMovTerceiro.h"

#include <vector>

namespace {

// One client, one supplier and one other creditor with a balance, and the
// converted history of each in the document tables they share.
class SaldosEliminar : public SaldosTeste {
protected:
    void SetUp() override
    {
        SaldosTeste::SetUp();
        Cliente("1");
        Fornecedor("F1");
        Fornecedor("OC1");
        Origens();
        Insere(destino, QStringLiteral("MovCliente"), {QStringLiteral("Codigo"), QStringLiteral("Tipo"), QStringLiteral("Numero")},
               {U("1"), U("C01"), U("00000001")});
        Insere(destino, QStringLiteral("MovFornece"), {QStringLiteral("Codigo"), QStringLiteral("Tipo"), QStringLiteral("Numero")},
               {U("F1"), U("F01"), U("00000001")});
        Insere(destino, QStringLiteral("MovFornece"), {QStringLiteral("Codigo"), QStringLiteral("Tipo"), QStringLiteral("Numero")},
               {U("OC1"), U("O01"), U("00000001")});
    }

    // The staging rows, as a copy of the source files writes them.
    void Origens()
    {
        Mestre("ZdCl01", "1");
        Mestre("ZdFr01", "F1");
        Mestre("ZdOc01", "1");
        Saldo("ZdCl02", "1", 2014, "10", "0");
        Saldo("ZdFr02", "F1", 2014, "20", "0");
        Saldo("ZdOc02", "1", 2014, "30", "0");
    }

    // A new copy of the source files: the staging tables built again.
    void NovaCopia()
    {
        for (const char *t : {"ZDCL01", "ZDCL02", "ZDFR01", "ZDFR02", "ZDOC01", "ZDOC02"})
            staging.Executa(QStringLiteral("drop table ") + U(t));
        staging.ConfirmaGrupo();
        for (const char *t : {"ZDCL", "ZDFR", "ZDOC"})
            CriaTabelasStaging(U(t));
        RegistaNovaCopia(staging);
        MarcaCopiaCompleta(staging);
        Origens();
    }

    QStringList Documentos(const char *tabela)
    {
        return Linhas(destino, QStringLiteral("select Codigo, Tipo, Numero from %1 order by NumRegisto").arg(U(tabela)));
    }
};

// The run's converters put back at the end of a test.
struct RepoeConversores {
    ConversoresExecucao originais = ConversoresDaExecucao();
    ~RepoeConversores() { ConversoresDaExecucao() = originais; }
};

struct Passo {
    const char *chave; // a key of the table list, or "copia" for a new staging copy
    int eliminar = 0;
};

struct CasoEliminar {
    const char *nome;
    std::vector<Passo> passos;
    std::vector<const char *> movCliente;
    std::vector<const char *> movFornece;
};

std::ostream &operator<<(std::ostream &os, const CasoEliminar &c) { return os << c.nome; }

class SaldosEliminarCasos : public SaldosEliminar, public ::testing::WithParamInterface<CasoEliminar> {};

// The delete option removes the opening documents its own row posted before,
// and nothing else: not the converted history, not the other rows' openings.
TEST_P(SaldosEliminarCasos, SoOsDocumentosDaPropriaLinha)
{
    const CasoEliminar &c = GetParam();
    for (const Passo &p : c.passos) {
        if (U(p.chave) == QLatin1String("copia"))
            NovaCopia();
        else
            Converte(p.chave, p.eliminar);
    }
    QStringList cliente, fornece;
    for (const char *d : c.movCliente)
        cliente << U(d);
    for (const char *d : c.movFornece)
        fornece << U(d);
    EXPECT_EQ(Documentos("MovCliente"), cliente);
    EXPECT_EQ(Documentos("MovFornece"), fornece);
    EXPECT_TRUE(janela.mensagens.empty());
}

const char *const HistCliente = "1 C01 00000001";
const char *const HistFornecedor = "F1 F01 00000001";
const char *const HistOutroCredor = "OC1 O01 00000001";

INSTANTIATE_TEST_SUITE_P(
    Casos, SaldosEliminarCasos,
    ::testing::Values(
        CasoEliminar{"sem eliminar a segunda corrida nada lanca de novo", {{"ZdCl02"}, {"ZdCl02"}},
                     {HistCliente, "1 SCD 00000001"},
                     {HistFornecedor, HistOutroCredor}},
        CasoEliminar{"clientes com eliminar ficam uma vez, com o mesmo número", {{"ZdCl02"}, {"ZdCl02", 1}, {"ZdCl02", 1}},
                     {HistCliente, "1 SCD 00000001"}, {HistFornecedor, HistOutroCredor}},
        CasoEliminar{"fornecedores com eliminar poupam os outros credores",
                     {{"ZdFr02"}, {"ZdOc02"}, {"ZdFr02", 1}},
                     {HistCliente}, {HistFornecedor, HistOutroCredor, "OC1 SFD 00000002", "F1 SFD 00000001"}},
        CasoEliminar{"outros credores com eliminar ficam uma vez, com o mesmo número", {{"ZdFr02"}, {"ZdOc02", 1}, {"ZdOc02", 1}},
                     {HistCliente}, {HistFornecedor, HistOutroCredor, "F1 SFD 00000001", "OC1 SFD 00000002"}},
        CasoEliminar{"outros credores sem eliminar nada lancam de novo", {{"ZdOc02"}, {"ZdOc02"}},
                     {HistCliente}, {HistFornecedor, HistOutroCredor, "OC1 SFD 00000001"}},
        CasoEliminar{"eliminar depois de uma nova copia das origens", {{"ZdCl02"}, {"copia"}, {"ZdCl02", 1}},
                     {HistCliente, "1 SCD 00000001"}, {HistFornecedor, HistOutroCredor}},
        CasoEliminar{"eliminar sem nada lancado antes", {{"ZdFr02", 1}},
                     {HistCliente}, {HistFornecedor, HistOutroCredor, "F1 SFD 00000001"}}));

// Rows 15 and 26 in one run with the delete option, twice: the client
// history and the client openings each stay once, under the same numbers.
TEST_F(SaldosEliminar, HistoricoEAberturasNaMesmaConversao)
{
    RepoeConversores repoe;
    // Stands in for the client-history row: its documents recorded under its
    // own section, and exactly those removed by its delete option.
    ConversoresDaExecucao().movimentos = [this](QString &Tabela, int16_t &Eliminar) {
        Tabela = Tabela.toUpper();
        SeccaoConversao seccao(destino, staging, Tabela);
        if (Eliminar == 1)
            EliminaConvertidos(destino, staging, Tabela);
        for (int n : {1, 2}) {
            OrigemConversao origem(QStringLiteral("ZDCL03"), n);
            QString contribuinte;
            const Montante z, total = Dinheiro("5");
            LancaMovCliente(destino, U("1"), QStringLiteral("0000000%1").arg(n + 1), U("2014-02-01"), U("2014"),
                            U("2014-02-01"), contribuinte, U("C01"), 0, U("CL"), U("D+"), U(""), U(""), U(""), z, z,
                            z, z, z, z, z, z, total, total, false);
        }
        // Converted to its end, as the row does.
        SeccaoConcluida();
        destino.ConfirmaGrupo();
    };
    janela.tabelas = {{U("Movimentos de Clientes/Produtos"), U("MovCliente"), true},
                      {U("Saldos Iniciais de Clientes"), U("ZdCl02"), true}};
    janela.eliminar = 1;

    for (int corrida = 1; corrida <= 2; ++corrida) {
        SCOPED_TRACE(corrida);
        janela.mensagens.clear();
        ExecutaConversao();
        ASSERT_EQ(janela.mensagens.size(), 2u) << janela.mensagens.back().texto.toStdString();
        EXPECT_EQ(janela.mensagens[1].texto, U("Fim da Conversão das Tabelas Seleccionadas."));
        EXPECT_EQ(Documentos("MovCliente"),
                  (QStringList{U(HistCliente), U("1 C01 00000002"), U("1 C01 00000003"),
                               QStringLiteral("1 SCD 00000001")}));
    }
}

// The calculation year comes before the delete: without it nothing goes.
TEST_F(SaldosEliminar, SemAnoNadaEliminado)
{
    Converte("ZdCl02");
    Definicao("AnoCalculo", U(""));
    Converte("ZdCl02", 1);
    EXPECT_EQ(Documentos("MovCliente"), (QStringList{U(HistCliente), U("1 SCD 00000001")}));
    ASSERT_EQ(janela.mensagens.size(), 1u);
    EXPECT_EQ(janela.mensagens[0].texto, U("Sem ano de Calculo definido!"));
}

// Without the staging database (no copy yet) the connection message is the
// last word: nothing deleted, nothing posted, the run ends there.
TEST_F(SaldosEliminar, LigacaoQueNaoAbreNaoEliminaNemLanca)
{
    Converte("ZdCl02");
    staging.Fecha();
    {
        Ligacao master;
        master.Abre(Servidor(), QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 30, 15);
        master.EliminaBaseDados(NomeStaging());
    }

    for (const char *chave : {"ZdCl02", "ZdFr02", "ZdOc02", "ZdPr02", "ZdCx02", "ZdBc02"}) {
        SCOPED_TRACE(chave);
        janela.mensagens.clear();
        EXPECT_THROW(Converte(chave, 1), LigacoesNaoAbertas);
        ASSERT_EQ(janela.mensagens.size(), 1u);
        EXPECT_TRUE(janela.mensagens[0].texto.startsWith(U("Falnha na Ligação à Base de Dados (")));
        EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Erro);
        EXPECT_EQ(janela.cursorEspera, 0);
    }
    EXPECT_EQ(Documentos("MovCliente"), (QStringList{U(HistCliente), U("1 SCD 00000001")}));

    // Through the run: no further row, no closing message.
    RepoeConversores repoe;
    bool seguinte = false;
    ConversoresDaExecucao().tabela = [&seguinte](QString &, int16_t &) { seguinte = true; };
    janela.tabelas = {{U("Saldos Iniciais de Clientes"), U("ZdCl02"), true}, {U("Fichas de Clientes"), U("Clientes"), true}};
    janela.eliminar = 1;
    janela.mensagens.clear();
    ExecutaConversao();
    ASSERT_EQ(janela.mensagens.size(), 2u);
    EXPECT_EQ(janela.mensagens[0].texto, U("Confirma a Importação ?"));
    EXPECT_TRUE(janela.mensagens[1].texto.startsWith(U("Falnha na Ligação à Base de Dados (")));
    EXPECT_FALSE(seguinte);
    EXPECT_EQ(Documentos("MovCliente"), (QStringList{U(HistCliente), U("1 SCD 00000001")}));
}

} // namespace
