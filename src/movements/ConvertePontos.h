#pragma once

class Ligacao;

// The loyalty points, reached only through their own keys ("Pontos",
// "PontosCreditos"), which no row of the table list offers. Given the open
// staging connection first, then the target.
void ConvertePontosCartoes(Ligacao &staging, Ligacao &destino);
void ConvertePontosCreditos(Ligacao &staging, Ligacao &destino);
