#include "db/ValorBD.h"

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
