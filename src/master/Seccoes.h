#pragma once

#include "master/SeccaoMestre.h"

// The sections of ConverteTabela, one per key, in the order of the dispatch.
void ConverteDescontosTabelados(ContextoMestre &ctx);
void ConverteVendedores(ContextoMestre &ctx);
void ConverteFamiliasClientes(ContextoMestre &ctx);
void ConverteGruposProdutos(ContextoMestre &ctx);
void ConverteFamiliasProdutos(ContextoMestre &ctx);
void ConverteClientes(ContextoMestre &ctx);
void ConverteFornecedores(ContextoMestre &ctx);
void ConverteOutrosCredores(ContextoMestre &ctx);
void ConverteProdutos(ContextoMestre &ctx);
void ConverteUnidades(ContextoMestre &ctx);
void ConverteTiposMovimento(ContextoMestre &ctx);
