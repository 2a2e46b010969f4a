#pragma once

#include <QString>
#include <cstdint>

class Registos;

// Steps the product line passes over ZdPr03 share.

// The columns of a product line every such pass reads, as stored: the
// posting finds a document's lines by them.
struct LinhaProdutoOrigem {
    int32_t numRegisto = 0;
    QString num1, num2, num3, tipo, data, descricao;
};

LinhaProdutoOrigem LeLinhaProduto(Registos &origem);

// "Movimentos de Produtos -> " + type + " // " + date + " // " + number + "   [" + description + "]  ".
void MostraEstadoProduto(const QString &tipo, const QString &data, const QString &numero, const QString &descricao);

// A line without a date cannot be dated in the target, nor found by its
// document: "Movimento de Produtos sem Data-> " + description + " nº " +
// number + " (ZdPr03, NumRegisto n)" in the report, and the line is left for
// a later run. True when the trimmed date is empty.
bool FaltaDataLinha(const LinhaProdutoOrigem &linha);
