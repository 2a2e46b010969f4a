#pragma once

#include "common/Montante.h"

#include <QString>

class Ligacao;

// Taxes of a document other than VAT, identified by a tax code: one
// ImpostosMovProduto row per tax of a product line, and one ImpostosMovTerceiro
// row per tax of a document, with the VAT charged on the tax in up to four bands.
class Impostos {
public:
    // Sums into ImpostosMovTerceiro the clients' tax lines (Processa "S") of
    // the document, or of its delivery guide when strTipoGuia is not blank; the
    // rows carry the document's own type, number and year. A row that exists
    // for the document, party and tax is left as it is. ConnLanc null or
    // closed: it is replaced by LigacaoGeral, opened on the target database.
    // More than 20 tax codes end with an error before anything is written.
    void Calcula_Impostos_MovTerceiro(const QString &strCliFor, const QString &strTerceiro, const QString &strTipo,
                                      const QString &strNumero, const QString &strAno, const QString &strTipoGuia,
                                      const QString &strNumGuia, const QString &strAnoGuia, Ligacao *&ConnLanc);

    // Adds one ImpostosMovProduto row for one tax of one product line, through
    // LigacaoGeral (opened on the target database when needed).
    void CalculaImposto_MovPro(const QString &strCliFor, const QString &strTerceiro, const QString &strProduto,
                               const QString &strIdentifica_MovPro, const QString &strTipo, const QString &strNumero,
                               const QString &strAno, const QString &strCodigoImposto, const Montante &curUniImposto,
                               const Montante &curTotalImposto, const Montante &curTaxaIva_Imposto,
                               const QString &strTabIva);
};
