// What a delete of Passo 3 undoes of the work of the commands outside it:
// named (the closing message's part, the tab's notice) once the delete has
// committed, when the command had done something the delete removed, and no
// longer once that command has run to its end again.
#include "allocations/ComandosAtribuicoes.h"
#include "db/Ligacao.h"
#include "exactlyonce/EliminaConvertidos.h"
#include "exactlyonce/LinhasPorConcluir.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "exactlyonce/TabelasPrograma.h"
#include "exactlyonce/TrabalhosForaConversao.h"
#include "postconversion/ComandosPosConversao.h"
#include "support/ServidorTeste.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using Separador = JanelaConversor::Separador;

class TrabalhosForaTeste;

struct Caso {
    const char *nome;
    std::function<void(TrabalhosForaTeste &)> comando; // before the delete and, once more, after it
    const char *seccao;                                 // whose delete runs
    Separador separador;
    QString nomeado; // in the closing message, below its heading; empty: nothing
    QString aviso;   // on the tab
    // Row 15's documents have no product line of their own; row 25 posted a
    // client's line that none of them took.
    bool sobrante = false;
};

std::ostream &operator<<(std::ostream &os, const Caso &c) { return os << c.nome; }

// Client C1's invoice of 80, settled in the source with no allocation, and an
// open invoice of 80 with an open receipt of 30 (row 15, "MOVCLIENTE"), with a
// line of a product (or that line posted by row 25); client C2's opening
// document of 50, settled likewise (row 26, "ZDCL02").
class TrabalhosForaTeste : public ServidorTeste, public ::testing::WithParamInterface<Caso> {
public:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        for (const char *t : {"ZDCL03", "ZDCL02", "ZDPR03"}) {
            CriaTabelaStaging(QString::fromLatin1(t) + QStringLiteral("\n  NumRegisto identity\n  Convertido varchar(1)\n"));
            for (int i = 0; i < 3; ++i)
                Insere(staging, QString::fromLatin1(t), {QStringLiteral("Convertido")}, {QStringLiteral("N")});
        }
        for (const char *t : {"FAC", "REC", "SIC"})
            Insere(destino, QStringLiteral("TabTipoMov"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
                   {QString::fromLatin1(t), QString::fromLatin1(t)});
        Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
               {QStringLiteral("P1"), QStringLiteral("P1")});
        destino.Executa(QStringLiteral("update ParamGeral set FormulaPrecoMedioCusto=1"));
        PreparaRegistosConvertidos(destino);
        ConverteClientes();
        if (GetParam().sobrante)
            ConverteSobrante();
        SeccaoConversao s(destino, staging, QStringLiteral("ZDCL02"));
        Converte(QStringLiteral("ZDCL02"), 1, {{QStringLiteral("MovCliente"), Documento("C2", "SIC", "00000001", "D+", 50, 0)}});
        destino.ConfirmaGrupo();
        staging.ConfirmaGrupo();
    }

    // Row 15's documents, as a conversion writes them.
    void ConverteClientes()
    {
        SeccaoConversao s(destino, staging, QStringLiteral("MOVCLIENTE"));
        std::vector<std::pair<QString, int64_t>> factura{
            {QStringLiteral("MovCliente"), Documento("C1", "FAC", "00000001", "D+", 80, 0)}};
        if (!GetParam().sobrante)
            factura.push_back({QStringLiteral("MovProduto"), Linha("FC")});
        Converte(QStringLiteral("ZDCL03"), 1, factura);
        Converte(QStringLiteral("ZDCL03"), 2, {{QStringLiteral("MovCliente"), Documento("C1", "FAC", "00000002", "D+", 80, 80)}});
        Converte(QStringLiteral("ZDCL03"), 3, {{QStringLiteral("MovCliente"), Documento("C1", "REC", "00000001", "C+", 30, 30)}});
        SeccaoConcluida();
    }

    // Row 25's line of the client that no document took, over the staging row it was asked again.
    void ConverteSobrante()
    {
        SeccaoConversao s(destino, staging, QStringLiteral("MOVPRODUTO_INCONSISTENCIA"));
        Converte(QStringLiteral("ZDPR03"), 1, {{QStringLiteral("MovProduto"), Linha("ST")}});
        LinhaPercorrida(QStringLiteral("ZDPR03"), 1);
        SeccaoConcluida();
    }

    int64_t Documento(const char *cliente, const char *tipo, const char *numero, const char *afecta, int total, int saldo)
    {
        return destino
            .InsereDevolveIdentidade(QStringLiteral("insert into MovCliente (Codigo, Descricao, Tipo, Ano, Data, Numero, "
                                                    "Afecta, TotalDoc, SaldoDoc, Vendedor) values (?, ?, ?, '2014', "
                                                    "'2014-02-01', ?, ?, ?, ?, '')"),
                                     {QString::fromLatin1(cliente), QString::fromLatin1(cliente), QString::fromLatin1(tipo),
                                      QString::fromLatin1(numero), QString::fromLatin1(afecta), total, saldo})
            .toLongLong();
    }
    int64_t Linha(const char *aplic)
    {
        return destino
            .InsereDevolveIdentidade(QStringLiteral("insert into MovProduto (Codigo, Descricao, Tipo, Numero, Data, Aplic, "
                                                    "CliFor, AfectaStk, QuantNormal, Preco, ValorIliq, TotalDesconto, "
                                                    "ValDespesa, UPCompra, UPCusto, PMCusto, Vendedor, Unidade) values "
                                                    "('P1', 'P1', 'FAC', '00000001', '2014-02-01', ?, 'C', 'S+', 1, "
                                                    "10, 10, 0, 0, 0, 0, 0, '', 'Uni')"),
                                     {QString::fromLatin1(aplic)})
            .toLongLong();
    }
    void Converte(const QString &tabelaStaging, int n, const std::vector<std::pair<QString, int64_t>> &linhas)
    {
        UnidadeConversao unidade(destino, &staging);
        OrigemConversao origem(tabelaStaging, n);
        for (const auto &[tabela, numero] : linhas)
            RegistaDestino(tabela, numero);
        MarcaConvertido(staging, tabelaStaging, n);
        unidade.Confirma();
    }

    // "Passo 6" for the clients: the check, then the reset of every row or of one.
    void RepoeSaldos(int linha = -1)
    {
        VerificaAtribuicoesClientes();
        auto &lista = janela.atribuicoes[0];
        lista.todos = linha < 0;
        lista.seleccionada = linha;
        ActualizaSaldoDocClientes();
    }
    void AtribuiC1()
    {
        janela.codigoAtribuicao[0] = QStringLiteral("C1");
        AtribuiPorAntiguidadeClientes();
    }
};

TEST_P(TrabalhosForaTeste, NomeadoAteSerFeitoDeNovo)
{
    const Caso &c = GetParam();
    if (c.comando)
        c.comando(*this);
    // Each ran to its end: its closing message, or none.
    const QStringList fins{QStringLiteral("Verificação terminada."), QStringLiteral("Fim de Reordenação de Guias de Remessa"),
                           QStringLiteral("Processo Concluído")};
    for (const QString &m : janela.TextosMensagens())
        ASSERT_TRUE(fins.contains(m)) << m.toStdString();
    destino.ConfirmaGrupo();

    EliminaConvertidos(destino, staging, QString::fromLatin1(c.seccao));
    const std::vector<TrabalhoPorRefazer> trabalhos = LeTrabalhosPorRefazer(destino);
    const QString cabecalho =
        QStringLiteral("Uma eliminação de registos convertidos desfez trabalho feito fora do Passo 3. Execute de novo, até ao fim:\n  ");
    EXPECT_EQ(TextoTrabalhosPorRefazer(trabalhos).toStdString(),
              c.nomeado.isEmpty() ? std::string() : (cabecalho + c.nomeado).toStdString());
    MostraTrabalhosPorRefazer(trabalhos);
    EXPECT_EQ(janela.AvisoSeparador(c.separador).toStdString(), c.aviso.toStdString());
    if (c.nomeado.isEmpty())
        return;
    EXPECT_EQ(janela.LinhasRelatorio().filter(QStringLiteral("Executar de Novo-> ")).size(), 0);
    RelataTrabalhosPorRefazer(trabalhos);
    EXPECT_EQ(janela.LinhasRelatorio().filter(QStringLiteral("Executar de Novo-> ")).size(), 1)
        << janela.LinhasRelatorio().join(QLatin1Char('\n')).toStdString();

    // Still named after the row converts again; no longer once the command ran.
    // (The row deleted and not converted holds every command until it ends.)
    if (QString::fromLatin1(c.seccao) == QLatin1String("MOVCLIENTE"))
        ConverteClientes();
    else
        RegistaFimLinha(destino, QString::fromLatin1(c.seccao));
    if (c.sobrante)
        ConverteSobrante();
    EXPECT_EQ(LeTrabalhosPorRefazer(destino).size(), trabalhos.size());
    c.comando(*this);
    EXPECT_TRUE(LeTrabalhosPorRefazer(destino).empty());
    EXPECT_EQ(janela.AvisoSeparador(c.separador).toStdString(), "");
}

const QString DesfezPasso5 =
    QStringLiteral("Uma eliminação de registos convertidos no Passo 3 desfez o que fizeram; execute de novo, até ao fim: ");

INSTANTIATE_TEST_SUITE_P(
    Comandos, TrabalhosForaTeste,
    ::testing::Values(
        Caso{"nada feito", nullptr, "MOVCLIENTE", Separador::Passo5, {}, {}},
        Caso{"campos vazios", [](TrabalhosForaTeste &) { PreencheCamposVazios(); }, "MOVCLIENTE", Separador::Passo5,
             QStringLiteral("Passo 5: 1ª Execução"), DesfezPasso5 + QStringLiteral("1ª Execução.")},
        Caso{"precos medios", [](TrabalhosForaTeste &) { RecalculaPMCProdutos(); }, "MOVCLIENTE", Separador::Passo5,
             QStringLiteral("Passo 5: 2ª Execução"), DesfezPasso5 + QStringLiteral("2ª Execução.")},
        Caso{"precos de custo", [](TrabalhosForaTeste &) { RecalculaPrecosCusto(); }, "MOVCLIENTE", Separador::Passo5,
             QStringLiteral("Passo 5: 3ª Execução"), DesfezPasso5 + QStringLiteral("3ª Execução.")},
        // The delete takes back only the line row 25 posted: the prices and
        // the costs were worked out over it.
        Caso{"precos medios de linha sobrante", [](TrabalhosForaTeste &) { RecalculaPMCProdutos(); }, "MOVCLIENTE",
             Separador::Passo5, QStringLiteral("Passo 5: 2ª Execução"), DesfezPasso5 + QStringLiteral("2ª Execução."), true},
        Caso{"precos de custo de linha sobrante", [](TrabalhosForaTeste &) { RecalculaPrecosCusto(); }, "MOVCLIENTE",
             Separador::Passo5, QStringLiteral("Passo 5: 3ª Execução"), DesfezPasso5 + QStringLiteral("3ª Execução."), true},
        // The delivery notes' numbers are in none of the rows the delete takes.
        Caso{"guias de remessa", [](TrabalhosForaTeste &) { ReordenaGuiasRemessa(); }, "MOVCLIENTE", Separador::Passo5,
             {}, {}},
        Caso{"saldos repostos", [](TrabalhosForaTeste &t) { t.RepoeSaldos(); }, "MOVCLIENTE", Separador::Passo6,
             QStringLiteral("Passo 6: Clientes, Actualizar Saldo Doc. (Z)"),
             QStringLiteral("Uma eliminação de registos convertidos no Passo 3 desfez saldos actualizados aqui; verifique "
                            "e execute de novo: Clientes, Actualizar Saldo Doc. (Z).")},
        Caso{"saldos repostos das aberturas", [](TrabalhosForaTeste &t) { t.RepoeSaldos(); }, "ZDCL02", Separador::Passo6,
             QStringLiteral("Passo 6: Clientes, Actualizar Saldo Doc. (Z)"),
             QStringLiteral("Uma eliminação de registos convertidos no Passo 3 desfez saldos actualizados aqui; verifique "
                            "e execute de novo: Clientes, Actualizar Saldo Doc. (Z).")},
        // Only the opening document reset: the delete of row 15 leaves it.
        Caso{"saldo de outra linha reposto", [](TrabalhosForaTeste &t) { t.RepoeSaldos(1); }, "MOVCLIENTE",
             Separador::Passo6, {}, {}},
        Caso{"atribuicoes do separador", [](TrabalhosForaTeste &t) { t.AtribuiC1(); }, "MOVCLIENTE",
             Separador::AtribuicoesClientes, QStringLiteral("Atribuições Indirectas (Clientes): C1"),
             QStringLiteral("Uma eliminação de registos convertidos no Passo 3 desfez atribuições feitas aqui; "
                            "execute-as de novo para: C1.")},
        Caso{"atribuicoes do separador e outra linha", [](TrabalhosForaTeste &t) { t.AtribuiC1(); }, "ZDCL02",
             Separador::AtribuicoesClientes, {}, {}}),
    [](const auto &i) {
        std::string n = i.param.nome;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

} // namespace
