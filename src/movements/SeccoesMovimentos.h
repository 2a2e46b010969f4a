/*
 * Declares one entry point per movement section, each taking the shared ContextoMovimentos.
 * ConverteMovProdutosDirectos and ConverteMovProdutosInconsistentes are defined with empty bodies,
 * so their keys do nothing.
 */
#pragma once

struct ContextoMovimentos;

// The sections of the movement conversion, one per key of the table list.
void ConverteMovClientes(ContextoMovimentos &ctx);
void ConverteMovFornecedores(ContextoMovimentos &ctx);
void ConverteMovOutrosCredores(ContextoMovimentos &ctx);
void ConverteMovProdutosDirectos(ContextoMovimentos &ctx);
void ConverteMovBancos(ContextoMovimentos &ctx);
void ConverteMovCaixa(ContextoMovimentos &ctx);
void ConverteAtribuicoesClientes(ContextoMovimentos &ctx);
void ConverteAtribuicoesFornecedores(ContextoMovimentos &ctx);
void ConverteAtribuicoesOutrosCredores(ContextoMovimentos &ctx);
void ConverteGuiasRemessa(ContextoMovimentos &ctx);
void ConverteEncomendasFornecedores(ContextoMovimentos &ctx);
void ConverteMovProdutosInconsistentes(ContextoMovimentos &ctx);
