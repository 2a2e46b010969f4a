#include "movements/SeccoesMovimentos.h"

// Sections not converted in this version: their keys reach them and nothing
// is deleted or written. Each moves to a file of its own when it is built.

void ConverteMovProdutosDirectos(ContextoMovimentos &) {}
void ConverteMovProdutosInconsistentes(ContextoMovimentos &) {}
