#include "master/Seccoes.h"

void ConverteFornecedores(ContextoMestre &) {}
void ConverteOutrosCredores(ContextoMestre &) {}
