#include "support/StagingEncomendas.h"

#include "common/Montante.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"

void CriaZdPr16(Ligacao &staging)
{
    CriaTabela(staging, LeDefinicaoTabela(QStringLiteral("ZDPR16\n"
                                                         "  NumRegisto identity\n"
                                                         "  CONVERTIDO varchar(1)\n"
                                                         "  FORN varchar(10)\n"
                                                         "  NUM1 varchar(12)\n"
                                                         "  NUM3 varchar(4)\n"
                                                         "  CODI varchar(16)\n"
                                                         "  DEPA varchar(4)\n"
                                                         "  DATA varchar(10)\n"
                                                         "  QUAN money\n"
                                                         "  QSAT money\n")));
}

int32_t InsereLinhaEncomenda(Ligacao &staging, const LinhaEncomenda &l)
{
    const int32_t n = staging.InsereDevolveIdentidade(QStringLiteral("insert into ZdPr16 (Convertido,Forn,Num1,Num3,Codi,Depa,Data,Quan,QSat) "
                                   "values (?,?,?,?,?,?,?,?,?)"),
                    {l.convertido, l.forn, l.num1, l.num3, l.codi, l.depa, l.data,
                     Montante::DeTexto(l.quan).value_or(Montante()).ParaVariant(),
                     Montante::DeTexto(l.qsat).value_or(Montante()).ParaVariant()}).toInt();
    staging.ConfirmaGrupo();
    return n;
}
