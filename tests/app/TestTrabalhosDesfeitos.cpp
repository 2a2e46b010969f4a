// A row of the sample company's history run again with the delete option
// after work done outside Passo 3 on what it converted: "Passo 5", an
// allocation tab. The rows converted again are as the source holds them, so
// every later run names what must run again, on its tab too, until it has;
// followed as the messages say, the target ends as that work left it.
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/ConversaoEmpresa.h"
#include "support/Fotografia.h"

#include <gtest/gtest.h>

namespace {

using namespace ConversaoEmpresa;
using Separador = JanelaConversor::Separador;

QString Fim(const Execucao &e)
{
    return e.mensagens.isEmpty() ? QString() : e.mensagens.last();
}

std::string Texto(const QStringList &l)
{
    return l.join(QLatin1Char('\n')).toStdString();
}

const QString Cabecalho =
    QStringLiteral("Uma eliminação de registos convertidos desfez trabalho feito fora do Passo 3. Execute de novo, até ao fim:");

int ContaDestino(const QString &pasta, const QString &sql)
{
    Ligacao destino;
    destino.Abre(QStringLiteral("sqlite:") + pasta, Base, QStringLiteral("sa"), QString(), 30, 15);
    Registos r;
    r.Abre(destino, sql);
    return r.Fim() ? 0 : r.Valor(0).toInt();
}

// "Passo 5" run after rows 15 to 31, then row 15 run again with the delete
// option and the rows its closing message asks for: the clients' documents
// are back without a seller, the lines with the conversion's prices. Every
// run names the three procedures until they have run again; then the target
// is as "Passo 5" left the clean run's.
TEST(TrabalhosDesfeitos, Passo5NomeadoAteCorrerDeNovo)
{
    const Empresa &empresa = Empresa::Uma();
    const QString esperada = empresa.Pasta(QStringLiteral("passo5-esperado"));
    CopiaPasta(empresa.PastaLimpa(), esperada);
    ExecutaPasso5(esperada);
    const Fotografia comPasso5 = Fotografa(esperada, false);
    const QString semVendedor = QStringLiteral("select count(*) from MovCliente where Vendedor=''");
    ASSERT_EQ(ContaDestino(esperada, semVendedor), 0);

    const QString trabalho = empresa.Pasta(QStringLiteral("passo5-de-novo"));
    CopiaPasta(empresa.PastaLimpa(), trabalho);
    ExecutaPasso5(trabalho);
    const Execucao eliminada = Executa(trabalho, {u"MovCliente"}, true);
    ASSERT_FALSE(eliminada.erro) << Texto(eliminada.mensagens);
    EXPECT_GT(ContaDestino(trabalho, semVendedor), 0);

    const QString nomeado = Cabecalho
                            + QStringLiteral("\n  Passo 5: 1ª Execução\n  Passo 5: 2ª Execução\n  Passo 5: 3ª Execução");
    const QString aviso = QStringLiteral("Uma eliminação de registos convertidos no Passo 3 desfez o que fizeram; execute "
                                         "de novo, até ao fim: 1ª Execução, 2ª Execução e 3ª Execução.");
    EXPECT_TRUE(Fim(eliminada).endsWith(nomeado)) << Fim(eliminada).toStdString();
    // The rows the message asks for, then a row that needs nothing of them.
    QStringList pedidas;
    bool lista = false;
    for (const QString &l : Fim(eliminada).split(QLatin1Char('\n'))) {
        if (!l.startsWith(QLatin1String("  ")))
            lista = l == QLatin1String("Converta de novo:");
        else if (lista)
            pedidas << l.trimmed();
    }
    std::vector<const LinhaLista *> linhas;
    for (const LinhaLista &l : Historico)
        if (pedidas.contains(QString::fromUtf16(l.texto).trimmed()))
            linhas.push_back(&l);
    ASSERT_FALSE(linhas.empty()) << Fim(eliminada).toStdString();
    for (const Execucao &e : {Executa(trabalho, linhas, false), Executa(trabalho, {u"ZdCx02"}, false)}) {
        EXPECT_FALSE(e.erro) << Texto(e.mensagens);
        EXPECT_TRUE(Fim(e).endsWith(nomeado)) << Fim(e).toStdString();
        EXPECT_EQ(e.avisos.at(Separador::Passo5).toStdString(), aviso.toStdString());
        EXPECT_EQ(e.relatorio.filter(QStringLiteral("Executar de Novo-> Passo 5: ")).size(), 3) << Texto(e.relatorio);
    }
    EXPECT_NE(Compara(comPasso5, Fotografa(trabalho, false)), "");

    ExecutaPasso5(trabalho);
    const Execucao depois = Executa(trabalho, {u"ZdCx02"}, false);
    EXPECT_FALSE(Fim(depois).contains(QStringLiteral("Passo 5"))) << Fim(depois).toStdString();
    EXPECT_EQ(depois.avisos.at(Separador::Passo5).toStdString(), "");
    EXPECT_TRUE(depois.relatorio.filter(QStringLiteral("Executar de Novo-> ")).isEmpty()) << Texto(depois.relatorio);
    EXPECT_EQ(Compara(comPasso5, Fotografa(trabalho, false)), "");
}

// An allocation made in an allocation tab, and the delete of its documents'
// row killed right after its delete committed: the program started again
// names the tab and the party, on the tab too, until the tab has allocated
// for that party again; the rows run as asked and the tab, the allocations
// and balances are what they were.
TEST(TrabalhosDesfeitos, AtribuicaoDoSeparadorDepoisDeUmaEliminacaoInterrompida)
{
    const Empresa &empresa = Empresa::Uma();
    const struct {
        const char *nome;
        const char16_t *documentos, *atribuicoes;
        QString cliFor;
        JanelaConversor::Terceiros lado;
        Separador separador;
        QString terceiro, separadorNome;
    } casos[] = {
        {"clientes", u"MovCliente", u"MovCliente_Atribui", QStringLiteral("C"), JanelaConversor::Terceiros::Clientes,
         Separador::AtribuicoesClientes, QStringLiteral("0000000025"), QStringLiteral("Atribuições Indirectas (Clientes)")},
        {"fornecedores", u"MovFornece", u"MovFornece_Atribui", QStringLiteral("F"),
         JanelaConversor::Terceiros::Fornecedores, Separador::AtribuicoesFornecedores, QStringLiteral("0000000006"),
         QStringLiteral("Atribuições Indirectas (Fornecedores)")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString feito = empresa.Pasta(QStringLiteral("separador-feito"));
        CopiaPasta(empresa.Mestres(), feito);
        ASSERT_FALSE(Executa(feito, {c.documentos, c.atribuicoes}, false).erro);
        const qsizetype convertidas = LeAtribuicoes(feito, c.cliFor).ligacoes.size();
        AtribuiPorAntiguidade(feito, c.lado, c.terceiro);
        const Atribuicoes antes = LeAtribuicoes(feito, c.cliFor);
        ASSERT_GT(antes.ligacoes.size(), convertidas);

        // The first commit after which the tab's allocations are gone.
        const QString trabalho = empresa.Pasta(QStringLiteral("separador-interrompido"));
        bool eliminou = false;
        for (int n = 1; n <= 20 && !eliminou; ++n) {
            CopiaPasta(feito, trabalho);
            Ligacao::SimulaQueda(n);
            Executa(trabalho, {c.documentos}, true);
            const bool caiu = Ligacao::Caiu();
            Ligacao::FimDaQueda();
            ASSERT_TRUE(caiu) << n;
            eliminou = LeAtribuicoes(trabalho, c.cliFor).ligacoes.size() < antes.ligacoes.size();
        }
        ASSERT_TRUE(eliminou);

        const QString nomeado = c.separadorNome + QStringLiteral(": ") + c.terceiro;
        const Execucao outra = Executa(trabalho, {u"ZdCx02"}, false);
        EXPECT_TRUE(Fim(outra).contains(Cabecalho + QStringLiteral("\n  ") + nomeado)) << Fim(outra).toStdString();
        EXPECT_TRUE(outra.avisos.at(c.separador).endsWith(c.terceiro + QLatin1Char('.')))
            << outra.avisos.at(c.separador).toStdString();
        EXPECT_EQ(outra.relatorio.filter(QStringLiteral("Executar de Novo-> ") + nomeado + QStringLiteral(": ")).size(), 1)
            << Texto(outra.relatorio);

        const Execucao linhas = Executa(trabalho, {c.documentos, c.atribuicoes}, false);
        EXPECT_FALSE(linhas.erro) << Texto(linhas.mensagens);
        EXPECT_TRUE(Fim(linhas).contains(nomeado)) << Fim(linhas).toStdString();
        AtribuiPorAntiguidade(trabalho, c.lado, c.terceiro);
        const Execucao depois = Executa(trabalho, {u"ZdCx02"}, false);
        EXPECT_FALSE(Fim(depois).contains(c.separadorNome)) << Fim(depois).toStdString();
        EXPECT_EQ(depois.avisos.at(c.separador).toStdString(), "");
        const Atribuicoes deNovo = LeAtribuicoes(trabalho, c.cliFor);
        EXPECT_EQ(deNovo.ligacoes, antes.ligacoes);
        EXPECT_EQ(deNovo.saldos, antes.saldos);
    }
}

} // namespace
