#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>

class Ligacao;

// A setting of the company's general settings (the target's table ParamGeral)
// that a command cannot use ends it with the error the user knows it by (94 a
// Null, 13 a text that is no number, 6 a number past the range), and the text
// names the setting, its table and what it should hold (`deveTer`, "o número
// de casas decimais ..."), so that the consultant knows what to mend.
[[noreturn]] void DefinicaoInvalida(long numero, const QString &descricao, const QVariant &valor,
                                    const QString &coluna, const QString &deveTer);

// The setting as a whole number, rounded half to even, within the bounds.
int32_t InteiroDaDefinicao(const QVariant &valor, const QString &coluna, const QString &deveTer,
                           int32_t minimo = INT32_MIN, int32_t maximo = INT32_MAX);

// The decimal places of the converted amounts: CasaDec, 2 when it is 0 or
// the table has no row.
int32_t LeCasasDecimais(Ligacao &ligacao);
