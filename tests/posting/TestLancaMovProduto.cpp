// The row a product line becomes: its amounts, its columns, works lines,
// transfers, the product it goes under, the companion row and the price steps.

#include "FixtureLancaMovProduto.h"

#include "support/ModeloInstalado.h"

namespace {

// Builds QStrings from UTF-8 literals so names with "ç", "´" or "º" reach the staging table and
// the expected values unchanged.
QString U(const char *texto) { return QString::fromUtf8(texto); }

// One line's inputs (quantity, unit price, three discount percentages, VAT rate, expenses
// percentage) and the amounts the posted row must hold; casas is the number of decimal places set
// before posting.
struct CasoValores {
    const char *nome;
    int casas;
    const char *quan, *pUni, *desc1, *desc2, *desc3, *iva, *desp;
    const char *valorIliq, *valDesconto1, *valDesconto2, *valDesconto3, *totalDesconto, *valorIva, *valDespesa,
        *upCusto;
};

// Tracing "exemplo": 3 × 10 = 30; 10% off gives 3, then 5% of the remaining 27 gives 1.35, total
// 4.35. VAT is 23% of 25.65 = 5.8995, rounded to 5.90. Expenses are 2% of the gross 30 = 0.6. The
// unit cost is (30 − 4.35 + 0.6) / 3 = 8.75. In "total arredondado uma vez", 33.33% of 10.01 stays
// 3.3363 in ValDesconto1, TotalDesconto rounds to 3.34, and 10.01 − 3.34 = 6.67.
const CasoValores CasosValores[] = {
    // The worked example: VAT 5.8995 goes up to 5.90.
    {"exemplo", 2, "3", "10", "10", "5", "0", "23", "2", "30", "3", "1.35", "0", "4.35", "5.9", "0.6", "8.75"},
    {"tres descontos em cascata", 2, "1", "100", "10", "10", "10", "0", "0", "100", "10", "9", "8.1", "27.1", "0", "0",
     "72.9"},
    // The total is the cascade rounded once, not the sum of the three.
    {"total arredondado uma vez", 2, "1", "10.01", "33.33", "0", "0", "0", "0", "10.01", "3.3363", "0", "0", "3.34", "0",
     "0", "6.67"},
    {"valor iliquido arredondado", 2, "3", "0.3333", "10", "0", "0", "0", "0", "1", "0.1", "0", "0", "0.1", "0", "0",
     "0.3"},
    {"meio do iva para cima", 2, "1", "0.5", "0", "0", "0", "23", "0", "0.5", "0", "0", "0", "0", "0.12", "0", "0.5"},
    {"sem casas decimais", 0, "3", "10.4", "0", "0", "0", "23", "1", "31", "0", "0", "0", "0", "7", "0.31", "10.5033"},
    {"devolucao", 2, "-2", "10", "10", "0", "0", "23", "5", "-20", "-2", "0", "0", "-2", "-4.14", "-1", "9.5"},
    {"despesas sem arredondar", 2, "3", "1.11", "0", "0", "0", "0", "1.3", "3.33", "0", "0", "0", "0", "0", "0.0433",
     "1.1244"},
};

// Each amount to the last digit of the money type, a stock entry's unit cost
// with it, and the product's prices from the entry.
TEST_F(LancaMovProdutoTeste, ValoresDaLinha)
{
    // Each case posts its own document number so LinhasDoNumero finds only that case's row.
    int documento = 0;
    for (const CasoValores &c : CasosValores) {
        SCOPED_TRACE(c.nome);
        // Decimal places used for rounding. With 0, "sem casas decimais" rounds 3 × 10.4 = 31.2 to
        // 31 and its VAT 7.13 to 7. Expenses of 1% of 31 stay 0.31, and the unit cost 10.5033 is
        // (31.2 + 0.31) / 3, from the unrounded amount.
        CasasDecimais = c.casas;
        LinhaZdPr03 l = Linha();
        l.num1 = QString::number(++documento);
        l.quan = Dinheiro(c.quan);
        l.pUni = Dinheiro(c.pUni);
        l.desc1 = Dinheiro(c.desc1);
        l.desc2 = Dinheiro(c.desc2);
        l.desc3 = Dinheiro(c.desc3);
        l.iva = Dinheiro(c.iva);
        l.desp = Dinheiro(c.desp);
        InsereLinhaZdPr03(staging, l);
        ArgumentosMovProduto a;
        a.num1 = a.numero = l.num1;
        // An entry effect, so the row's unit prices and the product's prices are written.
        a.afectaStk = QStringLiteral("E+");
        Lanca(a);

        const auto linhas = LinhasDoNumero(l.num1);
        ASSERT_EQ(linhas.size(), 1u);
        const QVariantMap &r = linhas.front();
        EXPECT_EQ(M(r["QuantNormal"]), Dinheiro(c.quan));
        EXPECT_EQ(M(r["Preco"]), Dinheiro(c.pUni));
        // In "valor iliquido arredondado" 3 × 0.3333 = 0.9999 is held as 1, and its 10% discount
        // is 0.1.
        EXPECT_EQ(M(r["ValorIliq"]), Dinheiro(c.valorIliq));
        EXPECT_EQ(M(r["ValDesconto1"]), Dinheiro(c.valDesconto1));
        EXPECT_EQ(M(r["ValDesconto2"]), Dinheiro(c.valDesconto2));
        EXPECT_EQ(M(r["ValDesconto3"]), Dinheiro(c.valDesconto3));
        EXPECT_EQ(M(r["TotalDesconto"]), Dinheiro(c.totalDesconto));
        EXPECT_EQ(M(r["IvaTaxa"]), Dinheiro(c.iva));
        // Half rounds up: 23% of 0.5 is 0.115, held as 0.12.
        EXPECT_EQ(M(r["ValorIva"]), Dinheiro(c.valorIva));
        EXPECT_EQ(M(r["DespesaPer"]), Dinheiro(c.desp));
        // Expenses stay unrounded: in "despesas sem arredondar" 1.3% of 3.33 = 0.04329 is held as
        // 0.0433, not 0.04.
        EXPECT_EQ(M(r["ValDespesa"]), Dinheiro(c.valDespesa));
        EXPECT_EQ(M(r["PrecoAplicado"]), Dinheiro(c.pUni));
        EXPECT_EQ(M(r["UPCompra"]), Dinheiro(c.pUni));
        // For the return the negatives cancel: (−20 + 2 − 1) / −2 = 9.5.
        EXPECT_EQ(M(r["UPCusto"]), Dinheiro(c.upCusto));
        EXPECT_EQ(M(r["PMCusto"]), Dinheiro(c.upCusto));
        // E+ gives a positive stock sign.
        EXPECT_EQ(r["Sinal"].toInt(), 1);
        const QVariantMap p = Produto(QStringLiteral("P1"));
        EXPECT_EQ(M(p["UltPrecoCompra"]), Dinheiro(c.pUni));
        EXPECT_EQ(M(p["UltPrecoCusto"]), Dinheiro(c.upCusto));
        EXPECT_EQ(M(p["PrecoMedioCusto"]), Dinheiro(c.upCusto));
    }
    // After all eight cases every staged line is flagged converted, one "S" per case.
    EXPECT_EQ(Convertidos(), QString(std::size(CasosValores), QLatin1Char('S')));
}

// The columns that are not amounts, for a plain client line.
TEST_F(LancaMovProdutoTeste, ColunasDaLinha)
{
    LinhaZdPr03 l = Linha();
    l.nome = U("Parafuso d'aço");
    // A leading blank and a long unit: the row expects it trimmed and cut to three characters,
    // "Kil".
    l.uniD = QStringLiteral(" Kilos");
    // The vendor 123 is expected as "23", its last two digits.
    l.vend = 123;
    l.iva = 23;
    l.data = QStringLiteral("01/02/2013"); // the document's, as stored: the row takes the date given
    InsereLinhaZdPr03(staging, l);
    ArgumentosMovProduto a;
    a.dataOrigem = l.data;
    a.aplic = QStringLiteral("CL");
    // With module CL only the client effect is given; the row expects supplier and stock effects
    // NA.
    a.afectaCli = QStringLiteral("D+");
    Lanca(a);

    const auto linhas = Linhas();
    ASSERT_EQ(linhas.size(), 1u);
    const QVariantMap &r = linhas.front();
    // Numero is the document number left-padded with zeros to eight digits. Sinal is 0 because the
    // stock effect is NA. The description keeps its apostrophe, which units replace.
    const std::pair<const char *, QVariant> esperados[] = {
        {"Codigo", QStringLiteral("P1")},  {"Descricao", U("Parafuso d'aço")}, {"Tipo", QStringLiteral("C05")},
        {"Numero", QStringLiteral("00000123")}, {"Fechado", QStringLiteral("S")}, {"Data", QStringLiteral("2014-03-20")},
        {"Ano", QStringLiteral("2014")},   {"Aplic", QStringLiteral("CL")},     {"AfectaCli", QStringLiteral("D+")},
        {"AfectaFor", QStringLiteral("NA")}, {"AfectaStk", QStringLiteral("NA")}, {"Caixa", QStringLiteral("")},
        {"Sinal", 0},                      {"PVPAplicado", QStringLiteral("D")}, {"Portes", 0},
        {"Terceiro", QStringLiteral("C1")}, {"CliFor", QStringLiteral("C")},    {"Unidade", QStringLiteral("Kil")},
        {"Vendedor", QStringLiteral("23")}, {"Localizacao", QStringLiteral("0")}, {"TipoGuia", QStringLiteral("")},
        {"NumGuia", QStringLiteral("")},   {"DataGuia", QStringLiteral("")},    {"ObsLinha", QStringLiteral("")},
        {"ProdDiversos", QStringLiteral("N")}, {"Cambio", QStringLiteral("")},  {"NumOrdemGuias", QStringLiteral("")},
        {"SelecFecha", 1},                 {"CalculoFacturaDesconto", 0},      {"Promocao", QStringLiteral("")},
        {"Utilizador", QStringLiteral("00")}, {"IdentificaRelacionado", QStringLiteral("")}, {"Hora", QStringLiteral("")},
    };
    for (const auto &[coluna, valor] : esperados)
        EXPECT_EQ(r[coluna].toString(), valor.toString()) << coluna;
    // General discount, base quantity, IRS and cost VAT amounts are all zero.
    for (const char *coluna : {"DescontoPerGeral", "ValDescontoGeral", "QtyBase", "TaxaIRS", "IncidIRS", "ValorIRS",
                               "IvaCustos_Taxa", "IvaCustos_Valor"})
        EXPECT_EQ(M(r[coluna]), Montante()) << coluna;
    EXPECT_EQ(M(r["ValCambio"]), Montante(1));
    // A type of module "CL" has no VAT side; no stock effect, no prices.
    for (const char *coluna : {"IvaTabela", "UPCompra", "UPCusto", "PMCusto"})
        EXPECT_TRUE(r[coluna].isNull()) << coluna;
    // Identifica is a braced GUID string, 38 characters long.
    EXPECT_EQ(r["Identifica"].toString().size(), 38);
    EXPECT_TRUE(r["Identifica"].toString().startsWith(QLatin1Char('{')));
    EXPECT_FALSE(r["DataSys"].isNull());
    EXPECT_TRUE(janela.LinhasRelatorio().isEmpty());
}

// Staged UNID and VEND are held as QVariant so a case can store SQL nulls, next to the expected
// Unidade and Vendedor.
struct CasoLinhaAuxiliar {
    const char *nome;
    QVariant uniD, vend;
    const char *unidade, *vendedor;
};

TEST_F(LancaMovProdutoTeste, UnidadeEVendedor)
{
    // Nulls fall back to "Uni" and "01"; an apostrophe in the unit becomes an acute accent.
    const CasoLinhaAuxiliar casos[] = {
        {"unidade curta", QStringLiteral("Kg"), 7, "Kg", "7"},
        {"unidade vazia", QStringLiteral(""), 12, "", "12"},
        {"apostrofo da unidade", QStringLiteral("K'g"), 0, "K´g", "0"},
        {"nulos", QVariant(), QVariant(), "Uni", "01"},
    };
    int documento = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString num1 = QString::number(++documento);
        // Inserted with plain SQL, binding UNID and VEND from the case so nulls reach the table.
        staging.Executa(QStringLiteral("insert into ZDPR03 (CONVERTIDO,CLIE,NUM1,CODI,QUAN,DATA,UNID,VEND) "
                                       "values ('N','C1',?,'P1',1,'15/03/2014',?,?)"),
                        {num1, c.uniD, c.vend});
        ArgumentosMovProduto a;
        a.num1 = a.numero = num1;
        Lanca(a);
        const auto linhas = LinhasDoNumero(num1);
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_EQ(linhas.front()["Unidade"].toString(), U(c.unidade));
        EXPECT_EQ(linhas.front()["Vendedor"].toString(), U(c.vendedor));
    }
}

// Under a UTF-8 target collation the line's unit keeps the characters that
// the 3 bytes of its column hold, none cut in two, its apostrophe replaced first.
TEST_F(LancaMovProdutoTeste, UnidadeNaPaginaDoDestino)
{
    // Sets the target database's code page to 65001, UTF-8, then reopens destino so the posting
    // sees it.
    ModeloInstalado modelo(ModeloSqlServer::Driver::Microsoft);
    modelo.DefinePaginaCodigo(NomeDestino(), 65001);
    destino.Abre(Servidor(), NomeDestino(), QStringLiteral("sa"), QString(), 30, 15);
    // In UTF-8 º and ´ take two bytes each. "Kgº" needs four bytes and keeps "Kg"; "K'g" becomes
    // "K´g", also four, and keeps "K´"; "ºC" is exactly three and stays whole.
    const struct {
        const char *uniD, *unidade;
    } casos[] = {{"Kgº", "Kg"}, {"K'g", "K´"}, {"ºC", "ºC"}, {"Kgs", "Kgs"}};
    int documento = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.uniD);
        const QString num1 = QString::number(++documento);
        staging.Executa(QStringLiteral("insert into ZDPR03 (CONVERTIDO,CLIE,NUM1,CODI,QUAN,DATA,UNID,VEND) "
                                       "values ('N','C1',?,'P1',1,'15/03/2014',?,1)"),
                        {num1, U(c.uniD)});
        ArgumentosMovProduto a;
        a.num1 = a.numero = num1;
        Lanca(a);
        const auto linhas = LinhasDoNumero(num1);
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_EQ(linhas.front()["Unidade"].toString(), U(c.unidade));
    }
    // No entries are expected in Recusas.
    EXPECT_EQ(modelo.Recusas().join(QLatin1Char('\n')).toStdString(), "");
}

struct CasoObra {
    const char *quan;
    const char *tipo, *afectaStk, *quantNormal;
};

// Works lines: their own type and stock effect by the sign of the quantity,
// the line's date, and the document, party, product and line as identity.
TEST_F(LancaMovProdutoTeste, LinhasDeObra)
{
    // Registers C07 with last number 00000001 so its series can be checked to move on to the
    // posted document.
    InsereTipoMovimento(destino, QStringLiteral("C07"), "00000001");
    // A negative quantity makes a DOB line leaving stock (S-) with the quantity made positive;
    // zero and positive quantities make SOB lines entering (S+).
    const CasoObra casos[] = {{"-2", "DOB", "S-", "2"}, {"0", "SOB", "S+", "0"}, {"5", "SOB", "S+", "5"}};
    int documento = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.quan);
        LinhaZdPr03 l = Linha();
        l.num1 = QString::number(++documento);
        l.num3 = QStringLiteral("9006");
        l.quan = Dinheiro(c.quan);
        l.pUni = 4;
        l.data = QStringLiteral("05/01/2013");
        // The staged row's number, which ends the works line's identity.
        const int32_t n = InsereLinhaZdPr03(staging, l);
        ArgumentosMovProduto a;
        a.tipo = QStringLiteral("C07");
        a.num1 = a.numero = l.num1;
        a.num3 = l.num3;
        a.dataOrigem = l.data;
        a.aplic = QStringLiteral("FC");
        Lanca(a);

        const auto linhas = LinhasDoNumero(l.num1);
        ASSERT_EQ(linhas.size(), 2u);
        const QVariantMap &r = linhas[0];
        EXPECT_EQ(r["Tipo"].toString(), QString::fromLatin1(c.tipo));
        EXPECT_EQ(r["AfectaStk"].toString(), QString::fromLatin1(c.afectaStk));
        EXPECT_EQ(M(r["QuantNormal"]), Dinheiro(c.quantNormal));
        // ValorIliq uses the positive quantity: for −2 it is 2 × 4 = 8.
        EXPECT_EQ(M(r["ValorIliq"]), Dinheiro(c.quantNormal) * Montante(4));
        EXPECT_EQ(r["Data"].toString(), QStringLiteral("2013-01-05"));
        EXPECT_EQ(r["Ano"].toString(), QStringLiteral("2013"));
        EXPECT_EQ(r["Sinal"].toInt(), 0); // from the type's effect "NA"
        // For document 1, with party C1 and product P1, the identity is "00000001C1P1" followed by
        // n.
        const QString identifica = QStringLiteral("0000000") + l.num1 + QStringLiteral("C1P1") + QString::number(n);
        EXPECT_EQ(r["Identifica"].toString(), identifica);
        // The companion keeps the type's effect and the same identity.
        const QVariantMap &s = linhas[1];
        // The companion of C07 is Z07, its first letter swapped as for C05 and Z05 below.
        EXPECT_EQ(s["Tipo"].toString(), QStringLiteral("Z07"));
        EXPECT_EQ(s["AfectaStk"].toString(), QStringLiteral("NA"));
        EXPECT_EQ(M(s["QuantNormal"]), Dinheiro(c.quantNormal));
        EXPECT_EQ(s["Identifica"].toString(), identifica);
        // The series of C07 advances to the posted document's number.
        EXPECT_EQ(Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='C07'")).toString(),
                  QStringLiteral("0000000") + l.num1);
    }
}

struct CasoPreco {
    const char *num2;
    const char *pUni;
    const char *preco;
};

// Transfers and returns without a unit price take the line's value.
TEST_F(LancaMovProdutoTeste, PrecoDasTransferencias)
{
    // TF and RT with a zero unit price take the line's value 7, and a nonzero price 5 is kept. LD
    // and lower-case tf keep 0, so only an exact, case-sensitive match falls back.
    const CasoPreco casos[] = {{"TF", "0", "7"}, {"TF", "5", "5"}, {"RT", "0", "7"}, {"LD", "0", "0"}, {"tf", "0", "0"}};
    int documento = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.num2) + " " + c.pUni);
        LinhaZdPr03 l = Linha();
        l.num1 = QString::number(++documento);
        l.num2 = QString::fromLatin1(c.num2);
        l.pUni = Dinheiro(c.pUni);
        l.valo = 7;
        l.quan = 2;
        InsereLinhaZdPr03(staging, l);
        ArgumentosMovProduto a;
        a.num1 = a.numero = l.num1;
        Lanca(a);
        const auto linhas = LinhasDoNumero(l.num1);
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_EQ(M(linhas.front()["Preco"]), Dinheiro(c.preco));
        // The amount follows the chosen price: 7 × 2 = 14 for the fallback.
        EXPECT_EQ(M(linhas.front()["ValorIliq"]), Dinheiro(c.preco) * Montante(2));
    }
}

// A staged code and product type, the substitute set in janela, the zero-padding width, and the
// expected code, diverse flag and report line.
struct CasoProduto {
    const char *nome;
    const char *codi;
    int tPro;
    const char *substituto;
    int tamCodProduto;
    const char *codigo, *prodDiversos;
    const char *relatorio; // "" for none
};

// The product a line goes under: its own as stored, the substitute for a
// missing or diverse product, or its own code reported as missing.
TEST_F(LancaMovProdutoTeste, ProdutoDaLinha)
{
    // Products stored with the acute accent and with leading zeros, for the apostrophe and padding
    // cases.
    InsereProduto(destino, {U("P´2"), {}, {}, {}, {}});
    InsereProduto(destino, {QStringLiteral("00042"), {}, {}, {}, {}});
    // Product types 2 and 3 mark the line diverse and send it to the substitute when one is set;
    // the substitute is trimmed and matched to its stored spelling. Type 1 keeps its own code and
    // falls back to the substitute only when the code is missing. A substitute that does not exist
    // is still written, and reported.
    const CasoProduto casos[] = {
        {"existente", "P1", 1, "S/Codigo", 0, "P1", "N", ""},
        {"noutra caixa", "p1", 1, "S/Codigo", 0, "P1", "N", ""},
        {"com apostrofo", "P'2", 1, "S/Codigo", 0, "P´2", "N", ""},
        {"preenchido com zeros", "42", 1, "S/Codigo", 5, "00042", "N", ""},
        {"diverso com substituto", "P1", 2, "s/codigo ", 0, "S/Codigo", "S", ""},
        {"diverso sem substituto", "P1", 2, "  ", 0, "P1", "S", ""},
        {"diverso que e o substituto", "S/CODIGO", 3, "S/Codigo", 0, "S/Codigo", "S", ""},
        {"inexistente com substituto", "PX", 1, "S/Codigo", 0, "S/Codigo", "N", ""},
        {"inexistente sem substituto", "PX", 1, "", 0, "PX", "N", "Produto não Encontrado-> PX - Linha inexistente sem substituto"},
        {"substituto em falta", "PX", 1, "S/Nada", 0, "S/Nada", "N", "Produto não Encontrado-> S/Nada - Linha substituto em falta"},
    };
    int documento = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Cleared for each case so the report holds only this line's outcome.
        janela.relatorio.clear();
        janela.produtoSubstituto = U(c.substituto);
        // Zero leaves the code unpadded; 5 turns "42" into "00042".
        TamCodProduto = static_cast<int16_t>(c.tamCodProduto);
        LinhaZdPr03 l = Linha();
        l.num1 = QString::number(++documento);
        l.codi = U(c.codi);
        l.nome = QStringLiteral("Linha ") + U(c.nome);
        l.tPro = c.tPro;
        InsereLinhaZdPr03(staging, l);
        ArgumentosMovProduto a;
        a.num1 = a.numero = l.num1;
        Lanca(a);
        const auto linhas = LinhasDoNumero(l.num1);
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_EQ(linhas.front()["Codigo"].toString(), U(c.codigo));
        EXPECT_EQ(linhas.front()["Descricao"].toString(), l.nome);
        EXPECT_EQ(linhas.front()["ProdDiversos"].toString(), U(c.prodDiversos));
        // A report line names the missing code and the line's description.
        EXPECT_EQ(janela.LinhasRelatorio().join(QLatin1Char('|')), U(c.relatorio));
    }
}

struct CasoComplementar {
    const char *aplic, *tipo;
    const char *complementar; // "" for none
    const char *ivaTabela;
};

// Invoice lines get a stock-only companion row dated by the line.
TEST_F(LancaMovProdutoTeste, MovimentoStockComplementar)
{
    // FC and FF lines get companions Z05 and W12; ST and CL get none. IvaTabela is 01 for FC, 02
    // for FF and ST, and empty for CL.
    const CasoComplementar casos[] = {
        {"FC", "C05", "Z05", "01"}, {"FF", "F12", "W12", "02"}, {"ST", "C05", "", "02"}, {"CL", "C05", "", ""}};
    int documento = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.aplic);
        LinhaZdPr03 l = Linha();
        l.num1 = QString::number(++documento);
        l.iva = 23;
        l.pUni = 2;
        l.quan = 3;
        // Product type 2 marks the line diverse.
        l.tPro = 2;
        // The line's own date, which dates the companion while the main row keeps 2014-03-20.
        l.data = QStringLiteral("07/02/2014");
        InsereLinhaZdPr03(staging, l);
        // No substitute, so the diverse line keeps code P1.
        janela.produtoSubstituto.clear();
        ArgumentosMovProduto a;
        a.num1 = a.numero = l.num1;
        a.dataOrigem = l.data;
        a.aplic = QString::fromLatin1(c.aplic);
        a.tipo = QString::fromLatin1(c.tipo);
        a.afectaCli = QStringLiteral("D+");
        a.afectaFor = QStringLiteral("C-");
        a.afectaStk = QStringLiteral("S-");
        Lanca(a);
        const auto linhas = LinhasDoNumero(l.num1);
        const bool temComplementar = *c.complementar != '\0';
        ASSERT_EQ(linhas.size(), temComplementar ? 2u : 1u);
        EXPECT_EQ(linhas[0]["IvaTabela"].toString(), QString::fromLatin1(c.ivaTabela));
        if (!temComplementar)
            continue;
        const QVariantMap &r = linhas[0], &s = linhas[1];
        EXPECT_EQ(s["Tipo"].toString(), QString::fromLatin1(c.complementar));
        EXPECT_EQ(s["Aplic"].toString(), QStringLiteral("ST"));
        EXPECT_EQ(s["AfectaCli"].toString(), QStringLiteral("NA"));
        EXPECT_EQ(s["AfectaFor"].toString(), QStringLiteral("NA"));
        EXPECT_EQ(s["AfectaStk"].toString(), QStringLiteral("S-"));
        // The companion takes the stock effect S- and its sign −1, with client and supplier
        // effects NA and module ST.
        EXPECT_EQ(s["Sinal"].toInt(), -1);
        EXPECT_EQ(s["Data"].toString(), QStringLiteral("2014-02-07"));
        EXPECT_EQ(s["Ano"].toString(), QStringLiteral("2014"));
        EXPECT_EQ(r["Data"].toString(), QStringLiteral("2014-03-20"));
        EXPECT_EQ(s["ProdDiversos"].toString(), QStringLiteral(""));
        EXPECT_EQ(r["ProdDiversos"].toString(), QStringLiteral("S"));
        EXPECT_EQ(s["IvaTabela"].toString(), QString::fromLatin1(c.ivaTabela));
        // The companion gets an identity of its own here, unlike works lines, where both rows
        // share one.
        EXPECT_EQ(s["Identifica"].toString().size(), 38);
        EXPECT_NE(s["Identifica"], r["Identifica"]);
        for (const char *coluna : {"Codigo", "Descricao", "Numero", "Preco", "QuantNormal", "ValorIliq", "ValorIva",
                                   "Terceiro", "CliFor", "UPCompra", "UPCusto", "PMCusto"})
            EXPECT_EQ(s[coluna], r[coluna]) << coluna;
    }
    // The companion types' series are not advanced.
    EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov"), QStringLiteral("Codigo in ('Z05','W12')")), 0);
}

// A transfer without a unit price under an invoice: the companion keeps the
// unit price, and its entry prices are the product's last.
TEST_F(LancaMovProdutoTeste, ComplementarSemPrecoDeRecurso)
{
    // A transfer with value 6 and no unit price, posted under FC with an entry effect.
    LinhaZdPr03 l = Linha();
    l.num2 = QStringLiteral("TF");
    l.valo = 6;
    l.quan = 2;
    InsereLinhaZdPr03(staging, l);
    ArgumentosMovProduto a;
    a.aplic = QStringLiteral("FC");
    a.afectaStk = QStringLiteral("E+");
    Lanca(a);
    const auto linhas = Linhas();
    ASSERT_EQ(linhas.size(), 2u);
    // The main row takes 6 from the transfer fallback and uses it as cost. The companion keeps the
    // unit price 0, so its amount and cost are 0, and the product's last purchase price ends at 0.
    EXPECT_EQ(M(linhas[0]["Preco"]), Montante(6));
    EXPECT_EQ(M(linhas[0]["UPCusto"]), Montante(6));
    EXPECT_EQ(M(linhas[1]["Preco"]), Montante(0));
    EXPECT_EQ(M(linhas[1]["ValorIliq"]), Montante(0));
    EXPECT_EQ(M(linhas[1]["UPCusto"]), Montante(0));
    EXPECT_EQ(M(Produto(QStringLiteral("P1"))["UltPrecoCompra"]), Montante(0));
}

struct CasoEfeito {
    const char *afectaStk;
    int sinal;
    char passo; // 'E' entry, 'S' exit, '-' none
};

// The stock sign is the exact effect; the price step looks at its first character only.
TEST_F(LancaMovProdutoTeste, SinalEPassoDePrecos)
{
    // The sign follows E or S with + or −; lower-case "e+", NA and empty give sign 0 and no price
    // step. E- still counts as an entry and S+ as an exit.
    const CasoEfeito casos[] = {{"E+", 1, 'E'}, {"E-", -1, 'E'}, {"S+", 1, 'S'}, {"S-", -1, 'S'},
                                {"e+", 0, '-'}, {"NA", 0, '-'}, {"", 0, '-'}};
    int documento = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.afectaStk);
        // Reset before each case so exits and cases without effect are checked against known
        // prices.
        destino.Executa(QStringLiteral("update Produtos set UltPrecoCompra=1.5, UltPrecoCusto=1.25, PrecoMedioCusto=1.125 "
                                       "where Codigo='P1'"));
        LinhaZdPr03 l = Linha();
        l.num1 = QString::number(++documento);
        l.pUni = 4;
        l.quan = 2;
        // A 50% discount: 2 × 4 = 8 less 4 leaves 4, a unit cost of 2 over two units, while
        // UPCompra stays the unit price 4.
        l.desc1 = 50;
        InsereLinhaZdPr03(staging, l);
        ArgumentosMovProduto a;
        a.num1 = a.numero = l.num1;
        a.afectaStk = QString::fromLatin1(c.afectaStk);
        Lanca(a);
        const auto linhas = LinhasDoNumero(l.num1);
        ASSERT_EQ(linhas.size(), 1u);
        const QVariantMap &r = linhas.front();
        const QVariantMap p = Produto(QStringLiteral("P1"));
        EXPECT_EQ(r["Sinal"].toInt(), c.sinal);
        switch (c.passo) {
        case 'E':
            EXPECT_EQ(M(r["UPCompra"]), Montante(4));
            EXPECT_EQ(M(r["UPCusto"]), Montante(2));
            EXPECT_EQ(M(r["PMCusto"]), Montante(2));
            EXPECT_EQ(M(p["UltPrecoCompra"]), Montante(4));
            EXPECT_EQ(M(p["UltPrecoCusto"]), Montante(2));
            EXPECT_EQ(M(p["PrecoMedioCusto"]), Montante(2));
            break;
        case 'S':
            // An exit copies the product's current prices onto the row and leaves the product's
            // prices as they were.
            EXPECT_EQ(M(r["UPCompra"]), Dinheiro("1.5"));
            EXPECT_EQ(M(r["UPCusto"]), Dinheiro("1.25"));
            EXPECT_EQ(M(r["PMCusto"]), Dinheiro("1.125"));
            EXPECT_EQ(M(p["UltPrecoCompra"]), Dinheiro("1.5"));
            break;
        default:
            EXPECT_TRUE(r["UPCompra"].isNull());
            EXPECT_TRUE(r["UPCusto"].isNull());
            EXPECT_TRUE(r["PMCusto"].isNull());
            EXPECT_EQ(M(p["UltPrecoCompra"]), Dinheiro("1.5"));
            EXPECT_EQ(M(p["PrecoMedioCusto"]), Dinheiro("1.125"));
        }
    }
}

// An exit carries the prices of the entries posted before it; an exit of a
// product nobody has keeps its prices unset.
TEST_F(LancaMovProdutoTeste, SaidaLevaOsPrecosDaEntradaAnterior)
{
    LinhaZdPr03 entrada = Linha();
    entrada.pUni = 3;
    entrada.quan = 4;
    InsereLinhaZdPr03(staging, entrada);
    LinhaZdPr03 saida = Linha();
    saida.num1 = QStringLiteral("2");
    InsereLinhaZdPr03(staging, saida);
    LinhaZdPr03 inexistente = Linha();
    inexistente.num1 = QStringLiteral("2");
    inexistente.codi = QStringLiteral("PX");
    InsereLinhaZdPr03(staging, inexistente);
    // No substitute, so the PX line stays under PX.
    janela.produtoSubstituto.clear();

    ArgumentosMovProduto a;
    a.afectaStk = QStringLiteral("E+");
    // The entry is posted first: 4 units at 3.
    Lanca(a);
    ArgumentosMovProduto b;
    b.num1 = QStringLiteral("2");
    b.afectaStk = QStringLiteral("S-");
    // Document 2 holds both the exit of P1 and the line for PX.
    Lanca(b);
    const auto linhas = Linhas();
    ASSERT_EQ(linhas.size(), 3u);
    // The exit of P1 copies the entry's prices, 12 / 4 = 3.
    EXPECT_EQ(M(linhas[1]["UPCompra"]), Montante(3));
    EXPECT_EQ(M(linhas[1]["PMCusto"]), Montante(3));
    EXPECT_EQ(linhas[2]["Codigo"].toString(), QStringLiteral("PX"));
    // PX has no product row and no earlier entry, so its prices stay null.
    EXPECT_TRUE(linhas[2]["UPCompra"].isNull());
    EXPECT_TRUE(linhas[2]["PMCusto"].isNull());
}

// A stock entry without quantity has no unit cost to spread: the price
// stands for it on the line, which is posted and named in the report; the
// product's prices stay as they were.
TEST_F(LancaMovProdutoTeste, EntradaComQuantidadeZero)
{
    // Quantity 0 with a 10% discount and 3% expenses: with nothing to divide by, the unit price
    // 12.5 stands as the cost.
    LinhaZdPr03 l = Linha();
    l.quan = 0;
    l.pUni = Dinheiro("12.5");
    l.desc1 = 10;
    l.desp = 3;
    l.nome = QStringLiteral("Oferta");
    const int32_t n = InsereLinhaZdPr03(staging, l);
    ArgumentosMovProduto a;
    a.aplic = QStringLiteral("FF");
    a.afectaStk = QStringLiteral("E+");
    Lanca(a);

    const auto linhas = Linhas();
    ASSERT_EQ(linhas.size(), 2u);
    // Both the main row and the FF companion carry 12.5.
    for (const QVariantMap &r : linhas) {
        EXPECT_EQ(M(r["UPCompra"]), Dinheiro("12.5"));
        EXPECT_EQ(M(r["UPCusto"]), Dinheiro("12.5"));
        EXPECT_EQ(M(r["PMCusto"]), Dinheiro("12.5"));
    }
    // The product had no prices and still has none.
    for (const char *preco : {"UltPrecoCompra", "UltPrecoCusto", "PrecoMedioCusto"})
        EXPECT_TRUE(Produto(QStringLiteral("P1"))[QLatin1String(preco)].isNull()) << preco;
    // The line is posted and flagged converted even though it is reported.
    EXPECT_EQ(Convertidos(), QStringLiteral("S"));
    // The report names the product, the description and the staged row's number n.
    EXPECT_EQ(janela.LinhasRelatorio(),
              QStringList{U("Entrada de Stock com Quantidade 0 (Custo = Preço)-> P1 - Oferta (ZdPr03 nº ")
                          + QString::number(n) + QLatin1Char(')')});
}

// An entry of nothing between an entry and an exit: the exit copies the
// prices the first entry left, not the empty entry's price.
TEST_F(LancaMovProdutoTeste, EntradaSemQuantidadeNaoMudaOsPrecosDoProduto)
{
    // Posted one document at a time in order: 4 at 3 entered, 0 at 12.5 entered, then 1 unit
    // leaving.
    const struct {
        const char *num1;
        int quan;
        const char *preco, *afectaStk;
    } linhas[] = {{"1", 4, "3", "E+"}, {"2", 0, "12.5", "E+"}, {"3", 1, "0", "S-"}};
    for (const auto &l : linhas) {
        LinhaZdPr03 linha = Linha();
        linha.num1 = QLatin1String(l.num1);
        linha.quan = l.quan;
        linha.pUni = Dinheiro(l.preco);
        InsereLinhaZdPr03(staging, linha);
        ArgumentosMovProduto a;
        a.num1 = a.numero = QLatin1String(l.num1);
        a.afectaStk = QLatin1String(l.afectaStk);
        Lanca(a);
    }
    const auto saida = LinhasDoNumero(QStringLiteral("3"));
    ASSERT_EQ(saida.size(), 1u);
    // The exit copies 3, so the empty entry left the product's prices untouched.
    for (const char *preco : {"UPCompra", "UPCusto", "PMCusto"})
        EXPECT_EQ(M(saida[0][QLatin1String(preco)]), Montante(3)) << preco;
    for (const char *preco : {"UltPrecoCompra", "UltPrecoCusto", "PrecoMedioCusto"})
        EXPECT_EQ(M(Produto(QStringLiteral("P1"))[QLatin1String(preco)]), Montante(3)) << preco;
}

} // namespace
