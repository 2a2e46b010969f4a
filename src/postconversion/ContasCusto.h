#pragma once

// The arithmetic that the average-cost formulas and the recalculation's walk
// share: exact sums of money, products rounded as Montante rounds them, and
// each operation that leaves the money range, or divides by zero, failing
// with an empty result instead of a wrong one.

#include "common/Montante.h"
#include "postconversion/CustoMedio.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <limits>
#include <optional>

namespace ContasCusto {

inline constexpr __int128 Minimo = std::numeric_limits<int64_t>::min();
inline constexpr __int128 Maximo = std::numeric_limits<int64_t>::max();

inline const QString EMais = QStringLiteral("E+");
inline const QString EMenos = QStringLiteral("E-");
inline const QString SMais = QStringLiteral("S+");
inline const QString SMenos = QStringLiteral("S-");

inline std::optional<Montante> DeUnidades(__int128 u)
{
    if (u < Minimo || u > Maximo)
        return std::nullopt;
    return Montante::DeUnidades(static_cast<int64_t>(u));
}

inline std::optional<Montante> Mais(Montante a, Montante b)
{
    return DeUnidades(static_cast<__int128>(a.Unidades()) + b.Unidades());
}

inline std::optional<Montante> Menos(Montante a, Montante b)
{
    return DeUnidades(static_cast<__int128>(a.Unidades()) - b.Unidades());
}

inline std::optional<Montante> Mais(std::optional<Montante> a, Montante b)
{
    return a ? Mais(*a, b) : std::nullopt;
}

inline std::optional<Montante> Menos(std::optional<Montante> a, Montante b)
{
    return a ? Menos(*a, b) : std::nullopt;
}

// Rounded to 4 decimals half away from zero, as Montante's own product.
inline std::optional<Montante> Vezes(Montante a, Montante b)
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

inline std::optional<Montante> Divide(std::optional<Montante> a, Montante b)
{
    if (!a || b.EhZero())
        return std::nullopt;
    return Montante::DeDoubleVerificado(static_cast<double>(a->Unidades()) / static_cast<double>(b.Unidades()));
}

inline void Aplica(Montante &alvo, const std::optional<Montante> &valor)
{
    if (valor)
        alvo = *valor;
}

inline QStringView SemBrancosFinais(const QString &t)
{
    qsizetype n = t.size();
    while (n > 0 && t.at(n - 1) == QLatin1Char(' '))
        --n;
    return QStringView(t).left(n);
}

// The line value of an entry: ValorIliq - TotalDesconto + ValDespesa -
// CalculoFacturaDesconto, a Null counting as 0.
inline std::optional<Montante> ValorLinhaMotor(const LinhaCusto &l)
{
    std::optional<Montante> v = l.valorIliq.value_or(Montante());
    v = Menos(v, l.totalDesconto.value_or(Montante()));
    v = Mais(v, l.valDespesa.value_or(Montante()));
    return Menos(v, l.calculoFacturaDesconto.value_or(Montante()));
}

} // namespace ContasCusto
