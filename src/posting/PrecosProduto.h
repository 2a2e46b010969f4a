#pragma once

#include <QString>
#include <QVariant>

class Ligacao;

// A product's last prices (UltPrecoCompra, UltPrecoCusto, PrecoMedioCusto)
// are those of its latest-dated stock entry, whatever order the conversion
// rows run in. Inside a conversion the date of the entry that set them is
// kept in the program's own table DatasPrecosProdutos of the target (written
// with the entry, so that it commits with it): an entry dated before it
// leaves the prices, and of one day the opening stock counts last, as it
// comes last in the table list. Outside a conversion every entry sets them.

// Creates the table when missing.
void PreparaDatasPrecosProdutos(Ligacao &destino);

// A stock entry of the product dated `data` ("yyyy-mm-dd"; `abertura` for
// the opening stock) at these prices.
void DefinePrecosEntrada(Ligacao &destino, const QString &codigo, const QString &data, bool abertura,
                         const QVariant &compra, const QVariant &custo, const QVariant &medio);
