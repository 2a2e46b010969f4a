#include "posting/PrecosProduto.h"

#include "db/ComandoPreparado.h"
#include "db/Ligacao.h"
#include "exactlyonce/DatasPrecosProdutos.h"
#include "exactlyonce/RegistosConvertidos.h"

void DefinePrecosEntrada(Ligacao &destino, const QString &codigo, const QString &data, const QString &cliFor,
                         const QVariant &compra, const QVariant &custo, const QVariant &medio)
{
    if (SeccaoEmCurso(destino) && !RegistaEntradaPrecos(destino, codigo, data, cliFor, {compra, custo, medio}))
        return;
    destino
        .Preparado(QStringLiteral("Update Produtos set UltPrecoCompra=?,UltPrecoCusto=?,PrecoMedioCusto=? where Codigo=?"))
        .Executa({compra, custo, medio, codigo});
}

void PrecosSaida(Ligacao &destino, const QString &codigo, QVariant &compra, QVariant &custo, QVariant &medio)
{
    if (!SeccaoEmCurso(destino))
        return;
    if (const std::optional<PrecosEntrada> p = PrecosDaSaida(destino, codigo)) {
        compra = p->compra;
        custo = p->custo;
        medio = p->medio;
    }
}
