#pragma once

#include "common/FicheiroRelatorio.h"
#include "common/JanelaConversor.h"

#include <QString>

#include <exception>
#include <optional>

class Ligacao;

// The commands of the tabs but "Passo 2" and "Passo 3" (the procedures of
// "Passo 5", "Passo 4", "Passo 6" and the allocation tabs) write the report
// only when something ends them early: a refusal, a target that does not
// open, an error. Those words reach the user as a run's do: in the command's
// box, on top of the report's box of "Passo 3" and at the end of the report's
// file, under a heading naming the command that the file gets with its first
// line. A command that ends as it should leaves the file as it was.
class RelatorioComando {
public:
    // `comando` as the window names it ("Passo 5, 1ª Execução"); a command
    // that writes the report as it goes heads its part as it starts, with
    // the words given (`cabecalho`, else its name).
    explicit RelatorioComando(const QString &comando,
                              FicheiroRelatorio::Cabecalho quando = FicheiroRelatorio::Cabecalho::NaPrimeiraLinha,
                              const QString &cabecalho = QString());
    ~RelatorioComando();
    RelatorioComando(const RelatorioComando &) = delete;
    RelatorioComando &operator=(const RelatorioComando &) = delete;

    // The command that keeps one now; empty when none.
    static QString Actual();

private:
    std::optional<FicheiroRelatorio> ficheiro_;
    QString anterior_;
};

// The target of the window's connection fields opened for a command; one that
// does not open ends it, in its box and in its report, naming the database.
// A blank server field says nothing here.
bool AbreDestinoComando(Ligacao &ligacao, int tempoComando, int tempoLigacao);

// The error that ends the command: its line in the report, naming the
// command, then its box (number and text) over a full bar.
void TerminaComErro(const std::exception &erro, JanelaConversor::Icone icone = JanelaConversor::Icone::Erro,
                    const QString &titulo = JanelaConversor::TituloPrograma());
