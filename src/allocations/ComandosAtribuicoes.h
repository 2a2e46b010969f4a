#pragma once

// The commands of "Passo 6" and of the two allocation tabs. Each works
// through frmConversor() and opens and closes its own connections, and
// refuses, changing nothing, while a row of the table list is unfinished
// (exactlyonce/LinhasPorConcluir.h).

void VerificaAtribuicoesClientes();
void VerificaAtribuicoesFornecedores();
void ActualizaSaldoDocClientes();
void ActualizaSaldoDocFornecedores();
void AnulaAtribuicoesDocCliente(); // the hidden "Acertar"
void AtribuiPorAntiguidadeClientes();
void AtribuiPorAntiguidadeFornecedores();
