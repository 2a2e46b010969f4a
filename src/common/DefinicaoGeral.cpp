#include "common/DefinicaoGeral.h"

#include "common/AcessoDados.h"
#include "common/TextosErro.h"
#include "db/ErroBD.h"

#include <QLocale>

#include <cmath>

void DefinicaoInvalida(long numero, const QString &descricao, const QVariant &valor, const QString &coluna,
                       const QString &deveTer)
{
    const QString tem = valor.isNull() ? QStringLiteral("está vazia")
                                       : QStringLiteral("tem \"%1\"").arg(valor.toString());
    const QString texto = descricao + QStringLiteral(": a definição %1 da tabela ParamGeral (Parâmetros Gerais) %2; "
                                                     "deve ter %3.")
                                          .arg(coluna, tem, deveTer);
    if (numero == ErrosBD::Excesso)
        throw ErroBD::Excesso(texto);
    throw ErroBD(numero, texto);
}

int32_t InteiroDaDefinicao(const QVariant &valor, const QString &coluna, const QString &deveTer, int32_t minimo,
                           int32_t maximo)
{
    if (valor.isNull())
        DefinicaoInvalida(94, TextoNuloInvalido(), valor, coluna, deveTer);
    bool ok = false;
    const double d = QLocale::c().toDouble(valor.toString().trimmed(), &ok);
    if (!ok)
        DefinicaoInvalida(13, TextoTiposIncompativeis(), valor, coluna, deveTer);
    const double r = std::nearbyint(d);
    if (!(r >= minimo && r <= maximo))
        DefinicaoInvalida(ErrosBD::Excesso, TextoCapacidadeExcedida(), valor, coluna, deveTer);
    return static_cast<int32_t>(r);
}

int32_t LeCasasDecimais(Ligacao &ligacao)
{
    const int32_t casas = InteiroDaDefinicao(
        LeValorSQL(ligacao, QStringLiteral("Select CasaDec from ParamGeral"), QStringLiteral("CasaDec"), true),
        QStringLiteral("CasaDec"), QStringLiteral("um número inteiro, as casas decimais dos valores (0 para 2)"));
    return casas == 0 ? 2 : casas;
}
