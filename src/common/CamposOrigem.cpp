#include "common/CamposOrigem.h"

#include "common/Montante.h"
#include "common/Texto.h"
#include "db/Registos.h"

QString TextoNaoNulo(const QString &texto)
{
    return texto.isNull() ? QStringLiteral("") : texto;
}

QString TextoDeValor(const QVariant &valor)
{
    if (valor.isNull())
        return QStringLiteral("");
    // A number field comes as a double, whose own text turns 1000000 into
    // "1e+06": written out in full instead, as the source shows it.
    if (valor.typeId() == QMetaType::Double)
        return Montante::DeVariant(valor).ParaTexto();
    return TextoNaoNulo(valor.toString());
}

QString TextoOrigem(Registos &origem, const QString &coluna)
{
    return TextoDeValor(origem.Valor(coluna));
}

QString CodigoCaixaBanco(const QString &codi)
{
    // Blanks only, as the master conversion trimmed the code it stored.
    const QString codigo = SubstituiCaracter(AparaBrancos(codi), QStringLiteral("'"), QStringLiteral("´")).right(2);
    return codigo.isNull() ? QStringLiteral("") : codigo;
}

QString ContaBancaria(const QString &codi)
{
    return TextoNaoNulo(AparaBrancos(codi));
}
