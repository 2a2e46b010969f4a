#include "common/Janela.h"

#include <stdexcept>

namespace {
JanelaConversor *janelaActual = nullptr;
}

JanelaConversor &frmConversor()
{
    if (!janelaActual)
        throw std::logic_error("frmConversor: no window set");
    return *janelaActual;
}

void DefineJanela(JanelaConversor *janela)
{
    janelaActual = janela;
}
