// The recalculation's walk over one product's lines: the average cost at each
// line and the re-pricing of the "AC+" and "AC-" entries, with formula 1's
// sums kept as the walk goes.
#include "postconversion/CaminhoPMC.h"

#include "common/Texto.h"
#include "common/TextosErro.h"
#include "postconversion/ContasCusto.h"

#include <utility>

using namespace ContasCusto;

namespace {

// The error a Null or an overflow raises in the recalculation's own steps.
[[noreturn]] void Nulo(const LinhaCusto &l, const char *coluna)
{
    // Error 94, with the Null text, the line's NumRegisto and the column.
    throw ErroLinhaCusto(94, TextoNuloInvalido(), l.numRegisto, QLatin1String(coluna));
}

[[noreturn]] void ForaDoLimite(const LinhaCusto &l, const char *coluna)
{
    // Error 6, capacity exceeded, for the named column.
    throw ErroLinhaCusto(6, TextoCapacidadeExcedida(), l.numRegisto, QLatin1String(coluna));
}

// The arithmetic helpers give nullopt on overflow; that is raised as error 6 under the given
// column.
Montante Exige(const std::optional<Montante> &v, const LinhaCusto &l, const char *coluna)
{
    if (!v)
        ForaDoLimite(l, coluna);
    return *v;
}

Montante Quantidade(const LinhaCusto &l)
{
    if (!l.quantNormal)
        Nulo(l, "QuantNormal");
    return *l.quantNormal;
}

// The line value where the recalculation computes with it: a Null of its
// first three parts ends the run.
Montante ValorLinhaExecucao(const LinhaCusto &l)
{
    if (!l.valorIliq)
        Nulo(l, "ValorIliq");
    if (!l.totalDesconto)
        Nulo(l, "TotalDesconto");
    if (!l.valDespesa)
        Nulo(l, "ValDespesa");
    // After the three Null checks, a nullopt from ValorLinhaMotor is raised as an overflow under
    // ValorIliq.
    return Exige(ValorLinhaMotor(l), l, "ValorIliq");
}

} // namespace

ErroLinhaCusto::ErroLinhaCusto(long numero, const QString &descricao, int64_t numRegisto, const QString &coluna)
    : std::runtime_error(descricao.toStdString()), numero_(numero), descricao_(descricao), numRegisto_(numRegisto),
      coluna_(coluna)
{
}

void CaminhoPMC::Acumulado::Soma(const LinhaCusto &l, int sinal)
{
    // Units are summed in __int128 so that many lines cannot overflow before Somas converts them
    // back. Null parts are skipped. A sinal of 1 adds the line and -1 takes it out.
    if (l.quantNormal)
        quant += sinal * static_cast<__int128>(l.quantNormal->Unidades());
    if (l.valorIliq)
        qxp += sinal * static_cast<__int128>(l.valorIliq->Unidades());
    if (l.totalDesconto)
        desco += sinal * static_cast<__int128>(l.totalDesconto->Unidades());
    if (l.valDespesa)
        desp += sinal * static_cast<__int128>(l.valDespesa->Unidades());
    if (l.calculoFacturaDesconto)
        facturaDesconto += sinal * static_cast<__int128>(l.calculoFacturaDesconto->Unidades());
}

CaminhoPMC::Acumulado CaminhoPMC::Acumulado::operator+(const Acumulado &o) const
{
    Acumulado r = *this;
    r.quant += o.quant;
    r.qxp += o.qxp;
    r.desco += o.desco;
    r.desp += o.desp;
    r.facturaDesconto += o.facturaDesconto;
    return r;
}

std::optional<SomasPMC> CaminhoPMC::Acumulado::Somas() const
{
    // A sum out of the money range fails the whole query.
    const auto q = DeUnidades(quant), v = DeUnidades(qxp), d = DeUnidades(desco), e = DeUnidades(desp),
               f = DeUnidades(facturaDesconto);
    if (!q || !v || !d || !e || !f)
        return std::nullopt;
    return SomasPMC{*q, *v, *d, *e, *f};
}

void CaminhoPMC::Par::Soma(const LinhaCusto &l, int sinal)
{
    // Only E+ and E- lines are summed, into entradas and estornos; lines with any other effect are
    // ignored.
    if (EfeitoIgualBD(l.afectaStk, EMais))
        entradas.Soma(l, sinal);
    else if (EfeitoIgualBD(l.afectaStk, EMenos))
        estornos.Soma(l, sinal);
}

CaminhoPMC::CaminhoPMC(int formula, int32_t casasDecimais, Somas somas)
    : formula_(formula), casas_(casasDecimais), somas_(somas)
{
}

CaminhoPMC::CaminhoPMC(int formula, int32_t casasDecimais, std::vector<LinhaCusto> linhas, Somas somas)
    : formula_(formula), casas_(casasDecimais), somas_(somas), linhas_(std::move(linhas))
{
    // The constructor that takes lines starts the walk at once; the one without lines does not
    // call Comeca.
    Comeca();
}

void CaminhoPMC::Comeca()
{
    indice_ = 0;
    repreco_ = false;
    // Every piece of walk state is reset, so Comeca can start the walk again.
    pmc_ = stockValorizado_ = stockReal_ = valorAnterior_ = valorMovimento_ = Montante();
    antes_ = antesDatadas_ = restoData_ = resto_ = Par();
    fimData_.clear();
    valoresLidos_.clear();
    // precoProduto_ is the average over the whole list, with no pending movement.
    precoProduto_ = PMCDasLinhas(formula_, linhas_, MovimentoPendente());
    if (formula_ < 1 || formula_ > 3) {
        // With an unknown formula the index starts at the end, so there is nothing to walk.
        indice_ = linhas_.size(); // no walk
        return;
    }
    // Date groups and running sums are built only for formula 1 with accumulated sums.
    if (formula_ != 1 || somas_ != Somas::Acumuladas)
        return;
    // The lines of one date follow each other; a line without a date is one of its own.
    fimData_.resize(linhas_.size());
    // Scanning backwards, each fimData_[k] is one past the last line of k's date group, with dates
    // matched by ComparaTextoBD. For example, dates A, A, B, Null give [2, 2, 3, 4].
    std::size_t i = linhas_.size();
    while (i > 0) {
        std::size_t inicio = i - 1;
        if (!linhas_[inicio].data.isNull()) {
            const QString data = linhas_[inicio].data.toString();
            while (inicio > 0 && !linhas_[inicio - 1].data.isNull()
                   && ComparaTextoBD(linhas_[inicio - 1].data.toString(), data) == 0)
                --inicio;
        }
        for (std::size_t k = inicio; k < i; ++k)
            fimData_[k] = i;
        i = inicio;
    }
    // valoresLidos_ keeps ValorIliq as read, before any repricing overwrites it; resto_ starts as
    // the sum of all lines.
    valoresLidos_.reserve(linhas_.size());
    for (const LinhaCusto &l : linhas_) {
        valoresLidos_.push_back(l.valorIliq);
        resto_.Soma(l, 1);
    }
}

void CaminhoPMC::ComecaData(std::size_t i)
{
    // fimData_[i-1] equal to i means line i starts a date group. Only then is restoData_ rebuilt.
    if (i > 0 && fimData_[i - 1] != i)
        return; // same date as the line before
    restoData_ = Par();
    for (std::size_t k = i; k < fimData_[i]; ++k)
        restoData_.Soma(linhas_[k], 1); // not walked yet: as read
}

Montante CaminhoPMC::PMCFormula1Em(std::size_t i) const
{
    // A line without a date sets no bound: every line of the product counts.
    const QVariant &data = linhas_[i].data;
    const QString limite = data.isNull() ? QString() : data.toString();
    // Directas recomputes the sums over all lines up to the limit on every call; Acumuladas uses
    // the running pairs.
    if (somas_ == Somas::Directas)
        return PMCFormula1(SomasFormula1(linhas_, EMais, limite), SomasFormula1(linhas_, EMenos, limite),
                           MovimentoPendente());
    // A blank date, trailing spaces included, uses the sums of all lines. For a dated line, the
    // dated lines already walked plus the rest of its date group give, for date-ordered lines,
    // every dated line up to that date.
    const bool semLimite = SemBrancosFinais(limite).isEmpty();
    const Par &a = semLimite ? antes_ : antesDatadas_;
    const Par &r = semLimite ? resto_ : restoData_;
    return PMCFormula1((a.entradas + r.entradas).Somas(), (a.estornos + r.estornos).Somas(), MovimentoPendente());
}

void CaminhoPMC::AvancaSomas(std::size_t i)
{
    const LinhaCusto &actual = linhas_[i];
    // Only the gross value of a re-priced line differs from what was read.
    LinhaCusto lida = actual;
    lida.valorIliq = valoresLidos_[i];
    antes_.Soma(actual, 1);
    if (!actual.data.isNull())
        antesDatadas_.Soma(actual, 1);
    resto_.Soma(lida, -1);
    restoData_.Soma(lida, -1);
}

std::optional<CaminhoPMC::Repreco> CaminhoPMC::Repreca()
{
    LinhaCusto &l = linhas_[indice_];
    repreco_ = true;
    const bool entrada = l.afectaStk.startsWith(QLatin1Char('E'));
    if (formula_ == 1) {
        if (somas_ == Somas::Acumuladas)
            ComecaData(indice_);
        // For formula 1, the average is recomputed at the first line and at each entry; other
        // lines keep the previous value.
        if (indice_ == 0 || entrada)
            pmc_ = PMCFormula1Em(indice_);
    }
    // Only AC+ and AC- entries are repriced. repreco_ is still set, so Conclui does not call
    // Repreca again.
    if (!entrada || (l.tipo != QLatin1String("AC+") && l.tipo != QLatin1String("AC-")))
        return std::nullopt;
    // The new value is quantity times the current average, rounded to casas_ decimals; for
    // example, 10 at 2.5 gives 25. It replaces the line's ValorIliq for the rest of the walk.
    const Montante valor = Exige(Vezes(Quantidade(l), pmc_), l, "ValorIliq");
    Repreco r{pmc_, Arredonda(valor, casas_, 1)};
    l.valorIliq = r.valorIliq;
    return r;
}

void CaminhoPMC::AvancaMedia(const LinhaCusto &l)
{
    const bool formula3 = formula_ == 3;
    // S+ takes quantity out of stock and S- puts it back; neither changes pmc_.
    const bool saida = l.afectaStk == SMais;
    if (saida || l.afectaStk == SMenos) {
        const Montante q = Quantidade(l);
        const bool realEsgotado = stockReal_ <= Montante();
        stockValorizado_ = Exige(saida ? Menos(stockValorizado_, q) : Mais(stockValorizado_, q), l, "QuantNormal");
        if (formula3) {
            // For formula 3, when real stock was already at or below 0 before this exit, the
            // valued stock restarts at 0.
            if (realEsgotado)
                stockValorizado_ = Montante();
            stockReal_ = Exige(saida ? Menos(stockReal_, q) : Mais(stockReal_, q), l, "QuantNormal");
        }
        return;
    }
    const bool entrada = l.afectaStk == EMais;
    // Effects other than E+, E-, S+ and S- leave the walk unchanged.
    if (!entrada && l.afectaStk != EMenos)
        return;
    const Montante q = Quantidade(l);
    if (formula3) {
        // For formula 3, an entry on exhausted real stock drops the old stock's weight from the
        // average.
        if (stockReal_ <= Montante())
            stockValorizado_ = Montante();
        stockReal_ = Exige(entrada ? Mais(stockReal_, q) : Menos(stockReal_, q), l, "QuantNormal");
    }
    // The value before the movement is the current average times the valued stock before this
    // quantity.
    valorAnterior_ = Exige(Vezes(pmc_, stockValorizado_), l, "PMCusto");
    stockValorizado_ = Exige(entrada ? Mais(stockValorizado_, q) : Menos(stockValorizado_, q), l, "QuantNormal");
    const Montante v = ValorLinhaExecucao(l);
    valorMovimento_ = entrada ? v : Exige(Menos(Montante(), v), l, "ValorIliq");
    if (formula3 && stockValorizado_ < Montante())
        stockValorizado_ = Montante();
    // Where the stock carrying the value is gone the average is 0, not a
    // quotient of the opposite sign.
    const bool semStock = formula3 ? stockValorizado_.EhZero() : stockValorizado_ <= Montante();
    // The new average is (value before + movement value) / new valued stock. For example, 10 at 2
    // (20) plus 5 worth 15 gives 35/15.
    pmc_ = semStock ? Montante()
                    : Exige(Divide(Mais(valorAnterior_, valorMovimento_), stockValorizado_), l, "PMCusto");
}

Montante CaminhoPMC::Conclui()
{
    // Each line is repriced once, then the average (formulas 2 and 3) or the sums (formula 1,
    // accumulated) move past it, then the index advances.
    if (!repreco_)
        Repreca();
    repreco_ = false;
    if (formula_ == 2 || formula_ == 3)
        AvancaMedia(linhas_[indice_]);
    if (formula_ == 1 && somas_ == Somas::Acumuladas)
        AvancaSomas(indice_);
    ++indice_;
    return pmc_;
}
