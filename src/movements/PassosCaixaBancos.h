#pragma once

#include "posting/LinhaDestino.h"

#include <QString>
#include <cstdint>

struct ContextoMovimentos;
struct TipoMovimento;

// Steps the bank and cash sections share.

// A cash box or bank from a source account code: the code without its outer
// blanks, its apostrophes replaced as the master conversion stored the codes,
// cut to its last two characters (the whole code when shorter).
QString CodigoCaixaBanco(const QString &codi);

// A movement without a date is not converted: "<what> sem Data-> " + key +
// " nº " + number + " (<table> NumRegisto n)" in the report.
void RelataSemData(const QString &movimento, const QString &chave, const QString &numero, const QString &tabelaStaging,
                   int32_t numRegisto);

// A movement converts only with a type found and a date: a type not found is
// reported (RelataTipoNaoEncontrado), then a missing date (RelataSemData
// under `movimento`); true when neither is missing.
bool TemTipoEData(const TipoMovimento &tipo, const QString &data, const QString &chave, const QString &numero,
                  const QString &movimento, const QString &tabelaStaging, int32_t numRegisto);

// The movement's one row in `tabelaDestino`, its staging mark and its type's
// series step, committed together.
void GravaMovimento(ContextoMovimentos &ctx, const QString &tabelaDestino, const ColunasLinha &colunas,
                    const QString &tabelaStaging, int32_t numRegisto, const QString &tipo, const QString &numero);
