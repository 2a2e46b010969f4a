#include "movements/ConvertePontos.h"

// The cards and their credits are not converted in this version.

void ConvertePontosCartoes(Ligacao &, Ligacao &)
{
}

void ConvertePontosCreditos(Ligacao &, Ligacao &)
{
}
