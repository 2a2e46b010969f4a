#include "postconversion/CustoMedio.h"

#include "common/Texto.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

constexpr __int128 Minimo = std::numeric_limits<int64_t>::min();
constexpr __int128 Maximo = std::numeric_limits<int64_t>::max();

const QString EMais = QStringLiteral("E+");
const QString EMenos = QStringLiteral("E-");
const QString SMais = QStringLiteral("S+");
const QString SMenos = QStringLiteral("S-");

std::optional<Montante> DeUnidades(__int128 u)
{
    if (u < Minimo || u > Maximo)
        return std::nullopt;
    return Montante::DeUnidades(static_cast<int64_t>(u));
}

// The arithmetic of the average cost: each operation that leaves the money
// range, and each division by zero, fails (an empty result).
std::optional<Montante> Mais(Montante a, Montante b)
{
    return DeUnidades(static_cast<__int128>(a.Unidades()) + b.Unidades());
}

std::optional<Montante> Menos(Montante a, Montante b)
{
    return DeUnidades(static_cast<__int128>(a.Unidades()) - b.Unidades());
}

std::optional<Montante> Mais(std::optional<Montante> a, Montante b)
{
    return a ? Mais(*a, b) : std::nullopt;
}

std::optional<Montante> Menos(std::optional<Montante> a, Montante b)
{
    return a ? Menos(*a, b) : std::nullopt;
}

// Rounded to 4 decimals half away from zero, as Montante's own product.
std::optional<Montante> Vezes(Montante a, Montante b)
{
    const __int128 p = static_cast<__int128>(a.Unidades()) * b.Unidades();
    __int128 q = p / Montante::Escala;
    const __int128 r = p % Montante::Escala;
    if (r * 2 >= Montante::Escala)
        ++q;
    else if (r * 2 <= -Montante::Escala)
        --q;
    return DeUnidades(q);
}

std::optional<Montante> Divide(std::optional<Montante> a, Montante b)
{
    if (!a || b.EhZero())
        return std::nullopt;
    return Montante::DeDoubleVerificado(static_cast<double>(a->Unidades()) / static_cast<double>(b.Unidades()));
}

void Aplica(Montante &alvo, const std::optional<Montante> &valor)
{
    if (valor)
        alvo = *valor;
}

QStringView SemBrancosFinais(const QString &t)
{
    qsizetype n = t.size();
    while (n > 0 && t.at(n - 1) == QLatin1Char(' '))
        --n;
    return QStringView(t).left(n);
}

bool DentroDoLimite(const LinhaCusto &l, const QString &dataLimite)
{
    if (SemBrancosFinais(dataLimite).isEmpty())
        return true;
    return !l.data.isNull() && ComparaTextoBD(l.data.toString(), dataLimite) <= 0;
}

// The line value of an entry: ValorIliq - TotalDesconto + ValDespesa -
// CalculoFacturaDesconto, a Null counting as 0.
std::optional<Montante> ValorLinhaMotor(const LinhaCusto &l)
{
    std::optional<Montante> v = l.valorIliq.value_or(Montante());
    v = Menos(v, l.totalDesconto.value_or(Montante()));
    v = Mais(v, l.valDespesa.value_or(Montante()));
    return Menos(v, l.calculoFacturaDesconto.value_or(Montante()));
}

// The running values of formulas 2 and 3.
struct Media {
    Montante stockValorizado, stockReal, pmc, valorAnterior, valorMovimento;

    void Saida(const LinhaCusto &l, bool saida, bool formula3)
    {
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
        Aplica(valorAnterior, Vezes(pmc, stockValorizado));
        if (l.quantNormal)
            Aplica(stockValorizado, entrada ? Mais(stockValorizado, *l.quantNormal)
                                            : Menos(stockValorizado, *l.quantNormal));
        if (const auto v = ValorLinhaMotor(l))
            Aplica(valorMovimento, entrada ? std::optional<Montante>(*v) : Menos(Montante(), *v));
        if (formula3 && stockValorizado < Montante())
            stockValorizado = Montante();
        pmc = Montante();
        Aplica(pmc, Divide(Mais(valorAnterior, valorMovimento), stockValorizado));
    }

    void Linha(const LinhaCusto &l, bool formula3)
    {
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
    m.Pendente(pendente, formula3);
    return m.pmc;
}

// The error a Null or an overflow raises in the recalculation's own steps.
[[noreturn]] void Nulo(const LinhaCusto &l, const char *coluna)
{
    throw ErroLinhaCusto(94, QStringLiteral("Invalid use of Null"), l.numRegisto, QLatin1String(coluna));
}

[[noreturn]] void ForaDoLimite(const LinhaCusto &l, const char *coluna)
{
    throw ErroLinhaCusto(6, QStringLiteral("Overflow"), l.numRegisto, QLatin1String(coluna));
}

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
    return Exige(ValorLinhaMotor(l), l, "ValorIliq");
}

} // namespace

std::optional<int> NumeroInicial16(const QVariant &valor)
{
    if (valor.isNull() || !valor.isValid())
        return std::nullopt;
    static const QRegularExpression numero(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const auto m = numero.match(valor.toString());
    double d = 0;
    if (m.hasMatch())
        d = m.captured(1).toDouble();
    const double r = std::nearbyint(d);
    if (!(r >= -32768.0 && r <= 32767.0))
        return std::nullopt;
    return static_cast<int>(r);
}

int FormulaDoValor(const QVariant &valor)
{
    const int n = NumeroInicial16(valor).value_or(0);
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
    Aplica(r, Divide(s.qxp, s.quant));
    if (const auto q = Divide(s.desco, s.quant))
        Aplica(r, Menos(r, *q));
    if (const auto q = Divide(s.desp, s.quant))
        Aplica(r, Mais(r, *q));
    if (const auto q = Divide(s.facturaDesconto, s.quant))
        Aplica(r, Menos(r, *q));
    return r;
}

void CaminhoPMC::Acumulado::Soma(const LinhaCusto &l, int sinal)
{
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
    if (EfeitoIgualBD(l.afectaStk, EMais))
        entradas.Soma(l, sinal);
    else if (EfeitoIgualBD(l.afectaStk, EMenos))
        estornos.Soma(l, sinal);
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
    return PMCCaminho(linhas, pendente, formula == 3, dataLimite);
}

ErroLinhaCusto::ErroLinhaCusto(long numero, const QString &descricao, int64_t numRegisto, const QString &coluna)
    : std::runtime_error(descricao.toStdString()), numero_(numero), descricao_(descricao), numRegisto_(numRegisto),
      coluna_(coluna)
{
}

CaminhoPMC::CaminhoPMC(int formula, int32_t casasDecimais, Somas somas)
    : formula_(formula), casas_(casasDecimais), somas_(somas)
{
}

CaminhoPMC::CaminhoPMC(int formula, int32_t casasDecimais, std::vector<LinhaCusto> linhas, Somas somas)
    : formula_(formula), casas_(casasDecimais), somas_(somas), linhas_(std::move(linhas))
{
    Comeca();
}

void CaminhoPMC::Comeca()
{
    indice_ = 0;
    repreco_ = false;
    pmc_ = stockValorizado_ = stockReal_ = valorAnterior_ = valorMovimento_ = Montante();
    antes_ = antesDatadas_ = restoData_ = resto_ = Par();
    fimData_.clear();
    valoresLidos_.clear();
    precoProduto_ = PMCDasLinhas(formula_, linhas_, MovimentoPendente());
    if (formula_ < 1 || formula_ > 3) {
        indice_ = linhas_.size(); // no walk
        return;
    }
    if (formula_ != 1 || somas_ != Somas::Acumuladas)
        return;
    // The lines of one date follow each other; a line without a date is one of its own.
    fimData_.resize(linhas_.size());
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
    valoresLidos_.reserve(linhas_.size());
    for (const LinhaCusto &l : linhas_) {
        valoresLidos_.push_back(l.valorIliq);
        resto_.Soma(l, 1);
    }
}

void CaminhoPMC::ComecaData(std::size_t i)
{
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
    if (somas_ == Somas::Directas)
        return PMCFormula1(SomasFormula1(linhas_, EMais, limite), SomasFormula1(linhas_, EMenos, limite),
                           MovimentoPendente());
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
        if (indice_ == 0 || entrada)
            pmc_ = PMCFormula1Em(indice_);
    }
    if (!entrada || (l.tipo != QLatin1String("AC+") && l.tipo != QLatin1String("AC-")))
        return std::nullopt;
    const Montante valor = Exige(Vezes(Quantidade(l), pmc_), l, "ValorIliq");
    Repreco r{pmc_, Arredonda(valor, casas_, 1)};
    l.valorIliq = r.valorIliq;
    return r;
}

void CaminhoPMC::AvancaMedia(const LinhaCusto &l)
{
    const bool formula3 = formula_ == 3;
    const bool saida = l.afectaStk == SMais;
    if (saida || l.afectaStk == SMenos) {
        const Montante q = Quantidade(l);
        const bool realEsgotado = stockReal_ <= Montante();
        stockValorizado_ = Exige(saida ? Menos(stockValorizado_, q) : Mais(stockValorizado_, q), l, "QuantNormal");
        if (formula3) {
            if (realEsgotado)
                stockValorizado_ = Montante();
            stockReal_ = Exige(saida ? Menos(stockReal_, q) : Mais(stockReal_, q), l, "QuantNormal");
        }
        return;
    }
    const bool entrada = l.afectaStk == EMais;
    if (!entrada && l.afectaStk != EMenos)
        return;
    const Montante q = Quantidade(l);
    if (formula3) {
        if (stockReal_ <= Montante())
            stockValorizado_ = Montante();
        stockReal_ = Exige(entrada ? Mais(stockReal_, q) : Menos(stockReal_, q), l, "QuantNormal");
    }
    valorAnterior_ = Exige(Vezes(pmc_, stockValorizado_), l, "PMCusto");
    stockValorizado_ = Exige(entrada ? Mais(stockValorizado_, q) : Menos(stockValorizado_, q), l, "QuantNormal");
    const Montante v = ValorLinhaExecucao(l);
    valorMovimento_ = entrada ? v : Exige(Menos(Montante(), v), l, "ValorIliq");
    if (formula3 && stockValorizado_ < Montante())
        stockValorizado_ = Montante();
    // Where the stock carrying the value is gone the average is 0, not a
    // quotient of the opposite sign.
    const bool semStock = formula3 ? stockValorizado_.EhZero() : stockValorizado_ <= Montante();
    pmc_ = semStock ? Montante()
                    : Exige(Divide(Mais(valorAnterior_, valorMovimento_), stockValorizado_), l, "PMCusto");
}

Montante CaminhoPMC::Conclui()
{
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
