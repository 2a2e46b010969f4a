#pragma once

#include "common/Montante.h"
#include "support/ServidorTeste.h"

#include <QVariant>

// Documents, movement types and allocations written straight into the target.
class ServidorAtribuicoes : public ServidorTeste {
protected:
    static QVariant Dinheiro(const char *valor)
    {
        return valor ? Montante::DeTexto(QLatin1String(valor))->ParaVariant() : QVariant();
    }

    void Tipo(const QString &codigo, const QString &descricao)
    {
        Insere(destino, QStringLiteral("TabTipoMov"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")}, {codigo, descricao});
    }

    // The new row's NumRegisto.
    qint64 Doc(const QString &tabela, const QString &codigo, const QString &tipo, const QString &numero, const QString &data,
               const QVariant &afecta, const char *total, const char *saldo, const QVariant &numeroFor = QVariant())
    {
        QStringList colunas{QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("Tipo"), QStringLiteral("Numero"),
                            QStringLiteral("Data"), QStringLiteral("Ano"), QStringLiteral("Afecta"), QStringLiteral("TotalDoc"),
                            QStringLiteral("SaldoDoc")};
        QVariantList valores{codigo, QStringLiteral("Nome de ") + codigo, tipo, numero, data, data.left(4), afecta,
                             Dinheiro(total), Dinheiro(saldo)};
        if (tabela == QLatin1String("MovFornece")) {
            colunas << QStringLiteral("NumeroFor");
            valores << numeroFor;
        }
        Insere(destino, tabela, colunas, valores);
        return Valor(destino, QStringLiteral("select max(NumRegisto) from ") + tabela).toLongLong();
    }

    void Atrib(const QString &cliFor, const QString &terceiro, const QString &tipo0, const QString &num0, const QString &data0,
               const QString &tipo1, const QString &num1, const QString &data1, const char *valor)
    {
        Insere(destino, QStringLiteral("Atribui"),
               {QStringLiteral("CliFor"), QStringLiteral("Terceiro"), QStringLiteral("Tipo0"), QStringLiteral("Num0"),
                QStringLiteral("Data0"), QStringLiteral("Ano0"), QStringLiteral("Tipo1"), QStringLiteral("Num1"),
                QStringLiteral("Data1"), QStringLiteral("Ano1"), QStringLiteral("Avalor")},
               {cliFor, terceiro, tipo0, num0, data0, data0.left(4), tipo1, num1, data1, data1.left(4), Dinheiro(valor)});
    }

    QString Saldo(const QString &tabela, qint64 numRegisto)
    {
        const QVariant v = Valor(destino, QStringLiteral("select SaldoDoc from %1 where NumRegisto=%2").arg(tabela).arg(numRegisto));
        return v.isNull() ? QStringLiteral("Null") : Montante::DeVariant(v).ParaTexto();
    }
};
