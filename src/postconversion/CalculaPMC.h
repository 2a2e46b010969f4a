#pragma once

#include "postconversion/CustoMedio.h"

#include <cstdint>
#include <vector>

class Ligacao;
class Registos;

// The average cost of one product from its MovProduto lines, by the formula
// that ParamGeral.FormulaPrecoMedioCusto chooses, read anew on every call.
// Only lines dated on or before DataLimite (when not blank) and numbered up
// to NumRegistoLimite (when above 0) count; the pending movement counts after
// them. It only reads, and never fails: what cannot be read counts as nothing.
// An unset or closed connection is replaced by LigacaoGeral, never opened.
Montante CalculaPMC(const QString &Codigo, const QString &AfectaStkPendente, Montante PrecoPendente,
                    Montante QuantidadePendente, const QString &DataLimite, int32_t NumRegistoLimite,
                    Ligacao *&ligacao, Montante ValorPendente);

// The rows of an open record set as lines of the average cost, from the
// columns it has, in place of what the vector held; what a row lacks stays
// empty. Stops at a row that cannot be read when told to keep what came
// before, else the error goes on.
void LeLinhasCusto(Registos &registos, std::vector<LinhaCusto> &linhas, bool paraNoErro = false);
