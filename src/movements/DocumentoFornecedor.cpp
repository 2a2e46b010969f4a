/*
 * Turns one supplier document row of a staging table into a row of MovFornece. LeDocumentoOrigem
 * reads the source columns into a DocumentoFornecedor. CompletaDocumento then adds the movement
 * type and dates, and NumeraDocumentoFornecedor chooses the document's number, checking staging
 * for alike documents not yet converted. LeFornecedor fetches the supplier's name and address from
 * the target. RegistaDocumentoFornecedor writes the row, advances the type's series and marks the
 * staging row converted, in that order.
 */
#include "movements/DocumentoFornecedor.h"

#include "common/AcessoDados.h"
#include "common/CamposOrigem.h"
#include "common/ChaveTipoMovOrigem.h"
#include "common/Relatorio.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "movements/PassosComuns.h"
#include "posting/AvancaSerie.h"
#include "posting/BandasIva.h"
#include "posting/LinhaDestino.h"

#include <QDate>

namespace {

// Reads a column as an amount, passing its value through ValorOuDefeito first so that the
// conversion gets the default where the column has none.
Montante Quantia(Registos &origem, const QString &coluna)
{
    return Montante::DeVariant(ValorOuDefeito(origem.Valor(coluna), true));
}

// Builds the text from UTF-8, so accented literals such as "Nossas Instalações" keep their
// letters.
QVariant T(const char *texto) { return QString::fromUtf8(texto); }

} // namespace

void LeDocumentoOrigem(Registos &origem, DocumentoFornecedor &d)
{
    const QVariant num1 = origem.Valor(QStringLiteral("Num1"));
    // A null Num1 is stored as "S/Número"; any other value is trimmed and made non-null.
    d.numeroFor = num1.isNull() ? QStringLiteral("S/Número") : TextoNaoNulo(TextoDeValor(num1).trimmed());
    d.contribuinte = TextoNaoNulo(TextoOrigem(origem, QStringLiteral("NCon")).trimmed());
    d.observa = TextoOrigem(origem, QStringLiteral("Obse"));
    d.observaExt = TextoOrigem(origem, QStringLiteral("Desc"));
    // The four bands map by position: b = 0 reads Mer1 and Iva1 into valores[0] and valIva[0], up
    // to b = 3 reading Mer4 and Iva4.
    for (std::size_t b = 0; b < 4; ++b) {
        d.valores[b] = Quantia(origem, QStringLiteral("Mer") + QString::number(b + 1));
        d.valIva[b] = Quantia(origem, QStringLiteral("Iva") + QString::number(b + 1));
    }
    d.totalDoc = Quantia(origem, QStringLiteral("Valo"));
    d.pago = Quantia(origem, QStringLiteral("Pago"));
}

// Returns false and reports the key when the type was not found, leaving d untouched, so the
// caller must skip the document. Otherwise d.numero starts as the type's last number, which
// NumeraDocumentoFornecedor then replaces.
bool CompletaDocumento(DocumentoFornecedor &d, const TipoMovimento &tipo, const DatasDocumento &datas,
                       const QString &chave)
{
    if (!tipo.Encontrado()) {
        // The number comes from the type: none yet.
        RelataTipoNaoEncontrado(chave, QStringLiteral(""));
        return false;
    }
    d.tipo = tipo.codigo;
    d.numero = tipo.ultNumero;
    d.data = datas.data;
    d.dataVenc = datas.dataVenc;
    d.ano = datas.ano;
    d.condPag = datas.condPag;
    d.afecta = tipo.afectaFor;
    d.modulo = tipo.modulo;
    return true;
}

NumeroChave NumeraDocumentoFornecedor(Ligacao &destino, Ligacao &staging, DocumentoFornecedor &d,
                                      const QString &tabelaStaging, const QString &codi, const QString &chave)
{
    // The upper-cased name goes into the keys, while the staging query below uses the name as
    // given.
    const QString tabela = tabelaStaging.toUpper();
    // The documents alike (the party's, kind and number) not converted yet,
    // one of the date and total given among them.
    const auto porConverter = [&](const QString &data, const QString &total) {
        // The date arrives as yyyy-MM-dd and is matched in staging as dd/MM/yyyy. A date that does
        // not parse counts as having no alike document.
        const QDate dia = QDate::fromString(data, QStringLiteral("yyyy-MM-dd"));
        if (!dia.isValid())
            return false;
        Registos r;
        r.Abre(staging,
               QStringLiteral("select * from ") + tabelaStaging
                   + QStringLiteral(" where Codi = ? and Data = ? and Convertido <> 'S'"),
               Registos::Modo::Leitura, {codi, dia.toString(QStringLiteral("dd/MM/yyyy"))});
        for (; !r.Fim(); r.MoveSeguinte()) {
            DocumentoFornecedor outro;
            LeDocumentoOrigem(r, outro);
            // An alike document needs the same supplier number, the same total as text, and the
            // same key, rebuilt from chave's first letter with the row's Num2 and Tipo.
            if (outro.numeroFor == d.numeroFor && outro.totalDoc.ParaTexto() == total
                && ChaveTipoMovOrigem(chave.left(1), {TextoOrigem(r, QStringLiteral("Num2")),
                                                      TextoOrigem(r, QStringLiteral("Tipo"))})
                       == chave)
                return true;
        }
        return false;
    };
    // The earlier versions' key held the party's code as the target fills it,
    // whose width a longer code met earlier in the run raises.
    NumeroChave n = NumeroDoDocumento(destino, d.tipo, {tabela, codi, chave, d.numeroFor}, d.data,
                                      d.totalDoc.ParaTexto(), {tabela, d.codigo, chave, d.numeroFor, d.data}, d.numero,
                                      QStringLiteral("MovFornece"), porConverter);
    // d carries the chosen number on to the written row and to AvancaSerie; the caller also gets
    // the whole NumeroChave.
    d.numero = n.numero;
    return n;
}

std::optional<DadosFornecedor> LeFornecedor(Ligacao &destino, const QString &codigo)
{
    Registos r;
    r.Abre(destino,
           QStringLiteral("Select Descricao,Morada,Local,CodPost,Deferencia from Fornece where Codigo=?"),
           Registos::Modo::Leitura, {codigo});
    // A supplier missing from Fornece gives nothing; the row is then written without the name and
    // address columns.
    if (r.Fim())
        return std::nullopt;
    return DadosFornecedor{r.Valor(QStringLiteral("Descricao")), r.Valor(QStringLiteral("Morada")),
                           r.Valor(QStringLiteral("Local")), r.Valor(QStringLiteral("CodPost")),
                           r.Valor(QStringLiteral("Deferencia"))};
}

void RelataFornecedorNaoEncontrado(const DocumentoFornecedor &d)
{
    EscreveRelatorio(QStringLiteral("Fornecedor não Encontrado-> ") + d.codigo + QStringLiteral(" no Doc nº ")
                     + d.numero + QStringLiteral(" Dt: ") + d.data);
}

// Passes the document's code and supplier number so that a missing date is reported against this
// document.
bool FaltaData(const QString &dataOrigem, const DocumentoFornecedor &d, const QString &tabelaStaging,
               int32_t numRegisto)
{
    return FaltaDataDocumento(dataOrigem, d.codigo, d.numeroFor, tabelaStaging, numRegisto);
}

void EscreveDocumentoFornecedor(Ligacao &destino, const DocumentoFornecedor &d,
                                const std::optional<DadosFornecedor> &fornecedor)
{
    const QVariant zero(0);
    ColunasLinha c;
    c.reserve(80);
    c.emplace_back(QStringLiteral("Codigo"), d.codigo);
    if (fornecedor) {
        c.emplace_back(QStringLiteral("Descricao"), fornecedor->descricao);
        c.emplace_back(QStringLiteral("Morada"), fornecedor->morada);
        c.emplace_back(QStringLiteral("Local"), fornecedor->local);
        c.emplace_back(QStringLiteral("CodPostal"), fornecedor->codPost);
        c.emplace_back(QStringLiteral("Deferencia"), fornecedor->deferencia);
    }
    c.emplace_back(QStringLiteral("Contribuinte"), d.contribuinte);
    c.emplace_back(QStringLiteral("Tipo"), d.tipo);
    c.emplace_back(QStringLiteral("Data"), d.data);
    c.emplace_back(QStringLiteral("DataFor"), d.data);
    c.emplace_back(QStringLiteral("DataVenc"), d.dataVenc);
    c.emplace_back(QStringLiteral("CondPag"), QVariant(static_cast<int>(d.condPag)));
    c.emplace_back(QStringLiteral("Numero"), d.numero);
    c.emplace_back(QStringLiteral("NumeroFor"), d.numeroFor);
    c.emplace_back(QStringLiteral("Ano"), d.ano);
    c.emplace_back(QStringLiteral("Afecta"), d.afecta);
    c.emplace_back(QStringLiteral("Modulo"), d.modulo);
    c.emplace_back(QStringLiteral("Observa"), d.observa);
    c.emplace_back(QStringLiteral("ObservaExt"), d.observaExt);
    c.emplace_back(QStringLiteral("PagaComo"), QStringLiteral(""));

    BandasDocumento b;
    b.valores = d.valores;
    b.valIva = d.valIva;
    b.totalDoc = d.totalDoc;
    // The open balance is the total less what was paid: a total of 100 with 40 paid leaves 60.
    b.saldoDoc = d.totalDoc - d.pago;
    b.valorZeroTomaTotal = d.valorZeroTomaTotal;
    // The band columns are added between the header columns and the fixed columns that follow.
    ColunasBandas(destino, c, b, QStringLiteral("C"));

    c.emplace_back(QStringLiteral("DescFinPer"), zero);
    c.emplace_back(QStringLiteral("DescFinVal"), zero);
    c.emplace_back(QStringLiteral("Cambio"), QStringLiteral(""));
    c.emplace_back(QStringLiteral("ValCambio"), QVariant(1));
    c.emplace_back(QStringLiteral("NumCheque"), QStringLiteral(""));
    c.emplace_back(QStringLiteral("Carga"), T("Nossas Instalações"));
    c.emplace_back(QStringLiteral("Descarga"), T("Na Morada Indicada"));
    c.emplace_back(QStringLiteral("IncidIRS"), zero);
    c.emplace_back(QStringLiteral("ValorIRS"), zero);
    c.emplace_back(QStringLiteral("AlterouTotalizadores"), T("N"));
    c.emplace_back(QStringLiteral("DescontoPP"), zero);
    c.emplace_back(QStringLiteral("Matricula"), QStringLiteral(""));
    c.emplace_back(QStringLiteral("CodigoMorada"), T("000"));
    c.emplace_back(QStringLiteral("Utilizador"), T("00"));
    c.emplace_back(QStringLiteral("DataSys"), DataHoraActual(destino));
    // The movement history's own values, not the posting routine's ("" and 0).
    c.emplace_back(QStringLiteral("Hash"), T("0"));
    c.emplace_back(QStringLiteral("HashControl"), QVariant(1));
    c.emplace_back(QStringLiteral("NotaCertificacao"), T("Cópia do documento original"));

    const QString tabela = QStringLiteral("MovFornece");
    // The number of the inserted row is recorded, so that the section's delete option removes this
    // row.
    RegistaDestino(tabela, InsereLinhaDestino(destino, tabela, c));
}

void RegistaDocumentoFornecedor(Ligacao &destino, Ligacao &staging, const DocumentoFornecedor &d,
                                const std::optional<DadosFornecedor> &fornecedor, const QString &tabelaStaging,
                                int32_t numRegisto)
{
    // The staging row is marked only after its document is written and the series advanced, so it
    // is never marked before its document exists.
    EscreveDocumentoFornecedor(destino, d, fornecedor);
    AvancaSerie(destino, d.tipo, d.numero, d.data);
    MarcaConvertido(staging, tabelaStaging, numRegisto);
}
