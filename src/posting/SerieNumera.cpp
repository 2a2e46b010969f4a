#include "posting/SerieNumera.h"

#include "common/CodigoDestino.h"
#include "common/Relatorio.h"
#include "db/Ligacao.h"

bool SerieNumera(Ligacao &destino, const QString &tipo, const QString &numero, const QString &data,
                 const QString &tabelaDocumento, const QString &onde)
{
    int limite = 0;
    for (const int tamanho : {destino.TamanhoTexto(QStringLiteral("TabTipoMov"), QStringLiteral("UltNumero")),
                              destino.TamanhoTexto(tabelaDocumento, QStringLiteral("Numero"))})
        if (tamanho > 0 && (limite == 0 || tamanho < limite))
            limite = tamanho;
    if (!CodigoExcedeColuna(numero, limite))
        return true;
    EscreveRelatorio(QStringLiteral("Série Esgotada-> Tipo ") + tipo + QStringLiteral(" Doc nº ") + numero
                     + QStringLiteral(" Dt: ") + data
                     + QStringLiteral(" (o número tem mais de %1 caracteres): documento não convertido (").arg(limite)
                     + onde + QLatin1Char(')'));
    return false;
}
