#include "posting/AvancaSerie.h"

#include "db/Ligacao.h"

void AvancaSerie(Ligacao &destino, const QString &tipo, const QString &numero)
{
    destino.Executa(QStringLiteral("Update TabTipoMov set UltNumero=? where Codigo=? and UltNumero<?"),
                    {numero, tipo, numero});
}
