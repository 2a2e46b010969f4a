#include "app/Comandos.h"

void ExecutaConversao()
{
}
