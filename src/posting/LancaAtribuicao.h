#pragma once

#include <QString>
#include <cstdint>

class Ligacao;

// Posts one allocation of the source system, the staging row numRegisto of
// ZdCl04 (cliFor "C"), ZdFr04 ("F") or ZdOc04 ("O"), as one Atribui row: the
// debit-column document (side 0, searched under the allocation's date) and
// the credit-column document (side 1), both found among the converted
// documents of the party codigo in MovCliente (clients, by their number) or
// MovFornece (suppliers and other creditors, by the source number kept in
// NumeroFor). Both found: the row is written and the staging row marked
// converted, as one unit. A side not found: one report line each, nothing
// written, the row stays "N". A row already converted, or missing, does nothing.
void LancaAtribuicao(Ligacao &ligOrigem, Ligacao &ligDestino, const QString &cliFor, const QString &codigo,
                     int32_t numRegisto);
