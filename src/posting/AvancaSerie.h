#pragma once

#include <QString>

class Ligacao;

// Raises the last number of a movement type's series to the number of a
// document just written under it: "Update TabTipoMov set UltNumero=... where
// Codigo=... and UltNumero<...". Numbers compare as text, so 8-digit numbers
// order as numbers and the series only ever goes up.
void AvancaSerie(Ligacao &destino, const QString &tipo, const QString &numero);
