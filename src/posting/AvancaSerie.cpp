#include "posting/AvancaSerie.h"

#include "common/CodigoDestino.h"
#include "common/Relatorio.h"
#include "db/Ligacao.h"
#include "posting/MemoriaExecucao.h"

void AvancaSerie(Ligacao &destino, const QString &tipo, const QString &numero, const QString &data)
{
    const int tamanho = destino.TamanhoTexto(QStringLiteral("TabTipoMov"), QStringLiteral("UltNumero"));
    if (CodigoExcedeColuna(numero, tamanho)) {
        // A document's header and its lines step the series one after the
        // other: within a run the document is named once.
        const QString documento = tipo + QLatin1Char('\n') + numero + QLatin1Char('\n') + data;
        MemoriaExecucao *execucao = MemoriaExecucao::Actual();
        if (execucao && execucao->seriesRelatadas.contains(documento))
            return;
        if (execucao)
            execucao->seriesRelatadas.insert(documento);
        EscreveRelatorio(QStringLiteral("Série não Avançada-> Tipo ") + tipo + QStringLiteral(" Doc nº ") + numero
                         + QStringLiteral(" Dt: ") + data
                         + QStringLiteral(" (o número tem mais de %1 caracteres)").arg(tamanho));
        return;
    }
    destino.Executa(QStringLiteral("Update TabTipoMov set UltNumero=? where Codigo=? and UltNumero<?"),
                    {numero, tipo, numero});
}
