#pragma once

#include "common/Montante.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <exception>
#include <optional>

class Ligacao;

// What the procedures of "Passo 5" share.

// Opens the target database from the window's fields; false when it cannot,
// the failure said in the command's box and report unless silent.
bool AbreDestino(Ligacao &ligacao, int tempoComando, int tempoLigacao, bool silencioso = false);
// The staging database, "ZD_" followed by the target's name.
bool AbreStaging(Ligacao &ligacao, int tempoComando, int tempoLigacao, bool silencioso = false);

// An index of the program's own on a target table, for a per-row statement
// that would read the whole table; made where the table has none of that name.
// Its name begins with "ZD_", as the staging database's does, so that it reads
// as the converter's and not the target application's.
void CriaIndiceEmFalta(Ligacao &ligacao, const QString &nome, const QString &tabela, const QStringList &colunas);

// A database value as text, Null as the empty text.
QString Texto(const QVariant &valor);
// A database value as money; empty for a Null.
std::optional<Montante> MontanteOuNulo(const QVariant &valor);

