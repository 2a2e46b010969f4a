#pragma once

#include "movements/ConverteTabelaMovimentos.h"
#include "support/ApoioLancamentos.h"
#include "support/ServidorTeste.h"
#include "support/StagingCaixaBancos.h"

#include "db/Registos.h"

// A company ready for the bank and cash movements: their staging files
// (empty) and the substitute product the movement conversion asks for.
class ConversaoCaixaBancosTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        CriaZdBc03(staging);
        CriaZdBc04(staging);
        CriaZdCx03(staging);
        Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo")}, {QStringLiteral("S/Codigo")});
    }

    // One call of the conversion for a key, as the run makes it.
    void Converte(const QString &chave, int16_t eliminar = 0)
    {
        QString tabela = chave;
        ConverteTabelaMovimentos(tabela, eliminar);
    }

    QString Convertido(const QString &tabela, int32_t numRegisto)
    {
        return Valor(staging, QStringLiteral("select Convertido from %1 where NumRegisto=%2").arg(tabela).arg(numRegisto))
            .toString();
    }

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
