#pragma once

#include "common/Montante.h"
#include "exactlyonce/NumerosConvertidos.h"

#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <optional>

class Ligacao;
class Registos;
struct DatasDocumento;
struct TipoMovimento;

// A supplier's or other creditor's document, as its movement section
// converted it: renumbered in its type's series, the source number kept in
// numeroFor.
struct DocumentoFornecedor {
    QString codigo, tipo, numero, numeroFor;
    QString data, dataVenc, ano; // "yyyy-mm-dd"
    int16_t condPag = 0;
    QString afecta, modulo;
    QString contribuinte, observa, observaExt;
    std::array<Montante, 4> valores, valIva;
    Montante totalDoc, pago;
    // Valor takes TotalDoc when the bands add up to 0 (the suppliers'
    // documents); the other creditors' keep 0.
    bool valorZeroTomaTotal = true;
};

// The values a document takes as the source row holds them: NumeroFor (Num1
// trimmed, "S/Número" for Null), the taxpayer number trimmed, the remarks and
// description as stored, the bands (Mer1-4, Iva1-4), the total and the amount
// paid (Null as 0).
void LeDocumentoOrigem(Registos &origem, DocumentoFornecedor &d);

// For a type found: the document takes its type, the type's next number, its
// dates, the type's suppliers effect and its module; true. A type not found
// is reported (no number yet) and the document is left as it was; false.
bool CompletaDocumento(DocumentoFornecedor &d, const TipoMovimento &tipo, const DatasDocumento &datas,
                       const QString &chave);

// The number the document's series gave it when first converted, under its
// key (staging table, the party's code as the source holds it `codi`, kind,
// its own number; its date and total only among documents alike in these, so
// that a mended date or total keeps it), else the next free one; the document
// takes it. Recorded with the document (RegistaNumeroChave, inside its unit).
// A number recorded for a document alike that `staging` still holds to
// convert, as it was, stays that document's.
NumeroChave NumeraDocumentoFornecedor(Ligacao &destino, Ligacao &staging, DocumentoFornecedor &d,
                                      const QString &tabelaStaging, const QString &codi, const QString &chave);

// The columns a document takes from its party in Fornece.
struct DadosFornecedor {
    QVariant descricao, morada, local, codPost, deferencia;
};

// The supplier or other creditor by its code in the target; nothing when
// Fornece has no such row.
std::optional<DadosFornecedor> LeFornecedor(Ligacao &destino, const QString &codigo);

// "Fornecedor não Encontrado-> " + code + " no Doc nº " + number + " Dt: " + date, in the report.
void RelataFornecedorNaoEncontrado(const DocumentoFornecedor &d);

// A row without a date cannot be dated in the target: reported, naming the
// document and its staging row, and left for a later run. True when the
// trimmed date is empty.
bool FaltaData(const QString &dataOrigem, const DocumentoFornecedor &d, const QString &tabelaStaging,
               int32_t numRegisto);

// Writes the document as one MovFornece row (with the party's columns when it
// is given), the rate and purchase VAT-table code of each band above 0, and
// records the row for the conversion under way.
void EscreveDocumentoFornecedor(Ligacao &destino, const DocumentoFornecedor &d,
                                const std::optional<DadosFornecedor> &fornecedor);

// The converted document whole: written (EscreveDocumentoFornecedor), its
// type's series stepped to its number, its staging row marked converted.
void RegistaDocumentoFornecedor(Ligacao &destino, Ligacao &staging, const DocumentoFornecedor &d,
                                const std::optional<DadosFornecedor> &fornecedor, const QString &tabelaStaging,
                                int32_t numRegisto);
