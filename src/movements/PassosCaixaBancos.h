#pragma once

#include <QString>
#include <cstdint>

// Steps the bank and cash sections share.

// A cash box or bank from a source account code: the code without its outer
// blanks, its apostrophes replaced as the master conversion stored the codes,
// cut to its last two characters (the whole code when shorter).
QString CodigoCaixaBanco(const QString &codi);

// A movement without a date is not converted: "<what> sem Data-> " + key +
// " nº " + number + " (<table> NumRegisto n)" in the report.
void RelataSemData(const QString &movimento, const QString &chave, const QString &numero, const QString &tabelaStaging,
                   int32_t numRegisto);
