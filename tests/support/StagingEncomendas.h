#pragma once

#include <QString>
#include <cstdint>

class Ligacao;

// The supplier-order lines of the staging database (ZdPr16), as the staging
// copy makes them, and rows for them.
void CriaZdPr16(Ligacao &staging);

// One order line; amounts as text ("12.5"), the date as day/month/year.
struct LinhaEncomenda {
    QString forn = QStringLiteral("1");
    QString num1 = QStringLiteral("123");
    QString num3 = QStringLiteral("9026");
    QString codi = QStringLiteral("P1");
    QString depa = QStringLiteral("1");
    QString data = QStringLiteral("15/03/2005");
    QString quan = QStringLiteral("10");
    QString qsat = QStringLiteral("0");
    QString convertido = QStringLiteral("N");
};
// The new row's NumRegisto.
int32_t InsereLinhaEncomenda(Ligacao &staging, const LinhaEncomenda &l);
