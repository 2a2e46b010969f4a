// A row run again with the delete option on the sample company (client,
// supplier and other-creditor documents, suppliers' openings, the products
// of the master rows), interrupted once its delete committed (and at later
// commits), after a new copy of the files too: the user then runs only what
// the closing messages name, as they name it, in the order they give, the
// other way round, or all at once, and again what each later message names,
// until nothing is asked. Whatever the way, the target ends as the clean run
// left it: documents, lines under their own documents, allocations, numbers,
// the products' prices.
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/ConversaoEmpresa.h"
#include "support/SegueMensagens.h"
#include "support/ModeloInstalado.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace ConversaoEmpresa;

// The target's records of a row: a delete that committed leaves none of them.
QStringList RegistosDaLinha(const QString &pasta, const char16_t *chave)
{
    Ligacao destino;
    destino.Abre(QStringLiteral("sqlite:") + pasta, Base, QStringLiteral("sa"), QString(), 30, 15);
    QStringList r;
    Registos q;
    q.Abre(destino, QStringLiteral("select NumRegisto from RegistosConvertidos where Seccao=? order by NumRegisto"),
           Registos::Modo::Leitura, {QString::fromUtf16(chave).toUpper()});
    for (; !q.Fim(); q.MoveSeguinte())
        r << q.Valor(0).toString();
    return r;
}

// The rows run with the delete option, each with the rows its delete asks for.
struct LinhaEliminada {
    const char *nome;
    int numero;                  // in the table list
    const char16_t *atribuicoes; // the allocation row whose allocations its delete removes, if any
    bool sobrantes;              // its delete gives leftover lines back to its documents
    int leva = 0;                // the row whose data its delete takes whole, asked again
    bool recodificada = false;   // run after "Retirar Dígitos" took "P" off the product codes
    const char16_t *chave() const { return Linha(numero).destino; }
};

const LinhaEliminada Eliminadas[] = {
    {"row 15, client documents", 15, u"MovCliente_Atribui", true},
    {"row 16, supplier documents", 16, u"MovFornece_Atribui", true},
    {"row 17, other creditors' documents", 17, u"MovForneceOC_Atribui", false},
    {"row 27, suppliers' openings", 27, nullptr, false},
    {"row 8, the suppliers (and with them the other creditors)", 8, nullptr, false, 9},
    {"row 15, client documents, after a recoding of the product codes", 15, u"MovCliente_Atribui", true, 0, true},
};

// What the interrupted delete left of the row's own: for a row of the
// history its records; for the suppliers' master row the suppliers. And
// whether the delete committed (for the suppliers: the other creditors went).
QStringList Proprios(const QString &pasta, const LinhaEliminada &c)
{
    if (c.numero > static_cast<int>(std::size(Mestres)))
        return RegistosDaLinha(pasta, c.chave());
    Ligacao destino;
    destino.Abre(QStringLiteral("sqlite:") + pasta, Base, QStringLiteral("sa"), QString(), 30, 15);
    QStringList r;
    Registos q;
    q.Abre(destino, QStringLiteral("select Codigo from Fornece where Grupo='001' order by Codigo"));
    for (; !q.Fim(); q.MoveSeguinte())
        r << q.Valor(0).toString();
    return r;
}

bool Eliminou(const QString &pasta, const LinhaEliminada &c, const QStringList &limpos)
{
    if (c.numero > static_cast<int>(std::size(Mestres)))
        return Proprios(pasta, c) != limpos;
    Ligacao destino;
    destino.Abre(QStringLiteral("sqlite:") + pasta, Base, QStringLiteral("sa"), QString(), 30, 15);
    Registos q;
    q.Abre(destino, QStringLiteral("select count(*) from Fornece where Grupo='002'"));
    return q.Valor(0).toInt() == 0;
}

// The company the row is run on: the clean run, or it after the recoding
// (made once).
QString Inicio(const LinhaEliminada &c)
{
    const Empresa &empresa = Empresa::Uma();
    if (!c.recodificada)
        return empresa.PastaLimpa();
    const QString pasta = empresa.Pasta(QStringLiteral("segue-recodificada"));
    if (!QDir(pasta).exists()) {
        CopiaPasta(empresa.PastaLimpa(), pasta);
        const QStringList m = Recodifica(pasta, "P");
        if (m.isEmpty() || m.join(QLatin1Char('\n')).contains(QStringLiteral("Não foi alterado")))
            ADD_FAILURE() << m.join(QLatin1Char('\n')).toStdString();
    }
    return pasta;
}

// What the report says at the end of a run after the interrupted delete,
// whole, newest on top: the interrupted row first, then the rows it asked for.
QStringList PedidosNoRelatorio(const LinhaEliminada &c, bool porConcluir)
{
    QStringList r;
    if (porConcluir)
        r << QStringLiteral("Converter de Novo-> ") + Nome(Linha(c.numero))
                 + QStringLiteral(": a sua conversão foi interrompida antes do fim; converta-a de novo, até ao fim, "
                                  "antes das outras linhas.");
    if (c.sobrantes)
        r << QStringLiteral("Converter de Novo-> ") + Nome(u"MovProduto_Inconsistencia")
                 + QStringLiteral(": as linhas que lançou voltaram aos documentos de ") + Nome(Linha(c.numero))
                 + QStringLiteral("; converta-a de novo para as que eles não tomarem.");
    if (c.atribuicoes)
        r << QStringLiteral("Converter de Novo-> ") + Nome(c.atribuicoes)
                 + QStringLiteral(": foram eliminadas atribuições que converteu com os documentos de ")
                 + Nome(Linha(c.numero)) + QLatin1Char('.');
    if (c.leva)
        r << QStringLiteral("Converter de Novo-> ") + Nome(Linha(c.leva))
                 + QStringLiteral(": a eliminação de registos de ") + Nome(Linha(c.numero))
                 + QStringLiteral(" levou o que converteu; converta-a de novo, até ao fim, antes das linhas que o lêem.");
    return r;
}

// How the user follows the messages.
struct Seguimento {
    const char *nome;
    bool inversa; // each list the other way round
    bool juntas;  // the rows of a message ticked together, one run
    bool eliminar;
};

const Seguimento Seguimentos[] = {
    // The delete option unticked, each row alone as the message lists it.
    {"in the order named", false, false, false},
    // The delete option left ticked: an asked row that must wait deletes nothing.
    {"in the reverse order", true, false, true},
    {"all at once", false, true, true},
};

// Runs what the closing message names, then what the last message of those
// runs names, until nothing is asked. A row that must wait for the
// interrupted one says so, first, and changes nothing.
void Segue(const QString &pasta, const QString &fim, const Seguimento &s, const LinhaLista *interrompida)
{
    QString ultimo = fim;
    std::vector<const LinhaLista *> pedidas = Nomeadas(ultimo);
    std::printf("    runs");
    for (int vez = 0; !pedidas.empty(); ++vez) {
        ASSERT_LT(vez, 4) << "still asked:\n" << ultimo.toStdString();
        if (s.inversa)
            std::reverse(pedidas.begin(), pedidas.end());
        std::printf(vez == 0 ? " " : "; then ");
        for (std::size_t i = 0; i < pedidas.size(); i += s.juntas ? pedidas.size() : 1) {
            std::vector<const LinhaLista *> estas;
            for (std::size_t j = i; j < (s.juntas ? pedidas.size() : i + 1); ++j) {
                estas.push_back(pedidas[j]);
                std::printf(j == 0 ? "%d" : s.juntas ? "+%d" : ", %d", Numero(*pedidas[j]));
            }
            const bool espera = !s.juntas && std::find(pedidas.begin() + static_cast<std::ptrdiff_t>(i) + 1, pedidas.end(),
                                                       interrompida) != pedidas.end();
            const Fotografia antes = espera ? Fotografa(pasta, false) : Fotografia();
            const Execucao e = Executa(pasta, estas, s.eliminar);
            EXPECT_FALSE(e.erro) << Texto(e.mensagens).toStdString();
            ultimo = Fim(e);
            // Still to run: the rows its delete asked for wait.
            if (espera) {
                EXPECT_EQ(Compara(antes, Fotografa(pasta, false)), "");
                const std::vector<const LinhaLista *> nomeadas = Nomeadas(ultimo);
                EXPECT_TRUE(!nomeadas.empty() && nomeadas.front() == interrompida) << ultimo.toStdString();
                EXPECT_TRUE(ultimo.contains(QStringLiteral("Converta primeiro, até ao fim, essa linha:\n  ")
                                            + Nome(*interrompida) + QStringLiteral("\nDepois esta linha.")))
                    << ultimo.toStdString();
            }
        }
        pedidas = Nomeadas(ultimo);
    }
    std::printf("\n");
}

constexpr int Partes = 6;

// Every commit of the row's run up to a few after its delete's, then ever
// further apart, and the last two (the section's end): in shares.
std::vector<int> Pontos(int total)
{
    std::vector<int> r;
    for (int n = 1; n < total - 1; n = n < 4 ? n + 1 : n * 2)
        r.push_back(n);
    for (int n = std::max(1, total - 1); n <= total; ++n)
        if (std::find(r.begin(), r.end(), n) == r.end())
            r.push_back(n);
    return r;
}

class SegueAsMensagens : public ::testing::TestWithParam<int> {};

TEST_P(SegueAsMensagens, DepoisDeUmaEliminacaoInterrompida)
{
    GruposPequenos grupos;
    const Empresa &empresa = Empresa::Uma();
    const QString trabalho = empresa.Pasta(QStringLiteral("segue-%1").arg(GetParam()));
    const QString interrompida = empresa.Pasta(QStringLiteral("segue-interrompida-%1").arg(GetParam()));
    // SQL Server's transaction rules under every connection, each share
    // through one of the two usual drivers.
    ModeloInstalado modelo(GetParam() % 2 == 0 ? ModeloSqlServer::Driver::Microsoft : ModeloSqlServer::Driver::FreeTds);
    for (std::size_t i = 0; i < std::size(Eliminadas); ++i) {
        const LinhaEliminada &c = Eliminadas[i];
        SCOPED_TRACE(c.nome);
        const LinhaLista &linha = Linha(c.numero);
        const QString inicio = Inicio(c);
        const Fotografia esperada = Fotografa(inicio, false);
        const QStringList limpos = Proprios(inicio, c);
        CopiaPasta(inicio, trabalho);
        Ligacao::SimulaQueda(0);
        ASSERT_FALSE(Executa(trabalho, {&linha}, true).erro);
        const int total = Ligacao::ConfirmacoesContadas();
        Ligacao::FimDaQueda();
        const std::vector<int> pontos = Pontos(total);
        for (std::size_t k = 0; k < pontos.size(); ++k) {
            if ((k + i) % Partes != static_cast<std::size_t>(GetParam()))
                continue;
            const int n = pontos[k];
            SCOPED_TRACE("commit " + std::to_string(n));
            CopiaPasta(inicio, interrompida);
            Ligacao::SimulaQueda(n);
            const Execucao e = Executa(interrompida, {&linha}, true);
            const bool caiu = Ligacao::Caiu();
            Ligacao::FimDaQueda();
            ASSERT_TRUE(caiu) << Texto(e.mensagens).toStdString();
            const QStringList registos = Proprios(interrompida, c);
            const bool eliminou = Eliminou(interrompida, c, limpos);
            // Converted again to its last row, only its end not committed.
            const bool inteira = registos.size() == limpos.size();
            std::printf("case: after rows 15 to 31, %s with the delete option, interrupted at its commit %d of %d%s\n",
                        c.nome, n, total, eliminou ? ", its delete committed" : "");

            // The next run, of a row that needs nothing of it, waits for it:
            // it names the interrupted row first, its report too, then the
            // rows it asked for.
            const Execucao outra = Executa(interrompida, {u"ZdCx02"}, false);
            EXPECT_FALSE(outra.erro) << Texto(outra.mensagens).toStdString();
            const std::vector<const LinhaLista *> nomeadas = Nomeadas(Fim(outra));
            if (eliminou) {
                const bool primeira = !nomeadas.empty() && nomeadas.front() == &linha;
                if (!inteira) {
                    EXPECT_TRUE(primeira) << Fim(outra).toStdString();
                }
                EXPECT_EQ(Texto(outra.relatorio.filter(QStringLiteral("Converter de Novo-> "))),
                          Texto(PedidosNoRelatorio(c, primeira)))
                    << Texto(outra.relatorio).toStdString();
            } else {
                EXPECT_TRUE(nomeadas.empty()) << Fim(outra).toStdString();
            }

            for (const Seguimento &s : Seguimentos) {
                SCOPED_TRACE(s.nome);
                std::printf("  followed %s%s:\n", s.nome, s.eliminar ? ", the delete option ticked" : "");
                CopiaPasta(interrompida, trabalho);
                Segue(trabalho, Fim(outra), s, &linha);
                EXPECT_EQ(Compara(esperada, Fotografa(trabalho, false)), "");
                // The prices "Passo 5" works out from what the rows left, stock exits' included.
                EXPECT_EQ(c.recodificada ? ComparaAposPrecos(trabalho, inicio) : ComparaComALimpaAposPrecos(trabalho), "");
                if (HasFailure())
                    return;
            }
        }
    }
    EXPECT_EQ(modelo.Recusas().join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Partes, SegueAsMensagens, ::testing::Range(0, Partes));

// Deletes run to their end that removed allocations (and took leftover lines
// back): the report names, whole, each row to convert again and the rows
// whose delete asked for it, those alone.
TEST(EliminacaoComAtribuicoes, RelatorioNomeiaQuemPediu)
{
    const Empresa &empresa = Empresa::Uma();
    const QString trabalho = empresa.Pasta(QStringLiteral("relatorio-eliminacao"));
    const auto pedido = [](const char16_t *linha, const QString &texto) {
        return QStringLiteral("Converter de Novo-> ") + Nome(linha) + QStringLiteral(": ") + texto;
    };
    const struct {
        const char *nome;
        std::vector<const LinhaLista *> linhas;
        QStringList relatorio;
    } casos[] = {
        {Eliminadas[0].nome, {&Linha(Eliminadas[0].numero)}, PedidosNoRelatorio(Eliminadas[0], false)},
        {Eliminadas[1].nome, {&Linha(Eliminadas[1].numero)}, PedidosNoRelatorio(Eliminadas[1], false)},
        {Eliminadas[2].nome, {&Linha(Eliminadas[2].numero)}, PedidosNoRelatorio(Eliminadas[2], false)},
        {Eliminadas[4].nome, {&Linha(Eliminadas[4].numero)}, PedidosNoRelatorio(Eliminadas[4], false)},
        {"rows 15 and 16 in one run",
         {&LinhaHistorico(u"MovCliente"), &LinhaHistorico(u"MovFornece")},
         {pedido(u"MovProduto_Inconsistencia", QStringLiteral("as linhas que lançou voltaram aos documentos de ")
                                                   + Nome(u"MovCliente") + QStringLiteral(" e ") + Nome(u"MovFornece")
                                                   + QStringLiteral("; converta-a de novo para as que eles não tomarem.")),
          pedido(u"MovFornece_Atribui", QStringLiteral("foram eliminadas atribuições que converteu com os documentos de ")
                                            + Nome(u"MovFornece") + QLatin1Char('.')),
          pedido(u"MovCliente_Atribui", QStringLiteral("foram eliminadas atribuições que converteu com os documentos de ")
                                            + Nome(u"MovCliente") + QLatin1Char('.'))}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        CopiaPasta(empresa.PastaLimpa(), trabalho);
        const Execucao e = Executa(trabalho, c.linhas, true);
        EXPECT_FALSE(e.erro) << Texto(e.mensagens).toStdString();
        EXPECT_EQ(Texto(e.relatorio.filter(QStringLiteral("Converter de Novo-> "))), Texto(c.relatorio))
            << Texto(e.relatorio).toStdString();
    }
}

int Conta(const QString &pasta, const QString &tabela)
{
    Ligacao destino;
    destino.Abre(QStringLiteral("sqlite:") + pasta, Base, QStringLiteral("sa"), QString(), 30, 15);
    Registos q;
    q.Abre(destino, QStringLiteral("select count(*) from ") + tabela);
    return q.Valor(0).toInt();
}

// A row run with the delete option and interrupted at that commit.
bool Interrompe(const QString &pasta, const LinhaLista &linha, int confirmacao)
{
    const std::vector<const LinhaLista *> linhas{&linha};
    Ligacao::SimulaQueda(confirmacao);
    Executa(pasta, linhas, true);
    const bool caiu = Ligacao::Caiu();
    Ligacao::FimDaQueda();
    return caiu;
}

// The master rows' writes committed ten at a time: a row of a few dozen
// products has commit points of its own.
struct GruposDeDez {
    GruposDeDez()
    {
        const Ligacao::LimitesGrupo dez{10, 7, 1000 * 1000 * 1000};
        antes = Ligacao::DefineLimitesGrupo(dez);
    }
    ~GruposDeDez() { Ligacao::DefineLimitesGrupo(antes); }
    Ligacao::LimitesGrupo antes;
};

// Row 12 (products) run again with the delete option on the master rows,
// interrupted after its first group of writes and half way: part of the
// products are in the target. A row of the history then converts nothing
// and names row 12 first; followed as the messages say (row 12, then the row
// that waited), then rows 15 to 31 as the user meant: the clean run.
TEST(LinhaMestreInterrompida, HistoricoEsperaESegueAsMensagens)
{
    const Empresa &empresa = Empresa::Uma();
    const QString trabalho = empresa.Pasta(QStringLiteral("mestre-interrompida"));
    const LinhaLista &produtos = Linha(12);
    const LinhaLista &clientes = LinhaHistorico(u"MovCliente");
    const int todos = Conta(empresa.Mestres(), QStringLiteral("Produtos"));
    // The clean run: row 12 with the delete option (which takes the
    // substitute product the target held, "Delete from Produtos"), then the
    // history.
    int total = 0;
    {
        GruposDeDez grupos;
        CopiaPasta(empresa.Mestres(), trabalho);
        Ligacao::SimulaQueda(0);
        const bool erro = Executa(trabalho, {&produtos}, true).erro;
        total = Ligacao::ConfirmacoesContadas();
        Ligacao::FimDaQueda();
        ASSERT_FALSE(erro);
    }
    ASSERT_GE(total, 4);
    ASSERT_FALSE(Executa(trabalho, Historico, false).erro);
    const Fotografia limpa = Fotografa(trabalho, false);
    // The first commit whose failure leaves some products written (the
    // program's tables and the delete commit before them), and one half way.
    const auto interrompe = [&](int n) {
        CopiaPasta(empresa.Mestres(), trabalho);
        GruposDeDez grupos;
        return Interrompe(trabalho, produtos, n);
    };
    const auto algunsEscritos = [&] {
        const int n = Conta(trabalho, QStringLiteral("Produtos"));
        return n > 0 && n < todos;
    };
    int primeira = 2;
    while (primeira < total && !(interrompe(primeira) && algunsEscritos()))
        ++primeira;
    // The delete's commit lost (the last before it that leaves every
    // product): nothing deleted and nothing started, so nothing to name.
    {
        ASSERT_TRUE(interrompe(primeira - 2));
        EXPECT_EQ(Conta(trabalho, QStringLiteral("Produtos")), todos);
        EXPECT_EQ(Conta(trabalho, QStringLiteral("LinhasPorConverter")), 0);
        ASSERT_TRUE(interrompe(primeira - 1));
        EXPECT_EQ(Conta(trabalho, QStringLiteral("Produtos")), 0);
    }
    for (const int n : {primeira, std::max(primeira + 1, total / 2 + 1)}) {
        SCOPED_TRACE("commit " + std::to_string(n) + " of " + std::to_string(total));
        ASSERT_TRUE(interrompe(n));
        const int metade = Conta(trabalho, QStringLiteral("Produtos"));
        std::printf("case: row 12 with the delete option, interrupted at its commit %d of %d: %d of %d products\n", n,
                    total, metade, todos);
        EXPECT_LT(metade, todos);

        const Fotografia antes = Fotografa(trabalho, false);
        const Execucao recusada = Executa(trabalho, {&clientes}, false);
        EXPECT_FALSE(recusada.erro) << Texto(recusada.mensagens).toStdString();
        EXPECT_EQ(Compara(antes, Fotografa(trabalho, false)), "");
        const std::vector<const LinhaLista *> nomeadas = Nomeadas(Fim(recusada));
        EXPECT_TRUE(!nomeadas.empty() && nomeadas.front() == &produtos) << Fim(recusada).toStdString();
        EXPECT_TRUE(Fim(recusada).contains(QStringLiteral("Linha não convertida:\n  ") + Nome(clientes)
                                           + QStringLiteral("\nA conversão de outra linha foi interrompida")))
            << Fim(recusada).toStdString();

        Segue(trabalho, Fim(recusada), Seguimentos[0], &produtos);
        const Execucao resto = Executa(trabalho, Historico, false);
        EXPECT_FALSE(resto.erro) << Texto(resto.mensagens).toStdString();
        EXPECT_EQ(Conta(trabalho, QStringLiteral("Produtos")), todos);
        EXPECT_EQ(Compara(limpa, Fotografa(trabalho, false)), "");
        if (HasFailure())
            return;
    }
}

// Rows 15 to 20 converted, row 21 not yet; row 15 run again with the delete
// option and interrupted at its third commit (its delete asked nothing of
// row 21, which had converted nothing). Row 21 then converts nothing, where
// it would have found none of the documents its allocations link, and names
// row 15 first; followed as the messages say, then the rest of the list: the
// clean run.
TEST(LinhaPorConcluir, AtribuicoesEsperamPelosDocumentos)
{
    GruposPequenos grupos;
    const Empresa &empresa = Empresa::Uma();
    const QString trabalho = empresa.Pasta(QStringLiteral("atribuicoes-esperam"));
    const LinhaLista &clientes = LinhaHistorico(u"MovCliente");
    const LinhaLista &atribuicoes = LinhaHistorico(u"MovCliente_Atribui");
    CopiaPasta(empresa.Mestres(), trabalho);
    std::vector<const LinhaLista *> ate20, resto;
    for (const LinhaLista &l : Historico)
        (&l < &atribuicoes ? ate20 : resto).push_back(&l);
    ASSERT_FALSE(Executa(trabalho, ate20, false).erro);
    const QStringList convertidos = RegistosDaLinha(trabalho, clientes.destino);
    ASSERT_TRUE(Interrompe(trabalho, clientes, 3));
    ASSERT_NE(RegistosDaLinha(trabalho, clientes.destino), convertidos) << "its delete committed";

    const Fotografia antes = Fotografa(trabalho, false);
    const Execucao recusada = Executa(trabalho, {&atribuicoes}, false);
    EXPECT_FALSE(recusada.erro) << Texto(recusada.mensagens).toStdString();
    EXPECT_EQ(Compara(antes, Fotografa(trabalho, false)), "");
    EXPECT_EQ(Conta(trabalho, QStringLiteral("Atribui")), 0);
    const std::vector<const LinhaLista *> nomeadas = Nomeadas(Fim(recusada));
    EXPECT_TRUE(!nomeadas.empty() && nomeadas.front() == &clientes) << Fim(recusada).toStdString();
    EXPECT_TRUE(Fim(recusada).contains(QStringLiteral("Linha não convertida:\n  ") + Nome(atribuicoes)))
        << Fim(recusada).toStdString();

    Segue(trabalho, Fim(recusada), Seguimentos[0], &clientes);
    const Execucao depois = Executa(trabalho, resto, false);
    EXPECT_FALSE(depois.erro) << Texto(depois.mensagens).toStdString();
    EXPECT_EQ(Compara(empresa.Limpa(false), Fotografa(trabalho, false)), "");
}

// One other creditor missing from the target: row 17 stops at its first
// document, as its rule says, and has finished. Run again with the delete
// option (its allocations by row 23 go with its documents), it stops there
// again, finished: its closing message says where and why, and asks for row
// 23, which then converts the allocations as the run that stopped there first.
TEST(LinhaPorConcluir, CredorEmFaltaTerminaALinha)
{
    const Empresa &empresa = Empresa::Uma();
    const QString primeira = empresa.Pasta(QStringLiteral("credor-em-falta"));
    const QString trabalho = empresa.Pasta(QStringLiteral("credor-em-falta-de-novo"));
    const LinhaLista &credores = LinhaHistorico(u"MovFornece_OC");
    const LinhaLista &atribuicoes = LinhaHistorico(u"MovForneceOC_Atribui");
    CopiaPasta(empresa.Mestres(), primeira);
    {
        Ligacao destino;
        destino.Abre(QStringLiteral("sqlite:") + primeira, Base, QStringLiteral("sa"), QString(), 30, 15);
        Registos q;
        q.Abre(destino, QStringLiteral("select max(Codigo) from Fornece where Codigo like '%OC%'"));
        const QString credor = q.Valor(0).toString();
        q.Fecha();
        ASSERT_FALSE(credor.isEmpty());
        destino.Executa(QStringLiteral("delete from Fornece where Codigo = ?"), {credor});
        destino.ConfirmaGrupo();
    }
    const QString parou = QStringLiteral("A conversão de \"") + Nome(credores) + QStringLiteral("\" parou antes do fim: o credor ");
    const Execucao historico = Executa(primeira, Historico, false);
    ASSERT_FALSE(historico.erro) << Texto(historico.mensagens).toStdString();
    ASSERT_TRUE(Fim(historico).contains(parou)) << Fim(historico).toStdString();
    const int convertidas = Conta(primeira, QStringLiteral("Atribui where CliFor = 'F' and Terceiro like '%OC%'"));
    ASSERT_GT(convertidas, 0);

    CopiaPasta(primeira, trabalho);
    const Execucao deNovo = Executa(trabalho, {&credores}, true);
    EXPECT_FALSE(deNovo.erro) << Texto(deNovo.mensagens).toStdString();
    EXPECT_TRUE(Fim(deNovo).contains(parou)) << Fim(deNovo).toStdString();
    EXPECT_TRUE(Fim(deNovo).contains(QStringLiteral("; depois converta esta linha de novo."))) << Fim(deNovo).toStdString();
    EXPECT_FALSE(Fim(deNovo).contains(QStringLiteral("interrompida"))) << Fim(deNovo).toStdString();
    const std::vector<const LinhaLista *> nomeadas = Nomeadas(Fim(deNovo));
    EXPECT_TRUE(!nomeadas.empty() && nomeadas.front() == &atribuicoes) << Fim(deNovo).toStdString();

    const Execucao asAtribuicoes = Executa(trabalho, {&atribuicoes}, false);
    EXPECT_FALSE(asAtribuicoes.erro) << Texto(asAtribuicoes.mensagens).toStdString();
    EXPECT_EQ(Conta(trabalho, QStringLiteral("Atribui where CliFor = 'F' and Terceiro like '%OC%'")), convertidas);
    EXPECT_EQ(Compara(Fotografa(primeira, false), Fotografa(trabalho, false)), "");
}

// After rows 15 to 31, a row run again with the delete option and interrupted
// just after its delete committed; then the files copied again ("Passo 2").
// The next run's closing message names first what can run first (the rows
// above the interrupted one that hold data of the earlier copy, in list
// order, and it), and so does every later one: followed as they say, the
// clean run.
class NovaCopiaAposInterrupcao : public ::testing::TestWithParam<const char16_t *> {};

TEST_P(NovaCopiaAposInterrupcao, SegueAPrimeiraMensagem)
{
    const Empresa &empresa = Empresa::Uma();
    const LinhaLista &linha = LinhaHistorico(GetParam());
    const QString trabalho = empresa.Pasta(QStringLiteral("nova-copia-interrompida-%1").arg(Numero(linha)));
    const QStringList limpos = RegistosDaLinha(empresa.PastaLimpa(), linha.destino);
    int n = 1;
    {
        GruposPequenos grupos;
        for (;; ++n) {
            ASSERT_LT(n, 20);
            CopiaPasta(empresa.PastaLimpa(), trabalho);
            ASSERT_TRUE(Interrompe(trabalho, linha, n));
            if (RegistosDaLinha(trabalho, linha.destino) != limpos)
                break;
        }
    }
    std::printf("case: after rows 15 to 31, row %d with the delete option, interrupted at its commit %d (its delete "
                "committed), then the files copied again\n",
                Numero(linha), n);
    empresa.Copia(trabalho);

    const Execucao outra = Executa(trabalho, {u"ZdCx02"}, false);
    EXPECT_FALSE(outra.erro) << Texto(outra.mensagens).toStdString();
    SegueOPrimeiro(trabalho, Fim(outra));
    EXPECT_EQ(Compara(empresa.Limpa(false), Fotografa(trabalho, false)), "");
    EXPECT_EQ(ComparaComALimpaAposPrecos(trabalho), "");
}

INSTANTIATE_TEST_SUITE_P(Linhas, NovaCopiaAposInterrupcao, ::testing::Values(u"MovProduto", u"MovFornece"),
                         [](const auto &i) { return std::string(i.index == 0 ? "Linha20" : "Linha16"); });

} // namespace
