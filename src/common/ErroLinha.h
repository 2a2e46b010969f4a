#pragma once

#include "db/ErroBD.h"

#include <QString>
#include <cstdint>
#include <utility>

// The error that ended a source row, said with that row: its text followed by
// " (<table>, NumRegisto n)", so that the consultant can find the row; the
// same number, since callers compare numbers. An error whose text names the
// row already ("na tabela ZdCl03, NumRegisto 5") comes back as it was.
ErroBD ErroComLinha(const ErroBD &erro, const QString &tabela, int64_t numRegisto);

// "Registo não Convertido-> " and the error that ended the row, in the report.
void RelataLinhaNaoConvertida(const ErroBD &erro);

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

// Runs one source row's conversion, as NomeiaLinha; a value of the row past
// the range of its type (money beyond its range) leaves that row unconverted
// and named in the report, and the conversion goes on with the next. Whether
// the row converted.
// Other errors end the command, named with the row as by NomeiaLinha unless
// nomeiaOutros is false (a frame whose own steps name a more precise row).
template <typename Conversao>
bool ConverteLinhaOuRelata(const QString &tabela, int64_t numRegisto, Conversao &&conversao, bool nomeiaOutros = true)
{
    try {
        conversao();
        return true;
    } catch (const ErroBD &e) {
        if (e.Numero() != ErrosBD::Excesso) {
            if (nomeiaOutros)
                throw ErroComLinha(e, tabela, numRegisto);
            throw;
        }
        RelataLinhaNaoConvertida(ErroComLinha(e, tabela, numRegisto));
        return false;
    }
}
