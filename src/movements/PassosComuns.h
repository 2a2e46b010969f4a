#pragma once

#include "posting/LancaMovProduto.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <optional>

class Ligacao;

// The per-row steps the movement sections share. A section composes them in
// its own order; progress, source order and delete first are the frame's
// (SeccaoMovimentos.h). Mark converted is MarcaConvertido
// (exactlyonce/RegistosConvertidos.h); number series is AvancaSerie
// (posting/AvancaSerie.h).

// --- type resolution

// The movement type of a row, as LeTipoMovimento hands it back. A fresh value
// per row, so that nothing of one row's type reaches the next.
struct TipoMovimento {
    QString codigo;
    QString afectaCli, afectaFor, afectaStk, afectaBan, afectaCaixa;
    QString modulo;
    int16_t afectaIva = 0;
    // In: "Nothing" asks for no number. Out: the next number of the type's series.
    QString ultNumero;

    bool Encontrado() const { return !codigo.trimmed().isEmpty(); }
};

// LeTipoMovimento by the row's ChaveTipoMovOrigem (and by tipo.codigo when it
// is not empty, as after a promotion); true when a type was found.
bool ResolveTipoMovimento(Ligacao &destino, const QString &chave, TipoMovimento &tipo);

// "Tipo de Movimento não Encontrado-> " + key + " nº " + number, in the report.
void RelataTipoNaoEncontrado(const QString &chave, const QString &numero);

// --- module promotion

// For a type found: the document's line test; when the document has lines and
// the type's module is `de`, the type and every document already written
// under it in `tabelaDocumentos` move to `para` (lastingly), the type is
// resolved again and the test repeated. Whether the document has lines; false
// for a type not found, which is not tested.
bool PromoveModulo(Ligacao &destino, const QString &chave, TipoMovimento &tipo, const QString &de,
                   const QString &para, const QString &tabelaDocumentos, const std::function<bool()> &temLinhas);

// --- date conversion and payment-term days

// A day/month/year text (trimmed by the caller) as a date; an invalid date
// when it is none.
QDate LeData(const QString &texto);

// A day/month/year text (trimmed by the caller) as "yyyy-mm-dd". A text that
// is no such date ends the command with an error naming the staging table
// and the row's NumRegisto.
QString ConverteData(const QString &texto, const QString &tabelaStaging, int32_t numRegisto);

// As ConverteData, on the text trimmed here; an empty date stays "" (the row
// is posted, or reported, without one).
QString ConverteDataOuVazia(const QString &texto, const QString &tabelaStaging, int32_t numRegisto);

struct DatasDocumento {
    QString data;     // "yyyy-mm-dd"
    QString dataVenc; // "yyyy-mm-dd"; the document date when the due date is empty
    QString ano;      // the first four characters of data
    int16_t condPag = 0;
};

// The date steps of a document: Data trimmed, Venc trimmed (Null or empty:
// the trimmed Data); the payment-term days from the two texts (due date minus
// date, 0 beyond 32000 days either way); then both converted.
DatasDocumento ConverteDatasDocumento(const QString &data, const QVariant &venc, const QString &tabelaStaging,
                                      int32_t numRegisto);

// A document without a date cannot be dated in the target: "Documento sem
// Data-> " + party code + " nº " + number + " (" + staging table + ",
// NumRegisto " + n + ")" in the report, and the row is left for a later run.
// True when the trimmed date is empty.
bool FaltaDataDocumento(const QString &dataOrigem, const QString &terceiro, const QString &numero,
                        const QString &tabelaStaging, int32_t numRegisto);

// --- codes and numbers

// A document number: trimmed, filled with "0" on the left to 8 (a longer one whole).
QString NumeroDocumento(const QString &numero);

// A party code for the target: the source code trimmed, its apostrophes
// replaced as the master conversion stored them, after the prefix ("OC" for
// other creditors), filled with "0" on the left to the setting when it is
// above 0 (the setting itself, so that a longer code raises it).
QString CodigoTerceiro(const QString &codigoOrigem, int16_t &tamanho, const QString &prefixo = QString());

// CodigoTerceiro for the column it goes into (tabela.coluna of the target,
// its length by the catalogue): a code longer than the column is named in the
// report with its staging row (onde: "ZdCl03, NumRegisto 7") and gives
// nothing, the setting left as it was.
std::optional<QString> CodigoTerceiroColuna(Ligacao &destino, const QString &tabela, const QString &coluna,
                                            const QString &codigoOrigem, int16_t &tamanho, const QString &onde,
                                            const QString &prefixo = QString());

// "<table>, NumRegisto <n>": how a report line names a staging row.
QString LinhaStaging(const QString &tabelaStaging, int32_t numRegisto);
