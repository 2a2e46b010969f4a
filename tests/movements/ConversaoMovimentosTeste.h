#pragma once

#include "movements/ConverteTabelaMovimentos.h"
#include "support/MarcasAnteriores.h"
#include "support/ServidorTeste.h"
#include "support/StagingMovimentos.h"

#include "common/Definicoes.h"
#include "db/ErroBD.h"
#include "db/Registos.h"

#include <algorithm>
#include <functional>

// What every movement section's tests use: one call of the conversion as the
// run makes it, and reads of what it left.
class MovimentosTeste : public ServidorTeste {
protected:
    // One call of the conversion for a key, as the run makes it.
    void Converte(const QString &chave = QStringLiteral("MovCliente"), int16_t eliminar = 0)
    {
        RegistaMarcasAnteriores(destino, staging);
        QString tabela = chave;
        ConverteTabelaMovimentos(tabela, eliminar);
    }

    QString Convertido(const QString &tabela, int32_t numRegisto)
    {
        return Valor(staging, QStringLiteral("select Convertido from %1 where NumRegisto=%2").arg(tabela).arg(numRegisto))
            .toString();
    }

    // The description of the database error the call ends with; "" when it
    // ends without one.
    static QString ErroDe(const std::function<void()> &chamada)
    {
        try {
            chamada();
        } catch (const ErroBD &e) {
            return e.Descricao();
        }
        return QString();
    }

    // The first column of every row of the query, in its order.
    static QStringList Coluna(Ligacao &l, const QString &sql)
    {
        Registos r;
        r.Abre(l, sql);
        QStringList valores;
        for (; !r.Fim(); r.MoveSeguinte())
            valores << r.Valor(0).toString();
        return valores;
    }

    // The report's lines, oldest first (the report shows the newest first).
    QStringList LinhasRelatorio() const
    {
        QStringList linhas = janela.relatorio.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        std::reverse(linhas.begin(), linhas.end());
        return linhas;
    }
};

// A company ready for the movement conversion: the staging client documents
// and product lines (empty), the substitute product and two products, two
// clients, the VAT tables of the rates the rows use.
class ConversaoMovimentosTeste : public MovimentosTeste {
protected:
    void SetUp() override
    {
        MovimentosTeste::SetUp();
        CriaStaging();
        CriaZdCl03(staging);
        CriaZdPr03DaCopia(staging);
        for (const char *p : {"S/Codigo", "P1", "P2"})
            Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
                   {QString::fromLatin1(p), QString::fromLatin1(p)});
        for (const char *c : {"1", "2"})
            Insere(destino, QStringLiteral("Clientes"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
                   {QString::fromLatin1(c), QStringLiteral("Cliente ") + QString::fromLatin1(c)});
        for (const char *lado : {"V", "C"})
            Insere(destino, QStringLiteral("TabIva"),
                   {QStringLiteral("Codigo"), QStringLiteral("Taxa"), QStringLiteral("CompraVenda")},
                   {QStringLiteral("%1").arg(QLatin1String(lado)), 23, QString::fromLatin1(lado)});
        TamCodCliente = 0;
        TamCodProduto = 0;
        CasasDecimais = 2;
    }
};
