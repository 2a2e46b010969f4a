#pragma once

#include "common/Montante.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

// The average cost of a product (PMC) worked out from its MovProduto lines,
// without a database: the three formulas of the company's setting
// FormulaPrecoMedioCusto. The recalculation's walk over one product's lines
// is CaminhoPMC.h.

// One MovProduto line as the average cost reads it; an empty optional is a Null.
struct LinhaCusto {
    int64_t numRegisto = 0;
    QVariant data;                 // text "yyyy-mm-dd", or Null
    QString tipo;                  // movement type
    QString afectaStk;             // a null QString for a Null effect
    std::optional<Montante> quantNormal;
    std::optional<Montante> valorIliq;
    std::optional<Montante> totalDesconto;
    std::optional<Montante> valDespesa;
    std::optional<Montante> calculoFacturaDesconto;
    std::optional<Montante> pmCusto;
};

// A movement not stored yet, counted after the stored ones. Any effect but
// "E+" or "E-" (case included) means none.
struct MovimentoPendente {
    QString afectaStk;
    Montante preco;
    Montante quantidade;
    Montante valor; // formula 3 only, when the quantity is 0
};

// The five sums of formula 1 over the lines of one effect.
struct SomasPMC {
    Montante quant, qxp, desco, desp, facturaDesconto;
};

// The setting as the formula number it chooses: the number its text begins
// with, rounded half to even; a Null, a missing row or a number outside 16 bits
// give 0, and 0 means 1. Any other result chooses no formula.
int FormulaDoValor(const QVariant &valor);
// The same reading without the defaults: empty for a Null or a number that
// does not fit 16 bits.
std::optional<int> NumeroInicial16(const QVariant &valor);

// Whether the database takes the effect for the one given ("E+", "E-", "NA"):
// letters in any case, trailing blanks ignored, as the server's collation.
bool EfeitoIgualBD(const QString &afectaStk, const QString &efeito);
// The same comparison for two dates (or any two texts).
int ComparaTextoBD(const QString &a, const QString &b);

// Formula 1 over the sums of the "E+" lines and of the "E-" lines (an empty
// optional: the sum could not be read and counts as 0).
Montante PMCFormula1(const std::optional<SomasPMC> &entradas, const std::optional<SomasPMC> &estornos,
                     const MovimentoPendente &pendente);
// The sums of formula 1 over the lines of one effect whose date is on or
// before the bound (a blank bound: every line). Empty when a sum overflows.
std::optional<SomasPMC> SomasFormula1(const std::vector<LinhaCusto> &linhas, const QString &efeito,
                                      const QString &dataLimite);

// Formulas 2 and 3 over the lines of the walk (effect not Null and not "NA",
// in order of date and record), then the pending movement. A step that fails
// (a Null, a division by zero, a value out of range) changes nothing; a Null
// value of an entry counts as 0.
Montante PMCFormula2(const std::vector<LinhaCusto> &linhas, const MovimentoPendente &pendente);
Montante PMCFormula3(const std::vector<LinhaCusto> &linhas, const MovimentoPendente &pendente);

// The average cost of the formula over the product's lines as they come from
// the database in order of date and record, every effect included (the lines
// within the bound). 0 for a formula other than 1, 2 or 3.
Montante PMCDasLinhas(int formula, const std::vector<LinhaCusto> &linhas, const MovimentoPendente &pendente,
                      const QString &dataLimite = QString());
