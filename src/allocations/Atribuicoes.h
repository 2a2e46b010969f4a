#pragma once

#include "common/Montante.h"

#include <QString>
#include <QVariant>

#include <exception>

class Ligacao;

// What the allocation commands share.

// Opens the target database from the window's connection fields (command
// time-out 120 s, connection time-out 60 s); a failure is shown by
// AbreLigacaoSQL unless the server field is blank.
bool AbreDestinoAtribuicoes(Ligacao &ligacao);

// An error that ends a command: its number and description, or the text of
// an error from outside the database layer.
void MostraErroAtribuicoes(const std::exception &erro);

// A column's value as a cell or report text: Null as empty text.
QString TextoCampo(const QVariant &valor);
