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
#include "exactlyonce/CopiaStaging.h"
#include "support/ConversaoEmpresa.h"
#include "support/Fotografia.h"
#include "support/JanelaFalsa.h"
#include "support/ModeloInstalado.h"

#include <QDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string_view>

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
    // SQL Server's transaction rules under every connection, each share
    // through one of the two usual drivers: the program must be right under both.
    const ModeloSqlServer::Driver driver =
        GetParam() % 2 == 0 ? ModeloSqlServer::Driver::Microsoft : ModeloSqlServer::Driver::FreeTds;
    ModeloInstalado modelo(driver);
    std::printf("%d commits in rows 15 to 31; this share fails %d of them, under the model with %s\n",
                empresa.Confirmacoes(), static_cast<int>(pontos.size()), ModeloSqlServer::NomeDriver(driver));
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
        EXPECT_EQ(modelo.Recusas().join(QLatin1Char('\n')).toStdString(), "");
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Partes, ConversaoInterrompida, ::testing::Range(0, Partes));

// The end of a run: its last message.
QString Fim(const Execucao &e)
{
    return e.mensagens.isEmpty() ? QString() : e.mensagens.last();
}

QString Nome(const LinhaLista &l)
{
    return QString::fromUtf16(l.texto).trimmed();
}

// A new copy of the same files, the rows run together: without the delete
// option nothing is written and one message at the run's end names the
// rows, the report one line each; with it, each row's data once.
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
    ASSERT_EQ(sem.mensagens.size(), 2) << sem.mensagens.join(QLatin1Char('\n')).toStdString();
    // Every row refused: the box opens, not as a run that converted them, but
    // with what then runs: the rows of the earlier copy, with the delete option.
    EXPECT_TRUE(Fim(sem).startsWith(QStringLiteral("Os ficheiros DBF foram copiados de novo"))) << Fim(sem).toStdString();
    EXPECT_TRUE(Fim(sem).contains(QStringLiteral("\n\nLinhas não convertidas:"))) << Fim(sem).toStdString();
    EXPECT_TRUE(Fim(sem).contains(QStringLiteral("Os ficheiros DBF foram copiados de novo")));
    const QStringList recusadas = sem.relatorio.filter(QStringLiteral("Não Convertido-> "));
    EXPECT_EQ(recusadas.size(), static_cast<qsizetype>(std::size(Historico))) << recusadas.join(QLatin1Char('\n')).toStdString();
    for (const LinhaLista &l : Historico) {
        EXPECT_EQ(recusadas.filter(QStringLiteral("Não Convertido-> ") + Nome(l) + QStringLiteral(": ")).size(), 1) << Nome(l).toStdString();
        EXPECT_TRUE(Fim(sem).contains(QStringLiteral("\n  ") + Nome(l) + QLatin1Char('\n'))) << Nome(l).toStdString();
    }

    const Execucao com = Executa(trabalho, Historico, true);
    EXPECT_FALSE(com.erro) << com.mensagens.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Compara(empresa.Limpa(false), Fotografa(trabalho, false)), "");
    // The allocation rows came after the documents' in the same run: only
    // the tabs and "Passo 6" are left to the user; no row still holds data
    // of the earlier copy.
    EXPECT_TRUE(Fim(com).contains(QStringLiteral("Foram eliminadas atribuições"))) << Fim(com).toStdString();
    EXPECT_FALSE(Fim(com).contains(QStringLiteral("Converta de novo"))) << Fim(com).toStdString();
    EXPECT_FALSE(Fim(com).contains(QStringLiteral("cópia anterior"))) << Fim(com).toStdString();
    // Nor does the report ask for a row that the same run ran afterwards.
    EXPECT_TRUE(com.relatorio.filter(QStringLiteral("Converter de Novo-> ")).isEmpty())
        << com.relatorio.filter(QStringLiteral("Converter de Novo-> ")).join(QLatin1Char('\n')).toStdString();
    // And once "Passo 5" recomputed the prices.
    EXPECT_EQ(ComparaComALimpaAposPrecos(trabalho), "");
}

// The rows run again alone with the delete option after rows 15 to 31.
struct EliminacaoDeUmaLinha {
    const char *nome;
    const char16_t *chave;
};

const std::vector<EliminacaoDeUmaLinha> &EliminacoesDeUmaLinha()
{
    static const std::vector<EliminacaoDeUmaLinha> casos = {
        {"row 16, supplier documents", u"MovFornece"},
        {"row 17, other creditors' documents", u"MovFornece_OC"},
        {"row 26, clients' openings", u"ZdCl02"},
        {"row 27, suppliers' openings", u"ZdFr02"},
        {"row 28, other creditors' openings", u"ZdOc02"},
        {"row 29, opening stock", u"ZdPr02"},
        {"row 30, cash openings", u"ZdCx02"},
        {"row 31, bank openings", u"ZdBc02"},
    };
    return casos;
}

// The rows a closing message asks to convert again, by their keys.
std::vector<const char16_t *> PedidasNoFim(const QString &fim)
{
    std::vector<const char16_t *> r;
    bool lista = false;
    for (const QString &linha : fim.split(QLatin1Char('\n'))) {
        if (linha == QLatin1String("Converta de novo:")) {
            lista = true;
            continue;
        }
        if (!lista || !linha.startsWith(QLatin1String("  "))) {
            lista = false;
            continue;
        }
        for (const LinhaLista &l : Historico)
            if (Nome(l) == linha.trimmed() && std::find(r.begin(), r.end(), l.destino) == r.end())
                r.push_back(l.destino);
    }
    return r;
}

// The rows a closing message asks for, run as the user who follows it would:
// after them nothing is asked.
void SegueOFim(const QString &pasta, const QString &fim)
{
    const std::vector<const char16_t *> pedidas = PedidasNoFim(fim);
    if (pedidas.empty())
        return;
    std::vector<const LinhaLista *> marcadas;
    for (const char16_t *c : pedidas)
        marcadas.push_back(&LinhaHistorico(c));
    const Execucao seguintes = Executa(pasta, marcadas, false);
    EXPECT_FALSE(seguintes.erro) << seguintes.mensagens.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(Fim(seguintes).contains(QStringLiteral("Converta de novo"))) << Fim(seguintes).toStdString();
    EXPECT_TRUE(seguintes.relatorio.filter(QStringLiteral("Converter de Novo-> ")).isEmpty())
        << seguintes.relatorio.join(QLatin1Char('\n')).toStdString();
}

// A row run with the delete option, then what its closing message asks for.
void EliminaESegueOFim(const QString &pasta, const char16_t *chave)
{
    const Execucao e = Executa(pasta, {chave}, true);
    EXPECT_FALSE(e.erro) << e.mensagens.join(QLatin1Char('\n')).toStdString();
    SegueOFim(pasta, Fim(e));
}

// After a new copy, each row of the history run alone with the delete option,
// as the user who follows the messages would: in list order, starting with
// row 25, or in random orders (the seed in the case's name gives its order
// again). A row refused because rows before it in the list that read the
// same staging tables have not run since the copy (row 25 waits for 15, 16,
// 20 and 24) is run again after the others; then the rows the last closing
// message asks for. The target ends as the clean run left it, the products'
// prices and the documents' numbers included.
struct OrdemNovaCopia {
    std::string nome;
    std::vector<const char16_t *> chaves; // run in this order, each alone
};

std::ostream &operator<<(std::ostream &os, const OrdemNovaCopia &o) { return os << o.nome; }

std::vector<const char16_t *> ChavesHistorico()
{
    std::vector<const char16_t *> r;
    for (const LinhaLista &l : Historico)
        r.push_back(l.destino);
    return r;
}

std::vector<const char16_t *> ComecandoPelaInconsistencia()
{
    std::vector<const char16_t *> r{u"MovProduto_Inconsistencia"};
    for (const char16_t *c : ChavesHistorico())
        if (std::u16string_view(c) != u"MovProduto_Inconsistencia")
            r.push_back(c);
    return r;
}

// The history's rows shuffled by the seed: Fisher-Yates over mt19937, whose
// numbers the standard fixes, so that a seed gives the same order everywhere.
OrdemNovaCopia Aleatoria(unsigned semente)
{
    std::vector<const char16_t *> r = ChavesHistorico();
    std::mt19937 gerador(semente);
    for (std::size_t i = r.size() - 1; i > 0; --i)
        std::swap(r[i], r[gerador() % (i + 1)]);
    return {"Semente" + std::to_string(semente), r};
}

int PosicaoHistorico(const QString &nome)
{
    for (std::size_t i = 0; i < std::size(Historico); ++i)
        if (Nome(Historico[i]) == nome)
            return static_cast<int>(i);
    return -1;
}

class NovaCopiaLinhaALinha : public ::testing::TestWithParam<OrdemNovaCopia> {};

TEST_P(NovaCopiaLinhaALinha, CadaLinhaSozinhaComEliminar)
{
    const OrdemNovaCopia &ordem = GetParam();
    std::printf("case: after a new copy, each row alone with the delete option, order %s:", ordem.nome.c_str());
    for (const char16_t *c : ordem.chaves)
        std::printf(" %d", 15 + PosicaoHistorico(Nome(LinhaHistorico(c))));
    std::printf("\n");
    const Empresa &empresa = Empresa::Uma();
    const QString trabalho = empresa.Pasta(QStringLiteral("linha-a-linha"));
    CopiaPasta(empresa.PastaLimpa(), trabalho);
    empresa.Copia(trabalho);

    // The rows before row 25 that read ZdPr03.
    const QStringList antes25 = {Nome(LinhaHistorico(u"MovCliente")), Nome(LinhaHistorico(u"MovFornece")),
                                 Nome(LinhaHistorico(u"MovProduto")), Nome(LinhaHistorico(u"MovProduto_Guias"))};
    QSet<QString> feitas;
    std::deque<const char16_t *> porCorrer(ordem.chaves.begin(), ordem.chaves.end());
    QString ultimoFim;
    for (int corridas = 0; !porCorrer.empty() && corridas < 4 * static_cast<int>(std::size(Historico)); ++corridas) {
        const char16_t *chave = porCorrer.front();
        porCorrer.pop_front();
        const LinhaLista &linha = LinhaHistorico(chave);
        SCOPED_TRACE(Nome(linha).toStdString());
        const Fotografia antes = Fotografa(trabalho, false);
        const Execucao e = Executa(trabalho, {chave}, true);
        EXPECT_FALSE(e.erro) << e.mensagens.join(QLatin1Char('\n')).toStdString();
        ultimoFim = Fim(e);
        const bool recusada = !e.mensagens.filter(QStringLiteral("Linha não convertida:")).isEmpty();
        // A refusal is said once, at the run's end, which does not open as one that converted the row.
        EXPECT_NE(Fim(e).startsWith(QStringLiteral("Fim da Conversão das Tabelas Seleccionadas.")), recusada)
            << Fim(e).toStdString();
        EXPECT_LE(e.mensagens.filter(QStringLiteral("não convertida")).size(), 1) << e.mensagens.join(QLatin1Char('\n')).toStdString();
        if (std::u16string_view(chave) == u"MovProduto_Inconsistencia") {
            EXPECT_EQ(recusada, !std::all_of(antes25.begin(), antes25.end(), [&](const QString &n) { return feitas.contains(n); }));
        }
        if (!recusada) {
            feitas.insert(Nome(linha));
            continue;
        }
        EXPECT_EQ(Compara(antes, Fotografa(trabalho, false)), "");
        EXPECT_TRUE(Fim(e).contains(QStringLiteral("Linha não convertida:\n  ") + Nome(linha) + QLatin1Char('\n')))
            << Fim(e).toStdString();
        // The option named once, the rows to run first listed apart from it:
        // rows before this one in the list, none run since the copy.
        EXPECT_EQ(Fim(e).count(QStringLiteral("\"Eliminar os registos existentes na tabela destino\"")), 1)
            << Fim(e).toStdString();
        QStringList primeiro =
            Fim(e).section(QStringLiteral("estas linhas:\n"), 1).section(QStringLiteral("\nDepois"), 0, 0).split(QLatin1Char('\n'));
        for (QString &p : primeiro)
            p = p.startsWith(QLatin1String("  ")) ? p.trimmed() : QString();
        EXPECT_FALSE(primeiro.contains(QString())) << Fim(e).toStdString();
        for (const LinhaLista &l : Historico) {
            const bool pedida = primeiro.contains(Nome(l));
            if (std::u16string_view(chave) == u"MovProduto_Inconsistencia") {
                EXPECT_EQ(pedida, antes25.contains(Nome(l)) && !feitas.contains(Nome(l)))
                    << Nome(l).toStdString() << "\n" << Fim(e).toStdString();
            } else if (pedida) {
                EXPECT_TRUE(PosicaoHistorico(Nome(l)) < PosicaoHistorico(Nome(linha)) && !feitas.contains(Nome(l)))
                    << Nome(l).toStdString() << "\n" << Fim(e).toStdString();
            }
        }
        EXPECT_EQ(e.relatorio.filter(QStringLiteral("Não Convertido-> ") + Nome(linha) + QStringLiteral(": ")).size(), 1);
        std::printf("  row %d refused until the rows before it have run\n", 15 + PosicaoHistorico(Nome(linha)));
        porCorrer.push_back(chave);
    }
    EXPECT_TRUE(porCorrer.empty());
    EXPECT_EQ(feitas.size(), static_cast<qsizetype>(std::size(Historico)));
    // What the last closing message still asks for (allocations a later
    // row's delete took), run as it asks.
    SegueOFim(trabalho, ultimoFim);
    EXPECT_EQ(Compara(empresa.Limpa(false), Fotografa(trabalho, false)), "");
    // And once "Passo 5" recomputed the prices.
    EXPECT_EQ(ComparaComALimpaAposPrecos(trabalho), "");
}

// A few random orders beside the two a user most likely takes: each takes as
// long as a share of the interrupted runs.
INSTANTIATE_TEST_SUITE_P(Ordens, NovaCopiaLinhaALinha,
                         ::testing::Values(OrdemNovaCopia{"OrdemDaLista", ChavesHistorico()},
                                           OrdemNovaCopia{"ComecandoPela25", ComecandoPelaInconsistencia()},
                                           Aleatoria(20261215), Aleatoria(55), Aleatoria(2911), Aleatoria(1617)),
                         [](const auto &i) { return i.param.nome; });

// Rows 15 to 31 converted, then one row run again with the delete option (and
// the allocation rows again when the report asks for them): every table as
// the first run left it, the numbers each series gave included.
TEST(ConversaoDeNovo, EliminarDaOsMesmosNumeros)
{
    const Empresa &empresa = Empresa::Uma();
    const QString trabalho = empresa.Pasta(QStringLiteral("mesmos-numeros"));
    for (const EliminacaoDeUmaLinha &c : EliminacoesDeUmaLinha()) {
        std::printf("case: after rows 15 to 31, %s with the delete option\n", c.nome);
        SCOPED_TRACE(c.nome);
        CopiaPasta(empresa.PastaLimpa(), trabalho);
        const Execucao e = Executa(trabalho, {c.chave}, true);
        EXPECT_FALSE(e.erro) << e.mensagens.join(QLatin1Char('\n')).toStdString();
        if (!e.relatorio.filter(QStringLiteral("Atribuições Eliminadas com os documentos de ")).isEmpty()) {
            // Said at the run's end too, naming the allocation row to run again.
            EXPECT_TRUE(Fim(e).contains(QStringLiteral("Foram eliminadas atribuições"))) << Fim(e).toStdString();
            EXPECT_TRUE(Fim(e).contains(QStringLiteral("Converta de novo:\n  Movimentos - Atribuições"))) << Fim(e).toStdString();
        }
        const std::vector<const char16_t *> pedidas = PedidasNoFim(Fim(e));
        if (!pedidas.empty()) {
            // Every later run names them, its report too, until they have run.
            const Execucao outra = Executa(trabalho, {u"ZdCx02"}, false);
            EXPECT_EQ(PedidasNoFim(Fim(outra)), pedidas) << Fim(outra).toStdString();
            EXPECT_EQ(outra.relatorio.filter(QStringLiteral("Converter de Novo-> ")).size(), static_cast<qsizetype>(pedidas.size()))
                << outra.relatorio.join(QLatin1Char('\n')).toStdString();
            std::vector<const LinhaLista *> marcadas;
            for (const char16_t *p : pedidas)
                marcadas.push_back(&LinhaHistorico(p));
            const Execucao seguintes = Executa(trabalho, marcadas, false);
            EXPECT_FALSE(seguintes.erro);
            EXPECT_FALSE(Fim(seguintes).contains(QStringLiteral("Converta de novo"))) << Fim(seguintes).toStdString();
        }
        EXPECT_EQ(Compara(empresa.Limpa(false), Fotografa(trabalho, false)), "");
    }
}

// Row 15 run again with the delete option asks row 21 for the allocations
// its delete took; one of them no longer converts (its amount, mended in the
// staging copy meanwhile, out of range): row 21 converts the others and
// names that one, once, and the request ends; no later run asks for it.
TEST(ConversaoDeNovo, PedidoComUmaAtribuicaoQueFalha)
{
    const Empresa &empresa = Empresa::Uma();
    const QString trabalho = empresa.Pasta(QStringLiteral("pedido-com-falha"));
    CopiaPasta(empresa.PastaLimpa(), trabalho);
    int falha = 0;
    {
        Ligacao staging;
        staging.Abre(QStringLiteral("sqlite:") + trabalho, QStringLiteral("ZD_") + Base, QStringLiteral("sa"), QString(), 30, 15);
        Registos r;
        r.Abre(staging, QStringLiteral("select min(NumRegisto) from ZdCl04 where Convertido='S' and Valo>0"));
        ASSERT_FALSE(r.Fim());
        falha = r.Valor(0).toInt();
        r.Fecha();
        ASSERT_GT(falha, 0);
        staging.Executa(QStringLiteral("update ZdCl04 set Valo=1e16 where NumRegisto=?"), {falha});
        staging.ConfirmaGrupo();
    }
    const Execucao eliminada = Executa(trabalho, {u"MovCliente"}, true);
    ASSERT_FALSE(eliminada.erro) << eliminada.mensagens.join(QLatin1Char('\n')).toStdString();
    std::vector<const LinhaLista *> pedidas;
    for (const char16_t *c : PedidasNoFim(Fim(eliminada)))
        pedidas.push_back(&LinhaHistorico(c));
    ASSERT_TRUE(std::find(pedidas.begin(), pedidas.end(), &LinhaHistorico(u"MovCliente_Atribui")) != pedidas.end())
        << Fim(eliminada).toStdString();

    const QString nomeada = QStringLiteral("Não Convertido de Novo-> ") + Nome(LinhaHistorico(u"MovCliente_Atribui"))
                            + QStringLiteral(": ZdCl04 NumRegisto ") + QString::number(falha)
                            + QStringLiteral(", eliminados com os documentos de ") + Nome(LinhaHistorico(u"MovCliente"))
                            + QStringLiteral(", falharam nesta conversão e deixam de ser pedidos; corrija-os e converta a "
                                             "linha de novo.");
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez == 0 ? "run as asked" : "run again");
        const Execucao e = Executa(trabalho, pedidas, false);
        EXPECT_FALSE(e.erro) << e.mensagens.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(e.relatorio.filter(QStringLiteral("Não Convertido de Novo-> ")).join(QLatin1Char('\n')).toStdString(),
                  vez == 0 ? nomeada.toStdString() : std::string());
        // The row tries it again each run, saying why it fails.
        EXPECT_EQ(e.relatorio.filter(QStringLiteral("(ZdCl04, NumRegisto %1)").arg(falha)).size(), 1)
            << e.relatorio.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(Fim(e).contains(QStringLiteral("Converta de novo"))) << Fim(e).toStdString();
        EXPECT_TRUE(e.relatorio.filter(QStringLiteral("Converter de Novo-> ")).isEmpty())
            << e.relatorio.join(QLatin1Char('\n')).toStdString();
    }
}

// Row 15 run again alone with the delete option after rows 15 to 31, then
// what its closing message asks for: every column of every table as the clean
// run left it, the prices its stock exits copy included (those the rows up to
// it left the products, not those the later rows' entries set since), and so
// once "Passo 5" recomputed the prices.
TEST(ConversaoDeNovo, EliminarClientesEOsPrecosDoPasso5)
{
    const Empresa &empresa = Empresa::Uma();
    const QString trabalho = empresa.Pasta(QStringLiteral("clientes-de-novo"));
    CopiaPasta(empresa.PastaLimpa(), trabalho);
    EliminaESegueOFim(trabalho, u"MovCliente");
    EXPECT_EQ(Compara(empresa.Limpa(false), Fotografa(trabalho, false)), "");
    EXPECT_EQ(ComparaComALimpaAposPrecos(trabalho), "");
}

// The same, the delete rerun interrupted at a commit (the delete's own among
// them); then the row run again with the delete option and the rows its
// closing message asks for: the clean run's result, nothing lost. The commit
// points of each row, densely at the start (the delete and its marks), then
// ever further apart, until the run ends before the point; in shares that
// take every row's points in turn.
constexpr int PartesEliminacao = 4;

class EliminacaoInterrompida : public ::testing::TestWithParam<int> {};

TEST_P(EliminacaoInterrompida, SegueOFimEFicaComoALimpa)
{
    GruposPequenos grupos;
    const Empresa &empresa = Empresa::Uma();
    const QString trabalho = empresa.Pasta(QStringLiteral("eliminacao-interrompida-%1").arg(GetParam()));
    const auto &casos = EliminacoesDeUmaLinha();
    for (std::size_t i = 0; i < casos.size(); ++i) {
        const EliminacaoDeUmaLinha &c = casos[i];
        SCOPED_TRACE(c.nome);
        int indice = 0;
        for (int n = 1;; n = n < 6 ? n + 1 : n + n / 2, ++indice) {
            if ((indice + static_cast<int>(i)) % PartesEliminacao != GetParam())
                continue;
            std::printf("case: after rows 15 to 31, %s with the delete option, interrupted at its commit %d\n", c.nome, n);
            SCOPED_TRACE("commit " + std::to_string(n));
            CopiaPasta(empresa.PastaLimpa(), trabalho);
            Ligacao::SimulaQueda(n);
            const Execucao interrompida = Executa(trabalho, {c.chave}, true);
            const bool caiu = Ligacao::Caiu();
            Ligacao::FimDaQueda();
            if (!caiu) {
                EXPECT_FALSE(interrompida.erro);
                break;
            }
            EliminaESegueOFim(trabalho, c.chave);
            EXPECT_EQ(Compara(empresa.Limpa(false), Fotografa(trabalho, false)), "");
            if (HasFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Partes, EliminacaoInterrompida, ::testing::Range(0, PartesEliminacao));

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

// "Passo 2" interrupted at a commit: no row of the table list, masters
// included, runs, and the one message says that the copy must be made again; the copy made again is the one a copy that was never
// interrupted makes, and the history converts as in the clean run.
class CopiaInterrompida : public ::testing::TestWithParam<int> {};

// Every commit point of the copy, in shares run side by side.
constexpr int PartesCopia = 6;

TEST_P(CopiaInterrompida, NadaConvertidoAteNovaCopia)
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

    std::vector<const LinhaLista *> todas;
    for (const LinhaLista &l : Mestres)
        todas.push_back(&l);
    for (const LinhaLista &l : Historico)
        todas.push_back(&l);

    for (int n = 1 + GetParam(); n <= confirmacoes; n += PartesCopia) {
        std::printf("case: the copy interrupted at its commit %d of %d\n", n, confirmacoes);
        SCOPED_TRACE("commit " + std::to_string(n) + " of " + std::to_string(confirmacoes));
        CopiaPasta(empresa.Mestres(), trabalho);
        Ligacao::SimulaQueda(n);
        EXPECT_THROW(empresa.Copia(trabalho), std::runtime_error);
        const bool caiu = Ligacao::Caiu();
        Ligacao::FimDaQueda();
        ASSERT_TRUE(caiu);

        const Fotografia antes = Fotografa(trabalho, false);
        const Execucao recusada = Executa(trabalho, todas, false);
        EXPECT_FALSE(recusada.erro) << recusada.mensagens.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Compara(antes, Fotografa(trabalho, false)), "");
        // Said before anything of the run, alone: not even the question is asked.
        ASSERT_EQ(recusada.mensagens.size(), 1) << recusada.mensagens.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(Fim(recusada).startsWith(QStringLiteral("A cópia dos ficheiros DBF para a base de dados intermédia \"ZD_")))
            << Fim(recusada).toStdString();

        empresa.Copia(trabalho);
        EXPECT_EQ(Compara(limpa, FotografaStaging(trabalho)), "");
        const Execucao convertida = Executa(trabalho, Historico, false);
        EXPECT_FALSE(convertida.erro) << convertida.mensagens.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Compara(empresa.Limpa(false), Fotografa(trabalho, false)), "");
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Partes, CopiaInterrompida, ::testing::Range(0, PartesCopia));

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
        EXPECT_TRUE(Fim(eliminada).contains(QStringLiteral("Foram eliminadas atribuições"))) << Fim(eliminada).toStdString();

        ASSERT_FALSE(Executa(trabalho, {c.atribuicoes}, false).erro);
        AtribuiPorAntiguidade(trabalho, c.lado, c.terceiro);
        const Atribuicoes deNovo = LeAtribuicoes(trabalho, c.cliFor);
        EXPECT_EQ(deNovo.ligacoes, antes.ligacoes);
        EXPECT_EQ(deNovo.saldos, antes.saldos);
    }
}

} // namespace
