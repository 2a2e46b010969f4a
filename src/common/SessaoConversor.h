#pragma once

#include "db/Ligacao.h"

#include <QString>

class JanelaConversor;

// Thrown by a converter whose connections did not both open: nothing was
// deleted or converted, and the conversion run ends there. `texto` says why
// (empty when there is nothing to say); outside a run's row it has been shown
// (`dito`), inside one it is left to the run, which says it after what its
// rows asked for, so that the report ends with its words too.
struct LigacoesNaoAbertas {
    QString texto;
    bool dito = true;
    QString baseDados; // the one that did not open; empty when none was tried
};

// The two connections a converter opens from the window's fields, the staging
// database ("ZD_" + the database field) and the target, with the hourglass
// while it works. On every way out the pointer is reset and both connections
// are closed.
class SessaoConversor {
public:
    // The first connection that does not open ends the converter: said in
    // one box over a full bar (the message that ends the run), or left to the
    // run whose row it converts, and LigacoesNaoAbertas is thrown: the other
    // is not tried, so the user reads one box, and no statement meets a
    // closed connection.
    SessaoConversor(int tempoComandoStaging, int tempoComandoDestino);
    // The normal end: the pointer reset and both connections closed, their last
    // writes committed; a failed commit is thrown as ErroBD. The destructor
    // does the same on the other ways out, letting a failed commit go.
    ~SessaoConversor();
    void Fecha();
    SessaoConversor(const SessaoConversor &) = delete;
    SessaoConversor &operator=(const SessaoConversor &) = delete;

    // Before the first statement: throws LigacoesNaoAbertas unless both are open.
    void ExigeLigacoes() const;

    JanelaConversor &janela;
    Ligacao staging;
    Ligacao destino;
};
