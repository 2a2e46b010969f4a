#pragma once

#include <QString>
#include <cstdint>

class Ligacao;

// Fixture rows for the allocations: the staging allocation tables and the
// converted documents the allocations link.

// ZdCl04, ZdFr04 and ZdOc04 as the staging copy makes them, the party code
// as wide as the sample's field or as given.
void CriaTabelasAtribuicao(Ligacao &staging, int tamanhoCodi = 12);

struct LinhaAtribuicao {
    QString codi = QStringLiteral("7");
    QString num1D = QStringLiteral("123"), num2D = QStringLiteral("FT"), num3D = QStringLiteral("9001");
    QString num1C = QStringLiteral("45"), num2C = QStringLiteral("RC"), num3C = QStringLiteral("9002");
    QString data = QStringLiteral("15/03/2016");
    QString valo = QStringLiteral("150.5");
    QString descD = QStringLiteral("Factura"), descC = QStringLiteral("Recibo");
    QString convertido = QStringLiteral("N");
};

// The new row's NumRegisto.
int32_t InsereAtribuicao(Ligacao &staging, const QString &tabela, const LinhaAtribuicao &linha);

// A converted client document (date "yyyy-mm-dd", its year from it).
void InsereMovClienteConvertido(Ligacao &destino, const QString &codigo, const QString &tipo, const QString &numero,
                            const QString &data);
// A converted supplier or other-creditor document: the target's number and
// the source number kept in NumeroFor.
void InsereMovForneceConvertido(Ligacao &destino, const QString &codigo, const QString &tipo, const QString &numero,
                            const QString &numeroFor, const QString &data);
