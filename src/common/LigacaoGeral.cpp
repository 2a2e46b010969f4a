#include "common/LigacaoGeral.h"

#include "db/Ligacao.h"

Ligacao &LigacaoGeral()
{
    static Ligacao ligacao;
    return ligacao;
}
