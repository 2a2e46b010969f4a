/*
 * Tests the conversion of client documents from the staging tables ZDCL03 (headers) and ZDPR03
 * (product lines) into the destination's MovCliente and MovProduto. Each test fills staging rows
 * through the base fixture's Insere helpers and runs Converte or ExecutaConversao. It then checks
 * the destination rows, the staging Convertido flags ("S" written, "N" left), and what the janela
 * object recorded: states, progress-bar maximo and valor, report lines and messages. Several tests
 * run Converte more than once over the same databases, so each later pass sees what the earlier
 * ones wrote and marked.
 */
#include "ConversaoMovimentosTeste.h"

#include "app/Comandos.h"
#include "app/ConverteDbfParaSql.h"
#include "db/ErroBD.h"
#include "db/Esquema.h"
#include "db/Registos.h"
#include "exactlyonce/RegistosConvertidos.h"

#include <QVariantMap>

#include <functional>

namespace {

// Fixture for client-movement conversion; the staging and destino connections, janela and the
// insertion helpers come from ConversaoMovimentosTeste.
class MovClientes : public ConversaoMovimentosTeste {
protected:
    void SetUp() override
    {
        // The base setup must run first, because the two types below are inserted into the
        // destination it prepares.
        ConversaoMovimentosTeste::SetUp();
        // An invoice kind whose type has lines to meet, and a receipt kind.
        InsereTipoComChave(destino, QStringLiteral("FAC"), QStringLiteral("C1FTD"), QStringLiteral("CL"),
                           QStringLiteral("D+"), QStringLiteral("S-"));
        // A document with Num3 "2", Num2 "RC" and Tipo "C" finds this type by key C2RCC, which is
        // what the receipt cases below rely on; it has a single affect value and no second one.
        InsereTipoComChave(destino, QStringLiteral("REC"), QStringLiteral("C2RCC"), QStringLiteral("CL"),
                           QStringLiteral("C+"));
    }

    // Copies every column of the first row of the query into a map keyed by column name; an empty
    // result gives an empty map, so a later value() call yields an invalid QVariant and the
    // expectation fails on its value instead of crashing.
    QVariantMap Linha(Ligacao &l, const QString &sql)
    {
        Registos r;
        r.Abre(l, sql);
        QVariantMap m;
        if (!r.Fim())
            for (int i = 0; i < r.NumeroCampos(); ++i)
                m[r.Campo(i).nome] = r.Valor(i);
        return m;
    }


    // Builds a product line for document d with the same client (clie from d.codi), the three
    // number parts, tipo and date; the tests below show that a line differing in num1 or in the
    // client code is not taken by the document. The product code defaults to P1.
    static LinhaProduto LinhaDe(const DocumentoCliente &d, const QString &produto = QStringLiteral("P1"))
    {
        LinhaProduto l;
        l.clie = d.codi;
        l.num1 = d.num1;
        l.num2 = d.num2;
        l.num3 = d.num3;
        l.tipo = d.tipo;
        l.codi = produto;
        l.data = d.data;
        return l;
    }
};

// Walks one invoice through conversion: formatted header fields, two of three lines posted under
// it, both rows marked and the type's series advanced.
TEST_F(MovClientes, DocumentoComLinhasEscritoMarcadoEComAsLinhasDebaixo)
{
    DocumentoCliente d;
    d.num1 = QStringLiteral("77");
    d.venc = QStringLiteral("14/04/2005");
    d.ncon = QStringLiteral(" 500100200 ");
    d.obse = QStringLiteral(" Nota ");
    d.mer = {QStringLiteral("100"), QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("0")};
    d.iva = {QStringLiteral("23"), QStringLiteral("11.5"), QStringLiteral("0"), QStringLiteral("0")};
    d.valo = QStringLiteral("184.5");
    d.pago = QStringLiteral("84.5");
    // Expected values trace from these fields: num1 "77" padded to eight digits gives 00000077;
    // the due date 14/04/2005 against the document date 2005-03-15 gives CondPag 16 + 14 = 30;
    // SaldoDoc is valo minus pago, 184.5 − 84.5 = 100.
    const int32_t doc = InsereDocumentoCliente(staging, d);
    const int32_t l1 = InsereLinhaProduto(staging, LinhaDe(d, QStringLiteral("P1")));
    const int32_t l2 = InsereLinhaProduto(staging, LinhaDe(d, QStringLiteral("P2")));
    LinhaProduto outra = LinhaDe(d);
    outra.num1 = QStringLiteral("78"); // another document's line
    const int32_t l3 = InsereLinhaProduto(staging, outra);

    Converte();

    const QVariantMap mc = Linha(destino, QStringLiteral("select * from MovCliente"));
    EXPECT_EQ(mc.value(QStringLiteral("Codigo")).toString(), QStringLiteral("1"));
    EXPECT_EQ(mc.value(QStringLiteral("Tipo")).toString(), QStringLiteral("FAC"));
    EXPECT_EQ(mc.value(QStringLiteral("Numero")).toString(), QStringLiteral("00000077"));
    EXPECT_EQ(mc.value(QStringLiteral("Data")).toString(), QStringLiteral("2005-03-15"));
    EXPECT_EQ(mc.value(QStringLiteral("DataVenc")).toString(), QStringLiteral("2005-04-14"));
    EXPECT_EQ(mc.value(QStringLiteral("CondPag")).toInt(), 30);
    EXPECT_EQ(mc.value(QStringLiteral("Ano")).toString(), QStringLiteral("2005"));
    EXPECT_EQ(mc.value(QStringLiteral("Modulo")).toString(), QStringLiteral("FC"));
    EXPECT_EQ(mc.value(QStringLiteral("Afecta")).toString(), QStringLiteral("D+"));
    // Contribuinte and Observa come out trimmed of the spaces put around them above.
    EXPECT_EQ(mc.value(QStringLiteral("Contribuinte")).toString(), QStringLiteral("500100200"));
    EXPECT_EQ(mc.value(QStringLiteral("Observa")).toString(), QStringLiteral("Nota"));
    EXPECT_EQ(mc.value(QStringLiteral("ObservaExt")).toString(), QStringLiteral("Factura"));
    // The second entries of mer and iva land in Valor2 and ValIva2.
    EXPECT_EQ(mc.value(QStringLiteral("Valor2")).toDouble(), 50.0);
    EXPECT_EQ(mc.value(QStringLiteral("ValIva2")).toDouble(), 11.5);
    EXPECT_EQ(mc.value(QStringLiteral("TotalDoc")).toDouble(), 184.5);
    EXPECT_EQ(mc.value(QStringLiteral("SaldoDoc")).toDouble(), 100.0);

    // Both posted lines carry the header's type and number, Aplic FC (the promoted module), the
    // client code as Terceiro and CliFor "C"; the line of document 78 is not among them.
    EXPECT_EQ(Coluna(destino, QStringLiteral("select Tipo || '/' || Numero || '/' || Aplic || '/' || Terceiro || '/' || CliFor "
                                             "from MovProduto where Tipo='FAC' order by NumRegisto")),
              (QStringList{QStringLiteral("FAC/00000077/FC/1/C"), QStringLiteral("FAC/00000077/FC/1/C")}));
    // Each posted line also leaves one ZAC row with Aplic ST, so two lines give two.
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='ZAC' and Aplic='ST'")), 2);
    EXPECT_EQ(Convertido(QStringLiteral("ZDCL03"), doc), QStringLiteral("S"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), l1), QStringLiteral("S"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), l2), QStringLiteral("S"));
    // The line moved to number 78 matches no header, so it stays "N" for a later run.
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), l3), QStringLiteral("N"));

    // The state text names the list row, then type, ISO date and padded number, then "Factura" on
    // the next line, each part after CRLF.
    EXPECT_TRUE(janela.estados.contains(QStringLiteral("\r\nMovimentos de Clientes -> FAC // 2005-03-15 // 00000077\r\nFactura")));
    // The bar maximum is the number of header rows plus one (one row gives 2, eight rows give 9,
    // an empty table gives 1); valor counts the headers actually read.
    EXPECT_EQ(janela.maximo, 2);
    EXPECT_EQ(janela.valor, 1);
    EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
    // The type's last number follows the converted document's number.
    EXPECT_EQ(Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='FAC'")).toString(),
              QStringLiteral("00000077"));
}

// Number, dates and payment-term days, as each row forms them.
TEST_F(MovClientes, NumeroDatasEDias)
{
    // One input row and its expected output: number, document date, due date and payment-term
    // days.
    struct Caso {
        const char *num1, *data, *venc;
        const char *numero, *dataDoc, *dataVenc;
        int dias;
    };
    // Blank venc gives due date = document date and 0 days; "123456789" keeps all nine digits;
    // blank num1 gives 00000000; " 7 " is trimmed; "1/2/2005" reads as 1 February. A due date
    // before the document gives −31 (2004-12-01 to 2005-01-01). 2005-01-01 to 2092-08-10 is 31776
    // days to 2092 plus 222 in 2092, so 31998; the 2095 date is 32872 days away, above 32000, so
    // CondPag is 0.
    const Caso casos[] = {
        {"123", "31/12/2005", "", "00000123", "2005-12-31", "2005-12-31", 0},
        {"123456789", "01/01/2005", "31/01/2005", "123456789", "2005-01-01", "2005-01-31", 30}, // series already past it
        {"", "01/01/2005", "01/12/2004", "00000000", "2005-01-01", "2004-12-01", -31},
        {" 7 ", "1/2/2005", "", "00000007", "2005-02-01", "2005-02-01", 0},
        {"8", "01/01/2005", "01/01/2095", "00000008", "2005-01-01", "2095-01-01", 0},   // beyond 32000 days
        {"9", "01/01/2005", "10/08/2092", "00000009", "2005-01-01", "2092-08-10", 31998},
    };
    // Puts REC's series at 90000000, above every case's number compared as text, so each case
    // shows the document keeping its own number when the series is ahead.
    destino.Executa(QStringLiteral("update TabTipoMov set UltNumero='90000000' where Codigo='REC'"));
    destino.ConfirmaGrupo();
    // Each case converts one new row on its own; "order by NumRegisto desc" picks the row that
    // case wrote.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.num1);
        DocumentoCliente d;
        d.num1 = QString::fromLatin1(c.num1);
        d.data = QString::fromLatin1(c.data);
        d.venc = QString::fromLatin1(c.venc);
        d.num2 = QStringLiteral("RC");
        d.num3 = QStringLiteral("2");
        d.tipo = QStringLiteral("C");
        InsereDocumentoCliente(staging, d);
        Converte();
        const QVariantMap mc = Linha(destino, QStringLiteral("select * from MovCliente order by NumRegisto desc"));
        EXPECT_EQ(mc.value(QStringLiteral("Numero")).toString(), QString::fromLatin1(c.numero));
        EXPECT_EQ(mc.value(QStringLiteral("Data")).toString(), QString::fromLatin1(c.dataDoc));
        EXPECT_EQ(mc.value(QStringLiteral("DataVenc")).toString(), QString::fromLatin1(c.dataVenc));
        // Ano is the first four characters of the ISO document date.
        EXPECT_EQ(mc.value(QStringLiteral("Ano")).toString(), QString::fromLatin1(c.dataDoc).left(4));
        EXPECT_EQ(mc.value(QStringLiteral("CondPag")).toInt(), c.dias);
    }
    // All six cases were written, including the ones with negative or zero days.
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), 6);
}

// The first document with lines under a type of module "CL" moves the type,
// and the documents written under it before, to "FC"; a document without
// lines leaves its type as it was and posts no line.
TEST_F(MovClientes, PromocaoDoModuloAlcancaDocumentosAnteriores)
{
    // A third type, NDB (key C3NDD), also starts in module CL and gets no affect values.
    InsereTipoComChave(destino, QStringLiteral("NDB"), QStringLiteral("C3NDD"), QStringLiteral("CL"));
    DocumentoCliente semLinhas;
    semLinhas.data = QStringLiteral("01/03/2005");
    // With default fields and this date the document becomes FAC 00000001, written before any
    // document with lines.
    InsereDocumentoCliente(staging, semLinhas);
    DocumentoCliente comLinhas;
    comLinhas.num1 = QStringLiteral("2");
    InsereDocumentoCliente(staging, comLinhas);
    InsereLinhaProduto(staging, LinhaDe(comLinhas));
    DocumentoCliente nota;
    nota.num2 = QStringLiteral("ND");
    nota.num3 = QStringLiteral("3");
    InsereDocumentoCliente(staging, nota);
    // A header whose code differs from its lines' only in leading zeros has no lines.
    DocumentoCliente zeros = nota;
    zeros.num1 = QStringLiteral("5");
    zeros.codi = QStringLiteral("01");
    InsereDocumentoCliente(staging, zeros);
    LinhaProduto deOutro = LinhaDe(zeros);
    deOutro.clie = QStringLiteral("1");
    const int32_t linhaOutro = InsereLinhaProduto(staging, deOutro);

    Converte();

    // The FAC type was moved to FC by document 2, the only one with a line.
    EXPECT_EQ(Valor(destino, QStringLiteral("select Modulo from TabTipoMov where Codigo='FAC'")).toString(), QStringLiteral("FC"));
    // Document 1, written under CL earlier in the same run, also ends in FC.
    EXPECT_EQ(Coluna(destino, QStringLiteral("select Numero || Modulo from MovCliente where Tipo='FAC' order by Numero")),
              (QStringList{QStringLiteral("00000001FC"), QStringLiteral("00000002FC")}));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='FAC' and Aplic='FC'")), 1);
    // NDB's two documents have no lines of their own, so the type and both its MovCliente rows
    // stay in CL.
    EXPECT_EQ(Valor(destino, QStringLiteral("select Modulo from TabTipoMov where Codigo='NDB'")).toString(), QStringLiteral("CL"));
    EXPECT_EQ(Coluna(destino, QStringLiteral("select Modulo from MovCliente where Tipo='NDB'")),
              (QStringList{QStringLiteral("CL"), QStringLiteral("CL")}));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='NDB'")), 0);
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), linhaOutro), QStringLiteral("N"));
}

// A kind without a type, and a document already present, are reported and
// left "N" with their lines, for a later run or pass.
TEST_F(MovClientes, TipoInexistenteEDocumentoRepetidoFicamPorConverter)
{
    // Num2 "XX" makes a key with no type; the report shows it as C1XXD.
    DocumentoCliente semTipo;
    semTipo.num2 = QStringLiteral("XX");
    semTipo.num1 = QStringLiteral("4");
    semTipo.data = QStringLiteral("01/01/2005");
    const int32_t docSemTipo = InsereDocumentoCliente(staging, semTipo);
    const int32_t linhaSemTipo = InsereLinhaProduto(staging, LinhaDe(semTipo));
    DocumentoCliente primeiro;
    const int32_t docPrimeiro = InsereDocumentoCliente(staging, primeiro);
    DocumentoCliente repetido = primeiro; // same type, number and year, another client
    repetido.codi = QStringLiteral("2");
    repetido.desc = QStringLiteral("Outra");
    repetido.data = QStringLiteral("20/06/2005");
    // Its line is given too, to show that lines of an unwritten document are not posted.
    const int32_t docRepetido = InsereDocumentoCliente(staging, repetido);
    const int32_t linhaRepetido = InsereLinhaProduto(staging, LinhaDe(repetido));

    Converte();

    // The repeated document is named by its desc, padded number and ISO date; the one without a
    // type by its key and padded number.
    EXPECT_EQ(janela.LinhasRelatorio(), (QStringList{QStringLiteral("Mov. Cliente REPETIDO -> Outra/00000001/2005-06-20"),
                                                     QStringLiteral("Tipo de Movimento não Encontrado-> C1XXD nº 00000004")}));
    // Only the first document reaches MovCliente; neither line is posted.
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), 1);
    EXPECT_EQ(Convertido(QStringLiteral("ZDCL03"), docSemTipo), QStringLiteral("N"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDCL03"), docPrimeiro), QStringLiteral("S"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDCL03"), docRepetido), QStringLiteral("N"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), linhaSemTipo), QStringLiteral("N"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), linhaRepetido), QStringLiteral("N"));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 0);

    // A later run reads only what is still "N", and says so again.
    janela.relatorio.clear();
    // Nothing was marked, so the second run reads both rows again, reports them again and writes
    // nothing more.
    Converte();
    EXPECT_EQ(janela.LinhasRelatorio().size(), 2);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), 1);
}

// Rows without a client, a date or a positive total are never read nor
// reported, yet counted for the bar; rows come in date order across years.
TEST_F(MovClientes, FiltroContagemEOrdemDasDatas)
{
    // This local struct named Linha hides the fixture's Linha helper inside this test body, which
    // does not call it.
    struct Linha {
        const char *codi, *data, *valo, *convertido, *num1;
    };
    // Rows: a 2006 document, a blank client, a blank date, a zero total, a negative total, one
    // already "S", and two on 31/12/2005 numbered 7 and 10.
    const Linha linhas[] = {
        {"1", "05/01/2006", "10", "N", "1"},
        {"", "01/01/2005", "10", "N", "2"},
        {"1", "", "10", "N", "3"},
        {"1", "01/01/2005", "0", "N", "4"},
        {"1", "01/01/2005", "-5", "N", "5"},
        {"1", "01/01/2005", "10", "S", "6"},
        {"1", "31/12/2005", "10", "N", "7"},
        {"1", "31/12/2005", "10", "N", "10"}, // after "7" as text
    };
    for (const Linha &l : linhas) {
        DocumentoCliente d;
        d.codi = QString::fromLatin1(l.codi);
        d.data = QString::fromLatin1(l.data);
        d.valo = QString::fromLatin1(l.valo);
        d.convertido = QString::fromLatin1(l.convertido);
        d.num1 = QString::fromLatin1(l.num1);
        d.num2 = QStringLiteral("RC");
        d.num3 = QStringLiteral("2");
        d.tipo = QStringLiteral("C");
        InsereDocumentoCliente(staging, d);
    }

    Converte();

    // Eight rows, so maximo is 8 + 1 = 9, whichever rows are read.
    EXPECT_EQ(janela.maximo, 9);
    // The row without a date is read, named and left for its date to be mended.
    EXPECT_EQ(janela.valor, 4);
    // The report names client, padded number, staging table and NumRegisto, here the third row
    // inserted.
    EXPECT_EQ(LinhasRelatorio(), QStringList{QStringLiteral("Documento sem Data-> 1 nº 00000003 (ZdCl03, NumRegisto 3)")});
    // The 2005 documents come before the 2006 one, and on the same date 10 comes ahead of 7.
    EXPECT_EQ(Coluna(destino, QStringLiteral("select Numero from MovCliente order by NumRegisto")),
              (QStringList{QStringLiteral("00000010"), QStringLiteral("00000007"), QStringLiteral("00000001")}));
}

// With no staging rows, the bar is sized to 1 and reset to 0 from the 40 put here, and no state is
// shown.
TEST_F(MovClientes, TabelaVaziaSoDimensionaABarra)
{
    janela.valor = 40;
    Converte();
    EXPECT_EQ(janela.maximo, 1);
    EXPECT_EQ(janela.valor, 0);
    EXPECT_TRUE(janela.estados.isEmpty());
}

// The client code: apostrophes as the master conversion stored them, filled
// to the setting; the line test matches the lines by the code as stored.
TEST_F(MovClientes, CodigoDoClienteEDasLinhas)
{
    // tamanho is the TamCodCliente setting before the run, codigo the code expected in the
    // destination, tamanhoDepois the setting expected after it.
    struct Caso {
        const char *codi;
        int16_t tamanho;
        const char *codigo;
        int16_t tamanhoDepois;
    };
    // An apostrophe comes out as the acute accent U+00B4 with no padding at size 0; "42" is
    // zero-filled to 10; an 11-character code is kept whole and raises the setting to 11.
    const Caso casos[] = {
        {"O'Neil", 0, "O\u00b4Neil", 0},
        {"42", 10, "0000000042", 10},
        {"12345678901", 10, "12345678901", 11},
    };
    // Each case gets its own number so no document is reported as repeated.
    int numero = 1;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codi);
        TamCodCliente = c.tamanho;
        DocumentoCliente d;
        d.codi = QString::fromUtf8(c.codi);
        d.num1 = QString::number(numero++);
        InsereDocumentoCliente(staging, d);
        const int32_t linha = InsereLinhaProduto(staging, LinhaDe(d));
        Converte();
        EXPECT_EQ(Valor(destino, QStringLiteral("select Codigo from MovCliente order by NumRegisto desc")).toString(),
                  QString::fromUtf8(c.codigo));
        // The line was matched although its clie holds the raw code, and its Terceiro carries the
        // code as stored.
        EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), linha), QStringLiteral("S"));
        EXPECT_EQ(Valor(destino, QStringLiteral("select Terceiro from MovProduto order by NumRegisto desc")).toString(),
                  QString::fromUtf8(c.codigo));
        EXPECT_EQ(TamCodCliente, c.tamanhoDepois);
    }
}

// Number fields of the source read as text: whole numbers written out in
// full, as the source shows them, never in exponent form.
TEST_F(MovClientes, CamposNumericosLidosComoTexto)
{
    // The staging copy makes money columns of dBase number fields.
    for (const char *t : {"ZDCL03", "ZDPR03"})
        staging.Executa(QStringLiteral("drop table ") + QLatin1String(t));
    // Header and line columns are declared as dBase types: 'D' for dates, 'C' text of the given
    // width, 'N' numbers with 12 digits and 2 or 4 decimals.
    std::vector<CampoDbf> cabecalho, linhas;
    for (const char *nome : {"CODI", "NUM2", "NUM3", "TIPO", "DATA", "VENC", "DESC", "OBSE"})
        cabecalho.push_back({QString::fromLatin1(nome),
                             std::string(nome) == "DATA" || std::string(nome) == "VENC" ? 'D' : 'C', 30});
    for (const char *nome : {"NUM1", "NCON", "MER1", "MER2", "MER3", "MER4", "IVA1", "IVA2", "IVA3", "IVA4", "VALO", "PAGO"})
        cabecalho.push_back({QString::fromLatin1(nome), 'N', 12, 2});
    for (const char *nome : {"CLIE", "FORN", "NUM2", "NUM3", "TIPO", "NOME", "DESC", "DATA", "UNID", "VEND"})
        linhas.push_back({QString::fromLatin1(nome), std::string(nome) == "DATA" ? 'D' : 'C', 40});
    for (const char *nome : {"NUM1", "CODI", "PUNI", "VALO", "QUAN", "DESC1", "DESC2", "DESC3", "IVA", "DESP", "TPRO"})
        linhas.push_back({QString::fromLatin1(nome), 'N', 12, 4});
    CriaTabela(staging, DefinicaoTabelaStaging(QStringLiteral("ZDCL03"), cabecalho));
    CriaTabela(staging, DefinicaoTabelaStaging(QStringLiteral("ZDPR03"), linhas));
    // The line's product code is read from a number column here, and a Produtos row with that code
    // exists in the destination.
    Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
           {QStringLiteral("2000000"), QStringLiteral("Produto numerado")});

    struct Caso {
        const char *num1, *ncon, *produto;
        const char *numero, *contribuinte;
    };
    // Numbers of 1000000 and more must come out as full digit strings (01000000, not exponent
    // form), both for the document number and for the contribuinte.
    const Caso casos[] = {
        {"77", "123456789", "2000000", "00000077", "123456789"},
        {"1000000", "500000000", "2000000", "01000000", "500000000"},
        {"1230000", "510000000", "2000000", "01230000", "510000000"},
        {"12000000", "500100200", "2000000", "12000000", "500100200"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.num1);
        DocumentoCliente d;
        d.num1 = QString::fromLatin1(c.num1);
        d.ncon = QString::fromLatin1(c.ncon);
        InsereDocumentoCliente(staging, d);
        LinhaProduto l = LinhaDe(d, QString::fromLatin1(c.produto));
        const int32_t linha = InsereLinhaProduto(staging, l);

        Converte();

        const QVariantMap mc = Linha(destino, QStringLiteral("select * from MovCliente order by NumRegisto desc"));
        EXPECT_EQ(mc.value(QStringLiteral("Numero")).toString(), QString::fromLatin1(c.numero));
        EXPECT_EQ(mc.value(QStringLiteral("Contribuinte")).toString(), QString::fromLatin1(c.contribuinte));
        EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), linha), QStringLiteral("S"));
        // The posted line shows the padded number and the product code as whole digits.
        EXPECT_EQ(Valor(destino, QStringLiteral("select Numero || '/' || Codigo from MovProduto where Tipo='FAC' "
                                                "order by NumRegisto desc")).toString(),
                  QString::fromLatin1(c.numero) + QLatin1Char('/') + QString::fromLatin1(c.produto));
    }
    EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
}

// The series of the type moves only forward, compared as text.
TEST_F(MovClientes, SerieSoAvanca)
{
    // REC's series starts at 00000015; document 9 is below it and leaves it, document 16 moves it
    // to 00000016.
    destino.Executa(QStringLiteral("update TabTipoMov set UltNumero='00000015' where Codigo='REC'"));
    destino.ConfirmaGrupo();
    for (const char *num1 : {"9", "16"}) {
        DocumentoCliente d;
        d.num1 = QString::fromLatin1(num1);
        d.num2 = QStringLiteral("RC");
        d.num3 = QStringLiteral("2");
        d.tipo = QStringLiteral("C");
        InsereDocumentoCliente(staging, d);
        Converte();
        EXPECT_EQ(Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='REC'")).toString(),
                  num1 == std::string("9") ? QStringLiteral("00000015") : QStringLiteral("00000016"));
    }
}

// A date that is not a date ends the run with a message naming the staging
// table and the row; what was converted before it stays.
TEST_F(MovClientes, DataInvalidaNomeiaALinha)
{
    // One good document, one with a 31 February date, and one whose due date is in ISO form, which
    // the conversion rejects.
    DocumentoCliente boa;
    boa.data = QStringLiteral("01/01/2005");
    InsereDocumentoCliente(staging, boa);
    DocumentoCliente ma;
    ma.num1 = QStringLiteral("2");
    ma.data = QStringLiteral("31/02/2005");
    const int32_t n = InsereDocumentoCliente(staging, ma);
    DocumentoCliente vencimento;
    vencimento.num1 = QStringLiteral("3");
    vencimento.venc = QStringLiteral("2005-04-01");
    InsereDocumentoCliente(staging, vencimento);

    // Runs the full command for the one list row, which records janela messages instead of
    // throwing.
    janela.tabelas = {{QStringLiteral("Movimentos de Clientes/Produtos"), QStringLiteral("MovCliente"), true}};
    ExecutaConversao();

    // The second message carries the error naming ZdCl03 and the bad row's NumRegisto; the good
    // document stays written and the bad row "N".
    ASSERT_EQ(janela.mensagens.size(), 2u);
    EXPECT_EQ(janela.mensagens[1].texto,
              QStringLiteral("13\nData inválida \"31/02/2005\" na tabela ZdCl03, NumRegisto %1\nA linha \"Movimentos de "
                             "Clientes/Produtos\" não foi concluída.")
                  .arg(n));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), 1);
    EXPECT_EQ(Convertido(QStringLiteral("ZDCL03"), n), QStringLiteral("N"));

    // With the date mended, the next run writes that document and stops on the third row, inserted
    // right after it, so its NumRegisto is n + 1.
    staging.Executa(QStringLiteral("update ZDCL03 set Data='28/02/2005' where NumRegisto=?"), {n});
    staging.ConfirmaGrupo();
    EXPECT_EQ(ErroDe([&] { Converte(); }),
              QStringLiteral("Data inválida \"2005-04-01\" na tabela ZdCl03, NumRegisto %1").arg(n + 1));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), 2);
}

// An error that ends a document names the staging row it came from (the
// header's table and NumRegisto, and the line's when a line ended it), never
// a value written wrong: a line priced 9e14 once got a VAT of
// -6,264,184,810,805.07. Nothing of that document is written; the one before
// stays converted. A value out of the money range ends that document alone,
// named in the report; a refusal of the database ends the command.
TEST_F(MovClientes, ErroQueTerminaUmDocumentoNomeiaALinha)
{
    // Document 1 with a line is converted in every case and must stay the only one written.
    DocumentoCliente boa;
    boa.data = QStringLiteral("01/01/2005");
    InsereDocumentoCliente(staging, boa);
    InsereLinhaProduto(staging, LinhaDe(boa));

    struct Caso {
        const char *nome;
        std::function<void(DocumentoCliente &, LinhaProduto &)> prepara;
        const char *recusa; // a trigger refusing the header's write, or nullptr
        long numero;        // 0: the engine's own
        const char *texto;
        bool daLinha;       // ended by the line: it is named too
    };
    // Cases: a trigger refusing header 00000002; a balance of 900000000000000 − (−900000000000000)
    // out of range; one line whose VAT, 900000000000000 × 23, is out of range.
    const Caso casos[] = {
        {"cabeçalho recusado pelo destino", [](DocumentoCliente &, LinhaProduto &) {},
         "create trigger Recusa before insert on MovCliente when new.Numero='00000002' "
         "begin select raise(abort, 'cabeçalho recusado'); end",
         0, "cabeçalho recusado", false},
        {"saldo fora do intervalo",
         [](DocumentoCliente &d, LinhaProduto &) {
             d.valo = QStringLiteral("900000000000000");
             d.pago = QStringLiteral("-900000000000000");
         },
         nullptr, ErrosBD::Excesso, "900000000000000 - -900000000000000", false},
        {"IVA de uma linha fora do intervalo",
         [](DocumentoCliente &, LinhaProduto &l) {
             l.quan = QStringLiteral("1");
             l.puni = QStringLiteral("900000000000000");
         },
         nullptr, ErrosBD::Excesso, "900000000000000 * 23", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        DocumentoCliente d;
        d.num1 = QStringLiteral("2");
        LinhaProduto l = LinhaDe(d);
        // Each case starts from the same number 2 and changes only the fields its prepara lambda
        // sets.
        c.prepara(d, l);
        const int32_t doc = InsereDocumentoCliente(staging, d);
        const int32_t linha = InsereLinhaProduto(staging, l);
        // The trigger is created only for the refusal case, and its condition matches only number
        // 00000002.
        if (c.recusa)
            destino.Executa(QString::fromUtf8(c.recusa));
        destino.ConfirmaGrupo();

        // numero stays 0 and erro empty when Converte does not throw, which the Excesso branch
        // checks.
        int64_t numero = 0;
        QString erro;
        janela.relatorio.clear();
        try {
            Converte();
        } catch (const ErroBD &e) {
            numero = e.Numero();
            erro = e.Descricao();
        }
        // An out-of-range value does not end the command: the single report line takes the place
        // of an exception text.
        if (c.numero == ErrosBD::Excesso) {
            EXPECT_EQ(numero, 0) << erro.toStdString();
            const QStringList linhas = janela.LinhasRelatorio();
            ASSERT_EQ(linhas.size(), 1) << linhas.join(QStringLiteral("\n|")).toStdString();
            ASSERT_TRUE(linhas[0].startsWith(QStringLiteral("Registo não Convertido-> "))) << linhas[0].toStdString();
            erro = linhas[0];
        }
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.texto))) << erro.toStdString();
        // The refusal case expects 0, so the engine's own error number is not compared.
        if (c.numero != 0 && c.numero != ErrosBD::Excesso) {
            EXPECT_EQ(numero, c.numero);
        }
        // Every case ends its text with the header's origin; only the VAT case also names the
        // line's.
        EXPECT_TRUE(erro.endsWith(QStringLiteral(" (ZdCl03, NumRegisto %1)").arg(doc))) << erro.toStdString();
        EXPECT_EQ(erro.contains(QStringLiteral("(ZdPr03, NumRegisto %1)").arg(linha)), c.daLinha) << erro.toStdString();
        EXPECT_EQ(Coluna(destino, QStringLiteral("select Numero from MovCliente")), QStringList{QStringLiteral("00000001")});
        EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Numero<>'00000001'")), 0);
        EXPECT_EQ(Convertido(QStringLiteral("ZDCL03"), doc), QStringLiteral("N"));
        EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), linha), QStringLiteral("N"));

        // Out of the way of the next case.
        staging.Executa(QStringLiteral("delete from ZDCL03 where NumRegisto=?"), {doc});
        staging.Executa(QStringLiteral("delete from ZDPR03 where NumRegisto=?"), {linha});
        staging.ConfirmaGrupo();
        if (c.recusa)
            destino.Executa(QStringLiteral("drop trigger Recusa"));
        destino.ConfirmaGrupo();
    }
}

// A run stopped inside a document's lines leaves nothing of that document; the
// next run, without the delete option, converts it whole and nothing twice.
TEST_F(MovClientes, DocumentoInterrompidoEConvertidoInteiroNaVezSeguinte)
{
    // Document 2 has two lines; the second, named FALHA, is refused by the trigger while document
    // 2 is being written.
    DocumentoCliente d1;
    d1.data = QStringLiteral("01/01/2005");
    InsereDocumentoCliente(staging, d1);
    InsereLinhaProduto(staging, LinhaDe(d1));
    DocumentoCliente d2;
    d2.num1 = QStringLiteral("2");
    const int32_t doc2 = InsereDocumentoCliente(staging, d2);
    InsereLinhaProduto(staging, LinhaDe(d2));
    LinhaProduto falha = LinhaDe(d2, QStringLiteral("P2"));
    falha.nome = QStringLiteral("FALHA");
    const int32_t linhaFalha = InsereLinhaProduto(staging, falha);
    destino.Executa(QStringLiteral("create trigger Falha before insert on MovProduto when new.Descricao='FALHA' "
                                   "begin select raise(abort, 'linha recusada'); end"));

    // The refusal throws; document 2's header and first line are not left in MovCliente or
    // MovProduto, and only document 1's line is marked.
    EXPECT_THROW(Converte(), ErroBD);
    EXPECT_EQ(Coluna(destino, QStringLiteral("select Numero from MovCliente")), QStringList{QStringLiteral("00000001")});
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Numero='00000002'")), 0);
    EXPECT_EQ(Convertido(QStringLiteral("ZDCL03"), doc2), QStringLiteral("N"));
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDPR03"), QStringLiteral("Convertido='S'")), 1);

    destino.Executa(QStringLiteral("drop trigger Falha"));
    // The plain second run writes document 2 with both its lines: three FAC lines in all, none
    // twice.
    Converte();
    EXPECT_EQ(Coluna(destino, QStringLiteral("select Numero from MovCliente order by Numero")),
              (QStringList{QStringLiteral("00000001"), QStringLiteral("00000002")}));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='FAC'")), 3);
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), linhaFalha), QStringLiteral("S"));
    EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
}

// The delete option removes exactly what this row converted and converts it
// again once; the delivery notes' documents and lines, and the opening
// documents, written by other rows of the list, stay whole.
TEST_F(MovClientes, EliminarDeixaGuiasESaldosIniciais)
{
    DocumentoCliente d;
    InsereDocumentoCliente(staging, d);
    InsereLinhaProduto(staging, LinhaDe(d));
    LinhaProduto guia = LinhaDe(d);
    guia.num3 = QStringLiteral("9005");
    // Num3 "9005" and an empty Num2 make this a delivery-note line, which the FAC document does
    // not take.
    guia.num2 = QString();
    const int32_t linhaGuia = InsereLinhaProduto(staging, guia);
    {
        // What the delivery-note row leaves: its document and line, its line marked.
        SeccaoConversao outra(destino, staging, QStringLiteral("MOVPRODUTO_GUIAS"));
        OrigemConversao origem(QStringLiteral("ZdPr03"), linhaGuia);
        RegistaDestino(QStringLiteral("MovCliente"),
                       destino.InsereDevolveIdentidade(QStringLiteral("insert into MovCliente (Codigo, Tipo, Numero, Ano, Modulo) "
                                                                      "values ('1','GR+','00000001','2005','FC')")).toLongLong());
        RegistaDestino(QStringLiteral("MovProduto"),
                       destino.InsereDevolveIdentidade(QStringLiteral("insert into MovProduto (Codigo, Tipo, Numero, Ano, Aplic, CliFor) "
                                                                      "values ('P1','GR+','00000001','2005','FC','C')")).toLongLong());
        MarcaConvertido(staging, QStringLiteral("ZdPr03"), linhaGuia);
    }
    // An opening document, written by the opening balances.
    destino.Executa(QStringLiteral("insert into MovCliente (Codigo, Tipo, Numero, Ano, Modulo) values ('2','SIC','00000001','2014','CL')"));
    destino.ConfirmaGrupo();
    staging.ConfirmaGrupo();

    Converte();
    ASSERT_EQ(Conta(destino, QStringLiteral("MovCliente"), QStringLiteral("Tipo='FAC'")), 1);
    // Keeps the NumRegisto of every non-FAC header; if any were deleted and written again they
    // would come back with new numbers.
    const QStringList antes = Coluna(destino, QStringLiteral("select NumRegisto from MovCliente where Tipo<>'FAC' order by NumRegisto"));

    // Runs the delete option twice to show it removes and rewrites the same rows each time,
    // leaving exactly one of each.
    for (int vez = 0; vez < 2; ++vez) {
        // The second argument 1 selects the delete option for MovCliente.
        Converte(QStringLiteral("MovCliente"), 1);
        EXPECT_TRUE(janela.estados.contains(QStringLiteral("\r\nEliminando Registos na Tabela MOVCLIENTE...")));
        EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente"), QStringLiteral("Tipo='FAC'")), 1);
        EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='FAC'")), 1);
        // The single line yields one ZAC row again, not one per run.
        EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='ZAC'")), 1);
        EXPECT_EQ(Coluna(destino, QStringLiteral("select NumRegisto from MovCliente where Tipo<>'FAC' order by NumRegisto")), antes);
        EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='GR+'")), 1);
        EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), linhaGuia), QStringLiteral("S"));
    }
    // Only the reminder that the documents were converted anew.
    EXPECT_EQ(janela.LinhasRelatorio(),
              QStringList(2, QStringLiteral("Documentos de MOVCLIENTE eliminados e convertidos de novo: se já executou o "
                                            "Passo 6 ou as Atribuições Indirectas, execute-os de novo.")));
}

} // namespace

// A document without a kind (blank Num2) posts its client and number's lines
// of every kind, but only when one of its own blank kind is there to find; a
// line it posted is not posted again by the document of the line's own kind.
TEST_F(MovClientes, DocumentoSemEspecieLevaLinhasDeQualquerEspecie)
{
    // FAB's key C1D is the default key with Num2 blank, so blank-kind documents convert under FAB.
    InsereTipoComChave(destino, QStringLiteral("FAB"), QStringLiteral("C1D"), QStringLiteral("CL"),
                       QStringLiteral("D+"), QStringLiteral("S-"));
    DocumentoCliente semEspecie;
    semEspecie.num1 = QStringLiteral("40");
    semEspecie.num2 = QString();
    InsereDocumentoCliente(staging, semEspecie);
    // Same client and number 40 as the blank-kind document, with kind FT (type FAC) and a 2006
    // date.
    DocumentoCliente factura; // the same number, a year later
    factura.num1 = QStringLiteral("40");
    factura.data = QStringLiteral("15/03/2006");
    InsereDocumentoCliente(staging, factura);
    // Number 41 with blank kind and no line of that kind.
    DocumentoCliente soOutraEspecie = semEspecie;
    soOutraEspecie.num1 = QStringLiteral("41");
    InsereDocumentoCliente(staging, soOutraEspecie);

    const int32_t propria = InsereLinhaProduto(staging, LinhaDe(semEspecie));
    // This FT line is posted by document 40 of blank kind, not by the FAC document of its own
    // kind.
    const int32_t outraEspecie = InsereLinhaProduto(staging, LinhaDe(factura, QStringLiteral("P2")));
    const int32_t semPropria = InsereLinhaProduto(staging, LinhaDe(factura));
    // Moves this line to number 41 with a 2005 date; document 41 has no line of its own blank
    // kind, so it posts none and this one stays "N".
    staging.Executa(QStringLiteral("update ZDPR03 set NUM1='41', DATA='15/03/2005' where NumRegisto=%1").arg(semPropria));
    staging.ConfirmaGrupo();

    Converte();

    EXPECT_EQ(Coluna(destino, QStringLiteral("select Numero || '|' || Codigo from MovProduto where Tipo='FAB' "
                                             "order by NumRegisto")),
              (QStringList{QStringLiteral("00000040|P1"), QStringLiteral("00000040|P2")}));
    // The FAC document finds its only line already posted, so it posts nothing and its type is not
    // promoted.
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='FAC'")), 0);
    // Nothing left to post: the kind's type keeps its module.
    EXPECT_EQ(Valor(destino, QStringLiteral("select Modulo from TabTipoMov where Codigo='FAC'")).toString(),
              QStringLiteral("CL"));
    // All three headers are written, even those that posted no line.
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), 3);
    for (int32_t n : {propria, outraEspecie})
        EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), n), QStringLiteral("S"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), semPropria), QStringLiteral("N"));
}
