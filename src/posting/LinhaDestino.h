#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <utility>
#include <vector>

class Ligacao;

// The columns a posting routine sets on one new target row, in order; every
// other column keeps the table's default. A null QVariant writes Null, an
// empty QString empty text.
using ColunasLinha = std::vector<std::pair<QString, QVariant>>;

// Inserts the row in one statement, the values as parameters, and returns
// the NumRegisto the table gave it.
int64_t InsereLinhaDestino(Ligacao &destino, const QString &tabela, const ColunasLinha &colunas);
