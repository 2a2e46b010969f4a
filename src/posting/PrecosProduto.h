#pragma once

#include <QString>
#include <QVariant>

class Ligacao;

// A product's last prices (UltPrecoCompra, UltPrecoCusto, PrecoMedioCusto)
// follow its latest stock entry, whatever order the conversion rows run in:
// inside a conversion an entry that comes before the one that set them
// leaves them (exactlyonce/DatasPrecosProdutos.h); a stock exit copies the
// prices the rows up to its own left, as in a run of the whole list. Outside
// a conversion every entry sets them and an exit copies the product's.

// A stock entry of the product dated `data` ("yyyy-mm-dd"), of lines of the
// party kind `cliFor` ("C", "F" or empty), at these prices.
void DefinePrecosEntrada(Ligacao &destino, const QString &codigo, const QString &data, const QString &cliFor,
                         const QVariant &compra, const QVariant &custo, const QVariant &medio);

// The prices a stock exit of the product copies, given the product's own as
// Produtos holds them (replaced where the conversion under way knows better).
void PrecosSaida(Ligacao &destino, const QString &codigo, QVariant &compra, QVariant &custo, QVariant &medio);
