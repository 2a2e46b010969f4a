/*
 * Creates two empty staging tables with the copy's own table definition: ZDGI05 with a
 * 20-character CARTAO, and ZDCL01 with a 12-character CODI and two 12-wide numeric fields with 2
 * decimals.
 */
#include "support/StagingPontos.h"

#include "app/ConverteDbfParaSql.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"

void CriaStagingPontos(Ligacao &staging)
{
    CriaTabela(staging, DefinicaoTabelaStaging(QStringLiteral("ZDGI05"), {{QStringLiteral("CARTAO"), 'C', 20}}));
    CriaTabela(staging, DefinicaoTabelaStaging(QStringLiteral("ZDCL01"), {{QStringLiteral("CODI"), 'C', 12},
                                                                          {QStringLiteral("COMP_P"), 'N', 12, 2},
                                                                          {QStringLiteral("VALO_C"), 'N', 12, 2}}));
}
