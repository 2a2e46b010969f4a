#pragma once

// The commands of "Passo 2" to "Passo 4", run by the window's buttons, lists
// and tabs. Each works through frmConversor() and opens and closes its own
// connections. The later tabs' commands are declared by their subsystems
// (postconversion/ComandosPosConversao.h, allocations/ComandosAtribuicoes.h).

// "Passo 2"
void ConverteDbfParaSql();
// "Passo 3": the ticked rows in list order, a row left unfinished by an
// earlier run first (exactlyonce/LinhasPorConcluir.h).
void ExecutaConversao();
// "Passo 4"
void CarregaTiposMovimento();
void MostraTipoMovimento(int linha);
void ActualizaTipoMovimento();
