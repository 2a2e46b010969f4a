#include "master/Seccoes.h"

void ConverteTiposMovimento(ContextoMestre &) {}
