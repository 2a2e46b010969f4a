#pragma once

#include "common/Montante.h"

#include <QString>

class Ligacao;

// The opening stock of one product in one warehouse: one stock line of
// MovProduto ("ST", CliFor "F", Hora "00:00") valued at the unit cost, which
// also becomes the product's last purchase price, last cost and average cost.
// codigo receives the code as Produtos stores it. A product missing from
// Produtos is reported and gets nothing. Either way the type's series is
// raised to numero. ligOrigem and armazem are not read.
void LancaSaldoInicialProduto(Ligacao &ligOrigem, Ligacao &ligDestino, const QString &armazem, QString &codigo,
                              const Montante &quantidade, const Montante &preco, const QString &tipo,
                              const QString &numero, const QString &data, const QString &ano,
                              const QString &afectaStk);
