/*
 * Runs RecalculaPrecosCusto, which sets each MovProduto line's UPCompra, UPCusto and PMCusto and
 * each product's UltPrecoCompra and UltPrecoCusto. Lines are built through one Mov helper and read
 * back as a single "purchase/cost/average" string per line or product. The command works in two
 * passes: pass 1 prices entries and the product records, and pass 2 carries those prices on to
 * exits. The tests check which effects each pass touches and how lines of quantity 0 or with Null
 * values end the work. They also check the progress window's labels, bar and messages.
 */
#include "PosConversaoTeste.h"

#include "postconversion/ComandosPosConversao.h"

namespace {

// Fixture whose helpers add one MovProduto line from a Linha and read back prices as slash-joined
// money text.
class RecalculaPrecosCustoTeste : public PosConversaoTeste {
protected:
    // A line as the tests write it. The three price columns default to 0, so a brace list of eight
    // values leaves them at 0.
    struct Linha {
        const char *codigo, *data, *efeito;
        double quant, preco, valor, desconto, despesa;
        QVariant pmCusto = 0, upCompra = 0, upCusto = 0;
    };
    int64_t Mov(const Linha &l)
    {
        return Adiciona(QStringLiteral("MovProduto"),
                        {{QStringLiteral("Codigo"), QString::fromLatin1(l.codigo)},
                         {QStringLiteral("Descricao"), QStringLiteral("Produto ") + QString::fromLatin1(l.codigo)},
                         {QStringLiteral("Data"), QString::fromLatin1(l.data)},
                         {QStringLiteral("Numero"), QStringLiteral("00000001")},
                         {QStringLiteral("AfectaStk"), QString::fromLatin1(l.efeito)},
                         {QStringLiteral("QuantNormal"), l.quant},
                         {QStringLiteral("Preco"), l.preco},
                         {QStringLiteral("ValorIliq"), l.valor},
                         {QStringLiteral("TotalDesconto"), l.desconto},
                         {QStringLiteral("ValDespesa"), l.despesa},
                         {QStringLiteral("PMCusto"), l.pmCusto},
                         {QStringLiteral("UPCompra"), l.upCompra},
                         {QStringLiteral("UPCusto"), l.upCusto}});
    }
    // UPCompra/UPCusto/PMCusto of a line.
    QString Precos(int64_t n)
    {
        const QString onde = QStringLiteral("NumRegisto=%1").arg(n);
        return Dinheiro(QStringLiteral("MovProduto"), QStringLiteral("UPCompra"), onde) + QLatin1Char('/')
               + Dinheiro(QStringLiteral("MovProduto"), QStringLiteral("UPCusto"), onde) + QLatin1Char('/')
               + Dinheiro(QStringLiteral("MovProduto"), QStringLiteral("PMCusto"), onde);
    }
    // UltPrecoCompra/UltPrecoCusto of a product.
    QString UltimosPrecos(const QString &codigo)
    {
        const QString onde = QStringLiteral("Codigo='%1'").arg(codigo);
        return Dinheiro(QStringLiteral("Produtos"), QStringLiteral("UltPrecoCompra"), onde) + QLatin1Char('/')
               + Dinheiro(QStringLiteral("Produtos"), QStringLiteral("UltPrecoCusto"), onde);
    }
};

struct Caso {
    const char *nome;
    // Fields are separated by single spaces in the order the loop below parses: p[0] effect, then
    // p[1]..p[6].
    std::vector<const char *> linhas; // one per line: effect, quantity, price, value, discount, expenses, PMCusto
    std::vector<const char *> esperado; // UPCompra/UPCusto/PMCusto of each line
    const char *produto;                // UltPrecoCompra/UltPrecoCusto
};

TEST_F(RecalculaPrecosCustoTeste, EntradasEPrecosLevadosAsSaidas)
{
    const Caso casos[] = {
        {"the example: unit cost (100 - 10 + 5) / 4", {"E+ 4 25 100 10 5 0"}, {"25/23.75/23.75"}, "25/23.75"},
        {"a positive average cost is kept", {"E+ 4 25 100 10 5 20"}, {"25/23.75/20"}, "25/23.75"},
        {"a negative average cost is replaced", {"E+ 4 25 100 10 5 -3"}, {"25/23.75/23.75"}, "25/23.75"},
        {"the product ends with its last entry's prices",
         {"E+ 4 25 100 10 5 0", "E+ 2 30 60 0 0 0"}, {"25/23.75/23.75", "30/30/30"}, "30/30"},
        {"an entry reversal gets its prices, leaves the product alone and is not carried",
         {"E+ 2 10 20 0 0 0", "E- 1 50 50 0 0 0", "S+ 1 0 0 0 0 7"}, {"10/10/10", "50/50/50", "10/10/10"}, "10/10"},
        {"exits before any entry get 0, exits after it its prices",
         {"S+ 1 0 0 0 0 9", "E+ 2 10 20 0 0 0", "S- 1 0 0 0 0 9", "S+ 1 0 0 0 0 9"},
         {"0/0/0", "10/10/10", "10/10/10", "10/10/10"}, "10/10"},
        {"exits between two entries take the earlier one's",
         {"E+ 2 10 20 0 0 0", "S+ 1 0 0 0 0 0", "E+ 2 20 40 0 0 0", "S+ 1 0 0 0 0 0"},
         {"10/10/10", "10/10/10", "20/20/20", "20/20/20"}, "20/20"},
        {"an entry without price is not priced, but carried as it stands",
         {"E+ 2 0 20 0 0 4", "S+ 1 0 0 0 0 0"}, {"0/0/4", "0/0/4"}, "0/0"},
        {"lines without stock effect are left alone", {"E+ 2 10 20 0 0 0", "NA 1 0 0 0 0 6"}, {"10/10/10", "0/0/6"}, "10/10"},
    };
    int n = 0;
    for (const auto &c : casos) {
        // The tables are emptied per case, so the product's last prices come from this case's
        // lines only.
        destino.Executa(QStringLiteral("delete from MovProduto"));
        destino.Executa(QStringLiteral("delete from Produtos"));
        destino.ConfirmaGrupo();
        const QString codigo = QStringLiteral("P%1").arg(++n);
        Produto(codigo, {{QStringLiteral("UltPrecoCompra"), 0}, {QStringLiteral("UltPrecoCusto"), 0}});
        std::vector<int64_t> linhas;
        int dia = 0;
        for (const char *l : c.linhas) {
            const QStringList p = QString::fromLatin1(l).split(QLatin1Char(' '));
            // Dates are 2014-01-01, 01-02 and so on, in the case's order, so the lines sort by
            // date as written.
            const QByteArray data = QStringLiteral("2014-01-%1").arg(++dia, 2, 10, QLatin1Char('0')).toLatin1();
            // The byte arrays hold the text that the const char* fields point to. They live until
            // the end of the statement, after Mov has copied it into QStrings.
            const QByteArray cod = codigo.toLatin1();
            const QByteArray efeito = p[0].toLatin1();
            linhas.push_back(Mov({cod.constData(), data.constData(), efeito.constData(), p[1].toDouble(), p[2].toDouble(),
                                  p[3].toDouble(), p[4].toDouble(), p[5].toDouble(), p[6].toDouble()}));
        }
        RecalculaPrecosCusto();
        for (std::size_t i = 0; i < linhas.size(); ++i)
            EXPECT_EQ(Precos(linhas[i]), QLatin1String(c.esperado[i])) << c.nome << " line " << i + 1;
        EXPECT_EQ(UltimosPrecos(codigo), QLatin1String(c.produto)) << c.nome;
        EXPECT_TRUE(janela.mensagens.empty()) << c.nome;
        EXPECT_EQ(janela.estadoFinal, QStringLiteral("FIM de Calculo de preços")) << c.nome;
    }
}

TEST_F(RecalculaPrecosCustoTeste, EntradaDeQuantidadeZeroFicaENomeiaSe)
{
    Produto(QStringLiteral("A"));
    // Quantity 0 cannot give a unit cost, so that entry is left at 0/0/0. The entries around it
    // are priced as usual, and the exit takes the last entry's 12.
    const int64_t antes = Mov({"A", "2014-01-01", "E+", 2, 10, 20, 0, 0});
    const int64_t zero = Mov({"A", "2014-01-02", "E+", 0, 15, 30, 0, 0});
    const int64_t depois = Mov({"A", "2014-01-03", "E+", 4, 12, 48, 0, 0});
    const int64_t saida = Mov({"A", "2014-01-04", "S+", 1, 0, 0, 0, 0});

    RecalculaPrecosCusto();

    EXPECT_TRUE(janela.mensagens.empty());
    EXPECT_EQ(Precos(antes), QStringLiteral("10/10/10"));
    EXPECT_EQ(Precos(zero), QStringLiteral("0/0/0"));
    EXPECT_EQ(Precos(depois), QStringLiteral("12/12/12"));
    EXPECT_EQ(Precos(saida), QStringLiteral("12/12/12"));
    EXPECT_EQ(UltimosPrecos(QStringLiteral("A")), QStringLiteral("12/12"));
    // The end label reports a count of such entries and the NumRegisto of each. The same line
    // appears in the step label history and in the report.
    EXPECT_TRUE(janela.estadoFinal.startsWith(QStringLiteral("FIM de Calculo de preços\r\n1 entrada com quantidade 0 sem preço de custo, não "
                                                               "actualizada (NumRegisto ")))
        << janela.estadoFinal.toStdString();
    EXPECT_TRUE(janela.estadoFinal.contains(QStringLiteral("(NumRegisto %1)").arg(zero)));
    EXPECT_TRUE(janela.estadosFinais.filter(QStringLiteral("Quantidade 0")).join(QString()).contains(QStringLiteral("NumRegisto %1").arg(zero)));
    EXPECT_TRUE(janela.relatorio.contains(QStringLiteral("NumRegisto %1").arg(zero)));
    // The line reaches the report's file too, under this command's heading.
    const QStringList ficheiro = LinhasFicheiroRelatorio();
    // The report file holds a heading for this step, then the one report line the window shows
    // first.
    ASSERT_EQ(ficheiro.size(), 2);
    EXPECT_TRUE(ficheiro[0].endsWith(QStringLiteral(" - Passo 5: 3ª Execução, Recalcular Preços de Custo nos Movimentos de Produtos ====")))
        << ficheiro[0].toStdString();
    EXPECT_EQ(ficheiro[1], janela.LinhasRelatorio().first());
}

TEST_F(RecalculaPrecosCustoTeste, LegendasEBarra)
{
    Produto(QStringLiteral("A"));
    Mov({"A", "2014-01-01", "E+", 2, 10, 20, 0, 0});
    Mov({"A", "2014-01-02", "S+", 1, 0, 0, 0, 0});
    RecalculaPrecosCusto();
    // estados keeps the window's main labels, and the first one names pass 1.
    EXPECT_EQ(janela.estados.value(0), QStringLiteral("Actualizando preços de Compra nas Fichas (Passo 1/2)"));
    // The label is cleared first: it speaks of this run only.
    EXPECT_EQ(janela.estadosFinais,
              QStringList({QString(), QStringLiteral("Actualizando preços de Compra e Preços de Custo nas Fichas de Produtos (Passo 1/2)"
                                          "      (1/2)\r\n2014-01-01   ->  A  Produto A"),
                           QStringLiteral("Act. Movimentos de Vendas com preços de Compra / Custo  (Passo 2/2)\r\nA // Produto A"),
                           QStringLiteral("FIM de Calculo de preços")}));
    EXPECT_TRUE(janela.estadoFinalVisivel);
    // The bar's maximum is the line count plus one: 3 for two lines here, and 1 with no lines at
    // all in the next test.
    EXPECT_EQ(janela.maximo, 3);
    EXPECT_EQ(janela.valor, 2);
    EXPECT_EQ(janela.cursorEspera, 0);
}

TEST_F(RecalculaPrecosCustoTeste, SemMovimentosSoAcaba)
{
    RecalculaPrecosCusto();
    EXPECT_EQ(janela.maximo, 1);
    EXPECT_EQ(janela.estadoFinal, QStringLiteral("FIM de Calculo de preços"));
    EXPECT_TRUE(janela.mensagens.empty());
}

TEST_F(RecalculaPrecosCustoTeste, NuloTerminaNomeandoALinhaEOFeitoFica)
{
    Produto(QStringLiteral("A"));
    const int64_t feita = Mov({"A", "2014-01-01", "E+", 2, 10, 20, 0, 0});
    // Added without Mov so that ValorIliq can be Null, which an entry's unit cost needs.
    const int64_t ma = Adiciona(QStringLiteral("MovProduto"),
                                {{QStringLiteral("Codigo"), QStringLiteral("A")}, {QStringLiteral("Data"), QStringLiteral("2014-01-02")},
                                 {QStringLiteral("AfectaStk"), QStringLiteral("E+")}, {QStringLiteral("QuantNormal"), 1},
                                 {QStringLiteral("Preco"), 5}, {QStringLiteral("ValorIliq"), QVariant()},
                                 {QStringLiteral("TotalDesconto"), 0}, {QStringLiteral("ValDespesa"), 0}});
    const int64_t saida = Mov({"A", "2014-01-03", "S+", 1, 0, 0, 0, 0});
    RecalculaPrecosCusto();
    ASSERT_EQ(janela.mensagens.size(), 1u);
    // Error 94 names the table, the line's NumRegisto and the Null column. The first entry's
    // prices stay written.
    EXPECT_EQ(janela.mensagens[0].texto, QStringLiteral("94\nUtilização inválida de Nulo\nLinha de MovProduto com NumRegisto %1 (ValorIliq)").arg(ma));
    EXPECT_EQ(Precos(feita), QStringLiteral("10/10/10"));
    EXPECT_EQ(Precos(saida), QStringLiteral("0/0/0")); // the second pass did not run
    EXPECT_NE(janela.estadoFinal, QStringLiteral("FIM de Calculo de preços"));
    EXPECT_EQ(janela.cursorEspera, 0);
}

} // namespace
