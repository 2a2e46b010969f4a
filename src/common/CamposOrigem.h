#pragma once

#include <QString>

class Registos;

// A text column of a source row ("" for Null), apostrophes kept.
QString TextoOrigem(Registos &origem, const QString &coluna);
// Empty text for a null QString: a null QString reaches the database as Null,
// where the target expects empty text.
QString TextoNaoNulo(const QString &texto);
