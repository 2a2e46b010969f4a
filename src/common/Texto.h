#pragma once

#include "common/Montante.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class Ligacao;

// The text without its leading and trailing blanks (U+0020 only: a tab, a
// line break or a non-breaking space is data, and stays).
QString AparaBrancos(const QString &texto);

// A count with its noun in the number it takes: "1 registo", "3 registos".
QString Quantidade(qint64 n, const QString &singular, const QString &plural);
// Items of a sentence: "A", "A e B", "A, B e C".
QString ListaComE(const QStringList &itens);

// A text as the database's collation tells texts apart: trailing blanks
// dropped and letters in one case, for keys of sets read once from the database.
QString ChaveComoBD(const QString &texto);

// Fills a code on the left to a width. A longer text stays whole and raises the
// caller's width to its length; an empty fill becomes "0" in the caller's variable.
QString PreencheTexto(const QString &texto, int16_t &tamanho, QString &preenche, bool esquerda = true);

// Rounds half away from zero, exactly on the 4-decimal value (mode 1 is the only
// mode). Four decimals or more, or a negative count, leave the value as it is;
// a value rounded past the money range throws ErroBD (ErrosBD::Excesso).
Montante Arredonda(Montante valor, int32_t decimais, int modo = 1);

// Replaces every occurrence of one character; a text of blanks only gives "".
QString SubstituiCaracter(const QString &texto, const QString &caracter, const QString &substituto);

// Splits an address field into postal code and locality (the text is trimmed in
// the caller's variable) and can record the pair in TabPostal, ignoring errors.
QString SeparaCodigoPostal(Ligacao &ligacao, QString &texto, bool devolveCodigo, bool devolveLocalidade,
                           bool registaTabPostal);

// The amount of three cascading percentage discounts; the price is rounded in
// place. A step past the money range throws ErroBD (ErrosBD::Excesso).
Montante CalculaDescontos(Montante &preco, Montante desconto1, Montante desconto2, Montante desconto3,
                          int32_t decimais);
