/*
 * Writes one header row per source document into MovCliente (client) or MovFornece (supplier).
 * Each entry point packs its arguments into a Documento and hands it to LancaCliente or
 * LancaFornecedor. These look the party up by code through LeParte and build a column list from
 * the document's own values, the party's name and address, fixed defaults, and the amount and IVA
 * columns that ColunasBandas adds. The list is then inserted with InsereLinhaDestino and the new
 * row is recorded with RegistaDestino. Only after that does AvancaSerie receive the document's
 * type, number and date.
 */
#include "posting/LancaMovTerceiro.h"

#include "common/AcessoDados.h"
#include "common/Relatorio.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "posting/AvancaSerie.h"
#include "posting/BandasIva.h"
#include "posting/LinhaDestino.h"

#include <array>

namespace {

// What one document holds, as the caller converted it.
struct Documento {
    // The text fields and the two totals are references into the caller's arguments, so a
    // Documento is valid only during the call that builds it; the four amounts and four IVA
    // amounts are copied into arrays. In LancaMovCliente, contribuinte is bound to the in/out
    // argument, so a value LancaCliente fills in is seen here too.
    const QString &codigo, &numero, &data, &ano, &dataVenc, &contribuinte, &tipo;
    int16_t condPag;
    const QString &modulo, &afecta, &observa, &observaExt, &pagaComo;
    std::array<Montante, 4> valores, valIva;
    const Montante &totalDoc, &saldoDoc;
    bool documentoProprio;
};

// The party's columns, when it exists.
struct Parte {
    // Stays false when the code matched no row; the QVariants are then left null and the callers
    // skip writing the party columns.
    bool existe = false;
    QVariant descricao, morada, local, codPost, deferencia, contribuinte, pagaComo, pais;
};

// Whitespace counts as blank, so a code or number of "   " is treated like an empty one.
bool EmBranco(const QString &texto)
{
    return texto.trimmed().isEmpty();
}

// A taxpayer number with no value counts as empty text: a party without one
// is common, and must not end the conversion.
QString TextoOuVazio(const QVariant &valor)
{
    return valor.isNull() ? QString() : valor.toString();
}

// Runs sql read-only with codigo as its only parameter and reads the first row alone; with no row
// it returns a Parte whose existe is false.
Parte LeParte(Ligacao &conn, const QString &sql, const QString &codigo, bool lePagamento)
{
    Parte p;
    Registos r;
    r.Abre(conn, sql, Registos::Modo::Leitura, {codigo});
    if (r.Fim())
        return p;
    p.existe = true;
    p.descricao = r.Valor(QStringLiteral("Descricao"));
    p.morada = r.Valor(QStringLiteral("Morada"));
    p.local = r.Valor(QStringLiteral("Local"));
    p.codPost = r.Valor(QStringLiteral("CodPost"));
    p.deferencia = r.Valor(QStringLiteral("Deferencia"));
    p.contribuinte = r.Valor(QStringLiteral("Contribuinte"));
    // PagaComo and Pais are read only on request, because the client query does not select them.
    if (lePagamento) {
        p.pagaComo = r.Valor(QStringLiteral("PagaComo"));
        p.pais = r.Valor(QStringLiteral("Pais"));
    }
    return p;
}

// Literals go through UTF-8 so that accented defaults such as "Nossas Instalações" keep their
// characters.
QVariant T(const char *texto) { return QString::fromUtf8(texto); }
const QVariant Zero = QVariant(0);

// Copies the document's amounts, IVA amounts, total and balance into the form ColunasBandas takes;
// valor1DoTotal follows documentoProprio.
BandasDocumento Bandas(const Documento &doc)
{
    BandasDocumento b;
    b.valores = doc.valores;
    b.valIva = doc.valIva;
    b.totalDoc = doc.totalDoc;
    b.saldoDoc = doc.saldoDoc;
    b.valor1DoTotal = doc.documentoProprio;
    return b;
}

// The party's CodPost value goes into the CodPostal column. Pais, Contribuinte and PagaComo are
// left to each caller, since client and supplier rows fill them differently.
void ColunasParte(ColunasLinha &c, const Parte &p)
{
    c.emplace_back(QStringLiteral("Descricao"), p.descricao);
    c.emplace_back(QStringLiteral("Morada"), p.morada);
    c.emplace_back(QStringLiteral("Local"), p.local);
    c.emplace_back(QStringLiteral("CodPostal"), p.codPost);
    c.emplace_back(QStringLiteral("Deferencia"), p.deferencia);
}

// Reads the client, settles the taxpayer number, inserts the MovCliente row and then advances the
// type's series.
void LancaCliente(Ligacao &conn, const Documento &doc, QString &contribuinte)
{
    const Parte cliente = LeParte(conn,
                                  QStringLiteral("Select Descricao,Morada,Local,CodPost,Deferencia,Contribuinte "
                                                 "from Clientes where Codigo=?"),
                                  doc.codigo, false);
    // The caller's taxpayer number wins unless it is blank, in which case the client's is used. It
    // is written through the reference, so the caller of LancaMovCliente gets the filled value
    // back.
    if (cliente.existe) {
        if (EmBranco(contribuinte))
            contribuinte = TextoOuVazio(cliente.contribuinte);
    } else {
        // A missing client is only reported. The row is still inserted, carrying Codigo but none
        // of the name or address columns, and with whatever contribuinte the caller passed.
        EscreveRelatorio(QStringLiteral("Cliente não Encontrado-> ") + doc.codigo + QStringLiteral(" no Doc nº ")
                         + doc.numero + QStringLiteral(" Dt: ") + doc.data);
    }

    ColunasLinha c;
    // Reserves room for the list ahead of the many emplace_back calls.
    c.reserve(96);
    c.emplace_back(QStringLiteral("Codigo"), doc.codigo);
    if (cliente.existe)
        ColunasParte(c, cliente);
    c.emplace_back(QStringLiteral("Contribuinte"), contribuinte);
    c.emplace_back(QStringLiteral("Tipo"), doc.tipo);
    c.emplace_back(QStringLiteral("Data"), doc.data);
    c.emplace_back(QStringLiteral("DataVenc"), doc.dataVenc);
    c.emplace_back(QStringLiteral("CondPag"), QVariant(static_cast<int>(doc.condPag)));
    c.emplace_back(QStringLiteral("Numero"), doc.numero);
    c.emplace_back(QStringLiteral("Ano"), doc.ano);
    c.emplace_back(QStringLiteral("Afecta"), doc.afecta);
    c.emplace_back(QStringLiteral("Modulo"), doc.modulo);
    c.emplace_back(QStringLiteral("Observa"), doc.observa);
    c.emplace_back(QStringLiteral("ObservaExt"), doc.observaExt);
    c.emplace_back(QStringLiteral("PagaComo"), doc.pagaComo);
    c.emplace_back(QStringLiteral("Vendedor"), QString());
    c.emplace_back(QStringLiteral("Entregou"), Zero);
    // Client rows pass "V" to ColunasBandas, where supplier rows pass "C"; the amount and IVA
    // columns sit between the document fields and the fixed defaults.
    ColunasBandas(conn, c, Bandas(doc), QStringLiteral("V"));
    c.emplace_back(QStringLiteral("Portes"), Zero);
    c.emplace_back(QStringLiteral("DataVencComb"), QString());
    c.emplace_back(QStringLiteral("ObsVencComb"), QString());
    c.emplace_back(QStringLiteral("Matricula"), QString());
    c.emplace_back(QStringLiteral("Caixa"), QString());
    c.emplace_back(QStringLiteral("Expedicao"), QString());
    // Client rows always carry Pais "PT", whereas supplier rows take the supplier's own country
    // when it exists.
    c.emplace_back(QStringLiteral("Pais"), T("PT"));
    c.emplace_back(QStringLiteral("DescontoPP"), Zero);
    c.emplace_back(QStringLiteral("DescontoFinanceiroPerc"), Zero);
    c.emplace_back(QStringLiteral("DescontoFinanceiro"), Zero);
    c.emplace_back(QStringLiteral("DescFinPer"), Zero);
    c.emplace_back(QStringLiteral("DescFinVal"), Zero);
    c.emplace_back(QStringLiteral("Cambio"), QString());
    c.emplace_back(QStringLiteral("ValCambio"), QVariant(1));
    c.emplace_back(QStringLiteral("Carga"), T("Nossas Instalações"));
    c.emplace_back(QStringLiteral("Descarga"), T("Na Morada Indicada"));
    c.emplace_back(QStringLiteral("IncidIRS"), Zero);
    c.emplace_back(QStringLiteral("ValorIRS"), Zero);
    c.emplace_back(QStringLiteral("CodigoMorada"), T("000"));
    c.emplace_back(QStringLiteral("NumeroRecuperado"), QString());
    c.emplace_back(QStringLiteral("SerieRecuperado"), QString());
    c.emplace_back(QStringLiteral("ValorVencComb"), Zero);
    c.emplace_back(QStringLiteral("CustomerID"), QString());
    c.emplace_back(QStringLiteral("Utilizador"), T("00"));
    c.emplace_back(QStringLiteral("DataSys"), DataHoraActual(conn));
    c.emplace_back(QStringLiteral("Hash"), QString());
    c.emplace_back(QStringLiteral("HashControl"), Zero);
    c.emplace_back(QStringLiteral("VersaoApp"), QString());
    c.emplace_back(QStringLiteral("Hash_Karso"), QString());
    // documentoProprio chooses between the certified-program note and the copy note. The same flag
    // also sets valor1DoTotal in Bandas.
    c.emplace_back(QStringLiteral("NotaCertificacao"), doc.documentoProprio
                                                           ? T("Processado por Programa Certificado nº 9073/AT")
                                                           : T("Cópia do documento original"));

    // The insert comes first, so RegistaDestino can record the row it returns; the series is
    // advanced only after both.
    const QString tabela = QStringLiteral("MovCliente");
    RegistaDestino(tabela, InsereLinhaDestino(conn, tabela, c));
    AvancaSerie(conn, doc.tipo, doc.numero, doc.data);
}

// Unlike the client path, a missing supplier is not reported. Pais, Contribuinte and PagaComo are
// then omitted altogether, including the document's own contribuinte and pagaComo.
void LancaFornecedor(Ligacao &conn, const Documento &doc)
{
    const Parte fornecedor =
        LeParte(conn,
                QStringLiteral("Select Descricao,Morada,Local,CodPost,Deferencia,Contribuinte,PagaComo,Pais from Fornece "
                               "where Codigo=?"),
                doc.codigo, true);

    ColunasLinha c;
    c.reserve(96);
    c.emplace_back(QStringLiteral("Codigo"), doc.codigo);
    if (fornecedor.existe) {
        ColunasParte(c, fornecedor);
        c.emplace_back(QStringLiteral("Pais"), fornecedor.pais);
        // The document's taxpayer number is kept unless blank, in which case the supplier's is
        // used, with null read as empty text. Nothing is written back, since contribuinte is const
        // on this path.
        c.emplace_back(QStringLiteral("Contribuinte"), EmBranco(doc.contribuinte)
                                                           ? QVariant(TextoOuVazio(fornecedor.contribuinte))
                                                           : QVariant(doc.contribuinte));
        // A blank pagaComo falls back to the supplier's raw column value, which is passed as read,
        // even when null.
        c.emplace_back(QStringLiteral("PagaComo"),
                       EmBranco(doc.pagaComo) ? fornecedor.pagaComo : QVariant(doc.pagaComo));
    }
    c.emplace_back(QStringLiteral("Tipo"), doc.tipo);
    c.emplace_back(QStringLiteral("Data"), doc.data);
    // DataFor and NumeroFor repeat the document's own date and number.
    c.emplace_back(QStringLiteral("DataFor"), doc.data);
    c.emplace_back(QStringLiteral("DataVenc"), doc.dataVenc);
    c.emplace_back(QStringLiteral("CondPag"), QVariant(static_cast<int>(doc.condPag)));
    c.emplace_back(QStringLiteral("Numero"), doc.numero);
    c.emplace_back(QStringLiteral("NumeroFor"), doc.numero);
    c.emplace_back(QStringLiteral("Ano"), doc.ano);
    c.emplace_back(QStringLiteral("Afecta"), doc.afecta);
    c.emplace_back(QStringLiteral("Modulo"), doc.modulo);
    c.emplace_back(QStringLiteral("Observa"), doc.observa);
    c.emplace_back(QStringLiteral("ObservaExt"), doc.observaExt);
    ColunasBandas(conn, c, Bandas(doc), QStringLiteral("C"));
    c.emplace_back(QStringLiteral("Matricula"), QString());
    c.emplace_back(QStringLiteral("DescontoPP"), Zero);
    c.emplace_back(QStringLiteral("DescFinPer"), Zero);
    c.emplace_back(QStringLiteral("DescFinVal"), Zero);
    c.emplace_back(QStringLiteral("Cambio"), QString());
    c.emplace_back(QStringLiteral("ValCambio"), QVariant(1));
    c.emplace_back(QStringLiteral("NumCheque"), QString());
    c.emplace_back(QStringLiteral("Carga"), T("Nossas Instalações"));
    c.emplace_back(QStringLiteral("Descarga"), T("Na Morada Indicada"));
    c.emplace_back(QStringLiteral("IncidIRS"), Zero);
    c.emplace_back(QStringLiteral("ValorIRS"), Zero);
    c.emplace_back(QStringLiteral("AlterouTotalizadores"), T("N"));
    c.emplace_back(QStringLiteral("CodigoMorada"), T("000"));
    c.emplace_back(QStringLiteral("NumeroRecuperado"), QString());
    c.emplace_back(QStringLiteral("SerieRecuperado"), QString());
    c.emplace_back(QStringLiteral("Utilizador"), T("00"));
    c.emplace_back(QStringLiteral("DataSys"), DataHoraActual(conn));
    c.emplace_back(QStringLiteral("Hash"), QString());
    c.emplace_back(QStringLiteral("HashControl"), Zero);
    c.emplace_back(QStringLiteral("NotaCertificacao"), doc.documentoProprio
                                                           ? T("Processado por Programa Certificado nº 9073/AT")
                                                           : T("Cópia do Documento Original"));

    const QString tabela = QStringLiteral("MovFornece");
    RegistaDestino(tabela, InsereLinhaDestino(conn, tabela, c));
    AvancaSerie(conn, doc.tipo, doc.numero, doc.data);
}

} // namespace

// Packs the arguments into a Documento and posts the client row. contribuinte is in/out: if it
// arrives blank and the client has a number, it comes back filled.
void LancaMovCliente(Ligacao &conn, const QString &codigo, const QString &numero, const QString &data,
                     const QString &ano, const QString &dataVenc, QString &contribuinte, const QString &tipo,
                     int16_t condPag, const QString &modulo, const QString &afecta, const QString &observa,
                     const QString &observaExt, const QString &pagaComo, const Montante &valor1,
                     const Montante &valor2, const Montante &valor3, const Montante &valor4,
                     const Montante &valIva1, const Montante &valIva2, const Montante &valIva3,
                     const Montante &valIva4, const Montante &totalDoc, const Montante &saldoDoc,
                     bool documentoProprio)
{
    const Documento doc{codigo, numero, data, ano, dataVenc, contribuinte, tipo, condPag, modulo, afecta,
                        observa, observaExt, pagaComo, {valor1, valor2, valor3, valor4},
                        {valIva1, valIva2, valIva3, valIva4}, totalDoc, saldoDoc, documentoProprio};
    LancaCliente(conn, doc, contribuinte);
}

// Packs the arguments into a Documento and posts the supplier row. Here contribuinte is only read,
// and a supplier's number used in the row is not returned to the caller.
void LancaMovFornece(Ligacao &conn, const QString &codigo, const QString &numero, const QString &data,
                     const QString &ano, const QString &dataVenc, const QString &contribuinte,
                     const QString &tipo, int16_t condPag, const QString &modulo, const QString &afecta,
                     const QString &observa, const QString &observaExt, const QString &pagaComo,
                     const Montante &valor1, const Montante &valor2, const Montante &valor3,
                     const Montante &valor4, const Montante &valIva1, const Montante &valIva2,
                     const Montante &valIva3, const Montante &valIva4, const Montante &totalDoc,
                     const Montante &saldoDoc, bool documentoProprio)
{
    const Documento doc{codigo, numero, data, ano, dataVenc, contribuinte, tipo, condPag, modulo, afecta,
                        observa, observaExt, pagaComo, {valor1, valor2, valor3, valor4},
                        {valIva1, valIva2, valIva3, valIva4}, totalDoc, saldoDoc, documentoProprio};
    LancaFornecedor(conn, doc);
}
