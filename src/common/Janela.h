#pragma once

#include "common/JanelaConversor.h"

// The one window every routine reads and writes (frmConversor). The program
// sets the Qt window here at start; the tests set their recording fake.
JanelaConversor &frmConversor();
void DefineJanela(JanelaConversor *janela);
