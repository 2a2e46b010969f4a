#pragma once

#include "common/Relatorio.h"
#include "db/ErroBD.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

// The error that ended a source row, said with that row: its text followed by
// " (<table>, NumRegisto n)", so that the consultant can find the row; the
// same number and kind, since callers compare them. An error whose text names
// the row already ("na tabela ZdCl03, NumRegisto 5") comes back as it was.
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

// A question (or message) that a row's conversion needs while a unit of
// writes is open, where the window must not wait for a person: the locks of
// the open transactions would stay held for as long as the person takes.
// Thrown by the routine that needs the question (when PerguntaDeveEsperar),
// it unwinds the row, whose units roll back on the way; the row's frame
// (ConverteLinhaOuRelata) then commits what the rows before it wrote, asks
// with nothing open, and converts the row again, which finds the answer where
// the question left it. Not an error: nothing in between catches it.
class PerguntaAdiada {
public:
    explicit PerguntaAdiada(std::function<void()> pergunta) : pergunta_(std::move(pergunta)) {}
    void Faz() const { pergunta_(); }

private:
    std::function<void()> pergunta_;
};

// Whether a question needed now must be left to the row's frame: a unit of
// writes is open on some connection, and a frame that converts the row again
// is under way.
bool PerguntaDeveEsperar();

// The frame's part: while it lives, PerguntaAdiada may be thrown.
class LinhaRepetivel {
public:
    LinhaRepetivel();
    ~LinhaRepetivel();
    LinhaRepetivel(const LinhaRepetivel &) = delete;
    LinhaRepetivel &operator=(const LinhaRepetivel &) = delete;
};

// The groups of writes committed, then the question asked.
void FazPerguntaAdiada(const PerguntaAdiada &pergunta);

// Runs one source row's conversion, as NomeiaLinha; a value of the row past
// the range of its type (money beyond its range) leaves that row unconverted
// and named in the report, and the conversion goes on with the next. Whether
// the row converted.
// Other errors end the command, named with the row as by NomeiaLinha unless
// nomeiaOutros is false (a frame whose own steps name a more precise row).
// A question the row needs inside a unit is asked with nothing open and the
// row converted again (PerguntaAdiada); the report lines of the attempt that
// gave way to the question are not said, the new attempt says them.
template <typename Conversao>
bool ConverteLinhaOuRelata(const QString &tabela, int64_t numRegisto, Conversao &&conversao, bool nomeiaOutros = true)
{
    for (;;) {
        RetemRelatorio linhas;
        try {
            LinhaRepetivel repetivel;
            conversao();
            return true;
        } catch (const PerguntaAdiada &p) {
            linhas.Descarta();
            FazPerguntaAdiada(p);
        } catch (const ErroBD &e) {
            linhas.Liberta();
            if (!e.EhExcesso()) {
                if (nomeiaOutros)
                    throw ErroComLinha(e, tabela, numRegisto);
                throw;
            }
            RelataLinhaNaoConvertida(ErroComLinha(e, tabela, numRegisto));
            return false;
        }
    }
}
