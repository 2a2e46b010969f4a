#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class Ligacao;

// Which of the lines of a key are the document's, by the line's date as
// stored; empty: all of them.
using FiltroLinhas = std::function<bool(const QString &dataLinha)>;

// The lines a caller's index of the key chose for a document (NumRegisto, in
// ascending order), read by their numbers instead of by the key; those posted
// come back in `lancadas`, those that could not be posted (named in the
// report) in `recusadas`.
struct LinhasEscolhidas {
    std::vector<int32_t> numeros;
    std::vector<int32_t> lancadas;
    std::vector<int32_t> recusadas;
};

// Posts into MovProduto the unconverted ZdPr03 lines of one source document
// (or the one line numRegisto names), each marked converted as it is posted:
// - the lines of client ("C") or supplier ("F") codigoOrigem, or of any party
//   (cliFor empty), with Num1 num1 and, when not blank, Num2 num2, Num3 num3
//   and Tipo tipoOrigem, whatever their dates (billing lines are dated apart
//   from their header), of those the filter daDocumento gives to the document
//   (the source numbers its documents afresh each year); or, with escolhidas,
//   those of its numbers still unconverted;
// - the lines are read a bounded number at a time, in NumRegisto order;
// - a line whose product or party code is longer than its MovProduto column
//   is named in the report and left unconverted, the code settings unwidened;
//   one its caller recorded as refused in this run (its unit committed) is
//   not tried again in it (exactlyonce/MemoriaExecucao.h);
// - each line under its product (or the substitute product of the window),
//   with its amounts, the stock-entry and stock-exit price steps on Produtos,
//   and, for "FC" and "FF" outside guide mode, its stock-only companion row;
//   in guide mode each row is copied into HistoricoGuias;
// - dated by the document (data, ano) or, with dataDaLinha, by the line;
// - soUmaLinha stops after the first line.
// numero comes back filled to 8 characters and an empty terceiro takes the
// party of the first line (client or supplier), once a line is posted; the
// type's number series is raised to numero. Inside a SeccaoConversao every row
// written is recorded under its line (ZDPR03).
void LancaMovProduto(Ligacao &ligOrigem, Ligacao &ligDestino, const QString &tipo, QString &numero,
                     const QString &data, const QString &ano, QString &terceiro, const QString &cliFor,
                     const QString &num1, const QString &num2, const QString &num3, const QString &dataOrigem,
                     const QString &codigoOrigem, const QString &aplic, const QString &afectaCli,
                     const QString &afectaFor, const QString &afectaStk, const QString &tipoOrigem, bool modoGuia,
                     bool dataDaLinha, bool soUmaLinha, int32_t numRegisto, const FiltroLinhas &daDocumento = {},
                     LinhasEscolhidas *escolhidas = nullptr);
