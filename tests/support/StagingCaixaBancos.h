#pragma once

#include <QString>
#include <cstdint>

class Ligacao;

// The bank and cash movement files of the staging database as the staging
// copy makes them, and rows for them.

void CriaZdBc03(Ligacao &staging); // bank movements
void CriaZdBc04(Ligacao &staging); // post-dated cheques: no Cons
void CriaZdCx03(Ligacao &staging); // cash movements

// A row of ZdBc03 or ZdBc04; the amount as text ("12.5").
struct MovimentoBanco {
    QString codi = QStringLiteral("0001");
    QString num1 = QStringLiteral("1");
    QString num2 = QStringLiteral("DP");
    QString tipo = QStringLiteral("D");
    QString data = QStringLiteral("15/03/2005");
    QString valo = QStringLiteral("100");
    QString desc = QStringLiteral("Depósito");
    QString obse;
    QString cons; // ZdBc03 only
    QString convertido = QStringLiteral("N");
};
// The new row's NumRegisto.
int32_t InsereMovimentoBanco(Ligacao &staging, const MovimentoBanco &m);
int32_t InsereChequePreDatado(Ligacao &staging, const MovimentoBanco &m);

// A row of ZdCx03.
struct MovimentoCaixa {
    QString codi = QStringLiteral("01");
    QString num1 = QStringLiteral("1");
    QString num2 = QStringLiteral("RC");
    QString num3 = QStringLiteral("1");
    QString tipo = QStringLiteral("D");
    QString data = QStringLiteral("15/03/2005");
    QString valo = QStringLiteral("50");
    QString desc = QStringLiteral("Recebimento");
    QString convertido = QStringLiteral("N");
};
int32_t InsereMovimentoCaixa(Ligacao &staging, const MovimentoCaixa &m);

// A bank or cash movement type of the target with its source key and effects.
void InsereTipoCaixaBanco(Ligacao &destino, const QString &codigo, const QString &observa,
                          const QString &afectaBan, const QString &afectaCaixa,
                          const QString &ultNumero = QStringLiteral("00000000"));
