#pragma once

#include "common/Montante.h"
#include "support/ApoioLancamentos.h"

#include <QString>
#include <QVariant>
#include <cstdint>

class Ligacao;

// Fixture rows for the posting of product lines: the staging ZdPr03 with the
// fields the posting reads, and the target rows it looks up.

// ZdPr03 as the staging copy makes it (text columns and money), with the
// copy's indexes.
void CriaZdPr03(Ligacao &staging);

struct LinhaZdPr03 {
    QString clie, forn;
    QString num1 = QStringLiteral("1"), num2, num3, tipo;
    QString codi = QStringLiteral("P1"), nome = QStringLiteral("Produto");
    QString data = QStringLiteral("15/03/2014");
    QString uniD = QStringLiteral("UN");
    Montante pUni, valo, quan = 1, desc1, desc2, desc3, iva, desp, vend = 1, tPro = 1;
    QString convertido = QStringLiteral("N");
};

// The new line's NumRegisto.
int32_t InsereLinhaZdPr03(Ligacao &staging, const LinhaZdPr03 &linha);

struct ProdutoTeste {
    QString codigo;
    QVariant forneceExterno; // Null unless given
    QVariant ultPrecoCompra, ultPrecoCusto, precoMedioCusto;
};
void InsereProduto(Ligacao &destino, const ProdutoTeste &produto);

// A VAT table of one side and rate.
void InsereTabIva(Ligacao &destino, const QString &codigo, const QString &compraVenda, int taxa);
