#include "movements/PassosCaixaBancos.h"

#include "common/Relatorio.h"
#include "common/Texto.h"

QString CodigoCaixaBanco(const QString &codi)
{
    return SubstituiCaracter(codi.trimmed(), QStringLiteral("'"), QStringLiteral("´")).right(2);
}

void RelataSemData(const QString &movimento, const QString &chave, const QString &numero, const QString &tabelaStaging,
                   int32_t numRegisto)
{
    EscreveRelatorio(movimento + QStringLiteral(" sem Data-> ") + chave + QStringLiteral(" nº ") + numero
                     + QStringLiteral(" (") + tabelaStaging + QStringLiteral(" NumRegisto ")
                     + QString::number(numRegisto) + QLatin1Char(')'));
}
