/*
 * Tests for writing supplier documents into MovFornece and for reading such a document from its
 * source row. The fixture seeds VAT tables and one supplier, and Documento() builds a baseline
 * document that each test changes before writing it with EscreveDocumentoFornecedor. The written
 * row is read back with UltimaLinha and checked column by column against expected sets: the
 * document's own values, the fixed values in Fixas, and the columns left to their defaults. The
 * last test writes inside a conversion scope and checks that EliminaConvertidos removes only that
 * row and resets the source row's Convertido flag.
 */
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/EliminaConvertidos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "movements/DocumentoFornecedor.h"
#include "support/ApoioLancamentos.h"
#include "support/ServidorTeste.h"

#include <array>

namespace {

QString U(const char *texto) { return QString::fromUtf8(texto); }

class DocumentoFornecedorTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        // Each VAT table has a side ("C" for purchases, "V" for sales) and a rate. Only purchase
        // tables can be chosen, so a 23 % band maps to "13" and not to "03". Rate 5 maps to "15",
        // 12 to "12", and a band with no VAT to "10".
        const struct { const char *codigo, *lado, *taxa; } tabelas[] = {
            {"13", "C", "23"}, {"15", "C", "5"}, {"12", "C", "12"}, {"03", "V", "23"}, {"10", "C", "0"},
        };
        for (const auto &t : tabelas)
            Insere(destino, QStringLiteral("TabIva"), {QStringLiteral("Codigo"), QStringLiteral("CompraVenda"), QStringLiteral("Taxa")},
                   {U(t.codigo), U(t.lado), Dinheiro(t.taxa).ParaVariant()});
        // The supplier's PagaComo "CH" and Pais "ES" are set here, yet the written row has
        // PagaComo "" and leaves Pais to its default. Those two fields are never copied from the
        // supplier.
        Insere(destino, QStringLiteral("Fornece"),
               {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("Morada"), QStringLiteral("Local"),
                QStringLiteral("CodPost"), QStringLiteral("Deferencia"), QStringLiteral("Contribuinte"), QStringLiteral("PagaComo"),
                QStringLiteral("Pais")},
               {U("F001"), U("Armazéns Lda"), U("Rua B"), U("Braga"), U("4700-001"), U("Sr."), U("500100200"), U("CH"), U("ES")});
    }

    // Baseline document: one band of 100 with 23 of VAT, a total of 123 and 23 paid. Its
    // contribuinte differs from the supplier's, and the row takes the document's value. The
    // leading blank in observa must survive the write.
    static DocumentoFornecedor Documento()
    {
        DocumentoFornecedor d;
        d.codigo = U("F001");
        d.tipo = U("CFO");
        d.numero = U("00000042");
        d.numeroFor = U("A/17");
        d.data = U("2005-03-15");
        d.dataVenc = U("2005-04-14");
        d.ano = U("2005");
        d.condPag = 30;
        d.afecta = U("C+");
        d.modulo = U("FO");
        d.contribuinte = U("999888777");
        d.observa = U(" nota");
        d.observaExt = U("Factura 17");
        d.valores = {Dinheiro("100"), Dinheiro("0"), Dinheiro("0"), Dinheiro("0")};
        d.valIva = {Dinheiro("23"), Dinheiro("0"), Dinheiro("0"), Dinheiro("0")};
        d.totalDoc = Dinheiro("123");
        d.pago = Dinheiro("23");
        return d;
    }

    // Counts the messages that asked the user something. The rate prompt in the writer is the only
    // source of such messages in these tests.
    int Perguntas() const
    {
        int n = 0;
        for (const auto &m : janela.mensagens)
            n += m.pergunta ? 1 : 0;
        return n;
    }
};

// Values every written row carries, whatever the document or supplier holds.
const Colunas Fixas = {
    {"PagaComo", ""}, {"Desconto1", "0"}, {"Desconto2", "0"}, {"Desconto3", "0"}, {"Desconto4", "0"}, {"Desconto", "0"},
    {"IvaIntra1", "0"}, {"IvaIntra2", "0"}, {"IvaIntra3", "0"}, {"IvaIntra4", "0"}, {"DescFinPer", "0"},
    {"DescFinVal", "0"}, {"Cambio", ""}, {"ValCambio", "1"}, {"NumCheque", ""}, {"Carga", "Nossas Instalações"},
    {"Descarga", "Na Morada Indicada"}, {"IncidIRS", "0"}, {"ValorIRS", "0"}, {"AlterouTotalizadores", "N"},
    {"DescontoPP", "0"}, {"Matricula", ""}, {"CodigoMorada", "000"}, {"Utilizador", "00"}, {"Hash", "0"},
    {"HashControl", "1"}, {"NotaCertificacao", "Cópia do documento original"},
};

// Left to the table's defaults.
const Colunas PorDefeito = {{"Pais", nullptr}, {"NumeroRecuperado", nullptr}, {"SerieRecuperado", nullptr}};

// The derived columns follow from the baseline: DataFor copies Data, Valor is 100 and Iva is 23
// (the band sums), and SaldoDoc is 123 - 23 = 100.
TEST_F(DocumentoFornecedorTeste, TodasAsColunasDoDocumento)
{
    EscreveDocumentoFornecedor(destino, Documento(), LeFornecedor(destino, U("F001")));

    const QVariantMap linha = UltimaLinha(destino, QStringLiteral("MovFornece"));
    const Colunas documento = {
        {"Codigo", "F001"}, {"Descricao", "Armazéns Lda"}, {"Morada", "Rua B"}, {"Local", "Braga"},
        {"CodPostal", "4700-001"}, {"Deferencia", "Sr."}, {"Contribuinte", "999888777"}, {"Tipo", "CFO"},
        {"Data", "2005-03-15"}, {"DataFor", "2005-03-15"}, {"DataVenc", "2005-04-14"}, {"CondPag", "30"},
        {"Numero", "00000042"}, {"NumeroFor", "A/17"}, {"Ano", "2005"}, {"Afecta", "C+"}, {"Modulo", "FO"},
        {"Observa", " nota"}, {"ObservaExt", "Factura 17"}, {"Valor1", "100"}, {"Valor2", "0"}, {"Valor3", "0"},
        {"Valor4", "0"}, {"ValIva1", "23"}, {"ValIva2", "0"}, {"ValIva3", "0"}, {"ValIva4", "0"}, {"TaxIva1", "23"},
        {"TaxIva2", "0"}, {"TaxIva3", "0"}, {"TaxIva4", "0"}, {"Tabiva1", "13"}, {"Tabiva2", ""}, {"Tabiva3", ""},
        {"Tabiva4", ""}, {"Valor", "100"}, {"Iva", "23"}, {"TotalDoc", "123"}, {"SaldoDoc", "100"},
    };
    ComparaColunas(linha, documento, "documento");
    ComparaColunas(linha, Fixas, "documento");
    ComparaColunas(linha, PorDefeito, "documento");
    TodasDefinidas(linha, {&documento, &Fixas, &PorDefeito}, "documento");
    EXPECT_TRUE(janela.relatorio.isEmpty());
    // The caller decides what a missing party means; the writer reads and reports nothing.
    EXPECT_FALSE(LeFornecedor(destino, U("F999")).has_value());
}

// Without a supplier, the name and address columns stay Null. Contribuinte still comes from the
// document, and PagaComo is still "".
TEST_F(DocumentoFornecedorTeste, SemFornecedorFicamSemNomeNemMorada)
{
    EscreveDocumentoFornecedor(destino, Documento(), std::nullopt);
    ComparaColunas(UltimaLinha(destino, QStringLiteral("MovFornece")),
                   {{"Codigo", "F001"}, {"Descricao", nullptr}, {"Morada", nullptr}, {"Local", nullptr},
                    {"CodPostal", nullptr}, {"Deferencia", nullptr}, {"Contribuinte", "999888777"}, {"PagaComo", ""}},
                   "sem fornecedor");
    EXPECT_TRUE(janela.relatorio.isEmpty());
}

// Each case gives the four band values with their VAT, the total, the amount paid and the
// zero-value flag. It also gives the expected rate, table, Valor, Iva and balance.
struct CasoBandas {
    const char *nome;
    std::array<const char *, 4> valores, ivas;
    const char *total, *pago;
    bool valorZeroTomaTotal;
    std::array<const char *, 4> taxas, tabelas;
    const char *valor, *iva, *saldo;
};

// Purchase side: 5.5 % corrected to 5, 11 % to 12; a band of 0 or less asks
// nothing, yet its VAT counts.
TEST_F(DocumentoFornecedorTeste, BandasTotaisESaldo)
{
    // Worked cases. A base of 100 with 5.5 of VAT becomes rate 5 (table "15"), and 100 with 11
    // becomes 12 (table "12"), giving Valor 200 and Iva 16.5. Bands of 0 and -10 get rate 0 and no
    // table, but their VAT still sums: 4 - 2.3 + 0 = 1.7, and Valor is 0 - 10 + 100 = 90. With all
    // bands zero, Valor takes the total (50) only when valorZeroTomaTotal is set. A payment of 200
    // against 123 clamps the balance to 0, and 23.45 paid leaves 99.55.
    const CasoBandas casos[] = {
        {"uma banda a 23", {"100", "0", "0", "0"}, {"23", "0", "0", "0"}, "123", "0", true, {"23", "0", "0", "0"},
         {"13", "", "", ""}, "100", "23", "123"},
        {"taxas corrigidas do lado das compras", {"100", "100", "0", "0"}, {"5.5", "11", "0", "0"}, "216.5", "0", true,
         {"5", "12", "0", "0"}, {"15", "12", "", ""}, "200", "16.5", "216.5"},
        {"banda com iva e base a zero ou negativa", {"0", "-10", "100", "0"}, {"4", "-2.3", "0", "0"}, "91.7", "0", true,
         {"0", "0", "0", "0"}, {"", "", "10", ""}, "90", "1.7", "91.7"},
        {"tudo a zero no fornecedor: o valor e o total", {"0", "0", "0", "0"}, {"0", "0", "0", "0"}, "50", "0", true,
         {"0", "0", "0", "0"}, {"", "", "", ""}, "50", "0", "50"},
        {"tudo a zero noutro credor: o valor fica 0", {"0", "0", "0", "0"}, {"0", "0", "0", "0"}, "50", "0", false,
         {"0", "0", "0", "0"}, {"", "", "", ""}, "0", "0", "50"},
        {"pago acima do total: saldo 0", {"100", "0", "0", "0"}, {"23", "0", "0", "0"}, "123", "200", true,
         {"23", "0", "0", "0"}, {"13", "", "", ""}, "100", "23", "0"},
        {"pago em parte", {"100", "0", "0", "0"}, {"23", "0", "0", "0"}, "123", "23.45", true, {"23", "0", "0", "0"},
         {"13", "", "", ""}, "100", "23", "99.55"},
    };
    for (const auto &caso : casos) {
        DocumentoFornecedor d = Documento();
        for (std::size_t b = 0; b < 4; ++b) {
            d.valores[b] = Dinheiro(caso.valores[b]);
            d.valIva[b] = Dinheiro(caso.ivas[b]);
        }
        d.totalDoc = Dinheiro(caso.total);
        d.pago = Dinheiro(caso.pago);
        d.valorZeroTomaTotal = caso.valorZeroTomaTotal;
        // No supplier is passed, because only amounts and VAT columns are compared.
        EscreveDocumentoFornecedor(destino, d, std::nullopt);

        Colunas esperadas = {{"Valor", caso.valor}, {"Iva", caso.iva}, {"TotalDoc", caso.total}, {"SaldoDoc", caso.saldo}};
        static const char *const taxas[] = {"TaxIva1", "TaxIva2", "TaxIva3", "TaxIva4"};
        static const char *const tabelas[] = {"Tabiva1", "Tabiva2", "Tabiva3", "Tabiva4"};
        for (std::size_t b = 0; b < 4; ++b) {
            esperadas.emplace_back(taxas[b], caso.taxas[b]);
            esperadas.emplace_back(tabelas[b], caso.tabelas[b]);
        }
        ComparaColunas(UltimaLinha(destino, QStringLiteral("MovFornece")), esperadas, caso.nome);
    }
    EXPECT_EQ(Perguntas(), 0);
}

// A rate without a purchase table asks; the typed rate decides the code only.
TEST_F(DocumentoFornecedorTeste, TaxaSemTabelaPerguntaETaxaCalculadaFica)
{
    // The queued answer "23" replies to the one prompt. 17 of VAT on 100 gives rate 17, and no
    // purchase table has that rate. The answer picks table "13", while TaxIva1 keeps the computed
    // 17.
    janela.textosPedidos = {U("23")};
    DocumentoFornecedor d = Documento();
    d.valIva[0] = Dinheiro("17");
    EscreveDocumentoFornecedor(destino, d, std::nullopt);
    ComparaColunas(UltimaLinha(destino, QStringLiteral("MovFornece")), {{"TaxIva1", "17"}, {"Tabiva1", "13"}}, "pergunta");
    EXPECT_EQ(Perguntas(), 1);
}

struct CasoOrigem {
    const char *nome;
    QVariant num1, ncon, obse, desc, mer1, valo, pago;
    const char *numeroFor, *contribuinte, *observa, *observaExt, *valor1, *total, *pagoLido;
};

// What the document takes from its source row, Nulls included.
TEST_F(DocumentoFornecedorTeste, ValoresDaLinhaDeOrigem)
{
    CriaStaging();
    // DESC needs the dialect's identifier quoting when inserted, since it is an SQL keyword. MER2
    // to MER4 are created but never filled, so they read as Null.
    CriaTabelaStaging(QStringLiteral("ZDFR03\n  NumRegisto identity\n  NUM1 varchar(10)\n  NCON varchar(12)\n"
                                     "  OBSE varchar(40)\n  DESC varchar(30)\n  MER1 money\n  MER2 money\n  MER3 money\n"
                                     "  MER4 money\n  IVA1 money\n  IVA2 money\n  IVA3 money\n  IVA4 money\n  VALO money\n"
                                     "  PAGO money\n"));
    const QVariant nulo;
    // Text handling per column: NUM1 and NCON are trimmed, OBSE and DESC keep their blanks. A Null
    // NUM1 becomes "S/Número", but a blank one becomes "". Null money reads as 0.
    const CasoOrigem casos[] = {
        {"valores comuns", U(" 17 "), U(" 500 "), U(" obs "), U(" Factura"), 12.5, 15.0, 2.0, "17", "500", " obs ",
         " Factura", "12.5", "15", "2"},
        {"numero Null e restantes Null", nulo, nulo, nulo, nulo, nulo, nulo, nulo, "S/Número", "", "", "", "0", "0", "0"},
        {"numero em branco", U("   "), U(""), U(""), U(""), 0.0, 1.0, 0.0, "", "", "", "", "0", "1", "0"},
    };
    for (const auto &caso : casos) {
        staging.Executa(QStringLiteral("delete from ZDFR03"));
        Insere(staging, QStringLiteral("ZDFR03"),
               {QStringLiteral("NUM1"), QStringLiteral("NCON"), QStringLiteral("OBSE"), staging.dialecto().Identificador(QStringLiteral("DESC")),
                QStringLiteral("MER1"), QStringLiteral("VALO"), QStringLiteral("PAGO")},
               {caso.num1, caso.ncon, caso.obse, caso.desc, caso.mer1, caso.valo, caso.pago});
        // The cursor must sit on the inserted row before LeDocumentoOrigem reads from it.
        Registos r;
        r.Abre(staging, QStringLiteral("select * from ZDFR03"));
        ASSERT_FALSE(r.Fim());
        DocumentoFornecedor d;
        LeDocumentoOrigem(r, d);
        EXPECT_EQ(d.numeroFor, U(caso.numeroFor)) << caso.nome;
        // A Null source still yields an empty, non-null QString, so the writer never receives Null
        // for these fields.
        EXPECT_FALSE(d.numeroFor.isNull()) << caso.nome;
        EXPECT_EQ(d.contribuinte, U(caso.contribuinte)) << caso.nome;
        EXPECT_FALSE(d.contribuinte.isNull()) << caso.nome;
        EXPECT_EQ(d.observa, U(caso.observa)) << caso.nome;
        EXPECT_FALSE(d.observa.isNull()) << caso.nome;
        EXPECT_EQ(d.observaExt, U(caso.observaExt)) << caso.nome;
        EXPECT_EQ(d.valores[0], Dinheiro(caso.valor1)) << caso.nome;
        // MER2 was never inserted, so the second band equals a default Montante.
        EXPECT_EQ(d.valores[1], Montante()) << caso.nome;
        EXPECT_EQ(d.totalDoc, Dinheiro(caso.total)) << caso.nome;
        EXPECT_EQ(d.pago, Dinheiro(caso.pagoLido)) << caso.nome;
    }
}

// Written inside a conversion, the row is recorded: the delete option of the
// conversion removes it.
TEST_F(DocumentoFornecedorTeste, RegistadoParaAOpcaoDeEliminar)
{
    CriaStaging();
    CriaTabelaStaging(QStringLiteral("ZDFR03\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n"));
    Insere(staging, QStringLiteral("ZDFR03"), {QStringLiteral("CONVERTIDO")}, {U("N")});
    {
        // The section and origin objects live only inside this block. The write made while they
        // exist is recorded against ZdFr03 row 1, which MarcaConvertido then flags as converted.
        SeccaoConversao seccao(destino, staging, U("MOVFORNECE"));
        OrigemConversao origem(U("ZdFr03"), 1);
        EscreveDocumentoFornecedor(destino, Documento(), std::nullopt);
        MarcaConvertido(staging, U("ZdFr03"), 1);
    }
    // This second row is written with no section active, so EliminaConvertidos must leave it in
    // place. The count drops from 2 to 1.
    EscreveDocumentoFornecedor(destino, Documento(), std::nullopt); // outside any conversion
    destino.ConfirmaGrupo();
    staging.ConfirmaGrupo();
    ASSERT_EQ(Conta(destino, QStringLiteral("MovFornece")), 2);

    EliminaConvertidos(destino, staging, U("MOVFORNECE"));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovFornece")), 1);
    // Deleting the converted row also sets the source row back to "N", so a later run converts it
    // again.
    EXPECT_EQ(Valor(staging, QStringLiteral("select Convertido from ZDFR03")).toString(), U("N"));
}

} // namespace
