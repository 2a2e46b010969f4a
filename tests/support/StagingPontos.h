#pragma once

class Ligacao;

// The staging files the loyalty points read, as the staging copy makes them:
// the card movements (ZdGi05, CARTAO) and the source clients (ZdCl01, CODI,
// COMP_P, VALO_C), empty.
void CriaStagingPontos(Ligacao &staging);
