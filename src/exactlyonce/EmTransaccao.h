#pragma once

#include "db/Esquema.h"
#include "db/Ligacao.h"

#include <functional>

// DDL and the rows that go with it, or a delete and what it sets back, whole:
// a crash leaves all of it or none.
inline void EmTransaccao(Ligacao &ligacao, const std::function<void()> &trabalho)
{
    ligacao.IniciaTransaccao();
    try {
        trabalho();
        ligacao.ConfirmaTransaccao();
    } catch (...) {
        ligacao.AnulaTransaccao();
        throw;
    }
}

// One of the program's own tables, created with its indexes where missing.
inline void CriaTabelaEmFalta(Ligacao &ligacao, const DefinicaoTabela &tabela)
{
    if (!ligacao.ExisteTabela(tabela.nome))
        EmTransaccao(ligacao, [&] { CriaTabela(ligacao, tabela); });
}
