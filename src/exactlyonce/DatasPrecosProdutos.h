#pragma once

#include <QString>

class Ligacao;

// A product's last prices are those of its latest-dated stock entry, whatever
// order the conversion rows run in: the date of the entry that set them is
// kept in the program's own table DatasPrecosProdutos of the target, written
// with the entry so that it commits with it.

// Creates the table when missing.
void PreparaDatasPrecosProdutos(Ligacao &destino);

// Whether a stock entry of the product dated `data` ("yyyy-mm-dd"; `abertura`
// for the opening stock) sets its prices, its date then kept: not when dated
// before the entry that set them; of one day the opening stock counts last,
// as it comes last in the table list.
bool RegistaDataPrecos(Ligacao &destino, const QString &codigo, const QString &data, bool abertura);
