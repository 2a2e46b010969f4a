#pragma once

#include "common/Montante.h"

#include <QString>

class Ligacao;

// One cash movement of MovCaixa, as the caller decided it. False, and nothing
// written, for a type without cash effect ("NA", case and blanks aside) or
// when a movement of that type, number, year and payment form exists already,
// in any cash box. The 30th argument is not read.
bool LancaMovCaixa(Ligacao &conn, const QString &caixa, const QString &data, const QString &afecta,
                   const QString &tipo, const QString &numero, const QString &pagaComo, const Montante &valor1,
                   const Montante &valor2, const Montante &valor3, const Montante &valor4,
                   const Montante &desconto1, const Montante &desconto2, const Montante &desconto3,
                   const Montante &desconto4, const Montante &valIva1, const Montante &valIva2,
                   const Montante &valIva3, const Montante &valIva4, const QString &tabIva1,
                   const QString &tabIva2, const QString &tabIva3, const QString &tabIva4,
                   const Montante &taxIva1, const Montante &taxIva2, const Montante &taxIva3,
                   const Montante &taxIva4, const Montante &valorTotal, const QString &observa,
                   const QString &naoUsado, const QString &nomeEntidade);

// One bank movement of MovBanco, with no test for an existing one. An error
// writes no row and gives false, with a report line naming the account and
// the error. The last two arguments are not read.
bool LancaMovBanco(Ligacao &conn, const QString &banco, const QString &conta, const QString &data,
                   const QString &afecta, const QString &tipo, const QString &numero, const QString &pagaComo,
                   const Montante &valorTotal, const QString &ordem, const QString &localEmissao,
                   const QString &observa, const QString &naoUsado1, const QString &naoUsado2);
