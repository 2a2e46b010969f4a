#include "common/GuardaComando.h"

namespace {
bool emCurso = false;
}

bool ComandoEmCurso()
{
    return emCurso;
}

bool ExecutaComando(const std::function<void()> &comando)
{
    if (emCurso)
        return false;
    emCurso = true;
    struct Fim {
        ~Fim() { emCurso = false; }
    } fim;
    comando();
    return true;
}
