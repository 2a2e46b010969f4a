#pragma once

#include "common/Montante.h"

#include <QString>

class Ligacao;

// The VAT rate of one band, in whole percent, from its taxable amount and its
// VAT amount (0 for a zero base), moved onto the rates that the VAT tables
// hold for a few computed values on the purchase ("C") and sales ("V") sides.
Montante CalculaTaxaIva(const Montante &base, const Montante &valorIva, const QString &compraVenda);

// The code of the TabIva row of that side and rate. While none holds the
// rate, the user is asked for another one ("Indique a Taxa de Iva"), and taxa
// takes each rate typed; an answer not above 0 (or a cancelled box) gives up
// with an empty code, and so does the rate asked about typed back; an answer
// that is not a number asks again. Within a conversion run (MemoriaExecucao)
// each missing rate is asked once: its answer holds for the rest of the run,
// and the report says how each was answered; a question needed while a unit
// of writes is open waits for the row's frame (PerguntaAdiada, ErroLinha.h).
QString ObtemCodigoIva(Ligacao &conn, Montante &taxa, const QString &compraVenda);
