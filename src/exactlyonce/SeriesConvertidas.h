#pragma once

#include <QSet>
#include <QString>

class Ligacao;

// A row run again gives its documents the numbers its first run gave them,
// and a series never moves below a number in use. Where each series stood
// before a conversion row (its section's key) first stepped it is kept in the
// program's own table SeriesConvertidas of the target: written with the first
// document that stepped it and kept across deletes, so that "before the row's
// first run" survives any number of them.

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

// The leading whole number of the last number used, plus one, filled to 8
// with zeros; a text that does not begin with a number counts as 0.
QString ProximoNumeroSerie(const QString &ultNumero);
