#pragma once

#include "common/Montante.h"
#include "support/ServidorTeste.h"

#include <QVariantMap>

// A target database for the procedures run after the conversion: rows are
// added by column name, and read back one value at a time.
class PosConversaoTeste : public ServidorTeste {
protected:
    // Adds a row; gives its NumRegisto (0 for a table without one).
    int64_t Adiciona(const QString &tabela, const QVariantMap &colunas)
    {
        Insere(destino, tabela, colunas.keys(), colunas.values());
        if (tabela == QLatin1String("Clientes") || tabela == QLatin1String("Fornece"))
            return 0;
        return Valor(destino, QStringLiteral("select max(NumRegisto) from ") + tabela).toLongLong();
    }
    void Produto(const QString &codigo, const QVariantMap &outras = {})
    {
        QVariantMap c = outras;
        c.insert(QStringLiteral("Codigo"), codigo);
        if (!c.contains(QStringLiteral("Descricao")))
            c.insert(QStringLiteral("Descricao"), QStringLiteral("Produto ") + codigo);
        Adiciona(QStringLiteral("Produtos"), c);
    }
    void Parametro(const QString &coluna, const QVariant &valor)
    {
        destino.Executa(QStringLiteral("update ParamGeral set %1=?").arg(coluna), {valor});
        destino.ConfirmaGrupo();
    }
    // One value; an invalid QVariant when no row.
    QVariant Campo(const QString &tabela, const QString &coluna, const QString &condicao)
    {
        return Valor(destino, QStringLiteral("select %1 from %2 where %3").arg(coluna, tabela, condicao));
    }
    // A money column as text ("12.5"), "Null" for a Null.
    QString Dinheiro(const QString &tabela, const QString &coluna, const QString &condicao)
    {
        const QVariant v = Campo(tabela, coluna, condicao);
        return v.isNull() ? QStringLiteral("Null") : Montante::DeVariant(v).ParaTexto();
    }
};
