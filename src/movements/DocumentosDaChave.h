#pragma once

#include "posting/LancaMovProduto.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class Ligacao;

// Which document of its party and key a product line belongs to. The source
// numbers its documents afresh each year, and dates billing lines apart from
// their header (goods delivered days before the invoice, December's
// deliveries billed in January): a line goes to the document of its key whose
// date is nearest its own, a tie to the earlier one; a key with one document
// takes all its lines, whatever their dates. A document without a date is
// never converted and takes no lines while its key has a dated one; a line
// without a date goes with the earliest dated document.
//
// The documents are the rows the section takes (its own filter), converted or
// not, so that a run again decides as the first one did. They are read once
// per section, not per line nor per document.
class DocumentosDaChave {
public:
    // The rows of `tabela` under `filtro` (after "where"), each by the columns
    // of its key in `colunasChave` (in the order the lines' key is given) and
    // its Data. A staging table that does not exist holds no documents.
    DocumentosDaChave(Ligacao &staging, const QString &tabela, const QStringList &colunasChave, const QString &filtro);

    // The lines of document `numRegisto`, whose key is `chave` (as stored):
    // true for a line date that the rule gives to it.
    FiltroLinhas LinhasDe(const QStringList &chave, int32_t numRegisto) const;

    // The document a line of that key and date (as stored) belongs to; 0 when
    // the key has none.
    int32_t DocumentoDaLinha(const QStringList &chave, const QString &dataLinha) const;

private:
    struct Documento {
        int64_t dia;        // Julian day; SemData when the row has none
        int32_t numRegisto;
    };
    static constexpr int64_t SemData = INT64_MAX;

    static QString Chave(const QStringList &valores);
    static int32_t MaisProximo(const std::vector<Documento> &documentos, const QString &dataLinha);

    QHash<QString, std::vector<Documento>> porChave_;
};
