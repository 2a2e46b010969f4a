/*
 * Tests the allocation section through the AtribuicoesGuiasTeste fixture. They cover each pass's
 * key in any letter case, the code it looks up, its status line and its progress bar, and which
 * staging rows are read and in what order. They also cover how a code longer than the width
 * setting changes that setting, and what an empty table does.
 */
#include "AtribuicoesGuiasTeste.h"

#include "support/ApoioLancamentos.h"

namespace {

using AtribuicoesSeccao = AtribuicoesGuiasTeste;

// Each pass: its key in any case, its table, the party code it passes on and
// its status line; the row posted and marked.
TEST_F(AtribuicoesSeccao, CadaPassagemComOSeuCodigoEEstado)
{
    // tamanho is the code width set before the run; terceiro, cliFor and num0 are the columns
    // expected in the last Atribui row.
    struct Caso {
        const char *nome, *chave, *tabela;
        int16_t tamanho;
        LinhaAtribuicao linha;
        const char *terceiro, *cliFor, *num0, *estado;
    };
    LinhaAtribuicao cliente;
    // " 123" with width 10 gives "00000OC123", and "123" with width 0 gives "OC123". The fixture
    // holds the documents under both codes.
    const Caso casos[] = {
        {"clientes", "MovCliente_Atribui", "ZdCl04", 10, cliente, "0000000007", "C", "00000123",
         "Atribuições de Clientes -> 15/03/2016 (123 - 45)  //    [Factura <-> Recibo]  "},
        {"fornecedores", "movfornece_atribui", "ZdFr04", 10, DeFornecedor("9"), "0000000009", "F", "00000042",
         "Atribuições de Fornecedores -> 15/03/2016 //    [Factura]  "},
        {"outros credores", "MOVFORNECEOC_ATRIBUI", "ZdOc04", 10, DeFornecedor(" 123"), "00000OC123", "F", "00000007",
         "Atribuições de Fornecedores OC -> 15/03/2016 //    [Factura]  "},
        {"outros credores sem largura", "MovForneceOC_Atribui", "ZdOc04", 0, DeFornecedor("123"), "OC123", "F",
         "00000007", "Atribuições de Fornecedores OC -> 15/03/2016 //    [Factura]  "},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TamCodCliente = TamCodFornece = c.tamanho;
        janela.estados.clear();
        const int32_t n = InsereAtribuicao(staging, U(c.tabela), c.linha);
        Converte(U(c.chave));
        EXPECT_EQ(Convertido(U(c.tabela), n), U("S"));
        const QVariantMap linha = UltimaLinha(destino, QStringLiteral("Atribui"));
        // Num0 is the client document's or the creditor's invoice number from the fixture, for
        // example "00000123".
        ComparaColunas(linha, {{"Terceiro", c.terceiro}, {"CliFor", c.cliFor}, {"Num0", c.num0}}, c.nome);
        EXPECT_EQ(Estados(), QStringList{U("\r\n") + U(c.estado)});
        // With one pending row the bar's maximum is 2 and it ends at 1.
        EXPECT_EQ(janela.maximo, 2);
        EXPECT_EQ(janela.valor, 1);
        EXPECT_EQ(janela.relatorio, QString());
    }
    // One row per case, four in all.
    EXPECT_EQ(Conta(destino, QStringLiteral("Atribui")), 4);
}

// Only rows still "N" with a positive amount are read, in date order (year,
// month, day); the bar counts every row still "N".
TEST_F(AtribuicoesSeccao, LinhasLidasEOrdem)
{
    // Rows dated so that text order and date order differ: "05/01/2017" sorts before "31/12/2016"
    // as text, but after it as a date.
    const struct {
        const char *data, *valo, *convertido;
        bool lida;
    } linhas[] = {
        {"05/01/2017", "10", "N", true},
        {"31/12/2016", "20", "N", true},
        {"15/03/2016", "0", "N", false},
        {"15/03/2016", "-5", "N", false},
        {"01/01/2016", "30", "S", false},
    };
    std::vector<int32_t> numeros;
    for (const auto &l : linhas) {
        LinhaAtribuicao a;
        a.data = U(l.data);
        a.valo = U(l.valo);
        a.convertido = U(l.convertido);
        // The debit description is set to the date, so each status line carries it between "[" and
        // " <->".
        a.descD = U(l.data);
        numeros.push_back(InsereAtribuicao(staging, U("ZdCl04"), a));
    }
    Converte(U("MovCliente_Atribui"));
    QStringList lidas;
    for (const QString &e : Estados())
        lidas << e.section(QStringLiteral("["), 1).section(QStringLiteral(" <->"), 0, 0);
    EXPECT_EQ(lidas, (QStringList{U("31/12/2016"), U("05/01/2017")}));
    // Four rows are still "N" (the zero and negative ones included), and the maximum is 5. Only
    // the two positive rows advance the bar.
    EXPECT_EQ(janela.maximo, 5);
    EXPECT_EQ(janela.valor, 2);
    // Neither is posted (the debit is searched under its own date): both are reported.
    EXPECT_EQ(janela.LinhasRelatorio().size(), 2);
    for (std::size_t i = 0; i < numeros.size(); ++i)
        EXPECT_EQ(Convertido(U("ZdCl04"), numeros[i]), U(linhas[i].convertido)) << i;
}

// A client code longer than the setting stays whole and raises the setting
// for the rows after it.
TEST_F(AtribuicoesSeccao, CodigoMaisLongoAlargaOsSeguintes)
{
    // Documents under the 11-character code, so the row after the long one can be posted under the
    // widened code.
    InsereMovClienteConvertido(destino, U("00000000007"), U("C01"), U("00000123"), U("2016-03-15"));
    InsereMovClienteConvertido(destino, U("00000000007"), U("C02"), U("00000045"), U("2016-03-20"));
    LinhaAtribuicao longo;
    longo.codi = U("12345678901");
    // Dated before the default row, so it is read first and widens the setting before the default
    // row is read.
    longo.data = U("14/03/2016");
    InsereAtribuicao(staging, U("ZdCl04"), longo);
    const int32_t n = InsereAtribuicao(staging, U("ZdCl04"), LinhaAtribuicao());
    TamCodCliente = 10;
    Converte(U("MovCliente_Atribui"));
    EXPECT_EQ(TamCodCliente, 11);
    EXPECT_EQ(Convertido(U("ZdCl04"), n), U("S"));
    // The default row's "7" is filled to 11 characters; the long row posts nothing.
    EXPECT_EQ(Coluna(destino, QStringLiteral("select Terceiro from Atribui")), QStringList{U("00000000007")});
}

TEST_F(AtribuicoesSeccao, TabelaVaziaNadaLe)
{
    Converte(U("MovFornece_Atribui"));
    // With no rows the bar's maximum is 1 and it stays at 0, and no status line is shown.
    EXPECT_EQ(janela.maximo, 1);
    EXPECT_EQ(janela.valor, 0);
    EXPECT_TRUE(janela.estados.isEmpty());
    EXPECT_EQ(Conta(destino, QStringLiteral("Atribui")), 0);
}

} // namespace
