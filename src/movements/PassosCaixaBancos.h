#pragma once

#include "posting/LinhaDestino.h"

#include <QString>
#include <cstdint>

struct ContextoMovimentos;
struct TipoMovimento;

// Steps the bank and cash sections share.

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
// series step (the movement named by its date should the step not fit),
// committed together.
void GravaMovimento(ContextoMovimentos &ctx, const QString &tabelaDestino, const ColunasLinha &colunas,
                    const QString &tabelaStaging, int32_t numRegisto, const QString &tipo, const QString &numero,
                    const QString &data);
