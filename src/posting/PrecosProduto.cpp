#include "posting/PrecosProduto.h"

#include "db/ComandoPreparado.h"
#include "db/Ligacao.h"
#include "exactlyonce/DatasPrecosProdutos.h"
#include "exactlyonce/RegistosConvertidos.h"

void DefinePrecosEntrada(Ligacao &destino, const QString &codigo, const QString &data, bool abertura,
                         const QVariant &compra, const QVariant &custo, const QVariant &medio)
{
    if (SeccaoEmCurso(destino) && !RegistaDataPrecos(destino, codigo, data, abertura))
        return;
    destino
        .Preparado(QStringLiteral("Update Produtos set UltPrecoCompra=?,UltPrecoCusto=?,PrecoMedioCusto=? where Codigo=?"))
        .Executa({compra, custo, medio, codigo});
}
