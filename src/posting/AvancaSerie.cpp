#include "posting/AvancaSerie.h"

#include "common/CodigoDestino.h"
#include "common/Relatorio.h"
#include "db/Ligacao.h"
#include "exactlyonce/RegistosConvertidos.h"

#include <QVariant>

#include <cstdint>

void AvancaSerie(Ligacao &destino, const QString &tipo, const QString &numero, const QString &data)
{
    const int tamanho = destino.TamanhoTexto(QStringLiteral("TabTipoMov"), QStringLiteral("UltNumero"));
    if (CodigoExcedeColuna(numero, tamanho, destino.Pagina())) {
        // A document's header and its lines step the series one after the
        // other, inside the unit that writes them: the document is named once.
        static struct {
            uint64_t transaccao = 0;
            QString documento;
        } ultimo;
        const QString documento = tipo + QLatin1Char('\n') + numero + QLatin1Char('\n') + data;
        const uint64_t transaccao = destino.Transaccao();
        const bool jaNomeado = transaccao != 0 && transaccao == ultimo.transaccao && documento == ultimo.documento;
        ultimo = {transaccao, documento};
        if (!jaNomeado)
            EscreveRelatorio(QStringLiteral("Série não Avançada-> Tipo ") + tipo + QStringLiteral(" Doc nº ") + numero
                             + QStringLiteral(" Dt: ") + data
                             + QStringLiteral(" (o número tem mais de %1 caracteres)").arg(tamanho));
        return;
    }
    RegistaSerie(destino, tipo);
    destino.Executa(QStringLiteral("Update TabTipoMov set UltNumero=? where Codigo=? and UltNumero<?"),
                    {numero, tipo, numero});
}
