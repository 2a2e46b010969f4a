/*
 * Tests the average-cost (PMC) calculations. PMCDasLinhas gives a product's average from its cost
 * lines under a numbered formula, with an optional pending movement and an optional date bound.
 * FormulaDoValor reads the formula number from a setting value. CaminhoPMC walks a product's lines
 * one at a time, giving each line's average and a re-pricing for adjustment entries. Lines built
 * with L are numbered from a counter shared by all tests. Amounts are Montante values compared as
 * text.
 */
#include "postconversion/CaminhoPMC.h"
#include "postconversion/CustoMedio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

Montante M(const char *texto)
{
    // A text that fails to parse fails the test, and the default Montante lets the case carry on.
    const auto m = Montante::DeTexto(QString::fromLatin1(texto));
    EXPECT_TRUE(m.has_value()) << texto;
    return m.value_or(Montante());
}

// A line: effect, quantity, gross value (discount and expenses 0), date, type.
LinhaCusto L(const char *efeito, const char *quant, const char *valor, const char *data = "2014-01-01",
             const char *tipo = "P01")
{
    // Static, so every line built in the run gets a distinct NumRegisto; the error test relies on
    // this to identify the faulty line.
    static int64_t numero = 0;
    LinhaCusto l;
    l.numRegisto = ++numero;
    l.afectaStk = QString::fromLatin1(efeito);
    l.quantNormal = M(quant);
    l.valorIliq = M(valor);
    // These are set to zero, not left Null; tests reset an optional to make it Null.
    l.totalDesconto = Montante();
    l.valDespesa = Montante();
    l.calculoFacturaDesconto = Montante();
    l.pmCusto = Montante();
    l.data = QString::fromLatin1(data);
    l.tipo = QString::fromLatin1(tipo);
    return l;
}

// The example product: its three first lines, then two more.
std::vector<LinhaCusto> Exemplo(bool cinco)
{
    // Worked example for formula 1, three lines: entries 10 units for 100 and 4 units for 60 give
    // 160 / 14 = 11.4286. The five-line version adds 6 units for 84, giving 244 / 20 = 12.2.
    std::vector<LinhaCusto> r = {L("E+", "10", "100", "2014-01-01"), L("S+", "15", "0", "2014-01-02"),
                                 L("E+", "4", "60", "2014-01-03")};
    if (cinco) {
        r.push_back(L("S+", "2", "0", "2014-01-04"));
        r.push_back(L("E+", "6", "84", "2014-01-05"));
    }
    return r;
}

struct CasoFormula {
    const char *nome;
    int formula;
    bool cinco;
    const char *esperado;
};

TEST(CalculaPMC, OExemploNasTresFormulas)
{
    // Formula 2 tracks a running stock. After 10 units at 10, the exit of 15 leaves −5 units
    // valued −50, and 4 units for 60 give 10 / −1 = −10. In the five-line version, the exit of 2
    // leaves −3 units valued 30, and adding 84 gives 114 / 3 = 38.
    const CasoFormula casos[] = {
        {"formula 1, three lines: 160 / 14", 1, false, "11.4286"},
        {"formula 2, three lines: (-50 + 60) / -1", 2, false, "-10"},
        {"formula 3, three lines: the valuation stock restarts", 3, false, "15"},
        {"formula 1, five lines: 244 / 20", 1, true, "12.2"},
        {"formula 2, five lines: (30 + 84) / 3", 2, true, "38"},
        {"formula 3, five lines: 84 / 6", 3, true, "14"},
        {"formula 4 gives 0", 4, true, "0"},
        {"formula -1 gives 0", -1, true, "0"},
    };
    // A default-constructed MovimentoPendente adds no pending movement.
    for (const auto &c : casos)
        EXPECT_EQ(PMCDasLinhas(c.formula, Exemplo(c.cinco), MovimentoPendente()).ParaTexto(), c.esperado) << c.nome;
}

TEST(CalculaPMC, CadaQuocienteArredondadoPorSi)
{
    // 1/3 + 1/3 = 0.3333 + 0.3333, not 2/3 = 0.6667.
    LinhaCusto l = L("E+", "3", "1");
    l.valDespesa = M("1");
    EXPECT_EQ(PMCDasLinhas(1, {l}, MovimentoPendente()).ParaTexto(), QStringLiteral("0.6666"));
}

struct CasoLimite {
    const char *nome;
    int formula;
    std::vector<LinhaCusto> linhas;
    MovimentoPendente pendente;
    const char *dataLimite;
    const char *esperado;
};

TEST(CalculaPMC, CasosLimite)
{
    LinhaCusto semFactura = L("E+", "4", "100");
    // Resetting the optional makes the column Null.
    semFactura.calculoFacturaDesconto.reset();
    LinhaCusto comFactura = L("E+", "4", "100");
    comFactura.calculoFacturaDesconto = M("8");
    LinhaCusto semValor = L("E+", "5", "50");
    semValor.valorIliq.reset();
    LinhaCusto semQuant = L("S+", "3", "0");
    semQuant.quantNormal.reset();
    const MovimentoPendente nenhum;
    // Worked examples: the invoice-discount share 8 gives (100 − 8) / 4 = 23. The bound 2014-01-03
    // keeps the first three lines, so the bound is inclusive. The "Null quantity leaves the stock"
    // case goes 4 units for 40, then the Null exit, then 4 units for 80, giving 120 / 8 = 15.
    const CasoLimite casos[] = {
        {"no lines", 1, {}, nenhum, "", "0"},
        {"no lines, formula 2", 2, {}, nenhum, "", "0"},
        {"only exits, formula 1: divisor 0", 1, {L("S+", "5", "0"), L("S-", "1", "0")}, nenhum, "", "0"},
        {"only exits, formula 3", 3, {L("S+", "5", "0")}, nenhum, "", "0"},
        {"entry and its reversal: quantity 0", 1, {L("E+", "5", "50"), L("E-", "5", "50")}, nenhum, "", "0"},
        {"an effect in lower case is an entry for the sums", 1, {L("e+", "2", "30")}, nenhum, "", "15"},
        {"an effect in lower case is no entry for the walk", 2, {L("e+", "2", "30")}, nenhum, "", "0"},
        {"Null invoice-discount share counts 0", 1, {semFactura}, nenhum, "", "25"},
        {"invoice-discount share", 1, {comFactura}, nenhum, "", "23"},
        {"Null invoice-discount share counts 0, formula 2", 2, {semFactura}, nenhum, "", "25"},
        // A Null value of an entry counts as 0 instead of the previous entry's value.
        {"Null gross value counts 0", 2, {L("E+", "5", "100"), semValor}, nenhum, "", "10"},
        {"Null gross value counts 0, formula 3", 3, {L("E+", "5", "100"), semValor}, nenhum, "", "10"},
        {"Null quantity leaves the stock", 2, {L("E+", "4", "40"), semQuant, L("E+", "4", "80")}, nenhum, "", "15"},
        {"NA lines are walked past", 2, {L("NA", "9", "999"), L("E+", "2", "30")}, nenhum, "", "15"},
        {"date bound", 1, Exemplo(true), nenhum, "2014-01-03", "11.4286"},
        {"date bound of blanks is none", 1, Exemplo(true), nenhum, "   ", "12.2"},
        {"date bound before every line", 3, Exemplo(true), nenhum, "2013-12-31", "0"},
        {"reversal larger than the valuation stock, formula 3",
         3, {L("E+", "5", "50"), L("E-", "8", "80")}, nenhum, "", "0"},
        {"pending entry, formula 1", 1, {L("E+", "10", "100")}, {"E+", M("20"), M("10"), M("0")}, "", "15"},
        {"pending reversal, formula 1", 1, {L("E+", "10", "100")}, {"E-", M("5"), M("5"), M("0")}, "", "15"},
        {"pending in lower case is none", 1, {L("E+", "10", "100")}, {"e+", M("20"), M("10"), M("0")}, "", "10"},
        {"pending entry of quantity 0, formula 3: its value",
         3, {L("E+", "10", "100")}, {"E+", M("0"), M("0"), M("50")}, "", "15"},
        {"pending entry of quantity 0, formula 2: the average stays",
         2, {L("E+", "3", "10")}, {"E+", M("0"), M("0"), M("50")}, "", "3.3333"},
        {"pending entry of quantity 0, formula 1: nothing changes",
         1, {L("E+", "3", "10")}, {"E+", M("7"), M("0"), M("50")}, "", "3.3333"},
        {"pending entry with no line", 2, {}, {"E+", M("7"), M("2"), M("0")}, "", "7"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(PMCDasLinhas(c.formula, c.linhas, c.pendente, QString::fromLatin1(c.dataLimite)).ParaTexto(),
                  c.esperado)
            << c.nome;
}

struct CasoSetting {
    QVariant valor;
    int formula;
};

TEST(CalculaPMC, FormulaDaDefinicao)
{
    // A Null, 0, non-numeric text or a value beyond 16 bits gives formula 1. Text is read by its
    // leading number: " 3abc" gives 3. Halves go to the even neighbour: "2.5" gives 2 and "3.5"
    // gives 4.
    const CasoSetting casos[] = {
        {QVariant(), 1},         {QVariant(0), 1},     {QVariant(1), 1},
        {QVariant(2), 2},        {QVariant(3), 3},     {QVariant(5), 5},
        {QVariant(-1), -1},      {QVariant(QStringLiteral("2.5")), 2}, {QVariant(QStringLiteral("3.5")), 4},
        {QVariant(QStringLiteral(" 3abc")), 3},    {QVariant(QStringLiteral("abc")), 1},
        {QVariant(70000), 1}, // out of 16 bits: no setting
    };
    for (const auto &c : casos)
        EXPECT_EQ(FormulaDoValor(c.valor), c.formula) << c.valor.toString().toStdString();
}

// The recalculation's walk over one product: the average cost of each line.
std::vector<QString> Caminha(CaminhoPMC &c, std::vector<QString> *reprecos = nullptr)
{
    std::vector<QString> r;
    // Repreca is asked before Conclui on each line. Conclui gives the line's average and must move
    // the walk on, or the loop would never reach Fim.
    while (!c.Fim()) {
        if (const auto p = c.Repreca(); p && reprecos)
            reprecos->push_back(p->preco.ParaTexto() + QLatin1Char('/') + p->valorIliq.ParaTexto());
        r.push_back(c.Conclui().ParaTexto());
    }
    return r;
}

struct CasoCaminho {
    const char *nome;
    int formula;
    std::vector<QString> pmc;
    const char *precoProduto;
};

TEST(RecalculaPMC, OExemploDeCincoLinhas)
{
    const CasoCaminho casos[] = {
        {"formula 1", 1, {"10", "10", "11.4286", "11.4286", "12.2"}, "12.2"},
        // The stock gone negative gives 0 here, where the product's average divides by it.
        {"formula 2", 2, {"10", "10", "0", "0", "28"}, "38"},
        {"formula 3", 3, {"10", "10", "15", "15", "14"}, "14"},
    };
    for (const auto &c : casos) {
        // The second argument sets the decimals used to round re-priced values. PrecoMedioProduto
        // is read before the walk starts.
        CaminhoPMC caminho(c.formula, 2, Exemplo(true));
        EXPECT_EQ(caminho.PrecoMedioProduto().ParaTexto(), c.precoProduto) << c.nome;
        EXPECT_EQ(Caminha(caminho), c.pmc) << c.nome;
    }
}

struct CasoRepreco {
    const char *nome;
    int formula;
    std::vector<LinhaCusto> linhas;
    std::vector<QString> pmc;
    std::vector<QString> reprecos; // price/value of each re-priced line
};

TEST(RecalculaPMC, RepreçaAsEntradasDeAcerto)
{
    // Trace of the first case: 30.3702 / 3 = 10.1234. The AC+ line is re-priced at 10.1234, and
    // its value 3 × 10.1234 = 30.3702 is rounded to two decimals, giving 30.37.
    const CasoRepreco casos[] = {
        {"formula 2: at the running average, value rounded to the company's decimals", 2,
         {L("E+", "3", "30.3702"), L("E+", "3", "999", "2014-01-02", "AC+")},
         {"10.1234", "10.1234"}, {"10.1234/30.37"}},
        {"formula 3, a reversal", 3,
         {L("E+", "4", "40"), L("E-", "1", "999", "2014-01-02", "AC-")}, {"10", "10"}, {"10/10"}},
        {"an exit of type AC+ is not re-priced", 2,
         {L("E+", "4", "40"), L("S+", "1", "999", "2014-01-02", "AC+")}, {"10", "10"}, {}},
        {"nor a type in lower case", 2,
         {L("E+", "4", "40"), L("E+", "4", "999", "2014-01-02", "ac+")}, {"10", "129.875"}, {}},
        // Formula 1 re-prices at the average of its date, which counts the line at its old value.
        {"formula 1", 1,
         {L("E+", "4", "40"), L("E+", "4", "120", "2014-01-02", "AC+"), L("E+", "2", "30", "2014-01-03")},
         {"10", "20", "15"}, {"20/80"}},
        {"NA lines take the current average", 2,
         {L("NA", "1", "5"), L("E+", "4", "40"), L("NA", "1", "5", "2014-01-02")}, {"0", "10", "10"}, {}},
        {"two entries of one date both count, formula 1", 1,
         {L("E+", "4", "40"), L("E+", "4", "80")}, {"15", "15"}, {}},
    };
    for (const auto &c : casos) {
        CaminhoPMC caminho(c.formula, 2, c.linhas);
        std::vector<QString> reprecos;
        EXPECT_EQ(Caminha(caminho, &reprecos), c.pmc) << c.nome;
        EXPECT_EQ(reprecos, c.reprecos) << c.nome;
    }
}

TEST(RecalculaPMC, UmNuloOndeOCaminhoCalculaTerminaNomeandoALinha)
{
    struct Caso {
        const char *nome;
        int formula;
        const char *efeito;
        const char *tipo;
        int anulada; // 0 quantity, 1 gross value, 2 discount, 3 expenses
        const char *coluna;
    };
    const Caso casos[] = {
        {"quantity of an exit, formula 2", 2, "S+", "P01", 0, "QuantNormal"},
        {"gross value of an entry, formula 3", 3, "E+", "P01", 1, "ValorIliq"},
        {"discount of a reversal, formula 2", 2, "E-", "P01", 2, "TotalDesconto"},
        {"expenses of an entry, formula 3", 3, "E+", "P01", 3, "ValDespesa"},
        {"quantity of a line re-priced, formula 1", 1, "E+", "AC+", 0, "QuantNormal"},
    };
    for (const auto &c : casos) {
        LinhaCusto l = L(c.efeito, "2", "20", "2014-02-01", c.tipo);
        // Indexed by anulada, so each case can null one chosen column.
        std::optional<Montante> *campos[] = {&l.quantNormal, &l.valorIliq, &l.totalDesconto, &l.valDespesa};
        campos[c.anulada]->reset();
        CaminhoPMC caminho(c.formula, 2, {L("E+", "4", "40"), l});
        // The first line must pass; the error is expected only on the walk over the second line.
        caminho.Repreca();
        caminho.Conclui();
        try {
            caminho.Repreca();
            caminho.Conclui();
            ADD_FAILURE() << c.nome;
        } catch (const ErroLinhaCusto &e) {
            // The error must carry number 94, the faulty line's NumRegisto, and the name of the
            // Null column.
            EXPECT_EQ(e.Numero(), 94) << c.nome;
            EXPECT_EQ(e.NumRegisto(), l.numRegisto) << c.nome;
            EXPECT_EQ(e.Coluna(), QLatin1String(c.coluna)) << c.nome;
        }
    }
    // Where formula 1 only sums, a Null is skipped as the database's sum skips it.
    LinhaCusto l = L("E+", "2", "20", "2014-02-01");
    l.valorIliq.reset();
    CaminhoPMC caminho(1, 2, {L("E+", "4", "40"), l});
    // Trace: the Null value counts as nothing, so (40 + 0) / (4 + 2) = 6.6667.
    EXPECT_EQ(Caminha(caminho), (std::vector<QString>{"10", "6.6667"}));
}

// Formula 1 from sums kept as the walk goes gives what summing every line
// on or before the date at each entry gives, re-priced lines included.
TEST(RecalculaPMC, SomasAcumuladasIguaisAoCalculoDirecto)
{
    // A fixed seed makes the 300 random products the same on every run.
    std::mt19937 aleatorio(7);
    const char *efeitos[] = {"E+", "E+", "E-", "S+", "S-", "NA", "e+"};
    const char *tipos[] = {"P01", "AC+", "AC-", "P02"};
    const char *datas[] = {"2014-01-01", "2014-01-01", "2014-01-02", "2014-01-03", "2014-01-03", "2014-01-03", "2014-02-10"};
    for (int produto = 0; produto < 300; ++produto) {
        std::vector<LinhaCusto> linhas;
        const int n = static_cast<int>(aleatorio() % 30);
        // Lines without a date come first, as the database orders them; then blank dates.
        for (int i = 0; i < n; ++i) {
            LinhaCusto l;
            l.numRegisto = i + 1;
            l.afectaStk = QString::fromLatin1(efeitos[aleatorio() % 7]);
            l.tipo = QString::fromLatin1(tipos[aleatorio() % 4]);
            // Quantities range from −20000 to 179999 units, so negative quantities are exercised
            // too.
            l.quantNormal = Montante::DeUnidades(static_cast<int64_t>(aleatorio() % 200000) - 20000);
            l.valorIliq = Montante::DeUnidades(static_cast<int64_t>(aleatorio() % 5000000));
            l.totalDesconto = Montante::DeUnidades(static_cast<int64_t>(aleatorio() % 50000));
            l.valDespesa = Montante::DeUnidades(static_cast<int64_t>(aleatorio() % 30000));
            l.calculoFacturaDesconto = Montante::DeUnidades(static_cast<int64_t>(aleatorio() % 3));
            if (aleatorio() % 10 == 0)
                l.valDespesa.reset();
            l.data = QString::fromLatin1(datas[aleatorio() % 7]);
            linhas.push_back(l);
        }
        // Lines are sorted by date as the database compares text, then by NumRegisto, giving the
        // order the walk expects.
        std::sort(linhas.begin(), linhas.end(), [](const LinhaCusto &a, const LinhaCusto &b) {
            const int c = ComparaTextoBD(a.data.toString(), b.data.toString());
            return c != 0 ? c < 0 : a.numRegisto < b.numRegisto;
        });
        // A line without a date, then one of a blank date, where the database puts them.
        std::size_t k = 0;
        // Every third product has up to its first four lines with a Null date. Every second
        // product then has the next two lines with an empty date.
        for (; produto % 3 == 0 && k < 4 && k < linhas.size(); ++k)
            linhas[k].data = QVariant();
        for (std::size_t b = k + 2; produto % 2 == 0 && k < b && k < linhas.size(); ++k)
            linhas[k].data = QStringLiteral("");
        // Both walks use formula 1 with 0 to 3 decimals and the same lines, differing only in how
        // the sums are kept.
        CaminhoPMC acumuladas(1, static_cast<int32_t>(produto % 4), linhas, CaminhoPMC::Somas::Acumuladas);
        CaminhoPMC directas(1, static_cast<int32_t>(produto % 4), linhas, CaminhoPMC::Somas::Directas);
        std::vector<QString> rAcumuladas, rDirectas;
        // The per-line averages, the re-pricings and the product's average must all match between
        // the two ways of summing.
        EXPECT_EQ(Caminha(acumuladas, &rAcumuladas), Caminha(directas, &rDirectas)) << produto;
        EXPECT_EQ(rAcumuladas, rDirectas) << produto;
        EXPECT_EQ(acumuladas.PrecoMedioProduto(), directas.PrecoMedioProduto()) << produto;
    }
}

} // namespace
