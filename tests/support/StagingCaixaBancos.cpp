#include "support/StagingCaixaBancos.h"

#include "db/Dialecto.h"
#include "db/Ligacao.h"
#include "support/TabelaStaging.h"

namespace {

int32_t InsereBanco(Ligacao &staging, const QString &tabela, const MovimentoBanco &m, bool comCons)
{
    QStringList colunas{QStringLiteral("CONVERTIDO"), QStringLiteral("CODI"), QStringLiteral("NUM1"),
                        QStringLiteral("NUM2"), QStringLiteral("TIPO"), QStringLiteral("DATA"),
                        QStringLiteral("VALO"), staging.dialecto().Identificador(QStringLiteral("DESC")),
                        QStringLiteral("OBSE")};
    QVariantList valores{m.convertido, m.codi, m.num1, m.num2, m.tipo, m.data, MontanteStaging(m.valo), m.desc, m.obse};
    if (comCons) {
        colunas << QStringLiteral("CONS");
        valores << m.cons;
    }
    return InsereRegisto(staging, tabela, colunas, valores);
}

} // namespace

void CriaZdBc03(Ligacao &staging)
{
    CriaTabelaDaCopia(staging, QStringLiteral("ZDBC03"),
                      {{"CODI", 'C', 10}, {"NUM1", 'C', 10}, {"NUM2", 'C', 2}, {"TIPO", 'C', 1}, {"DATA", 'D', 8},
                       {"VALO", 'N', 12}, {"DESC", 'C', 30}, {"OBSE", 'C', 40}, {"CONS", 'C', 3}});
}

void CriaZdBc04(Ligacao &staging)
{
    CriaTabelaDaCopia(staging, QStringLiteral("ZDBC04"),
                      {{"CODI", 'C', 10}, {"NUM1", 'C', 10}, {"NUM2", 'C', 2}, {"TIPO", 'C', 1}, {"DATA", 'D', 8},
                       {"VALO", 'N', 12}, {"DESC", 'C', 30}, {"OBSE", 'C', 40}});
}

void CriaZdCx03(Ligacao &staging)
{
    CriaTabelaDaCopia(staging, QStringLiteral("ZDCX03"),
                      {{"CODI", 'C', 6}, {"NUM1", 'C', 10}, {"NUM2", 'C', 2}, {"NUM3", 'C', 4}, {"TIPO", 'C', 1},
                       {"DATA", 'D', 8}, {"DESC", 'C', 40}, {"VALO", 'N', 12}});
}

int32_t InsereMovimentoBanco(Ligacao &staging, const MovimentoBanco &m)
{
    return InsereBanco(staging, QStringLiteral("ZDBC03"), m, true);
}

int32_t InsereChequePreDatado(Ligacao &staging, const MovimentoBanco &m)
{
    return InsereBanco(staging, QStringLiteral("ZDBC04"), m, false);
}

int32_t InsereMovimentoCaixa(Ligacao &staging, const MovimentoCaixa &m)
{
    return InsereRegisto(staging, QStringLiteral("ZDCX03"),
                         {QStringLiteral("CONVERTIDO"), QStringLiteral("CODI"), QStringLiteral("NUM1"),
                          QStringLiteral("NUM2"), QStringLiteral("NUM3"), QStringLiteral("TIPO"),
                          QStringLiteral("DATA"), staging.dialecto().Identificador(QStringLiteral("DESC")),
                          QStringLiteral("VALO")},
                         {m.convertido, m.codi, m.num1, m.num2, m.num3, m.tipo, m.data, m.desc,
                          MontanteStaging(m.valo)});
}

void InsereTipoCaixaBanco(Ligacao &destino, const QString &codigo, const QString &observa, const QString &afectaBan,
                          const QString &afectaCaixa, const QString &ultNumero)
{
    const QString na = QStringLiteral("NA");
    InsereTipoMovTeste(destino, {codigo, ultNumero,
                                 afectaBan == QLatin1String("NA") ? QStringLiteral("CX") : QStringLiteral("BC"), na, na,
                                 na, afectaBan, afectaCaixa, 0, observa});
}
