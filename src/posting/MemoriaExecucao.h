#pragma once

#include "common/Montante.h"

#include <QString>

#include <cstdint>
#include <map>
#include <utility>

// What one conversion run (the ticked rows of the table list, one after the
// other) remembers from row to row, and forgets when it ends, so that a new
// run starts afresh: the answers given to the question for a VAT rate the
// target's table lacks, which hold for the rest of the run. Outside a run (a
// routine called alone) nothing is remembered; a movement section called alone
// keeps one of its own, since a question it leaves until a row's unit is rolled
// back must be found when the row converts again.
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

private:
    MemoriaExecucao *anterior_;
};
