#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

// dBase fixtures written with shapelib's writer.
struct CampoTeste {
    const char *nome;
    char tipo; // C, D, N, F, L, M
    int tamanho;
    int decimais = 0;
};

// One value per field: a null QVariant writes the field's null; a QString is
// written in Windows-1252, a QByteArray as its bytes; a double or int as a
// number; a QDate as YYYYMMDD; a bool as T or F.
using LinhaTeste = std::vector<QVariant>;

struct OpcoesDbf {
    uint8_t ldid = 0x57;                 // the language-driver byte (header offset 29)
    std::vector<int> apagados;           // rows marked deleted, from 0
};

void EscreveDbf(const QString &caminho, const std::vector<CampoTeste> &campos,
                const std::vector<LinhaTeste> &linhas, const OpcoesDbf &opcoes = {});

// The text in a code page ("CP850", "CP1252" ...), through iconv.
QByteArray Codifica(const QString &texto, const char *pagina);

// Cuts the file to that many bytes.
void CortaFicheiro(const QString &caminho, qint64 tamanho);

// The rows as the records of a file of those fields, without its header and
// end-of-file byte: what a program that appends to such a file writes.
QByteArray RegistosDbf(const std::vector<CampoTeste> &campos, const std::vector<LinhaTeste> &linhas);
// Appends the bytes at the end of the file.
void AcrescentaAoFicheiro(const QString &caminho, const QByteArray &bytes);
