#pragma once

#include "common/Montante.h"

#include <QString>
#include <QVariant>

#include <exception>

class Ligacao;

// What the allocation commands share.

// Opens the target database from the window's connection fields (command
// time-out 120 s, connection time-out 60 s); a failure is said in the
// command's box and report unless the server field is blank or `silencioso`.
bool AbreDestinoAtribuicoes(Ligacao &ligacao, bool silencioso = false);

// A column's value as a cell or report text: Null as empty text.
QString TextoCampo(const QVariant &valor);

// Columns of the lists lvwAtribClientes and lvwAtribFornece.
namespace ColunaAtrib {
enum {
    Registo = 0,
    Terceiro,
    Descricao,
    Data,
    Tipo,
    Documento,
    Numero,
    TotalDoc,
    SaldoDoc,
    Atribuido,
    NumeroFor // suppliers only
};
}

// A cell read as a number: the longest leading part of its text that forms a
// decimal number (an optional sign, digits, "." as the decimal point; blanks
// are skipped), written back as plain text ("0" when there is none). "0.5"
// reads 0.5, "12abc" reads 12.
QString ParteNumerica(const QString &texto);
// The cell reads as the number 0.
bool LidoComoZero(const QString &texto);
