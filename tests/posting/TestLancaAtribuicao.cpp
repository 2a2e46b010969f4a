/*
 * Tests LancaAtribuicao, which takes one allocation row from the staging table for its source kind
 * (ZdCl04, ZdFr04 or ZdOc04) and looks up its debit and its credit document among the converted
 * movements in the destination. When both are found it writes one Atribui row and sets the staging
 * row's CONVERTIDO to "S". When either is missing it writes nothing, leaves the row at "N" and
 * adds one "Documento não Encontrado" line per missing document to the window's report. The
 * fixture seeds the types and movements, and each case inserts its own staging row, posts it, then
 * checks the Atribui count, the mark, the report and the written columns.
 */
#include "common/Definicoes.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "posting/LancaAtribuicao.h"
#include "support/ApoioLancamentos.h"
#include "support/AtribuicoesOrigem.h"
#include "support/ServidorTeste.h"
#include "support/StagingMovimentos.h"

#include <optional>

namespace {

// UTF-8 is needed because the report texts and case names carry accented Portuguese; the same
// helper turns every literal the fixture passes into a QString.
QString U(const char *texto) { return QString::fromUtf8(texto); }

// Converted documents of a client, a supplier and an other creditor, with the
// types stored under their source kinds. Each kind also has the types of the
// opposite side letters, with documents of the same numbers, so that a key
// built with the wrong letter finds the wrong document.
class LancaAtribuicaoTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        CriaTabelasAtribuicao(staging);
        // Ten characters is the width of every third-party code the fixture inserts, such as
        // 0000000007 and 00000OC123.
        TamCodCliente = TamCodFornece = 10;

        // C01 and C02 are the types the default client line must resolve to, as the first case
        // expects Tipo0 C01 and Tipo1 C02. C91 and C92 hold documents of the same numbers, so a
        // lookup through them would show up as a wrong Tipo.
        InsereTipoComChave(destino, U("C01"), U("C9001FTD"), U("CL"));
        InsereTipoComChave(destino, U("C02"), U("C9002RCC"), U("CL"));
        InsereTipoComChave(destino, U("C91"), U("C9001FTC"), U("CL"));
        InsereTipoComChave(destino, U("C92"), U("C9002RCD"), U("CL"));
        InsereMovClienteConvertido(destino, U("0000000007"), U("C01"), U("00000123"), U("2016-03-15"));
        InsereMovClienteConvertido(destino, U("0000000007"), U("C02"), U("00000045"), U("2016-03-20"));
        // This nine-digit number is longer than the eight-digit fill and is matched only as given,
        // by the case whose num1D is 123456789.
        InsereMovClienteConvertido(destino, U("0000000007"), U("C01"), U("123456789"), U("2016-03-15"));
        InsereMovClienteConvertido(destino, U("0000000007"), U("C91"), U("00000123"), U("2016-03-15"));
        InsereMovClienteConvertido(destino, U("0000000007"), U("C92"), U("00000045"), U("2016-03-15"));
        // The same number 00000300 under client 0000000008: the case with num1D 300 must still
        // report it missing, so the lookup is limited to the line's own third party.
        InsereMovClienteConvertido(destino, U("0000000008"), U("C01"), U("00000300"), U("2016-03-15"));

        // A supplier invoice is a credit of its account: the debit column's key ends "C".
        InsereTipoComChave(destino, U("F01"), U("FFTC"), U("FO"));
        InsereTipoComChave(destino, U("F02"), U("FPGD"), U("FO"));
        InsereTipoComChave(destino, U("F91"), U("FFTD"), U("FO"));
        InsereTipoComChave(destino, U("F92"), U("FPGC"), U("FO"));
        // The fifth argument is the source number the allocation quotes (123, 45). The fourth is
        // the stored number the Atribui row receives, so the expected Num0 and Num1 are 00000042
        // and 00000043.
        InsereMovForneceConvertido(destino, U("0000000009"), U("F01"), U("00000042"), U("123"), U("2016-03-15"));
        InsereMovForneceConvertido(destino, U("0000000009"), U("F02"), U("00000043"), U("45"), U("2016-04-01"));
        // Its target number is the source number filled: not the document sought.
        InsereMovForneceConvertido(destino, U("0000000009"), U("F01"), U("00000123"), U("999"), U("2016-03-15"));
        // The opposite-side types carry the same source numbers and date as F01 and F02, so only
        // the key letter decides between them.
        InsereMovForneceConvertido(destino, U("0000000009"), U("F91"), U("00000091"), U("123"), U("2016-03-15"));
        InsereMovForneceConvertido(destino, U("0000000009"), U("F92"), U("00000092"), U("45"), U("2016-03-15"));

        // Other creditors use their own O types under the same FO kind as suppliers, with a third
        // party whose code is not all digits.
        InsereTipoComChave(destino, U("O01"), U("OFTC"), U("FO"));
        InsereTipoComChave(destino, U("O02"), U("OPGD"), U("FO"));
        InsereMovForneceConvertido(destino, U("00000OC123"), U("O01"), U("00000007"), U("123"), U("2016-03-15"));
        InsereMovForneceConvertido(destino, U("00000OC123"), U("O02"), U("00000008"), U("45"), U("2016-04-02"));
        // The supplier's types with the other creditor's numbers: not its documents.
        InsereMovForneceConvertido(destino, U("00000OC123"), U("F01"), U("00000017"), U("123"), U("2016-03-15"));
    }

    // Maps the kind letter to its staging table: C to ZdCl04, F to ZdFr04, and any other letter
    // (the tests pass only O) to ZdOc04.
    static QString Tabela(const char *cliFor)
    {
        return U(cliFor) == QLatin1String("C") ? U("ZdCl04") : U(cliFor) == QLatin1String("F") ? U("ZdFr04") : U("ZdOc04");
    }

    // Reads the staging row's mark, which the tests expect to be "S" once an Atribui row was
    // written and "N" otherwise.
    QString Convertido(const QString &tabela, int32_t n)
    {
        return Valor(staging, QStringLiteral("select CONVERTIDO from %1 where NumRegisto=%2").arg(tabela).arg(n)).toString();
    }
};

// Builds a supplier-shaped line: PG as the credit type and "Pagamento" as the credit's
// description, which then names the credit in the report ("Pagamento nº 078"). Its other fields
// keep the defaults, which the success cases show lead to debit 123 and credit 45 on 15 March
// 2016.
LinhaAtribuicao Fornecedor()
{
    LinhaAtribuicao l;
    l.codi = U("9");
    l.num2C = U("PG");
    l.num3D = l.num3C = U("");
    l.descC = U("Pagamento");
    return l;
}

TEST_F(LancaAtribuicaoTeste, ProcuraOsDoisDocumentosEEscreveOuRelata)
{
    struct Caso {
        const char *nome, *cliFor, *codigo;
        LinhaAtribuicao linha;
        std::optional<Colunas> escrita; // the Atribui row, or nothing written
        QStringList relatorio;          // newest first
    };
    // cliente applies one change to a default line, and fornecedor applies it to Fornecedor().
    // Each case therefore differs from its baseline in only the fields its lambda sets.
    auto cliente = [](auto muda) {
        LinhaAtribuicao l;
        muda(l);
        return l;
    };
    auto fornecedor = [](auto muda) {
        LinhaAtribuicao l = Fornecedor();
        muda(l);
        return l;
    };
    auto nada = [](LinhaAtribuicao &) {};
    // Lower-case types with a one-digit day ("ft", "rc", "15/3/2016") must still match, while
    // "31/02/2016" counts as not found rather than raising. When both documents are missing, the
    // credit line appears first because the report is newest first, so the debit is reported
    // before the credit. Client numbers appear filled (999 as 00000999), and supplier numbers
    // appear trimmed but not filled (" 77" as 77, 078 kept).
    const Caso casos[] = {
        {"cliente, os dois lados", "C", "0000000007", cliente(nada),
         Colunas{{"Tipo0", "C01"}, {"Ano0", "2016"}, {"Num0", "00000123"}, {"Data0", "2016-03-15"},
                 {"Tipo1", "C02"}, {"Ano1", "2016"}, {"Num1", "00000045"}, {"Data1", "2016-03-20"},
                 {"Avalor", "150.5"}, {"CliFor", "C"}, {"Terceiro", "0000000007"}, {"Utilizador", "00"},
                 {"ConfPassa", nullptr}},
         {}},
        {"cliente, tipos em minúsculas e dia de um dígito", "C", "0000000007",
         cliente([](LinhaAtribuicao &l) { l.num2D = U("ft"); l.num2C = U("rc"); l.data = U("15/3/2016"); }),
         Colunas{{"Tipo0", "C01"}, {"Num0", "00000123"}, {"Data0", "2016-03-15"}, {"Tipo1", "C02"}}, {}},
        {"cliente, número de débito com mais de 8", "C", "0000000007",
         cliente([](LinhaAtribuicao &l) { l.num1D = U("123456789"); }),
         Colunas{{"Num0", "123456789"}, {"Num1", "00000045"}}, {}},
        {"cliente, débito noutra data", "C", "0000000007",
         cliente([](LinhaAtribuicao &l) { l.data = U("16/03/2016"); }), std::nullopt,
         {U("Documento não Encontrado-> Factura nº 00000123")}},
        {"cliente, data que não é data", "C", "0000000007",
         cliente([](LinhaAtribuicao &l) { l.data = U("31/02/2016"); }), std::nullopt,
         {U("Documento não Encontrado-> Factura nº 00000123")}},
        {"cliente, documento de outro cliente", "C", "0000000007",
         cliente([](LinhaAtribuicao &l) { l.num1D = U("300"); }), std::nullopt,
         {U("Documento não Encontrado-> Factura nº 00000300")}},
        {"cliente, tipo que nenhum tipo guarda", "C", "0000000007",
         cliente([](LinhaAtribuicao &l) { l.num2C = U("XX"); }), std::nullopt,
         {U("Documento não Encontrado-> Recibo nº 00000045")}},
        {"cliente, nenhum dos dois", "C", "0000000007",
         cliente([](LinhaAtribuicao &l) { l.num1D = U("999"); l.num1C = U("998"); }), std::nullopt,
         {U("Documento não Encontrado-> Recibo nº 00000998"), U("Documento não Encontrado-> Factura nº 00000999")}},
        {"fornecedor, pelo número de origem", "F", "0000000009", Fornecedor(),
         Colunas{{"Tipo0", "F01"}, {"Ano0", "2016"}, {"Num0", "00000042"}, {"Data0", "2016-03-15"},
                 {"Tipo1", "F02"}, {"Ano1", "2016"}, {"Num1", "00000043"}, {"Data1", "2016-04-01"},
                 {"Avalor", "150.5"}, {"CliFor", "F"}, {"Terceiro", "0000000009"}, {"Utilizador", "00"}},
         {}},
        {"fornecedor, números com brancos à esquerda", "F", "0000000009",
         fornecedor([](LinhaAtribuicao &l) { l.num1D = U("  123"); l.num1C = U(" 45"); }),
         Colunas{{"Num0", "00000042"}, {"Num1", "00000043"}}, {}},
        {"fornecedor, débito noutra data", "F", "0000000009",
         fornecedor([](LinhaAtribuicao &l) { l.data = U("01/04/2016"); }), std::nullopt,
         {U("Documento não Encontrado-> Factura nº 123")}},
        {"fornecedor, nenhum dos dois", "F", "0000000009",
         fornecedor([](LinhaAtribuicao &l) { l.num1D = U(" 77"); l.num1C = U("078"); }), std::nullopt,
         {U("Documento não Encontrado-> Pagamento nº 078"), U("Documento não Encontrado-> Factura nº 77")}},
        {"outro credor, pelo número de origem", "O", "00000OC123", Fornecedor(),
         Colunas{{"Tipo0", "O01"}, {"Ano0", "2016"}, {"Num0", "00000007"}, {"Data0", "2016-03-15"},
                 {"Tipo1", "O02"}, {"Ano1", "2016"}, {"Num1", "00000008"}, {"Data1", "2016-04-02"},
                 {"CliFor", "F"}, {"Terceiro", "00000OC123"}},
         {}},
        {"outro credor, sem o crédito", "O", "00000OC123",
         fornecedor([](LinhaAtribuicao &l) { l.num1C = U("46"); }), std::nullopt,
         {U("Documento não Encontrado-> Pagamento nº 46")}},
    };
    for (const Caso &c : casos) {
        // The report is cleared for each case so that the expected lines hold only this case's
        // output.
        janela.relatorio.clear();
        const QString tabela = Tabela(c.cliFor);
        const int32_t n = InsereAtribuicao(staging, tabela, c.linha);
        // Atribui is counted before each post because earlier cases leave their rows, so each case
        // must add exactly one row or none.
        const int antes = Conta(destino, QStringLiteral("Atribui"));
        LancaAtribuicao(staging, destino, U(c.cliFor), U(c.codigo), n);
        EXPECT_EQ(Conta(destino, QStringLiteral("Atribui")), antes + (c.escrita ? 1 : 0)) << c.nome;
        EXPECT_EQ(Convertido(tabela, n), c.escrita ? U("S") : U("N")) << c.nome;
        EXPECT_EQ(janela.LinhasRelatorio(), c.relatorio) << c.nome;
        if (c.escrita) {
            const QVariantMap linha = UltimaLinha(destino, QStringLiteral("Atribui"));
            ComparaColunas(linha, *c.escrita, c.nome);
            // DataSys is not in any expected set, yet every written row must have it filled.
            EXPECT_FALSE(linha.value(QStringLiteral("DataSys")).isNull()) << c.nome;
        }
    }
}

// The source numbers its series again each year: of several credit documents
// of one number, the allocation settles the one dated nearest its own date.
TEST_F(LancaAtribuicaoTeste, CreditoRepetidoNoutrosAnos)
{
    // The debit 777 dated 2014-05-02 has one match. The client credit 46 exists in 2012, 2014 and
    // 2016, and 2014-06-01 is the nearest to the line's date, 30 days away.
    InsereMovClienteConvertido(destino, U("0000000007"), U("C01"), U("00000777"), U("2014-05-02"));
    InsereMovClienteConvertido(destino, U("0000000007"), U("C02"), U("00000046"), U("2012-06-01"));
    InsereMovClienteConvertido(destino, U("0000000007"), U("C02"), U("00000046"), U("2014-06-01"));
    InsereMovClienteConvertido(destino, U("0000000007"), U("C02"), U("00000046"), U("2016-06-01"));
    // For the supplier, credit 46 sits 2 days before the line's date (2014-04-30) and 2 days after
    // it (2014-05-04). The tie must go to the earlier one, 00000503, and the 2013 document is
    // never a candidate.
    InsereMovForneceConvertido(destino, U("0000000009"), U("F01"), U("00000501"), U("777"), U("2014-05-02"));
    InsereMovForneceConvertido(destino, U("0000000009"), U("F02"), U("00000502"), U("46"), U("2013-01-10"));
    InsereMovForneceConvertido(destino, U("0000000009"), U("F02"), U("00000503"), U("46"), U("2014-04-30"));
    InsereMovForneceConvertido(destino, U("0000000009"), U("F02"), U("00000504"), U("46"), U("2014-05-04"));
    struct Caso {
        const char *cliFor, *codigo;
        LinhaAtribuicao linha;
        Colunas escrita;
    };
    LinhaAtribuicao cliente;
    cliente.num1D = U("777");
    cliente.num1C = U("46");
    cliente.data = U("02/05/2014");
    LinhaAtribuicao fornecedor = Fornecedor();
    fornecedor.num1D = U("777");
    fornecedor.num1C = U("46");
    fornecedor.data = U("02/05/2014");
    const Caso casos[] = {
        {"C", "0000000007", cliente, Colunas{{"Ano1", "2014"}, {"Num1", "00000046"}, {"Data1", "2014-06-01"}}},
        // Two days either side: the earlier.
        {"F", "0000000009", fornecedor, Colunas{{"Ano1", "2014"}, {"Num1", "00000503"}, {"Data1", "2014-04-30"}}},
    };
    for (const Caso &c : casos) {
        const int32_t n = InsereAtribuicao(staging, Tabela(c.cliFor), c.linha);
        LancaAtribuicao(staging, destino, U(c.cliFor), U(c.codigo), n);
        ASSERT_EQ(Convertido(Tabela(c.cliFor), n), U("S")) << c.cliFor;
        ComparaColunas(UltimaLinha(destino, QStringLiteral("Atribui")), c.escrita, c.cliFor);
    }
}

// Neither a row already marked "S" nor a row number 100 past it may write, report or change the
// mark.
TEST_F(LancaAtribuicaoTeste, LinhaJaConvertidaOuInexistenteNadaFaz)
{
    LinhaAtribuicao convertida;
    convertida.convertido = U("S");
    const int32_t n = InsereAtribuicao(staging, U("ZdCl04"), convertida);
    const struct {
        const char *nome;
        int32_t numRegisto;
    } casos[] = {{"já convertida", n}, {"registo que não existe", n + 100}};
    for (const auto &c : casos) {
        LancaAtribuicao(staging, destino, U("C"), U("0000000007"), c.numRegisto);
        EXPECT_EQ(Conta(destino, QStringLiteral("Atribui")), 0) << c.nome;
        EXPECT_EQ(janela.relatorio, QString()) << c.nome;
    }
    EXPECT_EQ(Convertido(U("ZdCl04"), n), U("S"));
}

TEST_F(LancaAtribuicaoTeste, MarcaQueFalhaNaoDeixaAAtribuicao)
{
    const int32_t n = InsereAtribuicao(staging, U("ZdCl04"), LinhaAtribuicao());
    // The trigger aborts every update of the staging table, so marking the row fails after its
    // documents were found.
    staging.Executa(QStringLiteral("create trigger RecusaMarca before update on ZDCL04 "
                                   "begin select raise(abort, 'marca recusada'); end"));
    staging.ConfirmaGrupo();
    // The failure must reach the caller as ErroBD and leave no Atribui row behind, so a row is
    // never posted while its staging mark still says "N".
    EXPECT_THROW(LancaAtribuicao(staging, destino, U("C"), U("0000000007"), n), ErroBD);
    EXPECT_EQ(Conta(destino, QStringLiteral("Atribui")), 0);
    EXPECT_EQ(Convertido(U("ZdCl04"), n), U("N"));

    // Once the cause is gone, the next run posts it, once.
    staging.Executa(QStringLiteral("drop trigger RecusaMarca"));
    staging.ConfirmaGrupo();
    // With the trigger dropped, the same row is posted and counted once, so the failed run left
    // nothing that a retry would duplicate.
    LancaAtribuicao(staging, destino, U("C"), U("0000000007"), n);
    EXPECT_EQ(Conta(destino, QStringLiteral("Atribui")), 1);
    EXPECT_EQ(Convertido(U("ZdCl04"), n), U("S"));
}

} // namespace
