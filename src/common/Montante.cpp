/*
 * Implements the conversions and arithmetic of the fixed-point money type, whose only state is a
 * 64-bit count of ten-thousandths. Values come in from integers, doubles, text and database
 * variants, and leave as text. Each path that could leave the 64-bit range either widens to
 * __int128 or checks the double before narrowing. On overflow it ends in Excede, which throws
 * ErroBD::Excesso naming the computation. DeVariant falls back on DeTexto and DeDoubleVerificado,
 * and ParaTexto rounds through ArredondaUnidades.
 */
#include "common/Montante.h"

#include "common/TextosErro.h"
#include "db/ErroBD.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int64_t Minimo = std::numeric_limits<int64_t>::min();
constexpr int64_t Maximo = std::numeric_limits<int64_t>::max();

// Never returns: every overflow check in this file ends here, and callers rely on that to skip a
// return after it.
[[noreturn]] void Excede(const QString &calculo)
{
    throw ErroBD::Excesso(TextoCapacidadeExcedida() + QStringLiteral(": %1 fica fora do intervalo dos valores monetários "
                                         "(de -922337203685477.5808 a 922337203685477.5807).")
                              .arg(calculo));
}

QString TextoDouble(double valor)
{
    return QString::number(valor, 'g', QLocale::FloatingPointShortest);
}

// A whole number as money.
template <typename Inteiro>
Montante DeInteiro(Inteiro n)
{
    // Widened before scaling, so even the largest unsigned 64-bit input is multiplied without
    // wrapping and then range-checked.
    const __int128 u = static_cast<__int128>(n) * Montante::Escala;
    if (u < Minimo || u > Maximo)
        Excede(QStringLiteral("o número ") + QString::number(n));
    return Montante::DeUnidades(static_cast<int64_t>(u));
}

// Ten-thousandths rounded to a multiple of 10^(4 - decimais), half away from zero.
__int128 ArredondaUnidades(int64_t unidades, int decimais)
{
    static constexpr int64_t passos[] = {10000, 1000, 100, 10, 1};
    // Out-of-range counts are clamped, so decimais 7 acts as 4 and -1 as 0.
    const int64_t passo = passos[std::clamp(decimais, 0, 4)];
    __int128 q = unidades / passo;
    const int64_t r = unidades % passo;
    // Division truncates toward zero, so r has the sign of unidades; comparing twice its magnitude
    // with passo rounds ties outward. Example: 11250 (1.125) at 2 decimals gives passo 100, q 112,
    // r 50, so q becomes 113 and the result is 11300; -11250 gives -11300.
    if (2 * (r < 0 ? -static_cast<__int128>(r) : r) >= passo)
        q += unidades < 0 ? -1 : 1;
    return q * passo;
}

} // namespace

void Montante::ForaDoIntervalo(const QString &calculo)
{
    Excede(calculo);
}

void Montante::ForaDoIntervalo(Montante a, char operacao, Montante b)
{
    ForaDoIntervalo(a.ParaTexto() + QLatin1Char(' ') + QLatin1Char(operacao) + QLatin1Char(' ') + b.ParaTexto());
}

std::optional<Montante> Montante::DeDoubleVerificado(double valor)
{
    // Rounded in the current (to nearest, ties to even) mode; 2^63 itself is out of range.
    const double u = std::nearbyint(valor * Escala);
    // Written as a negated range test so that a NaN, which fails both comparisons, also returns
    // nothing.
    if (!(u >= -9223372036854775808.0 && u < 9223372036854775808.0))
        return std::nullopt;
    return DeUnidades(static_cast<int64_t>(u));
}

Montante Montante::DeDouble(double valor)
{
    // NaN is caught here because DeDoubleVerificado would report it as an overflow.
    if (std::isnan(valor))
        return {};
    if (auto m = DeDoubleVerificado(valor))
        return *m;
    ForaDoIntervalo(QStringLiteral("o número ") + TextoDouble(valor));
}

std::optional<Montante> Montante::DeTexto(const QString &texto)
{
    static const QRegularExpression forma(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const auto m = forma.match(texto);
    // Rejects a sign or "." with no digits at all, such as "-" or " . ".
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    QString inteiros = m.captured(2);
    // Leading zeros are stripped before the 15-digit limit, so "000123" is accepted.
    while (inteiros.size() > 1 && inteiros.startsWith(QLatin1Char('0')))
        inteiros.remove(0, 1);
    if (inteiros.size() > 15)
        return std::nullopt;
    QString decimais = m.captured(3);
    // Digits past the fourth decimal round half away from zero.
    const bool arredondaCima = decimais.size() > 4 && decimais.at(4) >= QLatin1Char('5');
    decimais = decimais.left(4).leftJustified(4, QLatin1Char('0'));
    // At most 15 integer digits times 10000 plus four decimals always fits in __int128; the real
    // range is checked after the sign is applied.
    __int128 u = static_cast<__int128>(inteiros.toLongLong()) * Escala + decimais.toLongLong();
    if (arredondaCima)
        ++u;
    // The round-up is applied before the sign, so "-0.00005" becomes -1 unit, rounding away from
    // zero.
    if (m.captured(1) == QLatin1String("-"))
        u = -u;
    if (u < Minimo || u > Maximo)
        return std::nullopt;
    return DeUnidades(static_cast<int64_t>(u));
}

Montante Montante::DeVariant(const QVariant &valor)
{
    if (valor.isNull() || !valor.isValid())
        return {};
    // An exact decimal from the database keeps its units without passing through double.
    if (const DecimalBD *d = DecimalBD::De(valor))
        return DeUnidades(d->unidades);
    switch (valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return DeInteiro(valor.toLongLong());
    case QMetaType::ULongLong:
        return DeInteiro(valor.toULongLong());
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        if (auto m = DeTexto(valor.toString()))
            return *m;
        // A driver may give a number as text in exponent form ("1.5E+3").
        const QString texto = valor.toString().trimmed();
        bool ok = false;
        const double d = texto.toDouble(&ok);
        // Text that is neither a plain decimal nor a double gives 0 rather than an error.
        if (!ok || std::isnan(d))
            return Montante();
        if (auto m = DeDoubleVerificado(d))
            return *m;
        ForaDoIntervalo(QStringLiteral("o número ") + texto);
    }
    default:
        return DeDouble(valor.toDouble());
    }
}

QString Montante::ParaTexto() const
{
    // Always formats four decimals, then strips trailing zeros only after a '.', so "100" keeps
    // its zeros while "12.5000" becomes "12.5".
    QString t = ParaTexto(4);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t;
}

QString Montante::ParaTexto(int decimais) const
{
    decimais = std::clamp(decimais, 0, 4);
    const __int128 u = ArredondaUnidades(unidades_, decimais);
    // The sign is taken after rounding, so -0.4 at 0 decimals rounds to 0 and prints "0", never
    // "-0".
    const bool negativo = u < 0;
    const auto a = static_cast<unsigned __int128>(negativo ? -u : u);
    QString t = QString::number(static_cast<qulonglong>(a / Escala));
    if (decimais > 0) {
        const QString frac = QStringLiteral("%1").arg(static_cast<qulonglong>(a % Escala), 4, 10, QLatin1Char('0'));
        t += QLatin1Char('.') + frac.left(decimais);
    }
    if (negativo)
        t.prepend(QLatin1Char('-'));
    return t;
}

Montante Montante::operator*(Montante o) const
{
    // The product of two unit counts carries Escala twice, so one division restores the scale.
    // Example: 1.5 * 2 is 15000 * 20000 = 300000000, divided by 10000 gives 30000, which is 3.
    const __int128 p = static_cast<__int128>(unidades_) * o.unidades_;
    const __int128 q = p / Escala;
    const __int128 r = p % Escala;
    __int128 resultado = q;
    // half away from zero
    if (r * 2 >= Escala)
        ++resultado;
    else if (r * 2 <= -Escala)
        --resultado;
    if (resultado < Minimo || resultado > Maximo)
        ForaDoIntervalo(*this, '*', o);
    return DeUnidades(static_cast<int64_t>(resultado));
}

Montante Montante::operator/(Montante o) const
{
    if (o.unidades_ == 0)
        return {};
    // The ratio of unit counts equals the ratio of the values; DeDoubleVerificado scales it back.
    // Example: 1 / 3 gives 0.333..., then 3333.33 units, rounding to 3333 (0.3333).
    if (auto m = DeDoubleVerificado(static_cast<double>(unidades_) / static_cast<double>(o.unidades_)))
        return *m;
    ForaDoIntervalo(*this, '/', o);
}
