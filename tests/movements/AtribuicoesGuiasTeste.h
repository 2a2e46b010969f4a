/*
 * Fixture for the allocation and delivery-note conversion tests, built on the movement company of
 * ConversaoMovimentosTeste. SetUp adds the staging allocation tables and the ZDPR10 note headers.
 * It seeds the target with note and document types, client 0000000007, and converted documents for
 * a client, a supplier and an other creditor. Tests then insert staging rows through DeFornecedor,
 * InsereGuia and InsereLinhaGuia, run the conversion, and read the status lines back through
 * Estados. The code widths are set to 10 here, and each test may change them before converting.
 */
#pragma once

#include "ConversaoMovimentosTeste.h"

#include "app/ConverteDbfParaSql.h"
#include "db/Esquema.h"
#include "db/Registos.h"
#include "posting/LinhaDestino.h"
#include "support/AtribuicoesOrigem.h"

#include <ostream>
#include <string_view>

// Failures show the texts themselves.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
// googletest uses these PrintTo overloads when an assertion on a QString or QStringList fails. A
// list prints as its elements joined by " | " inside brackets, so an empty element still shows.
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}

// The allocations' and delivery notes' world: the staging allocation tables
// and delivery-note headers, a client, a supplier and an other creditor with
// their converted documents and the types stored under their source kinds.
class AtribuicoesGuiasTeste : public ConversaoMovimentosTeste {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because it calls CriaStaging and seeds the products, clients
        // and VAT tables. The staging tables created below need that staging database.
        ConversaoMovimentosTeste::SetUp();
        CriaTabelasAtribuicao(staging);
        CriaZdPr10();
        // Width 10 fills the allocation rows' short codes to the stored codes; for example, client
        // "7" is looked up as "0000000007".
        TamCodCliente = TamCodFornece = 10;
        // The note types the staging copy seeds.
        InsereTipoComChave(destino, U("GR+"), U(""), U("FC"), U("NA"), U("S+"));
        InsereTipoComChave(destino, U("GR-"), U(""), U("ST"), U("NA"), U("S-"));
        Insere(destino, QStringLiteral("Clientes"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
               {U("0000000007"), U("Cliente 7")});

        // Each type is stored under a source kind, which the conversion uses to find the converted
        // documents that an allocation names.
        InsereTipoComChave(destino, U("C01"), U("C9001FTD"), U("CL"));
        InsereTipoComChave(destino, U("C02"), U("C9002RCC"), U("CL"));
        InsereMovClienteConvertido(destino, U("0000000007"), U("C01"), U("00000123"), U("2016-03-15"));
        InsereMovClienteConvertido(destino, U("0000000007"), U("C02"), U("00000045"), U("2016-03-20"));

        InsereTipoComChave(destino, U("F01"), U("FFTC"), U("FO"));
        InsereTipoComChave(destino, U("F02"), U("FPGD"), U("FO"));
        InsereMovForneceConvertido(destino, U("0000000009"), U("F01"), U("00000042"), U("123"), U("2016-03-15"));
        InsereMovForneceConvertido(destino, U("0000000009"), U("F02"), U("00000043"), U("45"), U("2016-04-01"));

        InsereTipoComChave(destino, U("O01"), U("OFTC"), U("FO"));
        InsereTipoComChave(destino, U("O02"), U("OPGD"), U("FO"));
        // The other creditor's documents are stored under both the filled and the unfilled code. A
        // run with width 10 and a run with width 0 therefore both find them.
        for (const char *codigo : {"00000OC123", "OC123"}) {
            InsereMovForneceConvertido(destino, U(codigo), U("O01"), U("00000007"), U("123"), U("2016-03-15"));
            InsereMovForneceConvertido(destino, U(codigo), U("O02"), U("00000008"), U("45"), U("2016-04-02"));
        }
    }

    // UTF-8, so the accented literals in the expected status texts compare equal.
    static QString U(const char *texto) { return QString::fromUtf8(texto); }

    // A supplier's or other creditor's allocation of the world's documents.
    static LinhaAtribuicao DeFornecedor(const char *codi)
    {
        // Starts from the LinhaAtribuicao defaults and replaces only the party code and the
        // credit-side fields; the debit side keeps the defaults.
        LinhaAtribuicao l;
        l.codi = U(codi);
        l.num2C = U("PG");
        l.num3D = l.num3C = U("");
        l.descC = U("Pagamento");
        return l;
    }

    // ZDPR10 gets six character columns, except DATA, which is a date of width 8, and a numeric
    // VALO of width 12 with 2 decimals.
    void CriaZdPr10()
    {
        std::vector<CampoDbf> campos;
        for (const auto &[nome, tamanho] : std::initializer_list<std::pair<const char *, int>>{
                 {"CODI", 12}, {"NUM1", 10}, {"NUM2", 2}, {"NUM3", 4}, {"DATA", 8}, {"DESC", 30}})
            campos.push_back({QString::fromLatin1(nome), std::string_view(nome) == "DATA" ? 'D' : 'C', tamanho});
        campos.push_back({QStringLiteral("VALO"), 'N', 12, 2});
        CriaTabela(staging, DefinicaoTabelaStaging(QStringLiteral("ZDPR10"), campos));
    }

    // A default note header: client "7", date in dd/mm/yyyy as the source keeps it, and a
    // description with spaces around it.
    struct Guia {
        QString codi = QStringLiteral("7");
        QString num1 = QStringLiteral("77");
        QString num2 = QStringLiteral("GR");
        QString num3 = QStringLiteral("9005");
        QString data = QStringLiteral("15/03/2016");
        QString desc = QStringLiteral(" Guia 77 ");
        double valo = 150;
    };

    int32_t InsereGuia(const Guia &g)
    {
        // CONVERTIDO "N" marks the header as still pending, so the notes pass reads it.
        const int64_t n = InsereLinhaDestino(staging, QStringLiteral("ZDPR10"),
                                             {{QStringLiteral("CONVERTIDO"), QStringLiteral("N")},
                                              {QStringLiteral("CODI"), g.codi},
                                              {QStringLiteral("NUM1"), g.num1},
                                              {QStringLiteral("NUM2"), g.num2},
                                              {QStringLiteral("NUM3"), g.num3},
                                              {QStringLiteral("DATA"), g.data},
                                              {QStringLiteral("DESC"), g.desc},
                                              {QStringLiteral("VALO"), g.valo}});
        // The insert is committed, so the conversion run sees the row.
        staging.ConfirmaGrupo();
        return static_cast<int32_t>(n);
    }

    // A line of the note, as the source keeps it.
    int32_t InsereLinhaGuia(const Guia &g, const char *produto, const char *quan)
    {
        // The line copies the header's client, numbers and date, so it belongs to that note. Only
        // the product and quantity come from the call.
        LinhaProduto l;
        l.clie = g.codi;
        l.num1 = g.num1;
        l.num2 = g.num2;
        l.num3 = g.num3;
        l.tipo = U("");
        l.codi = U(produto);
        l.data = g.data;
        l.quan = U(quan);
        return InsereLinhaProduto(staging, l);
    }

    // The status lines shown: each comes after the clearing of the caption,
    // the product codes that the line posting adds to it apart.
    QStringList Estados() const
    {
        QStringList mostrados;
        // The scan starts at index 1. A non-empty first entry has no cleared caption before it, so
        // it is not counted. For example, {"", "A", "A P1", "", "B"} gives {"A", "B"}.
        for (qsizetype i = 1; i < janela.estados.size(); ++i)
            if (janela.estados[i - 1].isEmpty() && !janela.estados[i].isEmpty())
                mostrados << janela.estados[i];
        return mostrados;
    }

};
