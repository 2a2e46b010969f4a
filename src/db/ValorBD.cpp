#include "db/ValorBD.h"

#include <QSqlField>

#include <sql.h>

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
    if (v.metaType() != QMetaType::fromType<DecimalBD>() || v.isNull())
        return nullptr;
    return static_cast<const DecimalBD *>(v.constData());
}

std::optional<DecimalBD> DecimalBD::DeTexto(QStringView texto)
{
    texto = texto.trimmed();
    bool negativo = false;
    if (!texto.isEmpty() && (texto.front() == u'-' || texto.front() == u'+')) {
        negativo = texto.front() == u'-';
        texto = texto.mid(1);
    }
    const qsizetype ponto = texto.indexOf(u'.');
    const QStringView inteiros = ponto < 0 ? texto : texto.left(ponto);
    const QStringView decimais = ponto < 0 ? QStringView() : texto.mid(ponto + 1);
    if (inteiros.isEmpty() && decimais.isEmpty())
        return std::nullopt;
    auto digito = [](QChar c) { return c >= u'0' && c <= u'9'; };
    __int128 u = 0;
    for (QChar c : inteiros) {
        if (!digito(c))
            return std::nullopt;
        u = u * 10 + (c.unicode() - u'0');
        if (u > static_cast<__int128>(std::numeric_limits<int64_t>::max()) + 1)
            return std::nullopt;
    }
    for (qsizetype i = 0; i < decimais.size(); ++i)
        if (!digito(decimais.at(i)))
            return std::nullopt;
    for (qsizetype i = 0; i < 4; ++i)
        u = u * 10 + (i < decimais.size() ? decimais.at(i).unicode() - u'0' : 0);
    if (decimais.size() > 4 && decimais.at(4) >= u'5')
        ++u;
    if (negativo)
        u = -u;
    if (u < std::numeric_limits<int64_t>::min() || u > std::numeric_limits<int64_t>::max())
        return std::nullopt;
    return DecimalBD{static_cast<int64_t>(u)};
}

LeituraColuna LeituraDe(const QSqlField &campo)
{
    if (campo.metaType().id() != QMetaType::Double)
        return LeituraColuna::Valor;
    return campo.typeID() == SQL_DECIMAL || campo.typeID() == SQL_NUMERIC ? LeituraColuna::Decimal
                                                                          : LeituraColuna::Real;
}

QVariant ValorDaBD(const QVariant &v, LeituraColuna leitura)
{
    if (leitura == LeituraColuna::Valor || v.isNull() || v.typeId() != QMetaType::QString)
        return ValorDaBD(v);
    const QString texto = v.toString();
    if (leitura == LeituraColuna::Decimal) {
        if (const std::optional<DecimalBD> d = DecimalBD::DeTexto(texto)) {
            // Exact where the units come back from the double as they went in.
            const QVariant real = ValorDaBD(QVariant(d->ParaDouble()));
            const double unidades = std::nearbyint(real.toDouble() * 10000.0);
            if (std::fabs(unidades) < 9007199254740992.0 && static_cast<int64_t>(unidades) == d->unidades)
                return real;
            return DecimalBD::Variant(d->unidades);
        }
    }
    bool ok = false;
    const double d = texto.toDouble(&ok);
    return ok ? ValorDaBD(QVariant(d)) : v;
}
