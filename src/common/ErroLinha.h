#pragma once

#include "db/ErroBD.h"

#include <QString>
#include <cstdint>

// The error that ended a source row, said with that row: its text followed by
// " (<table>, NumRegisto n)", so that the consultant can find the row; the
// same number, since callers compare numbers. An error whose text names the
// row already ("na tabela ZdCl03, NumRegisto 5") comes back as it was.
ErroBD ErroComLinha(const ErroBD &erro, const QString &tabela, int64_t numRegisto);

// Runs one source row's conversion; an error that ends it names the row.
template <typename Conversao>
decltype(auto) NomeiaLinha(const QString &tabela, int64_t numRegisto, Conversao &&conversao)
{
    try {
        return conversao();
    } catch (const ErroBD &e) {
        throw ErroComLinha(e, tabela, numRegisto);
    }
}
