#pragma once

#include "common/Montante.h"

#include <QString>
#include <QVariantMap>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class Ligacao;

// Small helpers for the tests of the posting routines.

// Money from its text ("12.5"); a test fails on a text that is not money.
Montante Dinheiro(const char *texto);

// The newest row of a target table (highest NumRegisto), column name -> value;
// empty when the table has no row.
QVariantMap UltimaLinha(Ligacao &l, const QString &tabela);
// The first row of a query, column name -> value; empty without rows.
QVariantMap PrimeiraLinha(Ligacao &l, const QString &sql);

// A movement type with the last number of its series (nullptr: Null).
void InsereTipoMovimento(Ligacao &l, const QString &codigo, const char *ultNumero);

// Expected column values as text (money as the shortest decimal: "0.3333",
// "150"); nullptr: Null.
using Colunas = std::vector<std::pair<const char *, const char *>>;

// Compares the named columns of a row, naming the case on a difference.
void ComparaColunas(const QVariantMap &linha, const Colunas &esperadas, const std::string &caso);

// Every column of the row but NumRegisto and DataSys is among the lists (the
// routine left none to the table's default), and DataSys holds a value.
void TodasDefinidas(const QVariantMap &linha, std::initializer_list<const Colunas *> listas, const std::string &caso);
