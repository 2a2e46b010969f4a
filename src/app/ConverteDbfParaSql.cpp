#include "app/Comandos.h"

void ConverteDbfParaSql()
{
}
