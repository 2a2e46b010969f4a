#pragma once

#include <QString>
#include <cstdint>

class Ligacao;

// Posts one open line of a supplier order (a ZdPr16 row of kind 9026 whose
// satisfied quantity is below the ordered one): the ForMovEnc header from the
// supplier's record when the order has none yet, one ForLinEnc line with the
// quantity still open, numbered after the order's highest line, and the row
// marked converted. A product the target lacks is posted under the substitute
// code. A missing supplier (or substitute) is reported and the row stays "N".
// codigo: the supplier code, filled by the caller; numEnc: the order number
// filled to 10; dataPedido "yyyy-mm-dd"; ano is not read.
void LancaEncomendaFornecedor(Ligacao &ligOrigem, Ligacao &ligDestino, const QString &codigo, const QString &numEnc,
                              const QString &dataPedido, const QString &ano, int32_t numRegisto);
