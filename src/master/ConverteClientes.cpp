#include "master/Seccoes.h"

void ConverteClientes(ContextoMestre &) {}
