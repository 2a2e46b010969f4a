#pragma once

#include <QString>

class Ligacao;

// Raises the last number of a movement type's series to the number of a
// document just written under it: "Update TabTipoMov set UltNumero=... where
// Codigo=... and UltNumero<...". Numbers compare as text, so 8-digit numbers
// order as numbers and the series only ever goes up. A number longer than
// the UltNumero column leaves the series as it is, and the report names the
// document (its type, number and date): the document itself stays written
// with its whole number. Inside a conversion row, where the series stood
// before the row first stepped it is recorded first (RegistaSerie).
void AvancaSerie(Ligacao &destino, const QString &tipo, const QString &numero, const QString &data);
