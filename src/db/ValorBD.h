#pragma once

#include <QString>
#include <QVariant>

#include <QStringView>

#include <cmath>
#include <cstdint>
#include <optional>

class QSqlField;

// An exact number of ten-thousandths (money, prices, quantities, rates) as a
// statement's value: bound as an exact decimal on the ODBC path, so that
// every value of the money range reaches the server unchanged (a double
// holds them only below about 9 x 10^11), and as a REAL on the embedded
// engine, which holds money so. A QVariant of it converts to double and to
// its text.
struct DecimalBD {
    int64_t unidades = 0;

    double ParaDouble() const { return static_cast<double>(unidades) / 10000.0; }
    // "-922337203685477.5808", "12.5000": always four decimals, "." whatever the locale.
    QString ParaTexto() const;
    bool operator==(const DecimalBD &) const = default;

    static QVariant Variant(int64_t unidades);
    // The value a QVariant holds, when it holds one.
    static const DecimalBD *De(const QVariant &v);
    // A decimal's text as the drivers write it ("-12.5000", ".5", "7",
    // "1.2345E+3"), exact: digits past the fourth decimal rounded half away
    // from zero, never through a double. Nothing for another text, or for a
    // value past the range (`excede` then set).
    static std::optional<DecimalBD> DeTexto(QStringView texto, bool *excede = nullptr);
};
Q_DECLARE_METATYPE(DecimalBD)

// Qt binds a null QString as a database Null; the conversion means empty
// text by it (QString() is the empty default everywhere). Only a null
// QVariant is a Null. An exact decimal goes to the embedded engine as its REAL.
inline QVariant ValorParaBD(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString && !v.isNull() && v.toString().isNull())
        return QVariant(QString::fromLatin1("", 0));
    if (const DecimalBD *d = DecimalBD::De(v))
        return QVariant(d->ParaDouble());
    return v;
}

// A value as the layer gives it: money, a REAL on the embedded engine (and a
// double through the ODBC driver), read back at 4 decimals.
inline QVariant ValorDaBD(const QVariant &v)
{
    if (!v.isNull() && v.typeId() == QMetaType::Double)
        return QVariant(std::round(v.toDouble() * 10000.0) / 10000.0);
    return v;
}

// How the values of a column are read back on the ODBC path: a decimal (SQL
// Server's money, its decimal and numeric) as its text, which the layer reads
// itself (ExecucaoOdbc::LeDecimal), exact at 4 decimals; a floating-point
// number as the text Qt gives of it (the connection's high precision), the
// double it is.
enum class LeituraColuna : unsigned char { Valor, Decimal, Real };
LeituraColuna LeituraDe(const QSqlField &campo);

// A value of such a column as the layer gives it. A decimal is the double
// that ValorDaBD would give where that double holds it exactly, so that
// nothing changes for the values a double holds; past them (above about
// 9 x 10^11) it is an exact DecimalBD, which converts to double and to text.
// A decimal's text that no DecimalBD holds is no value: nothing then (a
// double never stands in for it), `excede` set where it is past the range.
std::optional<QVariant> ValorDaBD(const QVariant &v, LeituraColuna leitura, bool &excede);
