#pragma once

class Ligacao;

// The loyalty points, reached only through their own keys ("Pontos",
// "PontosCreditos"), which no row of the table list offers. Given the open
// staging connection first, then the target. Each reads the delete option of
// the window itself and sizes the progress bar itself.

// Marks every client holding a card of ZdGi05 as a points client and writes
// the card's opening points (ZdCl01.COMP_P) into PontosHistorico where the
// target does not know the card yet.
void ConvertePontosCartoes(Ligacao &staging, Ligacao &destino);

// Writes the opening credit (ZdCl01.VALO_C) of every points client whose card
// the target knows into PontosCreditos.
void ConvertePontosCreditos(Ligacao &staging, Ligacao &destino);
