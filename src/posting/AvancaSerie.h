#pragma once

#include <QSet>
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

// Where each series stood before a conversion row (its section's key) first
// stepped it, in the program's own table SeriesConvertidas of the target:
// written with the first document that stepped it and kept across deletes,
// so that "before the row's first run" survives any number of them.
void PreparaSeriesConvertidas(Ligacao &destino);
// The series a section has recorded.
QSet<QString> SeriesRegistadas(Ligacao &destino, const QString &seccao);
// Records a series as it stands now (its UltNumero) for the section, unless
// the section recorded it before.
void RegistaSerieAntes(Ligacao &destino, const QString &seccao, const QString &tipo);

// After a section's delete, in its transaction: each series the section
// stepped goes back to the highest number still in use for its type (among
// the numbers that fit UltNumero, which alone ever stepped it), or to where it
// stood before the row's first run when that is higher; never below a number
// in use, never up. The row converted again gives its documents the numbers
// its first run gave them.
void RepoeSeries(Ligacao &destino, const QString &seccao);
