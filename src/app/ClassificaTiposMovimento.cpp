#include "app/Comandos.h"

void CarregaTiposMovimento()
{
}

void MostraTipoMovimento(int)
{
}

void ActualizaTipoMovimento()
{
}
