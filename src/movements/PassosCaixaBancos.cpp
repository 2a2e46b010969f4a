/*
 * Shared steps of cash and bank movement conversion: reporting a row without a date, checking that
 * a row's type was found and that it has a date, and writing one converted movement.
 */
#include "movements/PassosCaixaBancos.h"

#include "common/Relatorio.h"
#include "common/Texto.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "movements/PassosComuns.h"
#include "movements/SeccaoMovimentos.h"
#include "posting/AvancaSerie.h"

void RelataSemData(const QString &movimento, const QString &chave, const QString &numero, const QString &tabelaStaging,
                   int32_t numRegisto)
{
    EscreveRelatorio(movimento + QStringLiteral(" sem Data-> ") + chave + QStringLiteral(" nº ") + numero
                     + QStringLiteral(" (") + tabelaStaging + QStringLiteral(" NumRegisto ")
                     + QString::number(numRegisto) + QLatin1Char(')'));
}

bool TemTipoEData(const TipoMovimento &tipo, const QString &data, const QString &chave, const QString &numero,
                  const QString &movimento, const QString &tabelaStaging, int32_t numRegisto)
{
    // The type is checked before the date, so a row lacking both is reported only for its type.
    if (!tipo.Encontrado()) {
        RelataTipoNaoEncontrado(chave, numero);
        return false;
    }
    if (data.isEmpty()) {
        RelataSemData(movimento, chave, numero, tabelaStaging, numRegisto);
        return false;
    }
    return true;
}

void GravaMovimento(ContextoMovimentos &ctx, const QString &tabelaDestino, const ColunasLinha &colunas,
                    const QString &tabelaStaging, int32_t numRegisto, const QString &tipo, const QString &numero,
                    const QString &data)
{
    // The insert, its record, the staging mark and the series step all run inside this unit, and
    // Confirma comes only after the last of them, so they are confirmed together.
    UnidadeConversao unidade(ctx.destino, &ctx.staging);
    OrigemConversao registo(tabelaStaging, numRegisto);
    RegistaDestino(tabelaDestino, InsereLinhaDestino(ctx.destino, tabelaDestino, colunas));
    MarcaConvertido(ctx.staging, tabelaStaging, numRegisto);
    AvancaSerie(ctx.destino, tipo, numero, data);
    unidade.Confirma();
}
