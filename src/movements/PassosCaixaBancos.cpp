#include "movements/PassosCaixaBancos.h"

#include "common/Relatorio.h"
#include "common/Texto.h"

QString CodigoCaixaBanco(const QString &codi)
{
    // Blanks only, as the master conversion trimmed the code it stored.
    const QString codigo = SubstituiCaracter(AparaBrancos(codi), QStringLiteral("'"), QStringLiteral("´")).right(2);
    return codigo.isNull() ? QStringLiteral("") : codigo;
}

void RelataSemData(const QString &movimento, const QString &chave, const QString &numero, const QString &tabelaStaging,
                   int32_t numRegisto)
{
    EscreveRelatorio(movimento + QStringLiteral(" sem Data-> ") + chave + QStringLiteral(" nº ") + numero
                     + QStringLiteral(" (") + tabelaStaging + QStringLiteral(" NumRegisto ")
                     + QString::number(numRegisto) + QLatin1Char(')'));
}
