// A row run again with the delete option on the sample company (client,
// supplier and other-creditor documents, suppliers' openings), interrupted
// once its delete committed (and at later commits): the user then runs only
// what the closing messages name, as they name it, in the order they give,
// the other way round, or all at once, and again what each later message
// names, until nothing is asked. Whatever the way, the target ends as the
// clean run left it: documents, lines under their own documents,
// allocations, numbers, the products' prices.
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/ConversaoEmpresa.h"
#include "support/ModeloInstalado.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using namespace ConversaoEmpresa;

QString Nome(const LinhaLista &l)
{
    return QString::fromUtf16(l.texto).trimmed();
}

QString Nome(const char16_t *chave)
{
    return Nome(LinhaHistorico(chave));
}

QString Fim(const Execucao &e)
{
    return e.mensagens.isEmpty() ? QString() : e.mensagens.last();
}

QString Texto(const QStringList &l)
{
    return l.join(QLatin1Char('\n'));
}

// The rows of the history a closing message names for the user to run, in
// the order it names them: every row listed, but those named only as the
// rows whose documents took something ("... documentos de:").
std::vector<const char16_t *> Nomeadas(const QString &fim)
{
    std::vector<const char16_t *> r;
    bool informativa = false;
    for (const QString &linha : fim.split(QLatin1Char('\n'))) {
        if (!linha.startsWith(QLatin1String("  "))) {
            informativa = linha.endsWith(QLatin1String("documentos de:"));
            continue;
        }
        if (informativa)
            continue;
        for (const LinhaLista &l : Historico)
            if (Nome(l) == linha.trimmed() && std::find(r.begin(), r.end(), l.destino) == r.end())
                r.push_back(l.destino);
    }
    return r;
}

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
    const char16_t *chave;
    const char16_t *atribuicoes; // the allocation row whose allocations its delete removes, if any
    bool sobrantes;              // its delete gives leftover lines back to its documents
};

const LinhaEliminada Eliminadas[] = {
    {"row 15, client documents", u"MovCliente", u"MovCliente_Atribui", true},
    {"row 16, supplier documents", u"MovFornece", u"MovFornece_Atribui", true},
    {"row 17, other creditors' documents", u"MovFornece_OC", u"MovForneceOC_Atribui", false},
    {"row 27, suppliers' openings", u"ZdFr02", nullptr, false},
};

// What the report says at the end of a run after the interrupted delete,
// whole, newest on top: the interrupted row first, then the rows it asked for.
QStringList PedidosNoRelatorio(const LinhaEliminada &c, bool porConcluir)
{
    QStringList r;
    if (porConcluir)
        r << QStringLiteral("Converter de Novo-> ") + Nome(c.chave)
                 + QStringLiteral(": a sua conversão foi interrompida depois de eliminar os registos que tinha "
                                  "convertido; converta-a de novo, até ao fim, antes das outras linhas.");
    if (c.sobrantes)
        r << QStringLiteral("Converter de Novo-> ") + Nome(u"MovProduto_Inconsistencia")
                 + QStringLiteral(": as linhas que lançou voltaram aos documentos de ") + Nome(c.chave)
                 + QStringLiteral("; converta-a de novo para as que eles não tomarem.");
    if (c.atribuicoes)
        r << QStringLiteral("Converter de Novo-> ") + Nome(c.atribuicoes)
                 + QStringLiteral(": foram eliminadas atribuições que converteu com os documentos de ") + Nome(c.chave)
                 + QLatin1Char('.');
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

// A row's number in the table list.
int Numero(const char16_t *chave)
{
    return 15 + static_cast<int>(&LinhaHistorico(chave) - Historico);
}

// Runs what the closing message names, then what the last message of those
// runs names, until nothing is asked. A row that must wait for the
// interrupted one says so, first, and changes nothing.
void Segue(const QString &pasta, const QString &fim, const Seguimento &s, const char16_t *interrompida)
{
    QString ultimo = fim;
    std::vector<const char16_t *> pedidas = Nomeadas(ultimo);
    std::printf("    runs");
    for (int vez = 0; !pedidas.empty(); ++vez) {
        ASSERT_LT(vez, 4) << "still asked:\n" << ultimo.toStdString();
        if (s.inversa)
            std::reverse(pedidas.begin(), pedidas.end());
        std::printf(vez == 0 ? " " : "; then ");
        for (std::size_t i = 0; i < pedidas.size(); i += s.juntas ? pedidas.size() : 1) {
            std::vector<const LinhaLista *> estas;
            for (std::size_t j = i; j < (s.juntas ? pedidas.size() : i + 1); ++j) {
                estas.push_back(&LinhaHistorico(pedidas[j]));
                std::printf(j == 0 ? "%d" : s.juntas ? "+%d" : ", %d", Numero(pedidas[j]));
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
                const std::vector<const char16_t *> nomeadas = Nomeadas(ultimo);
                EXPECT_TRUE(!nomeadas.empty() && nomeadas.front() == interrompida) << ultimo.toStdString();
                EXPECT_TRUE(ultimo.contains(QStringLiteral("Converta primeiro, até ao fim, essa linha:\n  ")
                                            + Nome(interrompida) + QStringLiteral("\nDepois esta linha.")))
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
        const QStringList limpos = RegistosDaLinha(empresa.PastaLimpa(), c.chave);
        CopiaPasta(empresa.PastaLimpa(), trabalho);
        Ligacao::SimulaQueda(0);
        ASSERT_FALSE(Executa(trabalho, {c.chave}, true).erro);
        const int total = Ligacao::ConfirmacoesContadas();
        Ligacao::FimDaQueda();
        const std::vector<int> pontos = Pontos(total);
        for (std::size_t k = 0; k < pontos.size(); ++k) {
            if ((k + i) % Partes != static_cast<std::size_t>(GetParam()))
                continue;
            const int n = pontos[k];
            SCOPED_TRACE("commit " + std::to_string(n));
            CopiaPasta(empresa.PastaLimpa(), interrompida);
            Ligacao::SimulaQueda(n);
            const Execucao e = Executa(interrompida, {c.chave}, true);
            const bool caiu = Ligacao::Caiu();
            Ligacao::FimDaQueda();
            ASSERT_TRUE(caiu) << Texto(e.mensagens).toStdString();
            const QStringList registos = RegistosDaLinha(interrompida, c.chave);
            const bool eliminou = registos != limpos;
            // Converted again to its last row, only its end not committed.
            const bool inteira = registos.size() == limpos.size();
            std::printf("case: after rows 15 to 31, %s with the delete option, interrupted at its commit %d of %d%s\n",
                        c.nome, n, total, eliminou ? ", its delete committed" : "");

            // The next run, of a row that needs nothing of it, names the
            // interrupted row first, its report too, then the rows it asked for.
            const Execucao outra = Executa(interrompida, {u"ZdCx02"}, false);
            EXPECT_FALSE(outra.erro) << Texto(outra.mensagens).toStdString();
            const std::vector<const char16_t *> nomeadas = Nomeadas(Fim(outra));
            if (eliminou) {
                const bool primeira = !nomeadas.empty() && nomeadas.front() == c.chave;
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
                Segue(trabalho, Fim(outra), s, c.chave);
                EXPECT_EQ(Compara(empresa.Limpa(false), Fotografa(trabalho, false)), "");
                // The prices "Passo 5" works out from what the rows left, stock exits' included.
                EXPECT_EQ(ComparaComALimpaAposPrecos(trabalho), "");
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
        {Eliminadas[0].nome, {&LinhaHistorico(Eliminadas[0].chave)}, PedidosNoRelatorio(Eliminadas[0], false)},
        {Eliminadas[1].nome, {&LinhaHistorico(Eliminadas[1].chave)}, PedidosNoRelatorio(Eliminadas[1], false)},
        {Eliminadas[2].nome, {&LinhaHistorico(Eliminadas[2].chave)}, PedidosNoRelatorio(Eliminadas[2], false)},
        {"rows 15 and 16 in one run",
         {&LinhaHistorico(u"MovCliente"), &LinhaHistorico(u"MovFornece")},
         {pedido(u"MovProduto_Inconsistencia", QStringLiteral("as linhas que lançou voltaram aos documentos de ")
                                                   + Nome(u"MovCliente") + QStringLiteral(", ") + Nome(u"MovFornece")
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

} // namespace
