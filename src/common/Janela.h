#pragma once

#include "common/JanelaConversor.h"

// The one window every routine reads and writes (frmConversor). The program
// sets the Qt window here at start; the tests set their recording fake.
// While a window is set, a statement that waits for a database locked by
// another connection says so in its status line (db/EsperaBloqueio.h).
JanelaConversor &frmConversor();
void DefineJanela(JanelaConversor *janela);
// Whether that window is the one every routine uses now.
bool JanelaDefinida(const JanelaConversor *janela);
