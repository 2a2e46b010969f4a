#include "master/Seccoes.h"

void ConverteUnidades(ContextoMestre &) {}
