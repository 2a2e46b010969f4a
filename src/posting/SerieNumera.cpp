#include "posting/SerieNumera.h"

#include "common/CodigoDestino.h"
#include "common/Relatorio.h"
#include "db/ComandoPreparado.h"
#include "db/Ligacao.h"

#include <QVariant>

#include <algorithm>

namespace {

// The series' last number as stored; empty for a type it does not find.
QString UltimoDaSerie(Ligacao &destino, const QString &tipo)
{
    const auto linhas =
        destino.Preparado(QStringLiteral("select UltNumero from TabTipoMov where Codigo=?")).Consulta({tipo});
    return linhas.empty() || linhas.front().at(0).isNull() ? QString() : linhas.front().at(0).toString().trimmed();
}

} // namespace

bool SerieNumera(Ligacao &destino, const QString &tipo, const QString &numero, const QString &data,
                 const QString &tabelaDocumento, const QString &onde)
{
    int limite = 0;
    for (const int tamanho : {destino.TamanhoTexto(QStringLiteral("TabTipoMov"), QStringLiteral("UltNumero")),
                              destino.TamanhoTexto(tabelaDocumento, QStringLiteral("Numero"))})
        if (tamanho > 0 && (limite == 0 || tamanho < limite))
            limite = tamanho;
    // The series steps by comparing texts: a number longer than the series'
    // own (8 digits at least) would order below it, and the series would stop.
    const int digitos = std::max<int>(8, static_cast<int>(UltimoDaSerie(destino, tipo).size()));
    if (limite == 0 || digitos < limite)
        limite = digitos;
    if (!CodigoExcedeColuna(numero, limite, destino.Pagina()))
        return true;
    EscreveRelatorio(QStringLiteral("Série Esgotada-> Tipo ") + tipo + QStringLiteral(" Doc nº ") + numero
                     + QStringLiteral(" Dt: ") + data
                     + QStringLiteral(" (o número tem mais de %1 caracteres): documento não convertido (").arg(limite)
                     + onde + QLatin1Char(')'));
    return false;
}
