#pragma once

#include <QString>
#include <QStringList>

class Ligacao;

// The one-character payment forms a repeated cash document may take, in the
// order they are tried after the caller's own value ("0"). "B" and "K" are
// not among them: "K" is the last resort, handed back untried.
const QStringList &CandidatosPagaComo();

// Whether MovCaixa holds a movement with this type, number, year and payment
// form (the key of a cash document).
bool ExisteDocCaixa(Ligacao &conn, const QString &tipo, const QString &numero, const QString &ano,
                    const QString &pagaComo);

// A payment form under which a cash document of this type, number and year
// can still be added: the value pagaComo holds when it is free, else the first
// free candidate, else "K" (untried: the caller tests it). pagaComo receives
// the value handed back.
QString ObtemPagaComoLivre(Ligacao &conn, const QString &tipo, const QString &numero, const QString &ano,
                           QString &pagaComo);
