#pragma once

#include "common/Definicoes.h"
#include "support/ConversaoEmpresa.h"
#include "support/ServidorTeste.h"

#include <set>

// "Passo 3" through the fake window with the table list as the window shows
// it (a row's name, and which rows a run leaves, depend on the whole list),
// and the sellers' source file of one row, the smallest a master row reads.
class ListaCompletaTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        TamCodCliente = TamCodFornece = TamCodProduto = 0;
        Marca({});
    }

    // The rows of those places (from 0) ticked, the others not.
    void Marca(const std::set<int> &marcadas)
    {
        janela.tabelas.clear();
        for (const auto &l : ConversaoEmpresa::Mestres)
            janela.tabelas.push_back({QString::fromUtf16(l.texto), QString::fromUtf16(l.destino), false});
        for (const auto &l : ConversaoEmpresa::Historico)
            janela.tabelas.push_back({QString::fromUtf16(l.texto), QString::fromUtf16(l.destino), false});
        for (int l : marcadas)
            janela.tabelas.at(static_cast<std::size_t>(l)).marcada = true;
    }

    // The sellers' source file, made anew: one row, the columns given besides the code.
    void Vendedores(const QString &colunas)
    {
        CriaStaging();
        staging.Executa(QStringLiteral("drop table if exists ZdVd01"));
        CriaTabelaStaging(QStringLiteral("ZdVd01\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n")
                          + colunas);
        Insere(staging, QStringLiteral("ZdVd01"), {QStringLiteral("CONVERTIDO"), QStringLiteral("Codi")},
               {QStringLiteral("N"), QStringLiteral("01")});
        staging.Fecha();
    }
};
