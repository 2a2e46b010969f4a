/*
 * Holds exact decimals as DecimalBD, a signed 64-bit count of ten-thousandths in unidades, and
 * turns the text the driver gives for numeric columns into QVariants. LeituraDe chooses, from a
 * field's types, how a column is read. ValorDaBD then parses the driver's string either as a
 * decimal or as a double. DeTexto parses plain and exponent notation into ten-thousandths,
 * rounding and detecting range overflow. Variant registers the conversions to double and QString
 * once, on first use.
 */
#include "db/ValorBD.h"

#include <QSqlField>

#include <sql.h>

#include <algorithm>
#include <limits>
#include <mutex>

namespace {

void RegistaConversoes()
{
    static std::once_flag feito;
    std::call_once(feito, [] {
        QMetaType::registerConverter<DecimalBD, double>(&DecimalBD::ParaDouble);
        QMetaType::registerConverter<DecimalBD, QString>(&DecimalBD::ParaTexto);
    });
}

} // namespace

QString DecimalBD::ParaTexto() const
{
    // In unsigned arithmetic: the lowest value has no positive counterpart.
    const bool negativo = unidades < 0;
    const uint64_t absoluto = negativo ? uint64_t{0} - static_cast<uint64_t>(unidades) : static_cast<uint64_t>(unidades);
    // The result has four decimals always: unidades 50 gives "0.0050", and -12345 gives "-1.2345".
    return (negativo ? QStringLiteral("-") : QString()) + QString::number(absoluto / 10000) + QLatin1Char('.')
           + QString::number(absoluto % 10000).rightJustified(4, QLatin1Char('0'));
}

QVariant DecimalBD::Variant(int64_t unidades)
{
    RegistaConversoes();
    return QVariant::fromValue(DecimalBD{unidades});
}

const DecimalBD *DecimalBD::De(const QVariant &v)
{
    // A null DecimalBD, or a QVariant of any other type, gives nullptr.
    if (v.metaType() != QMetaType::fromType<DecimalBD>() || v.isNull())
        return nullptr;
    return static_cast<const DecimalBD *>(v.constData());
}

std::optional<DecimalBD> DecimalBD::DeTexto(QStringView texto, bool *excede)
{
    // excede becomes true only when the value is out of range. A nullopt with excede false means
    // the text is not a number; "", "." and "-" are examples.
    if (excede)
        *excede = false;
    auto digito = [](QChar c) { return c >= u'0' && c <= u'9'; };
    auto sinal = [](QStringView &t) {
        const bool negativo = !t.isEmpty() && t.front() == u'-';
        if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+'))
            t = t.mid(1);
        return negativo;
    };
    texto = texto.trimmed();
    const bool negativo = sinal(texto);
    // "1.5E+3", "-1.5e-3": the digits times a power of ten.
    const qsizetype e = texto.indexOf(u'e', 0, Qt::CaseInsensitive);
    qsizetype expoente = 0;
    if (e >= 0) {
        QStringView t = texto.mid(e + 1);
        const bool expoenteNegativo = sinal(t);
        if (t.isEmpty())
            return std::nullopt;
        for (QChar c : t) {
            if (!digito(c))
                return std::nullopt;
            // Past this, a value of any digits is 0 or out of range alike.
            expoente = std::min<qsizetype>(expoente * 10 + (c.unicode() - u'0'), 100000);
        }
        if (expoenteNegativo)
            expoente = -expoente;
        texto = texto.left(e);
    }
    const qsizetype ponto = texto.indexOf(u'.');
    const QStringView inteiros = ponto < 0 ? texto : texto.left(ponto);
    const QStringView decimais = ponto < 0 ? QStringView() : texto.mid(ponto + 1);
    if (inteiros.isEmpty() && decimais.isEmpty())
        return std::nullopt;
    for (QStringView parte : {inteiros, decimais})
        for (QChar c : parte)
            if (!digito(c))
                return std::nullopt;

    // Ten-thousandths are the digits, the point left out, times 10^deslocamento.
    const qsizetype algarismos = inteiros.size() + decimais.size();
    // For "1.5E+3": inteiros is "1", decimais is "5", and the exponent is 3. That gives
    // deslocamento 6, so 15 becomes 15000000, which is 1500.0000.
    const qsizetype deslocamento = expoente - decimais.size() + 4;
    auto algarismo = [&](qsizetype i) {
        return (i < inteiros.size() ? inteiros.at(i) : decimais.at(i - inteiros.size())).unicode() - u'0';
    };
    // In unsigned arithmetic up to 2^63: the lowest value has no positive counterpart.
    constexpr __int128 Limite = static_cast<__int128>(std::numeric_limits<int64_t>::max()) + 1;
    const qsizetype guardados = deslocamento >= 0 ? algarismos : std::max<qsizetype>(0, algarismos + deslocamento);
    __int128 u = 0;
    bool fora = false;
    for (qsizetype i = 0; i < guardados && !fora; ++i) {
        u = u * 10 + algarismo(i);
        fora = u > Limite;
    }
    // A zero stops the scaling at once, so "0e99999" costs no loop.
    for (qsizetype i = 0; i < deslocamento && u != 0 && !fora; ++i) {
        u *= 10;
        fora = u > Limite;
    }
    // The first digit left out rounds half away from zero.
    if (const qsizetype seguinte = algarismos + deslocamento; deslocamento < 0 && seguinte >= 0 && seguinte < algarismos
                                                               && algarismo(seguinte) >= 5)
        ++u;
    if (negativo)
        u = -u;
    if (fora || u < std::numeric_limits<int64_t>::min() || u > std::numeric_limits<int64_t>::max()) {
        if (excede)
            *excede = true;
        return std::nullopt;
    }
    return DecimalBD{static_cast<int64_t>(u)};
}

LeituraColuna LeituraDe(const QSqlField &campo)
{
    if (campo.metaType().id() != QMetaType::Double)
        return LeituraColuna::Valor;
    // Only fields that the driver types as double are parsed from text. ODBC DECIMAL and NUMERIC
    // become Decimal, and the rest become Real.
    return campo.typeID() == SQL_DECIMAL || campo.typeID() == SQL_NUMERIC ? LeituraColuna::Decimal
                                                                          : LeituraColuna::Real;
}

std::optional<QVariant> ValorDaBD(const QVariant &v, LeituraColuna leitura, bool &excede)
{
    excede = false;
    // Nulls, values that are not strings and Valor columns go unchanged to the one-argument
    // ValorDaBD.
    if (leitura == LeituraColuna::Valor || v.isNull() || v.typeId() != QMetaType::QString)
        return ValorDaBD(v);
    const QString texto = v.toString();
    if (leitura == LeituraColuna::Decimal) {
        const std::optional<DecimalBD> d = DecimalBD::DeTexto(texto, &excede);
        if (!d)
            return std::nullopt;
        // Exact where the units come back from the double as they went in.
        const QVariant real = ValorDaBD(QVariant(d->ParaDouble()));
        const double unidades = std::nearbyint(real.toDouble() * 10000.0);
        // Values below 2^53 whose double gives back the same ten-thousandths are returned as
        // double: "0.1" is 1000 units, and 0.1 × 10000 rounds to 1000. Others, such as a value
        // with 19 significant digits, stay DecimalBD.
        if (std::fabs(unidades) < 9007199254740992.0 && static_cast<int64_t>(unidades) == d->unidades)
            return real;
        return DecimalBD::Variant(d->unidades);
    }
    bool ok = false;
    const double d = texto.toDouble(&ok);
    // A text that does not parse as a double is returned unchanged as the string.
    return ok ? ValorDaBD(QVariant(d)) : v;
}
