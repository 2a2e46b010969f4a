#include "common/Montante.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

Montante Montante::DeDouble(double valor)
{
    return DeUnidades(static_cast<int64_t>(std::nearbyint(valor * Escala)));
}

std::optional<Montante> Montante::DeTexto(const QString &texto)
{
    static const QRegularExpression forma(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const auto m = forma.match(texto);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    const QString inteiros = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
    QString decimais = m.captured(3);
    if (inteiros.size() > 14)
        return std::nullopt;
    // Digits past the fourth decimal round half away from zero.
    bool arredondaCima = decimais.size() > 4 && decimais.at(4) >= QLatin1Char('5');
    decimais = decimais.left(4).leftJustified(4, QLatin1Char('0'));
    int64_t u = inteiros.toLongLong() * Escala + decimais.toLongLong();
    if (arredondaCima)
        ++u;
    return DeUnidades(m.captured(1) == QLatin1String("-") ? -u : u);
}

Montante Montante::DeVariant(const QVariant &valor)
{
    if (valor.isNull() || !valor.isValid())
        return {};
    switch (valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return DeUnidades(valor.toLongLong() * Escala);
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        auto m = DeTexto(valor.toString());
        return m ? *m : Montante();
    }
    default:
        return DeDouble(valor.toDouble());
    }
}

QString Montante::ParaTexto() const
{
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
    const bool negativo = unidades_ < 0;
    const uint64_t a = negativo ? static_cast<uint64_t>(-(unidades_ + 1)) + 1 : static_cast<uint64_t>(unidades_);
    QString t = QString::number(a / Escala);
    if (decimais > 0) {
        QString frac = QStringLiteral("%1").arg(a % Escala, 4, 10, QLatin1Char('0'));
        t += QLatin1Char('.') + frac.left(decimais);
    }
    if (negativo && a != 0)
        t.prepend(QLatin1Char('-'));
    return t;
}

Montante Montante::operator*(Montante o) const
{
    const __int128 p = static_cast<__int128>(unidades_) * o.unidades_;
    const __int128 q = p / Escala;
    const __int128 r = p % Escala;
    __int128 resultado = q;
    // half away from zero
    if (r * 2 >= Escala)
        ++resultado;
    else if (r * 2 <= -Escala)
        --resultado;
    return DeUnidades(static_cast<int64_t>(resultado));
}

Montante Montante::operator/(Montante o) const
{
    if (o.unidades_ == 0)
        return {};
    const double q = static_cast<double>(unidades_) / static_cast<double>(o.unidades_);
    return DeUnidades(static_cast<int64_t>(std::llround(q * Escala)));
}
