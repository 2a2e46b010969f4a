#include "master/Seccoes.h"

void ConverteDescontosTabelados(ContextoMestre &) {}
void ConverteVendedores(ContextoMestre &) {}
void ConverteFamiliasClientes(ContextoMestre &) {}
void ConverteGruposProdutos(ContextoMestre &) {}
void ConverteFamiliasProdutos(ContextoMestre &) {}
