#include "common/CamposOrigem.h"

#include "db/Registos.h"

QString TextoNaoNulo(const QString &texto)
{
    return texto.isNull() ? QStringLiteral("") : texto;
}

QString TextoOrigem(Registos &origem, const QString &coluna)
{
    const QVariant v = origem.Valor(coluna);
    return v.isNull() ? QStringLiteral("") : TextoNaoNulo(v.toString());
}
