#pragma once

#include <QString>
#include <QVariant>

class Registos;

// A text column of a source row ("" for Null), apostrophes kept.
QString TextoOrigem(Registos &origem, const QString &coluna);
// A source value as text: "" for Null, a number written out in full
// (1000000, 12.5), never in exponent form.
QString TextoDeValor(const QVariant &valor);
// Empty text for a null QString: a null QString reaches the database as Null,
// where the target expects empty text.
QString TextoNaoNulo(const QString &texto);
