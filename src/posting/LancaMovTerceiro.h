#pragma once

#include "common/Montante.h"

#include <QString>
#include <cstdint>

class Ligacao;

// One document of a client's current account, one row of MovCliente: the
// client's name and address from Clientes, the rate and VAT-table code of
// each band above 0 (sales side), the totals and fixed columns, then the
// type's number series raised to the document's number. A blank contribuinte
// takes the client's, in the caller's variable too. A client missing from
// Clientes is reported and the document written without the client's data.
// documentoProprio: a document the conversion creates itself (an opening
// balance), whose Valor1 is its total; otherwise a copy of a source document.
void LancaMovCliente(Ligacao &conn, const QString &codigo, const QString &numero, const QString &data,
                     const QString &ano, const QString &dataVenc, QString &contribuinte, const QString &tipo,
                     int16_t condPag, const QString &modulo, const QString &afecta, const QString &observa,
                     const QString &observaExt, const QString &pagaComo, const Montante &valor1,
                     const Montante &valor2, const Montante &valor3, const Montante &valor4,
                     const Montante &valIva1, const Montante &valIva2, const Montante &valIva3,
                     const Montante &valIva4, const Montante &totalDoc, const Montante &saldoDoc,
                     bool documentoProprio);

// The same for a supplier's or other creditor's document, one row of
// MovFornece, with the party's data from Fornece (purchase side). A blank
// contribuinte or pagaComo takes the supplier's in the row only; a supplier
// missing from Fornece is not reported, and its row carries none of its data,
// nor Contribuinte nor PagaComo.
void LancaMovFornece(Ligacao &conn, const QString &codigo, const QString &numero, const QString &data,
                     const QString &ano, const QString &dataVenc, const QString &contribuinte,
                     const QString &tipo, int16_t condPag, const QString &modulo, const QString &afecta,
                     const QString &observa, const QString &observaExt, const QString &pagaComo,
                     const Montante &valor1, const Montante &valor2, const Montante &valor3,
                     const Montante &valor4, const Montante &valIva1, const Montante &valIva2,
                     const Montante &valIva3, const Montante &valIva4, const Montante &totalDoc,
                     const Montante &saldoDoc, bool documentoProprio);
