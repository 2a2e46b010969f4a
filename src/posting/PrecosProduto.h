#pragma once

#include <QString>
#include <QVariant>

class Ligacao;

// A product's last prices (UltPrecoCompra, UltPrecoCusto, PrecoMedioCusto)
// are those of its latest-dated stock entry, whatever order the conversion
// rows run in: inside a conversion an entry dated before the one that set
// them leaves them (exactlyonce/DatasPrecosProdutos.h). Outside a conversion
// every entry sets them.

// A stock entry of the product dated `data` ("yyyy-mm-dd"; `abertura` for
// the opening stock) at these prices.
void DefinePrecosEntrada(Ligacao &destino, const QString &codigo, const QString &data, bool abertura,
                         const QVariant &compra, const QVariant &custo, const QVariant &medio);
