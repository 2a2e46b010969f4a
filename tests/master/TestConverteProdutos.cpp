/*
 * Tests the "Produtos" section of ConverteTabela, which reads staging products (ZDPR01) and writes
 * the target's Produtos table. For each product the routine looks up the supplier (ZDFR01) for its
 * market, and the market row (ZDTB09) for a tax rate picked by the product's TTiva as a Taxa
 * column index. The group and family tables (ZDTB10, ZDTB11) supply renumbered codes. Two widths,
 * TamCodProduto and TamCodFornece, live outside the routine and are set from ParamGeral's fill
 * flags, so tests reset them, set the flags with DefineParametros and check the widths afterwards.
 * Problems go to the window's report rather than stopping the run, except for a bad rate index,
 * which throws.
 */
#include "common/Definicoes.h"
#include "db/ErroBD.h"
#include "db/Registos.h"
#include "exactlyonce/TrabalhosForaConversao.h"
#include "master/ConverteTabela.h"
#include "postconversion/ComandosPosConversao.h"
#include "support/ModeloInstalado.h"
#include "support/ServidorTeste.h"

#include <QDate>
#include <QVariantMap>

namespace {

class ProdutosTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        // The widths belong to the run; each test starts a run of its own.
        TamCodProduto = 0;
        TamCodFornece = 0;
        CriaStaging();
        // Codi is wide enough to hold the 250-character code that one test sends.
        CriaTabelaStaging(QStringLiteral(
            "ZDPR01\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(250)\n  Nome varchar(40)\n"
            "  Refe varchar(20)\n  Grup varchar(3)\n  SubG varchar(3)\n  Forn varchar(20)\n  Comp money\n  Cust money\n"
            "  CMed money\n  UniC varchar(10)\n  UniV varchar(10)\n  Vend1 money\n  Vend2 money\n  Vend3 money\n"
            "  Vend4 money\n  Marg1 money\n  Marg2 money\n  Marg3 money\n  Marg4 money\n  TTiva varchar(10)\n"
            "  CalMg money\n  SMax money\n  SMin money\n  SEco money\n  TDesc varchar(3)\n"));
        CriaTabelaStaging(QStringLiteral(
            "ZDFR01\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(20)\n  Nome varchar(40)\n  TIVA varchar(3)\n"));
        CriaTabelaStaging(QStringLiteral(
            "ZDTB09\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(3)\n  Descr varchar(30)\n"
            "  Taxa1 money\n  Taxa2 money\n  Taxa3 money\n  Taxa4 money\n"));
        CriaTabelaStaging(QStringLiteral(
            "ZDTB10\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(3)\n  Descr varchar(30)\n"
            "  Equivalencia varchar(3)\n"));
        CriaTabelaStaging(QStringLiteral(
            "ZDTB11\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(3)\n  Coda varchar(3)\n"
            "  Descr varchar(30)\n  Equivalencia varchar(3)\n"));
    }

    // A market row: Taxa1 and Taxa2 at 0, the rate under test in Taxa3, which a product's default
    // TTiva "3" selects, and Taxa4.
    void Mercado(const QString &codi, double taxa3, double taxa4 = 0)
    {
        Insere(staging, QStringLiteral("ZDTB09"), {QStringLiteral("CONVERTIDO"), QStringLiteral("Codi"), QStringLiteral("Taxa1"), QStringLiteral("Taxa2"), QStringLiteral("Taxa3"), QStringLiteral("Taxa4")},
               {QStringLiteral("N"), codi, 0.0, 0.0, taxa3, taxa4});
    }
    // A supplier row whose TIVA names its market code.
    void Fornecedor(const QString &codi, const QString &tiva)
    {
        Insere(staging, QStringLiteral("ZDFR01"), {QStringLiteral("CONVERTIDO"), QStringLiteral("Codi"), QStringLiteral("TIVA")},
               {QStringLiteral("N"), codi, tiva});
    }
    // A product with the given code; the other fields as given, else empty or 0.
    void Produto(const QString &codi, const QVariantMap &campos = {})
    {
        QStringList colunas{QStringLiteral("CONVERTIDO"), QStringLiteral("Codi")};
        QVariantList valores{QStringLiteral("N"), codi};
        const QVariantMap defeitos{{QStringLiteral("Nome"), QStringLiteral("Produto ") + codi},
                                   {QStringLiteral("Forn"), QStringLiteral("F1")},
                                   {QStringLiteral("TTiva"), QStringLiteral("3")}};
        // Defaults give every product a name, supplier F1 and TTiva "3"; entries in campos replace
        // them by column name. QVariantMap iterates in key order, and columns and values are
        // appended together, so they stay paired.
        QVariantMap todos = defeitos;
        for (auto it = campos.begin(); it != campos.end(); ++it)
            todos[it.key()] = it.value();
        for (auto it = todos.begin(); it != todos.end(); ++it) {
            colunas << it.key();
            valores << it.value();
        }
        Insere(staging, QStringLiteral("ZDPR01"), colunas, valores);
    }
    void Converte(int16_t eliminar = 0)
    {
        // The section is chosen by its key, which the routine takes by reference.
        QString tabela = QStringLiteral("Produtos");
        ConverteTabela(tabela, eliminar);
    }
    QVariant Coluna(const QString &codigo, const QString &coluna)
    {
        Registos r;
        // Looked up by the stored target code, so callers pass the code after any fill or
        // replacement. A missing row gives an invalid QVariant, which reads as null or empty.
        r.Abre(destino, QStringLiteral("select * from Produtos where Codigo = ?"), Registos::Modo::Leitura, {codigo});
        return r.Fim() ? QVariant() : r.Valor(coluna);
    }
    void DefineParametros(int zerarProduto, int zerarFornece)
    {
        // The two flags decide whether the run resets the code widths; committed before the
        // conversion reads them.
        destino.Executa(QStringLiteral("update ParamGeral set ZerarProduto=%1, ZerarFornece=%2").arg(zerarProduto).arg(zerarFornece));
        destino.ConfirmaGrupo();
    }
};

TEST_F(ProdutosTeste, NovoProdutoLevaAsColunasDaFicha)
{
    // With both fill flags at 1, product codes are filled to 15 characters and supplier codes to
    // 10.
    DefineParametros(1, 1);
    Mercado(QStringLiteral("M1"), 23);
    Fornecedor(QStringLiteral("45"), QStringLiteral("M1"));
    Produto(QStringLiteral("12'3"),
            {{QStringLiteral("Nome"), QStringLiteral(" Vinho d'Ouro ")},
             {QStringLiteral("Refe"), QStringLiteral(" Ref'A")},
             {QStringLiteral("Forn"), QStringLiteral("45")},
             {QStringLiteral("Comp"), 12.3456}, {QStringLiteral("Cust"), 1.5}, {QStringLiteral("CMed"), 2.25},
             {QStringLiteral("UniC"), QStringLiteral(" unidade ")}, {QStringLiteral("UniV"), QStringLiteral("m'2")},
             {QStringLiteral("Vend1"), 10.0}, {QStringLiteral("Vend2"), 20.0}, {QStringLiteral("Vend3"), 30.0}, {QStringLiteral("Vend4"), 40.1234},
             {QStringLiteral("Marg1"), 1.0}, {QStringLiteral("Marg2"), 2.0}, {QStringLiteral("Marg3"), 3.0}, {QStringLiteral("Marg4"), 4.5},
             {QStringLiteral("CalMg"), 1.0}, {QStringLiteral("SMax"), 100.0}, {QStringLiteral("SMin"), 5.0}, {QStringLiteral("SEco"), 7.0},
             {QStringLiteral("TDesc"), QStringLiteral("T1")}});
    Produto(QString()); // counted, never read
    janela.relatorio.clear();

    Converte();

    // "12'3" is filled on the left with 11 zeros to 15 characters, its apostrophe turned into "´".
    const QString codigo = QStringLiteral("0000000000012´3");
    ASSERT_EQ(Conta(destino, QStringLiteral("Produtos")), 1);
    // The description keeps its blanks and gets "´", while the reference keeps its apostrophe. The
    // unit " unidade " is trimmed and cut to "uni", and supplier "45" becomes "0000000045". The
    // market's Taxa3 of 23 maps to sale table "04" at 18 and purchase table "12" at 23.
    const std::pair<const char *, QVariant> esperados[] = {
        {"Descricao", QStringLiteral(" Vinho d´Ouro ")},
        {"DescricaoAgeMar", QStringLiteral(" Ref'A")},
        {"Situacao", QStringLiteral("A")},
        {"Servico", 0}, {"Portes", 0},
        {"Grupo", QStringLiteral("000")}, {"Familia", QStringLiteral("000")}, {"SubFamilia", QStringLiteral("000")},
        {"ForneceExterno", QStringLiteral("0000000045")},
        {"CodigoproForneceExterno", codigo},
        {"UltPrecoCompra", 12.3456}, {"UltPrecoCusto", 1.5}, {"UltPrecoFactura", 0}, {"PrecoMedioCusto", 2.25},
        {"UnidadeCompra", QStringLiteral("uni")}, {"UnidadeVenda", QStringLiteral("m´2")},
        {"PrecoVenda1", 10}, {"PrecoVenda4", 40.1234}, {"Margem1", 1}, {"Margem4", 4.5},
        {"DescontoCompra1", 0}, {"DescontoVenda3", 0},
        {"IvaTabVenda", QStringLiteral("04")}, {"IvaTaxaVenda", 18}, {"IvaTabCompra", QStringLiteral("12")}, {"IvaTaxaCompra", 23},
        {"ActualizaPreco", 1}, {"ActualizaTudo", 1}, {"ActualizaPorUPCusto", 0}, {"ActualizaPorPMC", 1},
        {"StkMaximo", 100}, {"StkMinimo", 5}, {"StkPontoEncomenda", 7},
        {"VendedorHabitual", QStringLiteral("01")}, {"Observa", QString()}, {"Foto", QString()},
        {"DataUltCompra", QString()}, {"TemplateDescricao", QString()}, {"Pesagem", 0},
        {"DescontoTabelado", QStringLiteral("T1")},
        {"DataCriacao", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))},
        {"Utilizador", QStringLiteral("00")},
    };
    // Text columns compare as text and the rest with EXPECT_DOUBLE_EQ, so 10 matches a stored 10.0
    // whatever numeric type comes back.
    for (const auto &[coluna, valor] : esperados) {
        const QVariant lido = Coluna(codigo, QLatin1String(coluna));
        if (valor.typeId() == QMetaType::QString)
            EXPECT_EQ(lido.toString(), valor.toString()) << coluna;
        else
            EXPECT_DOUBLE_EQ(lido.toDouble(), valor.toDouble()) << coluna;
    }
    // DataSys is only checked to be set, as its value depends on the moment of the run.
    EXPECT_FALSE(Coluna(codigo, QStringLiteral("DataSys")).isNull());

    // The status line shows the converted code but the source name, apostrophe unchanged.
    EXPECT_TRUE(janela.estados.contains(QStringLiteral("\r\nPRODUTOS -> 0000000000012´3\r\n Vinho d'Ouro ")));
    EXPECT_EQ(janela.maximo, 3); // both source rows + 1
    EXPECT_EQ(janela.valor, 1);
    EXPECT_TRUE(janela.relatorio.isEmpty());
}

struct CasoFamilia {
    const char *codi, *grup, *subg, *grupo, *familia;
};

TEST_F(ProdutosTeste, GrupoEFamiliaPelaEquivalencia)
{
    Mercado(QStringLiteral("M1"), 0);
    Fornecedor(QStringLiteral("F1"), QStringLiteral("M1"));
    // Group G1 maps to "003"; G2, G3 and G4 have a null, empty or blank Equivalencia. Families are
    // keyed by source group and family: (G2,F2) to "007", (G1,F2) to "005" and (G1,F3) to null.
    const QStringList g{QStringLiteral("CONVERTIDO"), QStringLiteral("Codi"), QStringLiteral("Equivalencia")};
    Insere(staging, QStringLiteral("ZDTB10"), g, {QStringLiteral("N"), QStringLiteral("G1"), QStringLiteral("003")});
    Insere(staging, QStringLiteral("ZDTB10"), g, {QStringLiteral("N"), QStringLiteral("G2"), QVariant()});
    Insere(staging, QStringLiteral("ZDTB10"), g, {QStringLiteral("N"), QStringLiteral("G3"), QString()});
    Insere(staging, QStringLiteral("ZDTB10"), g, {QStringLiteral("N"), QStringLiteral("G4"), QStringLiteral("  ")});
    const QStringList f{QStringLiteral("CONVERTIDO"), QStringLiteral("Codi"), QStringLiteral("Coda"), QStringLiteral("Equivalencia")};
    Insere(staging, QStringLiteral("ZDTB11"), f, {QStringLiteral("N"), QStringLiteral("G2"), QStringLiteral("F2"), QStringLiteral("007")});
    Insere(staging, QStringLiteral("ZDTB11"), f, {QStringLiteral("N"), QStringLiteral("G1"), QStringLiteral("F2"), QStringLiteral("005")});
    Insere(staging, QStringLiteral("ZDTB11"), f, {QStringLiteral("N"), QStringLiteral("G1"), QStringLiteral("F3"), QVariant()});

    const CasoFamilia casos[] = {
        {"P1", "G1", "F2", "003", "005"},  // the family under its own group, not G2's
        {"P2", "G2", "F2", "000", "007"},  // group not yet renumbered, family is
        {"P3", "G1", "F3", "003", "000"},  // family without a code
        {"P4", "G9", "F2", "000", "000"},  // unknown group: its F2 is nobody's
        {"P5", "G3", "", "000", "000"},    // empty Equivalencia, no family
        {"P6", "G'1", "F'2", "000", "000"}, // quoted, not part of the statement
        {"P7", "G4", "F2", "000", "000"},  // Equivalencia of blanks
    };
    for (const auto &c : casos)
        Produto(QLatin1String(c.codi), {{QStringLiteral("Grup"), QString::fromUtf8(c.grup)}, {QStringLiteral("SubG"), QString::fromUtf8(c.subg)}});

    Converte();

    // A group or family without a usable mapping comes out as "000".
    for (const auto &c : casos) {
        EXPECT_EQ(Coluna(QLatin1String(c.codi), QStringLiteral("Grupo")).toString(), QLatin1String(c.grupo)) << c.codi;
        EXPECT_EQ(Coluna(QLatin1String(c.codi), QStringLiteral("Familia")).toString(), QLatin1String(c.familia)) << c.codi;
    }
    // None of the unmapped groups or families is reported.
    EXPECT_TRUE(janela.relatorio.isEmpty());
}

struct CasoIva {
    double taxa;
    const char *tabVenda;
    int taxaVenda;
    const char *tabCompra;
    int taxaCompra;
    const char *linha; // the report line when the rate is not mapped
};

TEST_F(ProdutosTeste, MapaDeIvaPelaTaxaDoMercado)
{
    // Each rate with the sale table and rate and the purchase table and rate it should map to.
    // Sale and purchase can differ: 6 gives "02" at 5 against "10" at 6, and 17 gives "04" at 18
    // against "12" at 23. A rate outside the map, fractions such as 7.5 included, leaves all four
    // columns null.
    const CasoIva casos[] = {
        {0, "01", 0, "05", 0, nullptr},
        {4, "02", 5, "06", 5, nullptr},
        {5, "02", 5, "06", 5, nullptr},
        {6, "02", 5, "10", 6, nullptr},
        {8, "03", 10, "07", 10, nullptr},
        {9, "03", 10, "07", 10, nullptr},
        {10, "03", 10, "07", 10, nullptr},
        {12, "03", 10, "11", 13, nullptr},
        {13, "03", 10, "11", 13, nullptr},
        {14, "04", 18, "08", 18, nullptr},
        {15, "04", 18, "08", 18, nullptr},
        {16, "04", 18, "08", 18, nullptr},
        {18, "04", 18, "08", 18, nullptr},
        {17, "04", 18, "12", 23, nullptr},
        {19, "04", 18, "12", 23, nullptr},
        {20, "04", 18, "12", 23, nullptr},
        {21, "04", 18, "12", 23, nullptr},
        {23, "04", 18, "12", 23, nullptr},
        {1, nullptr, 0, nullptr, 0, "Produtos -> Taxa de IVA não Encontrada 1 Produto -> P18"},
        {7, nullptr, 0, nullptr, 0, "Produtos -> Taxa de IVA não Encontrada 7 Produto -> P19"},
        {22, nullptr, 0, nullptr, 0, "Produtos -> Taxa de IVA não Encontrada 22 Produto -> P20"},
        {24, nullptr, 0, nullptr, 0, "Produtos -> Taxa de IVA não Encontrada 24 Produto -> P21"},
        {7.5, nullptr, 0, nullptr, 0, "Produtos -> Taxa de IVA não Encontrada 7.5 Produto -> P22"},
        {12.5, nullptr, 0, nullptr, 0, "Produtos -> Taxa de IVA não Encontrada 12.5 Produto -> P23"},
        {22.9999, nullptr, 0, nullptr, 0, "Produtos -> Taxa de IVA não Encontrada 22.9999 Produto -> P24"},
    };
    // One market and one supplier per case, the rate in the third column.
    int i = 0;
    for (const auto &c : casos) {
        const QString n = QString::number(i++);
        Mercado(QStringLiteral("M") + n, c.taxa);
        Fornecedor(QStringLiteral("F") + n, QStringLiteral("M") + n);
        Produto(QStringLiteral("P") + n, {{QStringLiteral("Forn"), QStringLiteral("F") + n}});
    }

    Converte();

    QStringList linhasEsperadas;
    i = 0;
    for (const auto &c : casos) {
        const QString codigo = QStringLiteral("P") + QString::number(i++);
        // Every product is written even with an unmapped rate, and is found by its plain code
        // "Pn", without any fill.
        ASSERT_FALSE(Coluna(codigo, QStringLiteral("Codigo")).isNull()) << qPrintable(codigo);
        if (c.linha) {
            EXPECT_TRUE(Coluna(codigo, QStringLiteral("IvaTabVenda")).isNull()) << qPrintable(codigo);
            EXPECT_TRUE(Coluna(codigo, QStringLiteral("IvaTaxaVenda")).isNull()) << qPrintable(codigo);
            EXPECT_TRUE(Coluna(codigo, QStringLiteral("IvaTabCompra")).isNull()) << qPrintable(codigo);
            EXPECT_TRUE(Coluna(codigo, QStringLiteral("IvaTaxaCompra")).isNull()) << qPrintable(codigo);
            // prepend builds the expected list in the report's newest-first order.
            linhasEsperadas.prepend(QString::fromUtf8(c.linha));
            continue;
        }
        EXPECT_EQ(Coluna(codigo, QStringLiteral("IvaTabVenda")).toString(), QLatin1String(c.tabVenda)) << c.taxa;
        EXPECT_EQ(Coluna(codigo, QStringLiteral("IvaTaxaVenda")).toDouble(), c.taxaVenda) << c.taxa;
        EXPECT_EQ(Coluna(codigo, QStringLiteral("IvaTabCompra")).toString(), QLatin1String(c.tabCompra)) << c.taxa;
        EXPECT_EQ(Coluna(codigo, QStringLiteral("IvaTaxaCompra")).toDouble(), c.taxaCompra) << c.taxa;
    }
    EXPECT_EQ(janela.LinhasRelatorio(), linhasEsperadas);
}

struct CasoMercado {
    const char *nome;
    const char *forn;  // the product's supplier
    const char *ttiva;
    bool comDefeito;   // ZdTb09 holds a market with Taxa4 = 14
    const char *tabVenda, *tabCompra;
    const char *linha; // the one report line, or none
};

TEST_F(ProdutosTeste, MercadoEmFaltaETaxaVazia)
{
    const CasoMercado casos[] = {
        {"mercado do fornecedor", "FM", "3", true, "04", "12", nullptr},
        {"fornecedor inexistente: mercado por defeito", "FX", "3", true, "02", "10", nullptr},
        {"fornecedor sem mercado: mercado por defeito", "FV", "3", true, "02", "10", nullptr},
        {"mercado sem linha em ZdTb09", "FZ", "3", true, "01", "05", nullptr},
        {"mercado de brancos conta como presente", "FB", "3", true, "01", "05", nullptr},
        {"sem mercado nem defeito", "FX", "3", false, "01", "05", "Produto P sem Mercado definido. Ficou com taxa de IVA 0%"},
        {"TTiva vazio", "FM", "", true, "01", "05", "Produto sem Taxa de IVA  -> P"},
        {"TTiva com branco à esquerda", "FM", " 3", true, "04", "12", nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from empty product, supplier and market tables and an empty target.
        staging.Executa(QStringLiteral("delete from ZDPR01"));
        staging.Executa(QStringLiteral("delete from ZDFR01"));
        staging.Executa(QStringLiteral("delete from ZDTB09"));
        staging.ConfirmaGrupo();
        destino.Executa(QStringLiteral("delete from Produtos"));
        destino.ConfirmaGrupo();
        janela.relatorio.clear();

        // With TTiva "3", M1's Taxa3 of 23 maps to "04"/"12", and MD's Taxa3 of 6 maps to
        // "02"/"10". A market that yields no row gives "01"/"05", the tables of rate 0.
        Mercado(QStringLiteral("M1"), 23);
        if (c.comDefeito)
            Mercado(QStringLiteral("MD"), 6, 14);
        // FM points at M1, FV at no market, FZ at a market absent from ZDTB09 and FB at a blank
        // code; FX has no supplier row at all.
        Fornecedor(QStringLiteral("FM"), QStringLiteral("M1"));
        Fornecedor(QStringLiteral("FV"), QString());
        Fornecedor(QStringLiteral("FZ"), QStringLiteral("M9"));
        Fornecedor(QStringLiteral("FB"), QStringLiteral("  "));
        Produto(QStringLiteral("P"), {{QStringLiteral("Forn"), QLatin1String(c.forn)}, {QStringLiteral("TTiva"), QLatin1String(c.ttiva)}});

        Converte();

        EXPECT_EQ(Coluna(QStringLiteral("P"), QStringLiteral("IvaTabVenda")).toString(), QLatin1String(c.tabVenda));
        EXPECT_EQ(Coluna(QStringLiteral("P"), QStringLiteral("IvaTabCompra")).toString(), QLatin1String(c.tabCompra));
        // Only a missing default market and an empty TTiva write a report line; the other
        // fallbacks are silent.
        EXPECT_EQ(janela.LinhasRelatorio(), c.linha ? QStringList{QString::fromUtf8(c.linha)} : QStringList{});
    }
}

TEST_F(ProdutosTeste, IndiceDeTaxaSemColunaTerminaAConversao)
{
    // TTiva values that name no Taxa column.
    const char *indices[] = {
        "5",      // ZdTb09 has no Taxa5
        "4,Codi", // would read another column, were it put in the statement
        "3+0",    // an expression the engine would evaluate and name after itself
        "x",
    };
    for (const char *indice : indices) {
        SCOPED_TRACE(indice);
        staging.Executa(QStringLiteral("delete from ZDPR01"));
        staging.Executa(QStringLiteral("delete from ZDTB09"));
        staging.ConfirmaGrupo();
        destino.Executa(QStringLiteral("delete from Produtos"));
        destino.ConfirmaGrupo();
        Mercado(QStringLiteral("M1"), 23, 14);
        Fornecedor(QStringLiteral("F1"), QStringLiteral("M1"));
        Produto(QStringLiteral("P1"));
        // Only the middle product carries the bad index; P1 before it and P3 after it use "3".
        Produto(QStringLiteral("P2"), {{QStringLiteral("TTiva"), QLatin1String(indice)}});
        Produto(QStringLiteral("P3"));

        // The bad index stops the whole run with ErroBD rather than adding a report line.
        EXPECT_THROW(Converte(), ErroBD);

        // What was written before the product stays; the frame still closed up.
        EXPECT_EQ(Conta(destino, QStringLiteral("Produtos")), 1);
        // Only P1 is there: the run stopped before P3.
        EXPECT_FALSE(Coluna(QStringLiteral("P1"), QStringLiteral("Codigo")).isNull());
        EXPECT_EQ(janela.cursorEspera, 0);
    }
}

TEST_F(ProdutosTeste, CodigoLongoAumentaALargura)
{
    DefineParametros(1, 0);
    TamCodProduto = 17; // raised earlier in the run: read again, back to 15
    Mercado(QStringLiteral("M1"), 0);
    Fornecedor(QStringLiteral("F1"), QStringLiteral("M1"));
    // With ZerarProduto 1, "123" becomes 15 wide. The 17-character code raises the width to 17, so
    // "9", read after it, is filled to 17 while "123" keeps 15.
    Produto(QStringLiteral("123"));
    Produto(QStringLiteral("ABCDEFGHIJ1234567"));
    Produto(QStringLiteral("9"));

    Converte();

    EXPECT_FALSE(Coluna(QStringLiteral("000000000000123"), QStringLiteral("Codigo")).isNull());
    EXPECT_FALSE(Coluna(QStringLiteral("ABCDEFGHIJ1234567"), QStringLiteral("Codigo")).isNull());
    // The supplier reference repeats the product code at the width in force when it was written.
    EXPECT_EQ(Coluna(QStringLiteral("00000000000000009"), QStringLiteral("CodigoproForneceExterno")).toString(),
              QStringLiteral("00000000000000009"));
    EXPECT_EQ(TamCodProduto, 17);
    // ZerarFornece 0 leaves the supplier width unset.
    EXPECT_EQ(TamCodFornece, 0);
}

// A code longer than the column it goes into (the product's Codigo, its
// supplier's ForneceExterno) is named and its product left out; it widens no
// code after it, while a code that fits still raises the width.
TEST_F(ProdutosTeste, CodigoMaiorQueAColunaNomeadoSemAlargar)
{
    DefineParametros(1, 1);
    Mercado(QStringLiteral("M1"), 0);
    Fornecedor(QStringLiteral("F1"), QStringLiteral("M1"));
    Fornecedor(QStringLiteral("12345678901"), QStringLiteral("M1"));
    const QString enorme(250, QLatin1Char('P'));
    // In source order: 123 fits at 15, and the 250- and 21-character codes are rejected. 9 still
    // fills to 15, and 77's 16-character supplier is too long. The 17-character code raises the
    // width, and 8 fills to 17 with an 11-character supplier that raises TamCodFornece to 11.
    Produto(QStringLiteral("123"));
    Produto(enorme, {{QStringLiteral("Nome"), QStringLiteral("Enorme")}});
    Produto(QStringLiteral("ABCDEFGHIJ12345678901"), {{QStringLiteral("Nome"), QStringLiteral("Longo")}});
    Produto(QStringLiteral("9"));
    Produto(QStringLiteral("77"), {{QStringLiteral("Forn"), QStringLiteral("1234567890123456")}});
    Produto(QStringLiteral("ABCDEFGHIJ1234567"));
    Produto(QStringLiteral("8"), {{QStringLiteral("Forn"), QStringLiteral("12345678901")}});

    Converte();

    QStringList codigos;
    Registos r;
    // Read in insertion order so the width in force at each row shows.
    r.Abre(destino, QStringLiteral("select Codigo, ForneceExterno from Produtos order by NumRegisto"));
    for (; !r.Fim(); r.MoveSeguinte())
        codigos << r.Valor(0).toString() + QLatin1Char('/') + r.Valor(1).toString();
    // F1 is filled to 10, and the 11-character supplier, already at the width, stays as it is.
    EXPECT_EQ(codigos, (QStringList{QStringLiteral("000000000000123/00000000F1"), QStringLiteral("000000000000009/00000000F1"),
                                    QStringLiteral("ABCDEFGHIJ1234567/00000000F1"),
                                    QStringLiteral("00000000000000008/12345678901")}));
    EXPECT_EQ(TamCodProduto, 17);
    EXPECT_EQ(TamCodFornece, 11);
    // Each line names the column, its limit, the code and the source row's NumRegisto.
    EXPECT_EQ(janela.LinhasRelatorio(),
              (QStringList{QStringLiteral("Código com mais de 15 caracteres (Produtos.ForneceExterno)-> 1234567890123456 "
                                          "(ZdPr01, NumRegisto 5)"),
                           QStringLiteral("Código com mais de 20 caracteres (Produtos.Codigo)-> ABCDEFGHIJ12345678901 "
                                          "(ZdPr01, NumRegisto 3)"),
                           QStringLiteral("Código com mais de 20 caracteres (Produtos.Codigo)-> ") + enorme
                               + QStringLiteral(" (ZdPr01, NumRegisto 2)")})); // newest first
}

// The units and the product's supplier measured as the target measures its
// columns: under a UTF-8 collation a unit keeps the characters its 3 bytes
// hold, none cut in two, and an accented supplier code past the 15 bytes of
// ForneceExterno is named as any code too long.
TEST_F(ProdutosTeste, UnidadesEFornecedorNaPaginaDoDestino)
{
    struct Caso {
        int pagina;
        const char *uniC, *uniV;
        bool forneceCabe;
    };
    const Caso casos[] = {
        {1252, "Kgº", "m´2", true},
        {65001, "Kg", "m´", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.pagina);
        destino.Executa(QStringLiteral("delete from Produtos"));
        destino.ConfirmaGrupo();
        staging.Executa(QStringLiteral("delete from ZDPR01"));
        staging.ConfirmaGrupo();
        janela.relatorio.clear();
        // The installed model sets the target's code page for this pass.
        ModeloInstalado modelo(ModeloSqlServer::Driver::Microsoft);
        modelo.DefinePaginaCodigo(NomeDestino(), c.pagina);
        // Under 1252, " Kgºx" trimmed gives "Kgº" in 3 bytes and "m'2" gives "m´2". Under 65001,
        // "º" and "´" take two bytes each, so only "Kg" and "m´" fit in 3 bytes without cutting a
        // character.
        Produto(QStringLiteral("P1"), {{QStringLiteral("UniC"), QStringLiteral(" Kgºx")},
                                       {QStringLiteral("UniV"), QStringLiteral("m'2")}});
        // Eight accented letters take 8 bytes under 1252 but 16 under 65001, past the 15 of
        // ForneceExterno.
        Produto(QStringLiteral("P2"), {{QStringLiteral("Forn"), QStringLiteral("ÁÉÍÓÚáéí")}});
        Converte();
        // No message at all: the oversize supplier only reaches the report.
        EXPECT_EQ(janela.TextosMensagens().join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(Coluna(QStringLiteral("P1"), QStringLiteral("UnidadeCompra")).toString(), QString::fromUtf8(c.uniC));
        EXPECT_EQ(Coluna(QStringLiteral("P1"), QStringLiteral("UnidadeVenda")).toString(), QString::fromUtf8(c.uniV));
        // When the supplier does not fit, the product is left out, so the lookup finds no row and
        // reads empty.
        EXPECT_EQ(Coluna(QStringLiteral("P2"), QStringLiteral("ForneceExterno")).toString(),
                  c.forneceCabe ? QStringLiteral("ÁÉÍÓÚáéí") : QString());
        const QString linha = QStringLiteral("Código com mais de 15 caracteres (Produtos.ForneceExterno)-> ÁÉÍÓÚáéí "
                                             "(ZdPr01, NumRegisto %1)")
                                  .arg(Valor(staging, QStringLiteral("select NumRegisto from ZDPR01 where Codi = 'P2'")).toInt());
        // Filtered because the report also holds other lines for these products, which have no
        // staged supplier or market.
        EXPECT_EQ(janela.LinhasRelatorio().filter(QStringLiteral("Código com mais")).join(QLatin1Char('\n')).toStdString(),
                  c.forneceCabe ? "" : linha.toStdString());
        EXPECT_EQ(modelo.Recusas().join(QLatin1Char('\n')).toStdString(), "");
    }
}

struct CasoLarguras {
    int zerarProduto, zerarFornece;
    int16_t larguraProduto, larguraFornece; // before the section
    const char *codigo, *fornecedor;        // what 123 and " 45" become
    int16_t produtoDepois, forneceDepois;
};

TEST_F(ProdutosTeste, LargurasRelidasDosParametros)
{
    // With a flag at 1 the width is read again, 15 for products and 10 for suppliers, whatever
    // came before, 20 and 12 included. With other flags, a width already set (8 or 6) still fills
    // codes, while a width of 0 leaves " 45" with its blank.
    const CasoLarguras casos[] = {
        {1, 1, 0, 0, "000000000000123", "0000000045", 15, 10},
        {0, 0, 0, 0, "123", " 45", 0, 0},          // no fill, blanks kept, widths not set
        {0, 0, 8, 4, "00000123", "0045", 8, 4},     // 0 never clears a width
        {2, 2, 6, 0, "000123", " 45", 6, 0},        // only 1 asks for the fill
        {1, 1, 20, 12, "000000000000123", "0000000045", 15, 10},
    };
    Mercado(QStringLiteral("M1"), 0);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        staging.Executa(QStringLiteral("delete from ZDPR01"));
        staging.ConfirmaGrupo();
        destino.Executa(QStringLiteral("delete from Produtos"));
        destino.ConfirmaGrupo();
        DefineParametros(c.zerarProduto, c.zerarFornece);
        // Widths as an earlier section of the run would have left them.
        TamCodProduto = c.larguraProduto;
        TamCodFornece = c.larguraFornece;
        // Supplier " 45" has no row of its own; only its code is measured.
        Produto(QStringLiteral("123"), {{QStringLiteral("Forn"), QStringLiteral(" 45")}});

        Converte();

        EXPECT_EQ(Coluna(QLatin1String(c.codigo), QStringLiteral("ForneceExterno")).toString(), QLatin1String(c.fornecedor));
        EXPECT_EQ(TamCodProduto, c.produtoDepois);
        EXPECT_EQ(TamCodFornece, c.forneceDepois);
    }
}

TEST_F(ProdutosTeste, ProdutoRepetidoEReportadoENaoAlterado)
{
    Mercado(QStringLiteral("M1"), 0);
    Fornecedor(QStringLiteral("F1"), QStringLiteral("M1"));
    // A1 already exists in the target, so the source A1 is reported, not overwritten.
    Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
           {QStringLiteral("A1"), QStringLiteral("Já existia")});
    Produto(QStringLiteral("A1"));
    Produto(QStringLiteral("B2"));
    // "b2 " trimmed is "b2", which repeats "B2" without regard to case and is reported by its
    // trimmed code.
    Produto(QStringLiteral("b2 "));

    Converte();

    EXPECT_EQ(Coluna(QStringLiteral("A1"), QStringLiteral("Descricao")).toString(), QStringLiteral("Já existia"));
    // Grupo stays null: the source row never touched the existing product.
    EXPECT_TRUE(Coluna(QStringLiteral("A1"), QStringLiteral("Grupo")).isNull());
    EXPECT_EQ(Conta(destino, QStringLiteral("Produtos")), 2);
    EXPECT_EQ(janela.LinhasRelatorio(),
              (QStringList{QStringLiteral("Produto REPETIDO -> b2"), QStringLiteral("Produto REPETIDO -> A1")}));
}

// Only blanks leave a code: "P\t" is a product of its own, " P " repeats "P".
TEST_F(ProdutosTeste, SoOsBrancosSaemDoCodigo)
{
    Mercado(QStringLiteral("M1"), 0);
    Fornecedor(QStringLiteral("F1"), QStringLiteral("M1"));
    Produto(QStringLiteral("P"));
    Produto(QStringLiteral("P\t"));
    // Trimmed, " P " is "P" and is reported; the tab in "P\t" is kept, so it makes a second
    // product.
    Produto(QStringLiteral(" P "));

    Converte();

    EXPECT_EQ(Conta(destino, QStringLiteral("Produtos")), 2);
    EXPECT_EQ(Coluna(QStringLiteral("P\t"), QStringLiteral("Descricao")).toString(), QStringLiteral("Produto P\t"));
    EXPECT_EQ(janela.LinhasRelatorio(), QStringList{QStringLiteral("Produto REPETIDO -> P")});
}

TEST_F(ProdutosTeste, EliminarEsvaziaAntesDeContar)
{
    DefineParametros(1, 1);
    Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo")}, {QStringLiteral("VELHO")});

    // Deletion runs before the source is counted; with no source rows, maximo is just the 1 added
    // to the count.
    Converte(1);

    EXPECT_EQ(janela.estados.value(1), QStringLiteral("\r\nEliminando Registos na Tabela PRODUTOS..."));
    EXPECT_EQ(Conta(destino, QStringLiteral("Produtos")), 0);
    EXPECT_EQ(janela.maximo, 1);
    EXPECT_EQ(janela.valor, 0);
    EXPECT_EQ(TamCodProduto, 15); // read even without products
    EXPECT_EQ(TamCodFornece, 10);
}

// The products written again with the delete option are as the source holds
// them: the procedures of "Passo 5" that had run on them ("1ª" filled their
// empty fields, "3ª" set their last prices) are asked to run again, with the
// delete; "2ª", which never ran, is not.
TEST_F(ProdutosTeste, EliminarPedeDeNovoOPasso5)
{
    Produto(QStringLiteral("P1"));
    Converte();
    // Runs the first and third procedures over the converted product; the second is left unrun.
    PreencheCamposVazios();
    RecalculaPrecosCusto();
    ASSERT_EQ(janela.TextosMensagens(), QStringList{QStringLiteral("Verificação terminada.")});
    // Running those procedures leaves no job pending.
    ASSERT_TRUE(LeTrabalhosPorRefazer(destino).empty());

    Converte(1);
    QStringList pedidos;
    for (const TrabalhoPorRefazer &t : LeTrabalhosPorRefazer(destino))
        pedidos << QString::number(static_cast<int>(t.trabalho)) + QLatin1Char(' ') + t.pedidaPor;
    // Converting again with deletion records one pending job per procedure that had run, each
    // asked for by PRODUTOS, in this order.
    EXPECT_EQ(pedidos.join(QLatin1Char('\n')).toStdString(), QStringLiteral("%1 PRODUTOS\n%2 PRODUTOS")
                                                                   .arg(static_cast<int>(TrabalhoFora::CamposVazios))
                                                                   .arg(static_cast<int>(TrabalhoFora::PrecosCusto))
                                                                   .toStdString());
}

} // namespace
