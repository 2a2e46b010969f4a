#include "master/Seccoes.h"

void ConverteProdutos(ContextoMestre &) {}
