/*
 * Runs RecalculaPMCProdutos, the command that rewrites each product's PrecoMedioCusto and the
 * PMCusto of its MovProduto lines, and CalculaPMC, which returns one product's average cost,
 * against lines built here. Most tests load the same five-line example of entries and exits and
 * read back the stored figures as money text. The FormulaPrecoMedioCusto parameter picks the
 * averaging rule. The tests also check the progress window: its labels, bar maximum, messages and
 * wait cursor. Each test sets the parameter before running the command, because the command reads
 * it during the run.
 */
#include "PosConversaoTeste.h"

#include "common/LigacaoGeral.h"
#include "postconversion/CalculaPMC.h"
#include "postconversion/ComandosPosConversao.h"

namespace {

// Fixture with helpers that add a product's lines and read back line and product averages. Lines
// are identified by the NumRegisto that Adiciona returns.
class RecalculaPMCProdutosTeste : public PosConversaoTeste {
protected:
    // A product line: effect, quantity and gross value; the rest 0.
    int64_t Linha(const QString &codigo, const QString &data, const QString &efeito, double quant, double valor,
                  const QString &tipo = QStringLiteral("P01"), const QVariantMap &outras = {})
    {
        QVariantMap c{{QStringLiteral("Codigo"), codigo}, {QStringLiteral("Data"), data},
                      {QStringLiteral("AfectaStk"), efeito}, {QStringLiteral("Tipo"), tipo},
                      {QStringLiteral("QuantNormal"), quant}, {QStringLiteral("ValorIliq"), valor}};
        for (const char *coluna : {"TotalDesconto", "ValDespesa", "CalculoFacturaDesconto", "PMCusto", "Preco", "PrecoAplicado"})
            c.insert(QLatin1String(coluna), 0);
        // outras goes in last, so its keys replace the zeros set above, for example a Null PMCusto
        // or a Null QuantNormal.
        c.insert(outras);
        return Adiciona(QStringLiteral("MovProduto"), c);
    }
    // The five lines of the example, on five successive dates.
    std::vector<int64_t> Exemplo(const QString &codigo)
    {
        return {Linha(codigo, QStringLiteral("2014-01-01"), QStringLiteral("E+"), 10, 100),
                Linha(codigo, QStringLiteral("2014-01-02"), QStringLiteral("S+"), 15, 0),
                Linha(codigo, QStringLiteral("2014-01-03"), QStringLiteral("E+"), 4, 60),
                Linha(codigo, QStringLiteral("2014-01-04"), QStringLiteral("S+"), 2, 0),
                Linha(codigo, QStringLiteral("2014-01-05"), QStringLiteral("E+"), 6, 84)};
    }
    // Reads PMCusto for each line in the order given, so the result lines up with the vector
    // Exemplo returns.
    QStringList PMCusto(const std::vector<int64_t> &linhas)
    {
        QStringList r;
        for (int64_t n : linhas)
            r << Dinheiro(QStringLiteral("MovProduto"), QStringLiteral("PMCusto"), QStringLiteral("NumRegisto=%1").arg(n));
        return r;
    }
    QString PrecoMedio(const QString &codigo)
    {
        return Dinheiro(QStringLiteral("Produtos"), QStringLiteral("PrecoMedioCusto"), QStringLiteral("Codigo='%1'").arg(codigo));
    }
};

// One expected outcome of the example for one formula value: the product's final average and each
// line's PMCusto, all as money text.
struct CasoExemplo {
    const char *nome;
    QVariant formula;
    const char *precoMedio;
    QStringList pmcusto;
};

TEST_F(RecalculaPMCProdutosTeste, OExemploNasTresFormulas)
{
    const CasoExemplo casos[] = {
        {"formula 1", 1, "12.2", {"10", "10", "11.4286", "11.4286", "12.2"}},
        {"formula 0 works as 1", 0, "12.2", {"10", "10", "11.4286", "11.4286", "12.2"}},
        {"formula 2", 2, "38", {"10", "10", "0", "0", "28"}},
        {"formula 3", 3, "14", {"10", "10", "15", "15", "14"}},
    };
    int n = 0;
    for (const auto &c : casos) {
        // Nothing is deleted between cases, so each run recalculates the products of earlier cases
        // too. The codes differ per case so the lines read back are this case's only.
        const QString codigo = QStringLiteral("P%1").arg(++n);
        Produto(codigo, {{QStringLiteral("PrecoMedioCusto"), 0}});
        const std::vector<int64_t> linhas = Exemplo(codigo);
        // Another product with no line gets the average of none.
        Produto(QStringLiteral("V%1").arg(n), {{QStringLiteral("PrecoMedioCusto"), 7}});
        Parametro(QStringLiteral("FormulaPrecoMedioCusto"), c.formula);
        // Cleared so the label history checked below covers this run alone.
        janela.estadosFinais.clear();

        RecalculaPMCProdutos();

        EXPECT_EQ(PrecoMedio(codigo), c.precoMedio) << c.nome;
        EXPECT_EQ(PMCusto(linhas), c.pmcusto) << c.nome;
        EXPECT_EQ(PrecoMedio(QStringLiteral("V%1").arg(n)), QStringLiteral("0")) << c.nome;
        EXPECT_TRUE(janela.mensagens.empty()) << c.nome;
        EXPECT_TRUE(janela.estadoFinalVisivel);
        EXPECT_EQ(janela.estadoFinal, QStringLiteral("Fim de Actualização do PMC")) << c.nome;
        // After case n there are 2n products (P1..Pn and V1..Vn), so the bar's maximum is the
        // product count plus one, for example 3 after the first case.
        EXPECT_EQ(janela.maximo, 2 * n + 1) << c.nome;
        EXPECT_EQ(janela.cursorEspera, 0);
    }
}

TEST_F(RecalculaPMCProdutosTeste, LegendasPorProdutoELinha)
{
    Produto(QStringLiteral("A1"), {{QStringLiteral("Descricao"), QStringLiteral("Parafuso")}});
    Linha(QStringLiteral("A1"), QStringLiteral("2014-03-01"), QStringLiteral("E+"), 1, 2);
    const struct {
        int formula;
        const char *legenda;
    } casos[] = {{1, "A1 // Parafuso -> Data: 2014-03-01 E+"},
                 {2, "A1 // Parafuso -> Data: 2014-03-01"},
                 {3, "A1 // Parafuso -> Data: 2014-03-01  ->  E+"}};
    // Each formula writes its own line label: formula 1 appends the effect after the date, formula
    // 2 writes the date alone, and formula 3 adds the effect after an arrow.
    for (const auto &c : casos) {
        Parametro(QStringLiteral("FormulaPrecoMedioCusto"), c.formula);
        janela.estadosFinais.clear();
        RecalculaPMCProdutos();
        // The label is cleared first: it speaks of this run only.
        EXPECT_EQ(janela.estadosFinais, QStringList({QString(), QStringLiteral("A1 // Parafuso"), QString::fromUtf8(c.legenda),
                                                     QStringLiteral("Fim de Actualização do PMC")}));
    }
}

TEST_F(RecalculaPMCProdutosTeste, RepreçaAcertosENaoMexeEmNulosNemNoutrosProdutos)
{
    // CasaDec 2 limits the repriced ValorIliq to two decimals, while prices keep four.
    Parametro(QStringLiteral("FormulaPrecoMedioCusto"), 2);
    Parametro(QStringLiteral("CasaDec"), 2);
    Produto(QStringLiteral("A"), {{QStringLiteral("PrecoMedioCusto"), QVariant()}});
    const int64_t e = Linha(QStringLiteral("A"), QStringLiteral("2014-01-01"), QStringLiteral("E+"), 3, 30.3702);
    const int64_t ac = Linha(QStringLiteral("A"), QStringLiteral("2014-01-02"), QStringLiteral("E+"), 3, 999, QStringLiteral("AC+"));
    const int64_t nulo = Linha(QStringLiteral("A"), QStringLiteral("2014-01-03"), QStringLiteral("NA"), 1, 5, QStringLiteral("P01"),
                               {{QStringLiteral("PMCusto"), QVariant()}});
    const int64_t saida = Linha(QStringLiteral("A"), QStringLiteral("2014-01-04"), QStringLiteral("S+"), 1, 5, QStringLiteral("AC+"));
    const int64_t minusculas = Linha(QStringLiteral("A"), QStringLiteral("2014-01-05"), QStringLiteral("E+"), 1, 50, QStringLiteral("ac+"));
    // A product whose NumRegisto is 0 is left as it is, but counts for the bar.
    destino.Executa(QStringLiteral("insert into Produtos (NumRegisto, Codigo, Descricao, PrecoMedioCusto) values (0, 'Z', 'Z', 99)"));
    const int64_t outra = Linha(QStringLiteral("Z"), QStringLiteral("2014-01-01"), QStringLiteral("E+"), 1, 10);
    destino.ConfirmaGrupo();

    RecalculaPMCProdutos();

    const QString mov = QStringLiteral("MovProduto");
    auto onde = [](int64_t n) { return QStringLiteral("NumRegisto=%1").arg(n); };
    // The entry gives 30.3702/3 = 10.1234. The E+ line of type AC+ gets that as its price and 3 ×
    // 10.1234 = 30.3702 → 30.37 as its value, in place of its own 999.
    EXPECT_EQ(Dinheiro(mov, QStringLiteral("Preco"), onde(ac)), QStringLiteral("10.1234"));
    EXPECT_EQ(Dinheiro(mov, QStringLiteral("PrecoAplicado"), onde(ac)), QStringLiteral("10.1234"));
    EXPECT_EQ(Dinheiro(mov, QStringLiteral("ValorIliq"), onde(ac)), QStringLiteral("30.37"));
    // An AC+ line whose effect is S+ is not repriced, and the lower-case "ac+" type is not matched
    // either: both keep their values.
    EXPECT_EQ(Dinheiro(mov, QStringLiteral("Preco"), onde(saida)), QStringLiteral("0"));
    EXPECT_EQ(Dinheiro(mov, QStringLiteral("ValorIliq"), onde(saida)), QStringLiteral("5"));
    EXPECT_EQ(Dinheiro(mov, QStringLiteral("ValorIliq"), onde(minusculas)), QStringLiteral("50"));
    // The NA line's Null PMCusto stays Null. Product A's Null PrecoMedioCusto is also left Null,
    // just below.
    EXPECT_EQ(PMCusto({e, ac, nulo, saida}), QStringList({"10.1234", "10.1234", "Null", "10.1234"}));
    EXPECT_EQ(PrecoMedio(QStringLiteral("A")), QStringLiteral("Null"));
    // Z, with NumRegisto 0, keeps 99, and its line keeps PMCusto 0. The bar's maximum of 3 still
    // counts both products plus one, while its value stops at 1.
    EXPECT_EQ(PrecoMedio(QStringLiteral("Z")), QStringLiteral("99"));
    EXPECT_EQ(PMCusto({outra}), QStringList({"0"}));
    EXPECT_EQ(janela.maximo, 3);
    EXPECT_EQ(janela.valor, 1);
}

TEST_F(RecalculaPMCProdutosTeste, FormulaForaDeZeroATresNadaAltera)
{
    Produto(QStringLiteral("A"), {{QStringLiteral("PrecoMedioCusto"), 5}});
    const std::vector<int64_t> linhas = Exemplo(QStringLiteral("A"));
    // 5 and −1 fall outside 0..3, and a Null value is refused too. Only a missing parameter row
    // counts as formula 1, as the next test shows.
    for (const QVariant &formula : {QVariant(5), QVariant(-1), QVariant()}) {
        Parametro(QStringLiteral("FormulaPrecoMedioCusto"), formula);
        janela.mensagens.clear();
        RecalculaPMCProdutos();
        ASSERT_EQ(janela.mensagens.size(), 1u) << formula.toString().toStdString();
        EXPECT_TRUE(janela.mensagens[0].texto.contains(QStringLiteral("FormulaPrecoMedioCusto")));
        EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Exclamacao);
        EXPECT_EQ(PrecoMedio(QStringLiteral("A")), QStringLiteral("5"));
        // The command stops before writing anything: lines keep their 0 and the product keeps 5.
        EXPECT_EQ(PMCusto(linhas), QStringList({"0", "0", "0", "0", "0"}));
        EXPECT_FALSE(janela.estadoFinalVisivel);
    }
}

TEST_F(RecalculaPMCProdutosTeste, SemLinhaDeParametrosVaiComoFormula1)
{
    // With no ParamGeral row the command runs without a message and gives formula 1's figures.
    destino.Executa(QStringLiteral("delete from ParamGeral"));
    destino.ConfirmaGrupo();
    Produto(QStringLiteral("A"));
    const std::vector<int64_t> linhas = Exemplo(QStringLiteral("A"));
    RecalculaPMCProdutos();
    EXPECT_TRUE(janela.mensagens.empty());
    EXPECT_EQ(PMCusto(linhas), QStringList({"10", "10", "11.4286", "11.4286", "12.2"}));
}

TEST_F(RecalculaPMCProdutosTeste, QuantidadeNulaTerminaNomeandoALinhaEGuardaOAnterior)
{
    Parametro(QStringLiteral("FormulaPrecoMedioCusto"), 2);
    Produto(QStringLiteral("A"), {{QStringLiteral("Descricao"), QStringLiteral("A")}});
    Produto(QStringLiteral("B"), {{QStringLiteral("Descricao"), QStringLiteral("B")}});
    const int64_t feita = Linha(QStringLiteral("A"), QStringLiteral("2014-01-01"), QStringLiteral("E+"), 2, 30);
    const int64_t antes = Linha(QStringLiteral("B"), QStringLiteral("2014-01-01"), QStringLiteral("E+"), 4, 40);
    const int64_t ma = Linha(QStringLiteral("B"), QStringLiteral("2014-01-02"), QStringLiteral("S+"), 1, 0, QStringLiteral("P01"),
                             {{QStringLiteral("QuantNormal"), QVariant()}});
    const int64_t depois = Linha(QStringLiteral("B"), QStringLiteral("2014-01-03"), QStringLiteral("E+"), 1, 10);

    RecalculaPMCProdutos();

    ASSERT_EQ(janela.mensagens.size(), 1u);
    const QString texto = janela.mensagens[0].texto;
    // Error 94 is raised at the line whose QuantNormal is Null. The message names the line's
    // NumRegisto and the column, with no icon.
    EXPECT_TRUE(texto.startsWith(QStringLiteral("94\nUtilização inválida de Nulo"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("NumRegisto %1").arg(ma))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("QuantNormal"))) << texto.toStdString();
    EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Nenhum);
    // A ran first and keeps 30/2 = 15. B's first line keeps 40/4 = 10. The Null line and the one
    // after it stay 0, since the run ended there, and the end label is never written.
    EXPECT_EQ(PMCusto({feita, antes, ma, depois}), QStringList({"15", "10", "0", "0"}));
    EXPECT_NE(janela.estadoFinal, QStringLiteral("Fim de Actualização do PMC"));
    EXPECT_EQ(janela.cursorEspera, 0);
}

TEST_F(RecalculaPMCProdutosTeste, ServidorEmBrancoNadaFaz)
{
    // A server name of blanks makes the command return before any message or end label.
    janela.servidor = QStringLiteral("  ");
    RecalculaPMCProdutos();
    EXPECT_TRUE(janela.mensagens.empty());
    EXPECT_FALSE(janela.estadoFinalVisivel);
}

// One CalculaPMC call: the formula, a pending movement's effect, price and quantity, and an
// optional date bound and line bound.
struct CasoCalculaPMC {
    const char *nome;
    int formula;
    const char *pendente;
    double preco, quantidade;
    const char *dataLimite;
    int numRegistoLimite; // 0 none, else the nth line
    const char *esperado;
};

TEST_F(RecalculaPMCProdutosTeste, CalculaPMCLeAsLinhasDoProduto)
{
    Produto(QStringLiteral("A"));
    const std::vector<int64_t> linhas = Exemplo(QStringLiteral("A"));
    Linha(QStringLiteral("B"), QStringLiteral("2014-01-01"), QStringLiteral("E+"), 1, 1000);
    const CasoCalculaPMC casos[] = {
        {"formula 1", 1, "", 0, 0, "", 0, "12.2"},
        {"formula 2", 2, "", 0, 0, "", 0, "38"},
        {"formula 3", 3, "", 0, 0, "", 0, "14"},
        {"formula 4", 4, "", 0, 0, "", 0, "0"},
        {"date bound", 1, "", 0, 0, "2014-01-03", 0, "11.4286"},
        {"date bound, formula 2", 2, "", 0, 0, "2014-01-03", 0, "-10"},
        {"date bound of blanks", 3, "", 0, 0, "   ", 0, "14"},
        {"record bound", 3, "", 0, 0, "", 3, "15"},
        {"both bounds", 2, "", 0, 0, "2014-01-04", 1, "10"},
        {"pending entry", 1, "E+", 12.2, 20, "", 0, "12.2"},
    };
    for (const auto &c : casos) {
        Parametro(QStringLiteral("FormulaPrecoMedioCusto"), c.formula);
        Ligacao *ligacao = &destino;
        // numRegistoLimite counts lines from 1 into the example, so 3 passes the NumRegisto of the
        // third line. 0 passes no bound.
        const int32_t limite = c.numRegistoLimite ? static_cast<int32_t>(linhas[static_cast<std::size_t>(c.numRegistoLimite - 1)]) : 0;
        const Montante pmc = CalculaPMC(QStringLiteral("A"), QString::fromLatin1(c.pendente), Montante::DeDouble(c.preco),
                                        Montante::DeDouble(c.quantidade), QString::fromLatin1(c.dataLimite), limite, ligacao,
                                        Montante());
        EXPECT_EQ(pmc.ParaTexto(), c.esperado) << c.nome;
        // When given an open connection, CalculaPMC leaves the caller's pointer on it.
        EXPECT_EQ(ligacao, &destino) << c.nome;
    }
}

TEST_F(RecalculaPMCProdutosTeste, CalculaPMCSemLigacaoUsaALigacaoGeralEContaSoOPendente)
{
    Produto(QStringLiteral("A"));
    Exemplo(QStringLiteral("A"));
    Parametro(QStringLiteral("FormulaPrecoMedioCusto"), 2);
    Ligacao fechada;
    // Both a null pointer and a Ligacao never opened end up pointing at LigacaoGeral, and the
    // stored lines are not counted. With nothing pending the average is 0, and a pending E+ of 3
    // at 7 gives 7.
    for (Ligacao *ligacao : {static_cast<Ligacao *>(nullptr), &fechada}) {
        EXPECT_EQ(CalculaPMC(QStringLiteral("A"), QString(), Montante(), Montante(), QString(), 0, ligacao, Montante()),
                  Montante());
        EXPECT_EQ(ligacao, &LigacaoGeral());
        EXPECT_EQ(CalculaPMC(QStringLiteral("A"), QStringLiteral("E+"), Montante(7), Montante(3), QString(), 0, ligacao,
                             Montante()),
                  Montante(7));
    }
}

} // namespace
