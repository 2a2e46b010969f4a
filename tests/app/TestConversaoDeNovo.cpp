// The movement history and the opening balances (rows 15 to 31 of the table
// list) run again on the sample company: after an interruption at any commit
// (the way SQLite tests its I/O: the database layer fails the Nth commit as a
// crash would), after a new staging copy, and after the allocations were
// made. Whatever happened, the target ends as one run that was never
// interrupted leaves it: no row lost, none doubled, no allocation pointing at
// a document that no longer exists.
#include "allocations/ComandosAtribuicoes.h"
#include "app/Comandos.h"
#include "common/Definicoes.h"
#include "common/FicheiroRelatorio.h"
#include "common/Janela.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/ConversaoEmpresa.h"
#include "support/Fotografia.h"
#include "support/JanelaFalsa.h"

#include <QDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

using namespace ConversaoEmpresa;

// The commit points of one share of the test: every point when there are few
// enough, otherwise an even sample across the whole run.
constexpr int Partes = 8;
constexpr int PontosPorParte = 12;

std::vector<int> Pontos(int parte, int total)
{
    std::vector<int> todos;
    if (total <= Partes * PontosPorParte) {
        for (int n = 1; n <= total; ++n)
            todos.push_back(n);
    } else {
        const int amostra = Partes * PontosPorParte;
        for (int i = 0; i < amostra; ++i)
            todos.push_back(1 + static_cast<int>((static_cast<long long>(i) * (total - 1)) / (amostra - 1)));
    }
    std::vector<int> meus;
    for (std::size_t i = 0; i < todos.size(); ++i)
        if (static_cast<int>(i % Partes) == parte)
            meus.push_back(todos[i]);
    return meus;
}

class ConversaoInterrompida : public ::testing::TestWithParam<int> {};

TEST_P(ConversaoInterrompida, CadaConfirmacaoFalhadaEExecutadaDeNovo)
{
    GruposPequenos grupos;
    const Empresa &empresa = Empresa::Uma();
    ASSERT_GT(empresa.Confirmacoes(), 0);
    const QString trabalho = empresa.Pasta(QStringLiteral("trabalho-%1").arg(GetParam()));
    const QString copia = empresa.Pasta(QStringLiteral("copia-%1").arg(GetParam()));
    const std::vector<int> pontos = Pontos(GetParam(), empresa.Confirmacoes());
    std::printf("%d commits in rows 15 to 31; this share fails %d of them\n", empresa.Confirmacoes(),
                static_cast<int>(pontos.size()));
    for (int n : pontos) {
        SCOPED_TRACE("commit " + std::to_string(n) + " of " + std::to_string(empresa.Confirmacoes()));
        CopiaPasta(empresa.Mestres(), trabalho);
        Ligacao::SimulaQueda(n);
        const Execucao interrompida = Executa(trabalho, Historico, false);
        const bool caiu = Ligacao::Caiu();
        Ligacao::FimDaQueda();
        ASSERT_TRUE(caiu);
        EXPECT_TRUE(interrompida.erro) << interrompida.mensagens.join(QLatin1Char('\n')).toStdString();
        CopiaPasta(trabalho, copia);

        // Run again as it stands.
        const Execucao outra = Executa(trabalho, Historico, false);
        EXPECT_FALSE(outra.erro) << outra.mensagens.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Compara(empresa.Limpa(false), Fotografa(trabalho, false)), "");
        // Every warning of the clean run is in the report's file, whatever the
        // box lost with the interruption.
        const QStringList emFalta = EmFalta(empresa.RelatorioLimpo(), {LinhasDoFicheiro(trabalho)});
        EXPECT_TRUE(emFalta.isEmpty()) << emFalta.join(QLatin1Char('\n')).toStdString();

        // Run again with the delete option.
        const Execucao eliminada = Executa(copia, Historico, true);
        EXPECT_FALSE(eliminada.erro) << eliminada.mensagens.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Compara(empresa.Limpa(true), Fotografa(copia, true)), "");
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Partes, ConversaoInterrompida, ::testing::Range(0, Partes));

// A new copy of the same files: without the delete option nothing is written
// and the user is told why; with it, each row's data once.
TEST(ConversaoDeNovo, NovaCopiaSemEliminarNadaComEliminarUmaVez)
{
    const Empresa &empresa = Empresa::Uma();
    const QString trabalho = empresa.Pasta(QStringLiteral("nova-copia"));
    CopiaPasta(empresa.Mestres(), trabalho);
    const Execucao primeira = Executa(trabalho, Historico, false);
    ASSERT_FALSE(primeira.erro);
    empresa.Copia(trabalho);

    const Execucao sem = Executa(trabalho, Historico, false);
    EXPECT_FALSE(sem.erro) << sem.mensagens.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Compara(empresa.Limpa(false), Fotografa(trabalho, false)), "");
    const int avisos = static_cast<int>(std::count_if(sem.mensagens.begin(), sem.mensagens.end(), [](const QString &m) {
        return m.startsWith(QStringLiteral("Os ficheiros DBF foram copiados de novo"));
    }));
    EXPECT_EQ(avisos, static_cast<int>(std::size(Historico))) << sem.mensagens.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sem.relatorio.filter(QStringLiteral("Não Convertido-> Os ficheiros DBF foram copiados de novo")).size(),
              avisos);

    const Execucao com = Executa(trabalho, Historico, true);
    EXPECT_FALSE(com.erro) << com.mensagens.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Compara(empresa.Limpa(true), Fotografa(trabalho, true)), "");
}

// Every staging table's rows as text, sorted; the copy's identity aside.
Fotografia FotografaStaging(const QString &pasta)
{
    Ligacao staging;
    staging.Abre(QStringLiteral("sqlite:") + pasta, QStringLiteral("ZD_") + Base, QStringLiteral("sa"), QString(), 30, 15);
    Fotografia f;
    for (const QString &tabela : staging.BaseEscrita().tables(QSql::Tables)) {
        if (tabela.compare(QLatin1String("IdentidadeCopia"), Qt::CaseInsensitive) == 0 || tabela.startsWith(QLatin1String("sqlite_")))
            continue;
        QStringList &linhas = f[tabela.toUpper()];
        Registos r;
        r.Abre(staging, QStringLiteral("select * from ") + tabela);
        for (; !r.Fim(); r.MoveSeguinte()) {
            QStringList valores;
            for (int i = 0; i < r.NumeroCampos(); ++i)
                valores << r.Valor(i).toString();
            linhas << valores.join(QLatin1Char('|'));
        }
        std::sort(linhas.begin(), linhas.end());
    }
    return f;
}

// "Passo 2" interrupted at a commit and run again: the staging database is
// the one a copy that was never interrupted makes.
TEST(ConversaoDeNovo, CopiaInterrompidaECopiadaDeNovo)
{
    const Empresa &empresa = Empresa::Uma();
    const QString trabalho = empresa.Pasta(QStringLiteral("copia-interrompida"));
    CopiaPasta(empresa.Mestres(), trabalho);
    Ligacao::SimulaQueda(0);
    empresa.Copia(trabalho);
    const int confirmacoes = Ligacao::ConfirmacoesContadas();
    Ligacao::FimDaQueda();
    const Fotografia limpa = FotografaStaging(trabalho);
    ASSERT_GT(confirmacoes, 0);

    constexpr int Amostra = 6;
    for (int i = 0; i < Amostra; ++i) {
        const int n = 1 + i * (confirmacoes - 1) / (Amostra - 1);
        SCOPED_TRACE("commit " + std::to_string(n) + " of " + std::to_string(confirmacoes));
        CopiaPasta(empresa.Mestres(), trabalho);
        Ligacao::SimulaQueda(n);
        EXPECT_THROW(empresa.Copia(trabalho), std::runtime_error);
        const bool caiu = Ligacao::Caiu();
        Ligacao::FimDaQueda();
        ASSERT_TRUE(caiu);
        empresa.Copia(trabalho);
        EXPECT_EQ(Compara(limpa, FotografaStaging(trabalho)), "");
    }
}

// One side's allocations as a consultant reads them, document by document:
// each document by its party, type, year, date and the number the source gave
// it (the target renumbers suppliers' documents), with its balance; and the
// allocations whose document is gone.
struct Atribuicoes {
    QStringList ligacoes, saldos;
    int orfas = 0;
};

Atribuicoes LeAtribuicoes(const QString &pasta, const QString &cliFor)
{
    Ligacao destino;
    destino.Abre(QStringLiteral("sqlite:") + pasta, Base, QStringLiteral("sa"), QString(), 30, 15);
    const bool cliente = cliFor == QLatin1String("C");
    const QString tabela = cliente ? QStringLiteral("MovCliente") : QStringLiteral("MovFornece");
    const QString numero = cliente ? QStringLiteral("Numero") : QStringLiteral("NumeroFor");
    auto linhas = [&destino](const QString &sql, const QString &valor) {
        QStringList r;
        Registos q;
        q.Abre(destino, sql, Registos::Modo::Leitura, {valor});
        for (; !q.Fim(); q.MoveSeguinte()) {
            QStringList c;
            for (int i = 0; i < q.NumeroCampos(); ++i)
                c << q.Valor(i).toString();
            r << c.join(QLatin1Char('|'));
        }
        std::sort(r.begin(), r.end());
        return r;
    };
    Atribuicoes a;
    a.ligacoes = linhas(QStringLiteral("select a.Terceiro, a.Tipo0, a.Ano0, d0.%2, a.Data0, a.Tipo1, a.Ano1, d1.%2, a.Data1, "
                                       "a.Avalor from Atribui a left join %1 d0 on d0.Tipo=a.Tipo0 and d0.Ano=a.Ano0 and "
                                       "d0.Numero=a.Num0 left join %1 d1 on d1.Tipo=a.Tipo1 and d1.Ano=a.Ano1 and "
                                       "d1.Numero=a.Num1 where a.CliFor=?")
                            .arg(tabela, numero),
                        cliFor);
    a.saldos = linhas(QStringLiteral("select Codigo, Tipo, Ano, %2, Data, SaldoDoc from %1 where Codigo<>?").arg(tabela, numero),
                      QString());
    for (const QString &l : a.ligacoes)
        if (l.split(QLatin1Char('|')).at(3).isEmpty() || l.split(QLatin1Char('|')).at(7).isEmpty())
            ++a.orfas;
    return a;
}

void AtribuiPorAntiguidade(const QString &pasta, JanelaConversor::Terceiros lado, const QString &codigo)
{
    Consultor j;
    j.servidor = QStringLiteral("sqlite:") + pasta;
    j.baseDados = Base;
    j.codigoAtribuicao[JanelaFalsa::Indice(lado)] = codigo;
    DefineJanela(&j);
    if (lado == JanelaConversor::Terceiros::Clientes)
        AtribuiPorAntiguidadeClientes();
    else
        AtribuiPorAntiguidadeFornecedores();
    DefineJanela(nullptr);
    ASSERT_EQ(j.TextosMensagens(), QStringList{QStringLiteral("Processo Concluído")});
}

// A row of documents run again with the delete option after its allocations
// were made (by the allocation rows, and by an allocation tab): the
// allocations that linked its documents go with them, balances given back,
// the user told; the allocation row and the tab run again give each document
// the allocations and balance it had.
TEST(ConversaoDeNovo, AtribuicoesDosDocumentosEliminados)
{
    const Empresa &empresa = Empresa::Uma();
    const struct {
        const char *nome;
        const char16_t *documentos, *atribuicoes;
        QString cliFor;
        JanelaConversor::Terceiros lado;
        QString terceiro;
    } casos[] = {
        {"clientes", u"MovCliente", u"MovCliente_Atribui", QStringLiteral("C"), JanelaConversor::Terceiros::Clientes,
         QStringLiteral("0000000025")},
        {"fornecedores", u"MovFornece", u"MovFornece_Atribui", QStringLiteral("F"),
         JanelaConversor::Terceiros::Fornecedores, QStringLiteral("0000000006")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString trabalho = empresa.Pasta(QStringLiteral("atribuicoes"));
        CopiaPasta(empresa.Mestres(), trabalho);
        ASSERT_FALSE(Executa(trabalho, {c.documentos, c.atribuicoes}, false).erro);
        AtribuiPorAntiguidade(trabalho, c.lado, c.terceiro);
        const Atribuicoes antes = LeAtribuicoes(trabalho, c.cliFor);
        ASSERT_GT(antes.ligacoes.size(), 0);
        ASSERT_EQ(antes.orfas, 0);

        const Execucao eliminada = Executa(trabalho, {c.documentos}, true);
        ASSERT_FALSE(eliminada.erro) << eliminada.mensagens.join(QLatin1Char('\n')).toStdString();
        const Atribuicoes depois = LeAtribuicoes(trabalho, c.cliFor);
        EXPECT_EQ(depois.orfas, 0);
        EXPECT_LT(depois.ligacoes.size(), antes.ligacoes.size());
        EXPECT_EQ(eliminada.relatorio.filter(QStringLiteral("Atribuição Eliminada-> ")).size(),
                  antes.ligacoes.size() - depois.ligacoes.size());
        EXPECT_EQ(eliminada.relatorio.filter(QStringLiteral("Atribuições Eliminadas com os documentos de ")).size(), 1);

        ASSERT_FALSE(Executa(trabalho, {c.atribuicoes}, false).erro);
        AtribuiPorAntiguidade(trabalho, c.lado, c.terceiro);
        const Atribuicoes deNovo = LeAtribuicoes(trabalho, c.cliFor);
        EXPECT_EQ(deNovo.ligacoes, antes.ligacoes);
        EXPECT_EQ(deNovo.saldos, antes.saldos);
    }
}

} // namespace
