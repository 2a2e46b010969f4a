#pragma once

#include "common/Montante.h"
#include "posting/LinhaDestino.h"

#include <QString>
#include <array>

class Ligacao;

// The four VAT bands of a client or supplier document and its totals, as the
// caller converted them.
struct BandasDocumento {
    std::array<Montante, 4> valores, valIva;
    Montante totalDoc, saldoDoc;
    // An opening balance carries its total as Valor1 (Valor and the rates still
    // see the given band).
    bool valor1DoTotal = false;
    // Valor takes TotalDoc when the bands add up to 0.
    bool valorZeroTomaTotal = true;
};

// The columns from Valor1 down to IvaIntra4: the bands, their discounts (0),
// the rate and VAT-table code of each band above 0 on the side given ("V"
// sales, "C" purchases; a missing table asks the user), the totals (a
// negative balance as 0) and the intra-community VAT (0).
void ColunasBandas(Ligacao &conn, ColunasLinha &c, const BandasDocumento &b, const QString &lado);
