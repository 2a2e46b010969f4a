/*
 * Works out a product's average cost from its MovProduto lines in memory. PMCDasLinhas picks the
 * formula. Formula 1 sums the "E+" and "E-" lines with SomasFormula1 and hands the sums to
 * PMCFormula1. Formulas 2 and 3 are walks, in which PMCCaminho feeds each line with a counted
 * effect inside the date bound to a Media and then adds the pending movement. Every arithmetic
 * step goes through ContasCusto, so a step that fails leaves its target unchanged.
 */
#include "postconversion/CustoMedio.h"

#include "postconversion/ContasCusto.h"

#include <QRegularExpression>

#include <cmath>

using namespace ContasCusto;

namespace {

bool DentroDoLimite(const LinhaCusto &l, const QString &dataLimite)
{
    // A bound of blanks only admits every line. Otherwise a line with a Null date is left out, and
    // the rest are compared as text, which puts "yyyy-mm-dd" dates in date order.
    if (SemBrancosFinais(dataLimite).isEmpty())
        return true;
    return !l.data.isNull() && ComparaTextoBD(l.data.toString(), dataLimite) <= 0;
}

// The running values of formulas 2 and 3.
struct Media {
    Montante stockValorizado, stockReal, pmc, valorAnterior, valorMovimento;

    void Saida(const LinhaCusto &l, bool saida, bool formula3)
    {
        // realEsgotado is read before this line moves stockReal, so the formula 3 reset looks at
        // the stock before the exit. "S+" lowers the stocks and "S-" raises them. An exit never
        // changes pmc.
        const bool realEsgotado = stockReal <= Montante();
        if (l.quantNormal)
            Aplica(stockValorizado, saida ? Menos(stockValorizado, *l.quantNormal)
                                          : Mais(stockValorizado, *l.quantNormal));
        if (formula3) {
            if (realEsgotado)
                stockValorizado = Montante();
            if (l.quantNormal)
                Aplica(stockReal, saida ? Menos(stockReal, *l.quantNormal) : Mais(stockReal, *l.quantNormal));
        }
    }

    void Entrada(const LinhaCusto &l, bool entrada, bool formula3)
    {
        if (formula3) {
            if (stockReal <= Montante())
                stockValorizado = Montante();
            if (l.quantNormal)
                Aplica(stockReal, entrada ? Mais(stockReal, *l.quantNormal) : Menos(stockReal, *l.quantNormal));
        }
        // valorAnterior is the old average times the stock before this line. Example: with pmc 2
        // and stock 10, an entry of 5 worth 20 gives (20+20)/15, about 2.6667.
        Aplica(valorAnterior, Vezes(pmc, stockValorizado));
        if (l.quantNormal)
            Aplica(stockValorizado, entrada ? Mais(stockValorizado, *l.quantNormal)
                                            : Menos(stockValorizado, *l.quantNormal));
        // If the line value overflows, valorMovimento keeps the previous line's value. An "E-"
        // line counts negative.
        if (const auto v = ValorLinhaMotor(l))
            Aplica(valorMovimento, entrada ? std::optional<Montante>(*v) : Menos(Montante(), *v));
        if (formula3 && stockValorizado < Montante())
            stockValorizado = Montante();
        // pmc is zeroed before the division. A zero stock or a failed quotient therefore gives 0,
        // not the previous average.
        pmc = Montante();
        Aplica(pmc, Divide(Mais(valorAnterior, valorMovimento), stockValorizado));
    }

    void Linha(const LinhaCusto &l, bool formula3)
    {
        // Effects are compared exactly here, case included. An effect such as "e+" passes
        // PMCCaminho's filter but moves nothing.
        if (l.afectaStk == SMais)
            Saida(l, true, formula3);
        else if (l.afectaStk == SMenos)
            Saida(l, false, formula3);
        else if (l.afectaStk == EMais)
            Entrada(l, true, formula3);
        else if (l.afectaStk == EMenos)
            Entrada(l, false, formula3);
    }

    void Pendente(const MovimentoPendente &p, bool formula3)
    {
        const bool entrada = p.afectaStk == EMais;
        if (!entrada && p.afectaStk != EMenos)
            return;
        Aplica(valorAnterior, Vezes(pmc, stockValorizado));
        Aplica(stockValorizado, entrada ? Mais(stockValorizado, p.quantidade) : Menos(stockValorizado, p.quantidade));
        // Formula 3 takes the pending value as given when the quantity is 0. Otherwise the value
        // is quantity times price.
        const std::optional<Montante> v =
            formula3 && p.quantidade.EhZero() ? std::optional<Montante>(p.valor) : Vezes(p.quantidade, p.preco);
        if (v)
            Aplica(valorMovimento, entrada ? v : Menos(Montante(), *v));
        pmc = Montante();
        Aplica(pmc, Divide(Mais(valorAnterior, valorMovimento), stockValorizado));
    }
};

// The walk of formulas 2 and 3 over the lines the database would return:
// effect neither Null nor "NA", within the date bound.
Montante PMCCaminho(const std::vector<LinhaCusto> &linhas, const MovimentoPendente &pendente, bool formula3,
                    const QString &dataLimite = QString())
{
    Media m;
    for (const LinhaCusto &l : linhas)
        if (!l.afectaStk.isNull() && !EfeitoIgualBD(l.afectaStk, QStringLiteral("NA")) && DentroDoLimite(l, dataLimite))
            m.Linha(l, formula3);
    // The pending movement always comes after every stored line, whatever its date.
    m.Pendente(pendente, formula3);
    return m.pmc;
}

} // namespace


std::optional<int> NumeroInicial16(const QVariant &valor)
{
    if (valor.isNull() || !valor.isValid())
        return std::nullopt;
    static const QRegularExpression numero(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    // Text with no leading number reads as 0.
    const auto m = numero.match(valor.toString());
    double d = 0;
    if (m.hasMatch())
        d = m.captured(1).toDouble();
    // nearbyint follows the current rounding mode, half to even by default: 2.5 gives 2 and 3.5
    // gives 4. A NaN or an infinity fails the range test.
    const double r = std::nearbyint(d);
    if (!(r >= -32768.0 && r <= 32767.0))
        return std::nullopt;
    return static_cast<int>(r);
}

int FormulaDoValor(const QVariant &valor)
{
    const int n = NumeroInicial16(valor).value_or(0);
    // "0", a Null and "abc" all choose formula 1. A 4 comes back as 4 and then chooses no formula
    // in PMCDasLinhas.
    return n == 0 ? 1 : n;
}

int ComparaTextoBD(const QString &a, const QString &b)
{
    return SemBrancosFinais(a).compare(SemBrancosFinais(b), Qt::CaseInsensitive);
}

bool EfeitoIgualBD(const QString &afectaStk, const QString &efeito)
{
    return !afectaStk.isNull() && ComparaTextoBD(afectaStk, efeito) == 0;
}

Montante PMCFormula1(const std::optional<SomasPMC> &entradas, const std::optional<SomasPMC> &estornos,
                     const MovimentoPendente &p)
{
    // An empty sum counts as 0. The pending "E+" is added before the reversals are taken away, and
    // the pending "E-" after them.
    SomasPMC s;
    if (entradas)
        s = *entradas;
    if (p.afectaStk == EMais) {
        Aplica(s.quant, Mais(s.quant, p.quantidade));
        if (const auto v = Vezes(p.quantidade, p.preco))
            Aplica(s.qxp, Mais(s.qxp, *v));
    }
    if (estornos) {
        Aplica(s.quant, Menos(s.quant, estornos->quant));
        Aplica(s.qxp, Menos(s.qxp, estornos->qxp));
        Aplica(s.desco, Menos(s.desco, estornos->desco));
        Aplica(s.desp, Menos(s.desp, estornos->desp));
        Aplica(s.facturaDesconto, Menos(s.facturaDesconto, estornos->facturaDesconto));
    }
    if (p.afectaStk == EMenos) {
        Aplica(s.quant, Menos(s.quant, p.quantidade));
        if (const auto v = Vezes(p.quantidade, p.preco))
            Aplica(s.qxp, Menos(s.qxp, *v));
    }
    // Each quotient is rounded on its own before it is added.
    Montante r;
    // Example: qxp 100, desco 10, desp 5 and quant 4 give 25 - 2.5 + 1.25 = 23.75. A quant of 0
    // makes every Divide fail, so the result is 0.
    Aplica(r, Divide(s.qxp, s.quant));
    if (const auto q = Divide(s.desco, s.quant))
        Aplica(r, Menos(r, *q));
    if (const auto q = Divide(s.desp, s.quant))
        Aplica(r, Mais(r, *q));
    if (const auto q = Divide(s.facturaDesconto, s.quant))
        Aplica(r, Menos(r, *q));
    return r;
}

std::optional<SomasPMC> SomasFormula1(const std::vector<LinhaCusto> &linhas, const QString &efeito,
                                      const QString &dataLimite)
{
    struct {
        __int128 q = 0, v = 0, d = 0, e = 0, f = 0;
    } s;
    for (const LinhaCusto &l : linhas) {
        if (!EfeitoIgualBD(l.afectaStk, efeito) || !DentroDoLimite(l, dataLimite))
            continue;
        if (l.quantNormal)
            s.q += l.quantNormal->Unidades();
        if (l.valorIliq)
            s.v += l.valorIliq->Unidades();
        if (l.totalDesconto)
            s.d += l.totalDesconto->Unidades();
        if (l.valDespesa)
            s.e += l.valDespesa->Unidades();
        if (l.calculoFacturaDesconto)
            s.f += l.calculoFacturaDesconto->Unidades();
    }
    // The 128-bit sums cannot overflow line by line. Only the totals must fit a Montante, and a
    // single total out of range empties the whole result.
    const auto q = DeUnidades(s.q), v = DeUnidades(s.v), d = DeUnidades(s.d), e = DeUnidades(s.e),
               f = DeUnidades(s.f);
    if (!q || !v || !d || !e || !f)
        return std::nullopt;
    return SomasPMC{*q, *v, *d, *e, *f};
}

Montante PMCFormula2(const std::vector<LinhaCusto> &linhas, const MovimentoPendente &pendente)
{
    return PMCCaminho(linhas, pendente, false);
}

Montante PMCFormula3(const std::vector<LinhaCusto> &linhas, const MovimentoPendente &pendente)
{
    return PMCCaminho(linhas, pendente, true);
}

Montante PMCDasLinhas(int formula, const std::vector<LinhaCusto> &linhas, const MovimentoPendente &pendente,
                      const QString &dataLimite)
{
    if (formula == 1)
        return PMCFormula1(SomasFormula1(linhas, EMais, dataLimite), SomasFormula1(linhas, EMenos, dataLimite),
                           pendente);
    if (formula != 2 && formula != 3)
        return Montante();
    // Only this path passes the date bound to formulas 2 and 3. PMCFormula2 and PMCFormula3 take
    // every line.
    return PMCCaminho(linhas, pendente, formula == 3, dataLimite);
}
