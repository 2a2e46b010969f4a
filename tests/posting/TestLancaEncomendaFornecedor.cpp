/*
 * Tests LancaEncomendaFornecedor, which turns one open supplier-order line from the staging table
 * ZdPr16 into destination rows. The first time an order number is seen it builds a ForMovEnc
 * header from the Fornece record, then adds a ForLinEnc line numbered after the order's highest
 * NumOrdem and sets the staging row's Convertido to "S". The fixture seeds supplier F1 and three
 * products, including the S/Codigo substitute, and Lanca passes the order number, supplier, date
 * and year for one staging row. Tests cover a new two-line order, an order left by an earlier run,
 * warehouse and product normalisation with recoding, and rows that must not be posted.
 */
#include "common/Definicoes.h"
#include "postconversion/RecodificaProdutos.h"
#include "posting/LancaEncomendaFornecedor.h"
#include "support/ApoioLancamentos.h"
#include "support/ServidorTeste.h"
#include "support/StagingEncomendas.h"

namespace {

// UTF-8 is needed for the accented supplier text and for the acute accent in P´2.
QString U(const char *texto) { return QString::fromUtf8(texto); }

class LancaEncomendaFornecedorTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        CriaZdPr16(staging);
        // Supplier F1's name, contact, address and tax number are what the first test expects
        // copied into the new header's matching columns.
        Insere(destino, QStringLiteral("Fornece"),
               {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("Deferencia"),
                QStringLiteral("Morada"), QStringLiteral("Local"), QStringLiteral("CodPost"),
                QStringLiteral("Contribuinte")},
               {QStringLiteral("F1"), QStringLiteral("Serralharia Simões, Lda"), QStringLiteral("Sr. Simões"),
                QStringLiteral("Rua Nova, 1"), QStringLiteral("PORTO"), QStringLiteral("4000-123"),
                QStringLiteral("501234567")});
        Produto("P1", "Parafuso", "1.5", "1.6", "1.55", "02", "13", "UN");
        // The code holds an acute accent, not an apostrophe: the staging line " P'2" must come out
        // as P´2, trimmed and with the apostrophe replaced.
        Produto("P´2", "Cimento", "4", "4.2", "4.1", "03", "23", "KG");
        // S/Codigo with zero prices is the product the tests expect for a missing or empty code
        // while the window's substitute setting is left unchanged.
        Produto("S/Codigo", "Diversos", "0", "0", "0", "", "0", "");
        // A length of zero leaves product codes as given, so P1 stays P1. ArmazemEProduto sets 15
        // per case to show the fill.
        TamCodProduto = 0;
    }

    // Prices and the VAT rate go in as money values through Dinheiro, and the expected line reads
    // them back, e.g. PrecoCompra 1.5 and IvaTaxaCompra 13.
    void Produto(const char *codigo, const char *descricao, const char *compra, const char *custo, const char *medio,
                 const char *ivaTab, const char *ivaTaxa, const char *unidade)
    {
        Insere(destino, QStringLiteral("Produtos"),
               {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("UltPrecoCompra"),
                QStringLiteral("UltPrecoCusto"), QStringLiteral("PrecoMedioCusto"), QStringLiteral("IvaTabCompra"),
                QStringLiteral("IvaTaxaCompra"), QStringLiteral("UnidadeCompra")},
               {U(codigo), U(descricao), Dinheiro(compra).ParaVariant(), Dinheiro(custo).ParaVariant(),
                Dinheiro(medio).ParaVariant(), U(ivaTab), Dinheiro(ivaTaxa).ParaVariant(), U(unidade)});
    }

    // The year is the date's first four characters, e.g. "2005-03-15" gives "2005".
    void Lanca(int32_t numRegisto, const char *numEnc = "0000000123", const char *fornecedor = "F1",
               const char *data = "2005-03-15")
    {
        LancaEncomendaFornecedor(staging, destino, U(fornecedor), U(numEnc), U(data), U(data).left(4), numRegisto);
    }

    QString Convertido(int32_t numRegisto)
    {
        return Valor(staging, QStringLiteral("select Convertido from ZdPr16 where NumRegisto=%1").arg(numRegisto))
            .toString();
    }
};

// An open order of two lines: the header made once from the supplier, the
// lines numbered one after the other, both rows converted.
TEST_F(LancaEncomendaFornecedorTeste, EncomendaComDuasLinhas)
{
    // The quantity written is the open one, quan minus qsat: 10 − 4 = 6 for line a and 10 − 0 = 10
    // for line b. Line b's depa 7 becomes warehouse 007.
    LinhaEncomenda a;
    a.quan = QStringLiteral("10");
    a.qsat = QStringLiteral("4");
    LinhaEncomenda b = a;
    b.codi = QStringLiteral(" P'2");
    b.depa = QStringLiteral("7");
    b.qsat = QStringLiteral("0");
    const int32_t na = InsereLinhaEncomenda(staging, a);
    const int32_t nb = InsereLinhaEncomenda(staging, b);

    Lanca(na);
    Lanca(nb);

    // Two lines of one order number make only one header.
    ASSERT_EQ(Conta(destino, QStringLiteral("ForMovEnc")), 1);
    const QVariantMap cabecalho = UltimaLinha(destino, QStringLiteral("ForMovEnc"));
    const Colunas esperadoCabecalho = {
        {"NumEnc", "0000000123"}, {"CodFornece", "F1"}, {"Descricao", "Serralharia Simões, Lda"},
        {"Deferencia", "Sr. Simões"}, {"Morada", "Rua Nova, 1"}, {"Local", "PORTO"}, {"CodPostal", "4000-123"},
        {"Contribuinte", "501234567"}, {"DataPedido", "2005-03-15"}, {"DataPrevista", "2005-03-15"},
        {"Situacao", "P"}, {"Armazem", "001"}, {"Observa", ""}, {"TipoExpedicao", ""}, {"Utilizador", "00"},
        {"ConfPassa", "5"}, {"TipoEnc", ""}, {"DadosExtra_AC", ""}, {"DadosExtra_DataProposta", ""},
        {"DadosExtra_NumProposta", ""}, {"DadosExtra_Destino", ""}, {"DadosExtra_CondPagamento", ""},
    };
    ComparaColunas(cabecalho, esperadoCabecalho, "cabecalho");
    TodasDefinidas(cabecalho, {&esperadoCabecalho}, "cabecalho");

    const QVariantMap primeira =
        PrimeiraLinha(destino, QStringLiteral("select * from ForLinEnc where NumOrdem='000001'"));
    const Colunas esperadoLinha = {
        {"NumEnc", "0000000123"}, {"NumOrdem", "000001"}, {"NumOrdemCli", ""}, {"NumEncCli", ""},
        {"CodCliente", ""}, {"DescricaoCli", ""}, {"CodProFor", "P1"}, {"CodProduto", "P1"},
        {"Descricao", "Parafuso"}, {"PrecoVenda", "0"}, {"PrecoCompra", "1.5"}, {"UPrecoCusto", "1.6"},
        {"PrecoMCusto", "1.55"}, {"DescV1", "0"}, {"DescV2", "0"}, {"DescV3", "0"}, {"DescC1", "0"},
        {"DescC2", "0"}, {"DescC3", "0"}, {"IvaTabVenda", ""}, {"IvaTaxaVenda", "0"}, {"IvaTabCompra", "02"},
        {"IvaTaxaCompra", "13"}, {"Quantidade", "6"}, {"TipoMov", "P"}, {"DataMov", "2005-03-15"},
        {"UnidadeVenda", ""}, {"UnidadeCompra", "UN"}, {"Estacao", ""}, {"Sexo", ""}, {"Referencia", ""},
        {"Modelo", ""}, {"Cor", ""}, {"Tamanho", ""}, {"Comprimento", ""}, {"Fornece", ""}, {"Chave", ""},
        {"TipoFac", ""}, {"NumRegi", "0"}, {"Utilizador", "00"}, {"ConfPassa", "5"}, {"Observa", ""},
        {"Forcada", "0"}, {"PrecoAplic", "0"}, {"Vendedor", ""}, {"Ordem_EDI", "0"}, {"Armazem", "001"},
        {"QuantConvert", "0"}, {"Cubicagem1", "0"}, {"Cubicagem2", "0"}, {"Cubicagem3", "0"},
        {"QuantCubicagem", "0"}, {"Paletes", "0"}, {"Pecas", "0"}, {"Promocao", ""}, {"DespesaTotal", "0"},
        {"Bonus", "0"}, {"Descontos", "0"}, {"QtyPacks", "0"},
    };
    ComparaColunas(primeira, esperadoLinha, "linha 1");
    TodasDefinidas(primeira, {&esperadoLinha}, "linha 1");

    // The second line: its own product (the apostrophe as the master stored
    // it), warehouse and open quantity, under the next number.
    const QVariantMap segunda =
        PrimeiraLinha(destino, QStringLiteral("select * from ForLinEnc where NumOrdem='000002'"));
    ComparaColunas(segunda,
                   {{"NumEnc", "0000000123"}, {"CodProduto", "P´2"}, {"CodProFor", "P´2"}, {"Descricao", "Cimento"},
                    {"Quantidade", "10"}, {"Armazem", "007"}, {"UnidadeCompra", "KG"}},
                   "linha 2");
    EXPECT_EQ(Conta(destino, QStringLiteral("ForLinEnc")), 2);
    EXPECT_EQ(Convertido(na), QStringLiteral("S"));
    EXPECT_EQ(Convertido(nb), QStringLiteral("S"));
    EXPECT_EQ(janela.relatorio, QString());
}

// A later run adds to an order whose header and lines exist: the header as it
// was, the line after the highest number the order holds.
TEST_F(LancaEncomendaFornecedorTeste, EncomendaDeUmaExecucaoAnterior)
{
    Insere(destino, QStringLiteral("ForMovEnc"),
           {QStringLiteral("NumEnc"), QStringLiteral("CodFornece"), QStringLiteral("DataPedido"), QStringLiteral("Armazem")},
           {QStringLiteral("0000000123"), QStringLiteral("F1"), QStringLiteral("2004-01-01"), QStringLiteral("009")});
    for (const char *ordem : {"000001", "000003"})
        Insere(destino, QStringLiteral("ForLinEnc"), {QStringLiteral("NumEnc"), QStringLiteral("NumOrdem")},
               {QStringLiteral("0000000123"), U(ordem)});
    Insere(destino, QStringLiteral("ForLinEnc"), {QStringLiteral("NumEnc"), QStringLiteral("NumOrdem")},
           {QStringLiteral("0000000999"), QStringLiteral("000007")}); // another order's numbers stay its own

    LinhaEncomenda l;
    l.depa = QStringLiteral("2");
    Lanca(InsereLinhaEncomenda(staging, l), "0000000123", "F1", "2005-06-30");
    Lanca(InsereLinhaEncomenda(staging, l), "0000000555", "F1", "2005-06-30");

    const QVariantMap cabecalho =
        PrimeiraLinha(destino, QStringLiteral("select * from ForMovEnc where NumEnc='0000000123'"));
    ComparaColunas(cabecalho, {{"DataPedido", "2004-01-01"}, {"Armazem", "009"}, {"Descricao", nullptr}}, "cabecalho");
    EXPECT_EQ(Conta(destino, QStringLiteral("ForMovEnc")), 2);
    // The line's warehouse 002 comes from its own depa, not from the header's 009.
    EXPECT_EQ(Conta(destino, QStringLiteral("ForLinEnc"),
                    QStringLiteral("NumEnc='0000000123' and NumOrdem='000004' and Armazem='002'")),
              1);
    EXPECT_EQ(Conta(destino, QStringLiteral("ForLinEnc"), QStringLiteral("NumEnc='0000000555' and NumOrdem='000001'")),
              1);
}

// The warehouse filled to three, a longer one whole; the product code filled
// to the setting, then as a recoding of "Passo 5" left it; a missing product
// under the substitute.
TEST_F(LancaEncomendaFornecedorTeste, ArmazemEProduto)
{
    Produto("000000000000077", "Tijolo", "0.3", "0.3", "0.3", "03", "23", "UN");
    // Recoding maps 26A to P1 and the filled 78 to the filled 77.
    destino.Executa(SqlCriaProdutosRecodificados(destino.dialecto()));
    for (const auto &[antigo, novo] : {std::pair{"26A", "P1"}, std::pair{"000000000000078", "000000000000077"}})
        Insere(destino, QStringLiteral("ProdutosRecodificados"), {QStringLiteral("CodigoAntigo"), QStringLiteral("CodigoNovo")},
               {U(antigo), U(novo)});
    destino.ConfirmaGrupo();
    const struct {
        const char *depa, *codi;
        int16_t tamanho;
        const char *armazem, *produto, *descricao;
    } casos[] = {
        {"1", "P1", 0, "001", "P1", "Parafuso"},
        {" 12 ", "P1", 0, "012", "P1", "Parafuso"},
        {"1234", "P1", 0, "1234", "P1", "Parafuso"},
        {"", "P1", 0, "000", "P1", "Parafuso"},
        {"1", "77", 15, "001", "000000000000077", "Tijolo"},
        {"1", "26A", 0, "001", "P1", "Parafuso"},
        {"1", "78", 15, "001", "000000000000077", "Tijolo"},
        {"1", "NAOHA", 0, "001", "S/Codigo", "Diversos"},
        {"1", "", 0, "001", "S/Codigo", "Diversos"},
    };
    int n = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.depa) + "/" + c.codi);
        LinhaEncomenda l;
        l.depa = U(c.depa);
        l.codi = U(c.codi);
        TamCodProduto = c.tamanho;
        // Each case gets its own order number (case 1 gives 0000000001), so each makes a fresh
        // header whose warehouse the test can check against the line's.
        const QString numEnc = QStringLiteral("%1").arg(++n, 10, 10, QLatin1Char('0'));
        const int32_t numRegisto = InsereLinhaEncomenda(staging, l);
        Lanca(numRegisto, numEnc.toLatin1().constData());
        const QVariantMap linha = UltimaLinha(destino, QStringLiteral("ForLinEnc"));
        ComparaColunas(linha,
                       {{"NumEnc", numEnc.toLatin1().constData()}, {"Armazem", c.armazem}, {"CodProduto", c.produto},
                        {"CodProFor", c.produto}, {"Descricao", c.descricao}},
                       c.codi);
        ComparaColunas(PrimeiraLinha(destino, QStringLiteral("select * from ForMovEnc where NumEnc='%1'").arg(numEnc)),
                       {{"Armazem", c.armazem}}, c.codi);
        EXPECT_EQ(Convertido(numRegisto), QStringLiteral("S"));
    }
    EXPECT_EQ(janela.relatorio, QString());
}

// Nothing is written for a row that is no longer open; a missing supplier is
// reported for every line and leaves each row to a later run; a missing
// substitute is reported, the header it found made stays.
TEST_F(LancaEncomendaFornecedorTeste, LinhasQueNaoSeLancam)
{
    // Each of these rows is closed in one way: already converted, fully satisfied, over-satisfied,
    // or of another num3 type. None may write or report anything, and each keeps its mark.
    const struct {
        const char *nome, *convertido, *num3, *quan, *qsat;
    } fechadas[] = {
        {"convertida", "S", "9026", "10", "0"},
        {"satisfeita", "N", "9026", "5", "5"},
        {"mais que satisfeita", "N", "9026", "5", "6"},
        {"outro tipo", "N", "9025", "10", "0"},
    };
    for (const auto &f : fechadas) {
        LinhaEncomenda l;
        l.convertido = U(f.convertido);
        l.num3 = U(f.num3);
        l.quan = U(f.quan);
        l.qsat = U(f.qsat);
        const int32_t n = InsereLinhaEncomenda(staging, l);
        Lanca(n);
        EXPECT_EQ(Convertido(n), U(f.convertido)) << f.nome;
    }
    // A row number with no staging row must also do nothing.
    Lanca(9999); // no such row
    EXPECT_EQ(Conta(destino, QStringLiteral("ForMovEnc")) + Conta(destino, QStringLiteral("ForLinEnc")), 0);
    EXPECT_EQ(janela.relatorio, QString());

    // An unknown supplier is reported once per line, with no header or line written, and both rows
    // stay "N" so a later run can retry them.
    const int32_t a = InsereLinhaEncomenda(staging, LinhaEncomenda{});
    const int32_t b = InsereLinhaEncomenda(staging, LinhaEncomenda{});
    Lanca(a, "0000000123", "F9");
    Lanca(b, "0000000123", "F9");
    EXPECT_EQ(janela.LinhasRelatorio(),
              (QStringList{QStringLiteral("Fornecedor Inexistente F9"), QStringLiteral("Fornecedor Inexistente F9")}));
    EXPECT_EQ(Conta(destino, QStringLiteral("ForMovEnc")) + Conta(destino, QStringLiteral("ForLinEnc")), 0);
    EXPECT_EQ(Convertido(a), QStringLiteral("N"));
    EXPECT_EQ(Convertido(b), QStringLiteral("N"));

    janela.relatorio.clear();
    // A substitute that is not in Produtos is reported under the missing code. The header is still
    // written and stays, but the line is not and the row stays "N".
    janela.produtoSubstituto = QStringLiteral("SEM");
    LinhaEncomenda l;
    l.codi = QStringLiteral("NAOHA");
    const int32_t c = InsereLinhaEncomenda(staging, l);
    Lanca(c, "0000000321");
    EXPECT_EQ(janela.LinhasRelatorio(), QStringList{QStringLiteral("Produto não Encontrado-> NAOHA")});
    EXPECT_EQ(Conta(destino, QStringLiteral("ForMovEnc"), QStringLiteral("NumEnc='0000000321'")), 1);
    EXPECT_EQ(Conta(destino, QStringLiteral("ForLinEnc")), 0);
    EXPECT_EQ(Convertido(c), QStringLiteral("N"));
}

} // namespace
