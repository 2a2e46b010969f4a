#include "common/ChaveTipoMovOrigem.h"

QString ChaveTipoMovOrigem(const QString &letra, const QStringList &campos)
{
    return (letra + campos.join(QString())).toUpper();
}
