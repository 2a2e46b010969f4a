#pragma once

#include "db/ValorBD.h"

#include <QString>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <optional>

// Money, prices, quantities and rates: a 64-bit count of ten-thousandths.
// Sums and differences are exact; a product is rounded to 4 decimals (half away
// from zero); a quotient is computed in double and turned into the type as any
// double is (nearest, ties to even).
//
// The range is the target's money range (-922337203685477.5808 to
// 922337203685477.5807). An operation or conversion whose result leaves it
// throws ErroBD (ErrosBD::Excesso) saying what it computed: a wrapped or
// clipped value would be written as if it were right.
class Montante {
public:
    static constexpr int64_t Escala = 10000;

    constexpr Montante() = default;
    constexpr Montante(int inteiro) : unidades_(static_cast<int64_t>(inteiro) * Escala) {}
    // A double would silently lose its decimals through the int constructor: say DeDouble.
    Montante(double) = delete;

    static constexpr Montante DeUnidades(int64_t unidades) { Montante m; m.unidades_ = unidades; return m; }
    // The nearest value with 4 decimals, ties to even (the conversion of a double into the type).
    // NaN gives 0; beyond the range it throws.
    static Montante DeDouble(double valor);
    // As DeDouble, but nothing when the value does not fit (an overflow).
    static std::optional<Montante> DeDoubleVerificado(double valor);
    // "12.5", "-0.0001", " 3 "; "." is the decimal separator whatever the locale.
    // Nothing for a text that is no number or does not fit.
    static std::optional<Montante> DeTexto(const QString &texto);
    // A database value: Null gives 0; a REAL is read back at 4 decimals. A
    // number beyond the range throws.
    static Montante DeVariant(const QVariant &valor);

    constexpr int64_t Unidades() const { return unidades_; }
    double ParaDouble() const { return static_cast<double>(unidades_) / Escala; }
    // With "." and no trailing zeros: "12.5", "-3", "0.0001".
    QString ParaTexto() const;
    // With exactly n decimals (0 to 4), rounded half away from zero:
    // ParaTexto(2) of 1.5 is "1.50", of 1.125 "1.13".
    QString ParaTexto(int decimais) const;
    // The value to bind as a parameter: exact on the ODBC path.
    QVariant ParaVariant() const { return DecimalBD::Variant(unidades_); }
    // A money value read from the database and written again: the exact
    // decimal it holds, never the double it was read as; a Null stays Null.
    static QVariant Exacto(const QVariant &valor) { return valor.isNull() ? QVariant() : DeVariant(valor).ParaVariant(); }

    Montante operator-() const
    {
        int64_t r;
        if (__builtin_sub_overflow(int64_t{0}, unidades_, &r))
            ForaDoIntervalo(QStringLiteral("-(") + ParaTexto() + QLatin1Char(')'));
        return DeUnidades(r);
    }
    Montante operator+(Montante o) const
    {
        int64_t r;
        if (__builtin_add_overflow(unidades_, o.unidades_, &r))
            ForaDoIntervalo(*this, '+', o);
        return DeUnidades(r);
    }
    Montante operator-(Montante o) const
    {
        int64_t r;
        if (__builtin_sub_overflow(unidades_, o.unidades_, &r))
            ForaDoIntervalo(*this, '-', o);
        return DeUnidades(r);
    }
    Montante operator*(Montante o) const;
    Montante operator/(Montante o) const; // division by zero gives 0
    Montante &operator+=(Montante o) { return *this = *this + o; }
    Montante &operator-=(Montante o) { return *this = *this - o; }

    constexpr auto operator<=>(const Montante &) const = default;
    constexpr bool operator==(const Montante &) const = default;

    constexpr bool EhZero() const { return unidades_ == 0; }

    // Throws the overflow error, naming what was computed ("900000000000000 * 23").
    [[noreturn]] static void ForaDoIntervalo(const QString &calculo);

private:
    [[noreturn]] static void ForaDoIntervalo(Montante a, char operacao, Montante b);

    int64_t unidades_ = 0;
};
