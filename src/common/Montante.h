#pragma once

#include <QString>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <optional>

// Money, prices, quantities and rates: a 64-bit count of ten-thousandths.
// Sums and differences are exact; a product is rounded to 4 decimals (half away
// from zero); a quotient is computed in double and turned into the type as any
// double is (nearest, ties to even).
class Montante {
public:
    static constexpr int64_t Escala = 10000;

    constexpr Montante() = default;
    constexpr Montante(int inteiro) : unidades_(static_cast<int64_t>(inteiro) * Escala) {}
    // A double would silently lose its decimals through the int constructor: say DeDouble.
    Montante(double) = delete;

    static constexpr Montante DeUnidades(int64_t unidades) { Montante m; m.unidades_ = unidades; return m; }
    // The nearest value with 4 decimals, ties to even (the conversion of a double into the type).
    // Beyond the type's range it gives the nearest limit, and NaN gives 0.
    static Montante DeDouble(double valor);
    // As DeDouble, but nothing when the value does not fit (an overflow).
    static std::optional<Montante> DeDoubleVerificado(double valor);
    // "12.5", "-0.0001", " 3 "; "." is the decimal separator whatever the locale.
    static std::optional<Montante> DeTexto(const QString &texto);
    // A database value: Null gives 0; a REAL is read back at 4 decimals.
    static Montante DeVariant(const QVariant &valor);

    constexpr int64_t Unidades() const { return unidades_; }
    double ParaDouble() const { return static_cast<double>(unidades_) / Escala; }
    // With "." and no trailing zeros: "12.5", "-3", "0.0001".
    QString ParaTexto() const;
    // With exactly n decimals (0 to 4), rounded half away from zero:
    // ParaTexto(2) of 1.5 is "1.50", of 1.125 "1.13".
    QString ParaTexto(int decimais) const;
    // The value to bind as a parameter.
    QVariant ParaVariant() const { return QVariant(ParaDouble()); }

    constexpr Montante operator-() const { return DeUnidades(-unidades_); }
    constexpr Montante operator+(Montante o) const { return DeUnidades(unidades_ + o.unidades_); }
    constexpr Montante operator-(Montante o) const { return DeUnidades(unidades_ - o.unidades_); }
    Montante operator*(Montante o) const;
    Montante operator/(Montante o) const; // division by zero gives 0
    Montante &operator+=(Montante o) { unidades_ += o.unidades_; return *this; }
    Montante &operator-=(Montante o) { unidades_ -= o.unidades_; return *this; }

    constexpr auto operator<=>(const Montante &) const = default;
    constexpr bool operator==(const Montante &) const = default;

    constexpr bool EhZero() const { return unidades_ == 0; }

private:
    int64_t unidades_ = 0;
};
