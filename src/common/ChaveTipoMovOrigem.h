#pragma once

#include <QString>
#include <QStringList>

// The key of a source movement kind, stored in TabTipoMov.Observa: the source
// file's letter ("C", "F", "O", "P", "X", "B") followed by the kind fields as
// the staging table holds them (neither trimmed nor filled), joined and
// upper-cased. Every place that stores or looks up a type by its source kind
// builds the key here, so that both sides agree.
QString ChaveTipoMovOrigem(const QString &letra, const QStringList &campos);
