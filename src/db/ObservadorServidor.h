#pragma once

#include "db/ErroBD.h"

#include <QString>

#include <cstddef>
#include <optional>

class Ligacao;

// What SQL Server holds of a session's transaction: @@TRANCOUNT and XACT_STATE()
// (1 committable, -1 only a whole rollback can end it, 0 none).
struct EstadoTransaccao {
    int nivel = 0;
    int estado = 0;
};

// The transaction calls of the ODBC API, which each driver turns into
// statements of its own.
enum class ChamadaTransaccao { AutocommitDesligado, AutocommitLigado, Confirma, Anula };

// For the tests, which reach no SQL Server: sees every statement each session
// of the program sends, as SQL Server would receive it (its text, and whether
// it goes as a prepared call or as a batch of its own), and every transaction
// call; answers as SQL Server would, on both engines. Installed by the tests
// alone: while none is, the layer asks nothing of it.
class ObservadorServidor {
public:
    virtual ~ObservadorServidor() = default;

    // SQL Server's answer to a statement it does not run: its error, and
    // whether the server rolled the session's whole transaction back with it
    // (the engine under the tests then loses the same work).
    struct Recusa {
        ErroBD erro;
        bool transaccaoPerdida = false;
    };

    // Before a statement reaches the session (a number the process gives no
    // other session) of that connection's database.
    virtual std::optional<Recusa> Instrucao(const Ligacao &ligacao, int sessao, const QString &sql, bool preparada) = 0;
    // The engine refused the statement or the call just let through.
    virtual void Falhou(int sessao) = 0;
    // The session's last result set is discarded: its cursor closed, every
    // pending result read past. Until then SQL Server, without MARS, takes no
    // other statement on the session.
    virtual void ResultadosFechados(int sessao) = 0;
    virtual std::optional<ErroBD> Chamada(int sessao, ChamadaTransaccao chamada) = 0;
    // Where the server fails a statement part way, after letting it through: at
    // the fetch of a row of the session's pending result set (`lidas` rows
    // fetched before it; the transaction lost with it where the server
    // rolled it back), or at a row of a parameter array of `linhas` rows
    // (the row from 0; those before it written). A lock another session holds
    // (1222) is met so. Nothing by default: the rows come, the array runs whole.
    virtual std::optional<Recusa> Busca(int /*sessao*/, long /*lidas*/) { return std::nullopt; }
    struct FalhaLote {
        std::size_t linha;
        ErroBD erro;
    };
    virtual std::optional<FalhaLote> Lote(int /*sessao*/, std::size_t /*linhas*/) { return std::nullopt; }
    // The code page of the database's collation as the server answers it,
    // given the engine's (the embedded engine stands for Latin1_General_CI_AS).
    virtual int PaginaCodigo(const Ligacao & /*ligacao*/, int motor) { return motor; }
    // What the server answers when asked for @@TRANCOUNT and XACT_STATE(),
    // given what the engine under the tests holds.
    virtual EstadoTransaccao Estado(int sessao, EstadoTransaccao motor) = 0;
    // The session is closed.
    virtual void Fim(int sessao) = 0;

    static void Instala(ObservadorServidor *observador);
    static ObservadorServidor *Instalado();
};
