#pragma once

#include "common/Montante.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

// What one conversion run (the ticked rows of the table list, one after the
// other) remembers from row to row, and forgets when it ends, so that a new
// run starts afresh: the answers given to the question for a VAT rate the
// target's table lacks, which hold for the rest of the run, the product lines
// that could not be posted, and what the run's end must tell the user.
// Outside a run (a routine called alone) nothing is remembered; a movement
// section called alone keeps one of its own, since a question it leaves until
// a row's unit is rolled back must be found when the row converts again.
class MemoriaExecucao {
public:
    MemoriaExecucao();
    ~MemoriaExecucao();
    MemoriaExecucao(const MemoriaExecucao &) = delete;
    MemoriaExecucao &operator=(const MemoriaExecucao &) = delete;

    // The run under way; nullptr outside one.
    static MemoriaExecucao *Actual();

    // An answer to the VAT question for a rate of one side ("C" or "V"): the
    // rate answered and the code found for it (empty when the user gave up).
    struct RespostaIva {
        Montante taxa;
        QString codigo;
    };
    // By side and rate asked for (in ten-thousandths).
    std::map<std::pair<QString, int64_t>, RespostaIva> respostasIva;

    // Said once, in the message that ends the run (exactlyonce/AvisosExecucao.h):
    // the rows refused and why, in the order met, by their key: the motive in
    // the words for the row alone and for several (AvisosExecucao.h's MotivoRecusa).
    struct Recusa {
        QString chave, linha, motivo, variasLinhas;
        QStringList primeiro;
    };
    std::vector<Recusa> recusas;
    // Rows that hold data of an earlier staging copy, that must be run with
    // the delete option too, and the first row that found them; dropped when
    // the run does it, so that the report asks only what is left to do.
    struct PorEliminar {
        QString chave, linha, leitora;
    };
    std::vector<PorEliminar> porEliminar;
    // Rows that stopped early by their own rule, by name, and why.
    struct Paragem {
        QString linha, motivo;
    };
    std::vector<Paragem> paragens;
    // Rows whose delete removed allocations, by name (the rows to convert
    // again are kept in the target: exactlyonce/ConverterDeNovo.h).
    QStringList atribuicoesEliminadas;
    // The ZdPr03 lines that could not be posted (a code longer than its
    // column ...), under units that committed: each is tried and named once a
    // run, however many rows of its document come, by whichever row of the
    // list; the next run tries them again, the user may have mended them.
    std::unordered_set<int32_t> linhasRecusadas;

private:
    MemoriaExecucao *anterior_;
};
