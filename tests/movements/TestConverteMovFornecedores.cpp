#include "ConversaoMovimentosTeste.h"

#include "app/Comandos.h"
#include "db/ErroBD.h"
#include "db/Registos.h"
#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "support/ApoioLancamentos.h"

#include <QVariantMap>

namespace {

QString U(const char *texto) { return QString::fromUtf8(texto); }

// Suppliers' and other creditors' documents: the two staging files, a
// supplier and an other creditor in Fornece, an invoice kind of each (module
// FO, series at 41) and a receipt kind of the suppliers.
class MovFornecedores : public ConversaoMovimentosTeste {
protected:
    void SetUp() override
    {
        ConversaoMovimentosTeste::SetUp();
        CriaZdFr03(staging);
        CriaZdOc03(staging);
        TamCodFornece = 0;
        const QStringList colunas{QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("Morada"),
                                  QStringLiteral("Local"), QStringLiteral("CodPost"), QStringLiteral("Deferencia")};
        Insere(destino, QStringLiteral("Fornece"), colunas,
               {U("F1"), U("Armazéns Lda"), U("Rua B"), U("Braga"), U("4700-001"), U("Sr.")});
        Insere(destino, QStringLiteral("Fornece"), colunas,
               {U("OC7"), U("Renda"), U("Rua C"), U("Porto"), U("4000-001"), U("")});
        TipoFornecedor(U("VFA"), U("FFCC"), U("FO"), U("00000041"));
        TipoFornecedor(U("VRE"), U("FRCC"), U("FO"));
        TipoFornecedor(U("OCF"), U("OFCC"), U("FO"), U("00000041"));
    }

    void TipoFornecedor(const QString &codigo, const QString &chave, const QString &modulo,
                        const QString &ultNumero = QStringLiteral("00000000"))
    {
        InsereTipoComChave(destino, codigo, chave, modulo, QStringLiteral("NA"), QStringLiteral("E+"), ultNumero);
        destino.Executa(QStringLiteral("update TabTipoMov set AfectaFor='C+' where Codigo=?"), {codigo});
        destino.ConfirmaGrupo();
    }

    static LinhaProduto LinhaDe(const DocumentoFornecedorOrigem &d, const QString &produto = QStringLiteral("P1"))
    {
        LinhaProduto l;
        l.forn = d.codi;
        l.num1 = d.num1;
        l.num2 = QString();
        l.num3 = d.num2;
        l.tipo = d.tipo;
        l.codi = produto;
        l.data = d.data;
        return l;
    }

    int32_t Fornecedor(const DocumentoFornecedorOrigem &d) { return InsereDocumentoFornecedor(staging, U("ZDFR03"), d); }
    int32_t Credor(const DocumentoFornecedorOrigem &d) { return InsereDocumentoFornecedor(staging, U("ZDOC03"), d); }


    QString UltNumero(const QString &tipo)
    {
        return Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='%1'").arg(tipo)).toString();
    }

    QString Modulo(const QString &tipo)
    {
        return Valor(destino, QStringLiteral("select Modulo from TabTipoMov where Codigo='%1'").arg(tipo)).toString();
    }
};

// Renumbered in the type's series in source order (date, then Num1), the
// source number kept in NumeroFor; each document written whole and marked.
TEST_F(MovFornecedores, RenumeradosNaSerieComONumeroDeOrigem)
{
    DocumentoFornecedorOrigem segundo;
    segundo.num1 = U(" A/7 ");
    segundo.data = U("16/03/2005");
    segundo.venc = U("15/04/2005");
    segundo.desc = U("Factura A7");
    segundo.ncon = U(" 500100200 ");
    segundo.obse = U(" obs ");
    const int32_t n2 = Fornecedor(segundo);
    DocumentoFornecedorOrigem primeiro;
    primeiro.num1 = U("900");
    primeiro.data = U("31/12/2004");
    const int32_t n1 = Fornecedor(primeiro);

    Converte(U("MovFornece"));

    EXPECT_EQ(Coluna(destino, QStringLiteral("select Numero || '/' || NumeroFor || '/' || Data || '/' || Ano from MovFornece "
                                             "order by NumRegisto")),
              (QStringList{U("00000042/900/2004-12-31/2004"), U("00000043/A/7/2005-03-16/2005")}));
    const QVariantMap d = UltimaLinha(destino, QStringLiteral("MovFornece"));
    ComparaColunas(d,
                   {{"Codigo", "F1"}, {"Descricao", "Armazéns Lda"}, {"Morada", "Rua B"}, {"Local", "Braga"},
                    {"CodPostal", "4700-001"}, {"Deferencia", "Sr."}, {"Contribuinte", "500100200"}, {"Tipo", "VFA"},
                    {"DataFor", "2005-03-16"}, {"DataVenc", "2005-04-15"}, {"CondPag", "30"}, {"Afecta", "C+"},
                    {"Modulo", "FO"}, {"Observa", " obs "}, {"ObservaExt", "Factura A7"}, {"Valor1", "100"},
                    {"TaxIva1", "23"}, {"Tabiva1", "C"}, {"Valor", "100"}, {"Iva", "23"}, {"TotalDoc", "123"},
                    {"SaldoDoc", "123"}, {"Hash", "0"}, {"HashControl", "1"},
                    {"NotaCertificacao", "Cópia do documento original"}},
                   "segundo documento");
    EXPECT_EQ(UltNumero(U("VFA")), U("00000043"));
    EXPECT_EQ(Convertido(U("ZDFR03"), n1), U("S"));
    EXPECT_EQ(Convertido(U("ZDFR03"), n2), U("S"));
    EXPECT_TRUE(janela.estados.contains(U("\r\nMovimentos de Fornecedores -> VFA // 2005-03-16 // A/7\r\nFactura A7")));
    EXPECT_EQ(janela.maximo, 3);
    EXPECT_EQ(janela.valor, 2);
    EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 0);
}

// What NumeroFor keeps of the source number, on both sections.
TEST_F(MovFornecedores, NumeroDoFornecedor)
{
    struct Caso {
        const char *nome;
        QString num1;
        const char *numeroFor;
    } casos[] = {
        {"numero aparado", U("  12 "), "12"},
        {"sem numero (Null)", QString(), "S/Número"},
        {"numero em branco", U("   "), ""},
    };
    for (const char *tabela : {"ZDFR03", "ZDOC03"}) {
        for (const Caso &caso : casos) {
            DocumentoFornecedorOrigem d;
            d.codi = QString::fromLatin1(tabela) == U("ZDFR03") ? U("F1") : U("7");
            d.num1 = caso.num1;
            InsereDocumentoFornecedor(staging, QString::fromLatin1(tabela), d);
            Converte(QString::fromLatin1(tabela) == U("ZDFR03") ? U("MovFornece") : U("MovFornece_OC"));
            const QVariantMap linha = UltimaLinha(destino, QStringLiteral("MovFornece"));
            EXPECT_EQ(linha.value(QStringLiteral("NumeroFor")).toString(), U(caso.numeroFor)) << tabela << " " << caso.nome;
            EXPECT_FALSE(linha.value(QStringLiteral("NumeroFor")).isNull()) << tabela << " " << caso.nome;
        }
    }
    EXPECT_EQ(Conta(destino, QStringLiteral("MovFornece")), 6);
    EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
}

// The first document with lines under a type of module FO moves it to FF,
// with the documents written before under it; the document and its lines go
// under FF, the lines under the supplier's code and marked.
TEST_F(MovFornecedores, PromocaoFOParaFFComLinhas)
{
    DocumentoFornecedorOrigem semLinhas;
    semLinhas.num1 = U("10");
    semLinhas.data = U("01/03/2005");
    const int32_t n1 = Fornecedor(semLinhas);
    DocumentoFornecedorOrigem comLinhas;
    comLinhas.num1 = U("11");
    const int32_t n2 = Fornecedor(comLinhas);
    const int32_t l1 = InsereLinhaProduto(staging, LinhaDe(comLinhas, U("P1")));
    const int32_t l2 = InsereLinhaProduto(staging, LinhaDe(comLinhas, U("P2")));
    LinhaProduto outroDocumento = LinhaDe(comLinhas);
    outroDocumento.num1 = U("12");
    const int32_t l3 = InsereLinhaProduto(staging, outroDocumento);
    DocumentoFornecedorOrigem depois; // without lines, after the promotion
    depois.num1 = U("13");
    depois.data = U("20/03/2005");
    Fornecedor(depois);

    Converte(U("MovFornece"));

    EXPECT_EQ(Modulo(U("VFA")), U("FF"));
    EXPECT_EQ(Coluna(destino, QStringLiteral("select NumeroFor || '/' || Modulo from MovFornece order by NumRegisto")),
              (QStringList{U("10/FF"), U("11/FF"), U("13/FF")}));
    EXPECT_EQ(Coluna(destino, QStringLiteral("select Tipo || '/' || Numero || '/' || Aplic || '/' || Terceiro || '/' || CliFor "
                                             "from MovProduto where Tipo='VFA' order by NumRegisto")),
              (QStringList{U("VFA/00000043/FF/F1/F"), U("VFA/00000043/FF/F1/F")}));
    EXPECT_EQ(Convertido(U("ZDFR03"), n1), U("S"));
    EXPECT_EQ(Convertido(U("ZDFR03"), n2), U("S"));
    EXPECT_EQ(Convertido(U("ZDPR03"), l1), U("S"));
    EXPECT_EQ(Convertido(U("ZDPR03"), l2), U("S"));
    EXPECT_EQ(Convertido(U("ZDPR03"), l3), U("N"));
    EXPECT_EQ(UltNumero(U("VFA")), U("00000044"));
    EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
}

// Lines are the document's only when their date is the document's too: no
// promotion, no lines posted, the lines left for a later pass.
TEST_F(MovFornecedores, LinhasDeOutraDataNaoSaoDoDocumento)
{
    DocumentoFornecedorOrigem d;
    Fornecedor(d);
    LinhaProduto l = LinhaDe(d);
    l.data = U("16/03/2005");
    const int32_t linha = InsereLinhaProduto(staging, l);

    Converte(U("MovFornece"));

    EXPECT_EQ(Modulo(U("VFA")), U("FO"));
    EXPECT_EQ(Coluna(destino, QStringLiteral("select Modulo from MovFornece")), QStringList{U("FO")});
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 0);
    EXPECT_EQ(Convertido(U("ZDPR03"), linha), U("N"));
}

// A supplier Fornece does not hold: one report line, and the document is still
// written, numbered and marked, its lines posted, without name or address.
TEST_F(MovFornecedores, FornecedorInexistenteRelatadoEDocumentoEscrito)
{
    DocumentoFornecedorOrigem d;
    d.codi = U("F9");
    const int32_t n = Fornecedor(d);
    InsereLinhaProduto(staging, LinhaDe(d));

    Converte(U("MovFornece"));

    EXPECT_EQ(janela.relatorio, U("Fornecedor não Encontrado-> F9 no Doc nº 00000042 Dt: 2005-03-15\r\n"));
    ComparaColunas(UltimaLinha(destino, QStringLiteral("MovFornece")),
                   {{"Codigo", "F9"}, {"Numero", "00000042"}, {"Descricao", nullptr}, {"Morada", nullptr},
                    {"Local", nullptr}, {"CodPostal", nullptr}, {"Deferencia", nullptr}, {"Modulo", "FF"}},
                   "sem fornecedor");
    EXPECT_EQ(Convertido(U("ZDFR03"), n), U("S"));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='VFA'")), 1);
    EXPECT_EQ(UltNumero(U("VFA")), U("00000042"));
    EXPECT_TRUE(janela.mensagens.empty());
}

// A key without a type: reported with no number yet, the row and its lines
// left, no promotion; the next row goes on. A row without a date: reported
// naming its staging row, left for a later run. Rows without a party or with
// no positive total are never read.
TEST_F(MovFornecedores, TipoInexistenteDataVaziaEFiltro)
{
    DocumentoFornecedorOrigem semTipo;
    semTipo.num2 = U("xx");
    semTipo.data = U("01/01/2005");
    const int32_t n1 = Fornecedor(semTipo);
    const int32_t linhaSemTipo = InsereLinhaProduto(staging, LinhaDe(semTipo));
    DocumentoFornecedorOrigem semData;
    semData.num1 = U("5");
    semData.data = U("  ");
    const int32_t n2 = Fornecedor(semData);
    InsereLinhaProduto(staging, LinhaDe(semData));
    DocumentoFornecedorOrigem semCodigo;
    semCodigo.codi = QString();
    const int32_t n3 = Fornecedor(semCodigo);
    DocumentoFornecedorOrigem totalZero;
    totalZero.valo = U("0");
    const int32_t n4 = Fornecedor(totalZero);
    DocumentoFornecedorOrigem bom;
    bom.num1 = U("6");
    bom.data = U("02/02/2005");
    const int32_t n5 = Fornecedor(bom);

    Converte(U("MovFornece"));

    // The blank date sorts first; the newest line stands on top.
    EXPECT_EQ(janela.relatorio, QStringLiteral("Tipo de Movimento não Encontrado-> FXXC nº \r\n"
                                               "Documento sem Data-> F1 nº 5 (ZdFr03, NumRegisto %1)\r\n")
                                    .arg(n2));
    EXPECT_EQ(Convertido(U("ZDFR03"), n1), U("N"));
    EXPECT_EQ(Convertido(U("ZDFR03"), n2), U("N"));
    EXPECT_EQ(Convertido(U("ZDFR03"), n3), U("N"));
    EXPECT_EQ(Convertido(U("ZDFR03"), n4), U("N"));
    EXPECT_EQ(Convertido(U("ZDFR03"), n5), U("S"));
    EXPECT_EQ(Convertido(U("ZDPR03"), linhaSemTipo), U("N"));
    EXPECT_EQ(Coluna(destino, QStringLiteral("select NumeroFor || '/' || Numero || '/' || Modulo from MovFornece")),
              QStringList{U("6/00000042/FO")});
    EXPECT_EQ(Modulo(U("VFA")), U("FO"));
    EXPECT_EQ(janela.maximo, 6);
    EXPECT_TRUE(janela.mensagens.empty());

    // Dated, and its type created: a later run converts them.
    staging.Executa(QStringLiteral("update ZDFR03 set Data='03/02/2005' where NumRegisto=?"), {n2});
    staging.ConfirmaGrupo();
    TipoFornecedor(U("VXX"), U("FXXC"), U("FO"));
    janela.relatorio.clear();
    Converte(U("MovFornece"));
    EXPECT_EQ(Convertido(U("ZDFR03"), n1), U("S"));
    EXPECT_EQ(Convertido(U("ZDFR03"), n2), U("S"));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovFornece")), 3);
    EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
}

// A run stopped inside a document's lines leaves nothing of that document,
// its number included; the next run converts it whole under that number.
TEST_F(MovFornecedores, DocumentoInterrompidoEConvertidoInteiroNaVezSeguinte)
{
    DocumentoFornecedorOrigem d1;
    d1.data = U("01/03/2005");
    Fornecedor(d1);
    DocumentoFornecedorOrigem d2;
    d2.num1 = U("2");
    const int32_t doc2 = Fornecedor(d2);
    InsereLinhaProduto(staging, LinhaDe(d2, U("P1")));
    LinhaProduto falha = LinhaDe(d2, U("P2"));
    falha.nome = U("FALHA");
    const int32_t linhaFalha = InsereLinhaProduto(staging, falha);
    destino.Executa(QStringLiteral("create trigger Falha before insert on MovProduto when new.Descricao='FALHA' "
                                   "begin select raise(abort, 'linha recusada'); end"));

    EXPECT_THROW(Converte(U("MovFornece")), ErroBD);
    EXPECT_EQ(Coluna(destino, QStringLiteral("select Numero from MovFornece")), QStringList{U("00000042")});
    EXPECT_EQ(UltNumero(U("VFA")), U("00000042"));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 0);
    EXPECT_EQ(Convertido(U("ZDFR03"), doc2), U("N"));
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDPR03"), QStringLiteral("Convertido='S'")), 0);

    destino.Executa(QStringLiteral("drop trigger Falha"));
    Converte(U("MovFornece"));
    EXPECT_EQ(Coluna(destino, QStringLiteral("select Numero || '/' || NumeroFor from MovFornece order by NumRegisto")),
              (QStringList{U("00000042/1"), U("00000043/2")}));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='VFA' and Numero='00000043'")), 2);
    EXPECT_EQ(Convertido(U("ZDPR03"), linhaFalha), U("S"));
    EXPECT_EQ(UltNumero(U("VFA")), U("00000043"));
}

// Party codes: zero-filled to the setting, the other creditors' behind "OC";
// a longer code stays whole and widens the setting for the rest of the run.
TEST_F(MovFornecedores, CodigosDosTerceiros)
{
    struct Caso {
        const char *nome;
        int16_t largura;
        const char *tabela, *codi, *codigo;
        int16_t larguraDepois;
    } casos[] = {
        {"fornecedor a 10", 10, "ZDFR03", " 123 ", "0000000123", 10},
        {"outro credor a 10", 10, "ZDOC03", "123", "00000OC123", 10},
        {"outro credor sem largura", 0, "ZDOC03", " 123 ", "OC123", 0},
        {"outro credor mais largo", 5, "ZDOC03", "12345", "OC12345", 7},
        {"fornecedor mais largo", 4, "ZDFR03", "123456", "123456", 6},
        {"apostrofo como o mestre o guardou", 0, "ZDFR03", "O'B", "O´B", 0},
    };
    for (const Caso &caso : casos) {
        TamCodFornece = caso.largura;
        DocumentoFornecedorOrigem d;
        d.codi = U(caso.codi);
        InsereDocumentoFornecedor(staging, QString::fromLatin1(caso.tabela), d);
        Insere(destino, QStringLiteral("Fornece"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
               {U(caso.codigo), U(caso.nome)});
        Converte(QString::fromLatin1(caso.tabela) == U("ZDFR03") ? U("MovFornece") : U("MovFornece_OC"));
        ComparaColunas(UltimaLinha(destino, QStringLiteral("MovFornece")),
                       {{"Codigo", caso.codigo}, {"Descricao", caso.nome}}, caso.nome);
        EXPECT_EQ(TamCodFornece, caso.larguraDepois) << caso.nome;
    }
    EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
}

// Other creditors: renumbered like the suppliers, no lines and no promotion,
// Valor 0 when the bands are 0, and the status line without the description.
TEST_F(MovFornecedores, OutrosCredoresSemLinhasNemPromocao)
{
    DocumentoFornecedorOrigem a;
    a.codi = U("7");
    a.num1 = U("R1");
    a.mer = {U("0"), U("0"), U("0"), U("0")};
    a.iva = {U("0"), U("0"), U("0"), U("0")};
    a.valo = U("50");
    a.pago = U("60");
    const int32_t n1 = Credor(a);
    DocumentoFornecedorOrigem b = a;
    b.data = U("16/03/2005");
    const int32_t n2 = Credor(b);
    LinhaProduto linha = LinhaDe(a);
    linha.forn = U("7");
    const int32_t l = InsereLinhaProduto(staging, linha);

    Converte(U("MovFornece_OC"));

    EXPECT_EQ(Coluna(destino, QStringLiteral("select Codigo || '/' || Numero || '/' || NumeroFor || '/' || Modulo "
                                             "from MovFornece order by NumRegisto")),
              (QStringList{U("OC7/00000042/R1/FO"), U("OC7/00000043/R1/FO")}));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovFornece"), QStringLiteral("Valor=0 and TotalDoc=50 and SaldoDoc=0")), 2);
    ComparaColunas(UltimaLinha(destino, QStringLiteral("MovFornece")),
                   {{"Descricao", "Renda"}, {"Morada", "Rua C"}, {"Afecta", "C+"}, {"Tipo", "OCF"}, {"ObservaExt", "Factura"},
                    {"Carga", "Nossas Instalações"}},
                   "outro credor");
    EXPECT_EQ(Modulo(U("OCF")), U("FO"));
    EXPECT_EQ(UltNumero(U("OCF")), U("00000043"));
    EXPECT_EQ(Convertido(U("ZDOC03"), n1), U("S"));
    EXPECT_EQ(Convertido(U("ZDOC03"), n2), U("S"));
    EXPECT_EQ(Convertido(U("ZDPR03"), l), U("N"));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 0);
    EXPECT_TRUE(janela.estados.contains(U("\r\nMovimentos de Outros Credores -> OCF // 2005-03-16 // R1")));
    EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
}

// An other creditor Fornece does not hold cancels that row of the list only:
// one report line, one information message; what came before stays written
// and marked, this row and the later ones stay for a later run, and the run
// goes on with its next row.
TEST_F(MovFornecedores, OutroCredorInexistenteCancelaSoEstaTabela)
{
    std::vector<int32_t> linhas;
    for (const char *codi : {"7", "7", "8", "7"}) {
        DocumentoFornecedorOrigem d;
        d.codi = QString::fromLatin1(codi);
        d.data = QStringLiteral("%1/03/2005").arg(10 + static_cast<int>(linhas.size()));
        linhas.push_back(Credor(d));
    }
    Fornecedor(DocumentoFornecedorOrigem());
    janela.tabelas = {{U("Movimentos de Outros Credores "), U("MovFornece_OC"), true},
                      {U("Movimentos de Fornecedores/Produtos"), U("MovFornece"), true}};

    ExecutaConversao();

    EXPECT_EQ(janela.relatorio, U("Fornecedor não Encontrado-> OC8 no Doc nº 00000044 Dt: 2005-03-12\r\n"));
    ASSERT_EQ(janela.mensagens.size(), 3u); // the confirmation, the cancellation, the end
    EXPECT_EQ(janela.mensagens[1].texto, U("Vai ser cancelada operação para esta tabela"));
    EXPECT_EQ(janela.mensagens[1].icone, JanelaConversor::Icone::Informacao);
    EXPECT_EQ(Coluna(destino, QStringLiteral("select Codigo || '/' || Numero from MovFornece where Tipo='OCF' order by NumRegisto")),
              (QStringList{U("OC7/00000042"), U("OC7/00000043")}));
    EXPECT_EQ(UltNumero(U("OCF")), U("00000043"));
    const char *esperado[] = {"S", "S", "N", "N"};
    for (std::size_t i = 0; i < linhas.size(); ++i)
        EXPECT_EQ(Convertido(U("ZDOC03"), linhas[i]), U(esperado[i])) << i;
    EXPECT_EQ(Conta(destino, QStringLiteral("MovFornece"), QStringLiteral("Tipo='VFA'")), 1);
    // The row stopped by its rule has finished: the supplier row after it ran,
    // and the closing message says where it stopped, why, and what to mend.
    EXPECT_TRUE(janela.mensagens[2].texto.contains(
        U("\n\nA conversão de \"Movimentos de Outros Credores\" parou antes do fim: o credor OC8 do documento nº 1 de "
          "2005-03-12 (ZdOc03, NumRegisto 3) não existe nas fichas de fornecedores; esse documento e os seguintes não "
          "foram convertidos. Converta a linha \"FORNECEOC\" ou, se o credor faltar nos ficheiros DBF, acrescente-o e "
          "copie-os de novo; depois converta esta linha de novo.")))
        << janela.mensagens[2].texto.toStdString();

    // Once the other creditor exists, a later run goes on from there.
    Insere(destino, QStringLiteral("Fornece"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")}, {U("OC8"), U("Luz")});
    Converte(U("MovFornece_OC"));
    EXPECT_EQ(Coluna(destino, QStringLiteral("select Codigo || '/' || Numero from MovFornece where Tipo='OCF' order by NumRegisto")),
              (QStringList{U("OC7/00000042"), U("OC7/00000043"), U("OC8/00000044"), U("OC7/00000045")}));
}

// The delete option on both rows, again and again: each supplier and
// other-creditor document present once with its lines; the opening stock
// written by another row of the list untouched; the supplier leftover line
// that row 25 posted taken back by the first delete, for a document that may
// take it now (none here: it stays for row 25).
TEST_F(MovFornecedores, EliminarNasDuasLinhasDeixaCadaDocumentoUmaVez)
{
    DocumentoFornecedorOrigem f;
    Fornecedor(f);
    InsereLinhaProduto(staging, LinhaDe(f));
    DocumentoFornecedorOrigem c;
    c.codi = U("7");
    Credor(c);
    // The opening stock (Aplic ST, CliFor F) and a leftover line, each written
    // by its own row of the list.
    LinhaProduto sobra = LinhaDe(f);
    sobra.num1 = U("99");
    const int32_t linhaSobra = InsereLinhaProduto(staging, sobra);
    {
        SeccaoConversao outra(destino, staging, QStringLiteral("MOVPRODUTO_INCONSISTENCIA"));
        OrigemConversao origem(QStringLiteral("ZdPr03"), linhaSobra);
        RegistaDestino(QStringLiteral("MovProduto"),
                       destino.InsereDevolveIdentidade(QStringLiteral("insert into MovProduto (Codigo, Tipo, Numero, Ano, Aplic, CliFor) "
                                                                      "values ('P1','AE+','00000001','2005','ST','F')")).toLongLong());
        MarcaConvertido(staging, QStringLiteral("ZdPr03"), linhaSobra);
    }
    destino.Executa(QStringLiteral("insert into MovProduto (Codigo, Tipo, Numero, Ano, Aplic, CliFor) "
                                   "values ('P2','SIP','00000001','2014','ST','F')"));
    destino.ConfirmaGrupo();
    staging.ConfirmaGrupo();

    Converte(U("MovFornece"));
    Converte(U("MovFornece_OC"));
    const QStringList outras = Coluna(destino, QStringLiteral("select NumRegisto from MovProduto where Tipo<>'VFA' order by NumRegisto"));
    ASSERT_EQ(outras.size(), 3); // the stock companion of the invoice line, the leftover, the opening stock
    const QStringList credores = Coluna(destino, QStringLiteral("select NumRegisto from MovFornece where Tipo='OCF'"));
    ASSERT_EQ(credores.size(), 1);

    for (int vez = 0; vez < 2; ++vez) {
        Converte(U("MovFornece"), 1);
        Converte(U("MovFornece_OC"), 1);
        EXPECT_TRUE(janela.estados.contains(U("\r\nEliminando Registos na Tabela MOVFORNECE...")));
        EXPECT_TRUE(janela.estados.contains(U("\r\nEliminando Registos na Tabela MOVFORNECE_OC...")));
        EXPECT_EQ(Conta(destino, QStringLiteral("MovFornece"), QStringLiteral("Tipo='VFA'")), 1) << vez;
        // The other creditor's document removed and written again, once.
        EXPECT_EQ(Conta(destino, QStringLiteral("MovFornece"), QStringLiteral("Tipo='OCF'")), 1) << vez;
        EXPECT_NE(Coluna(destino, QStringLiteral("select NumRegisto from MovFornece where Tipo='OCF'")), credores) << vez;
        EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='VFA'")), 1) << vez;
        EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Aplic='ST' and CliFor='F'")), 2) << vez;
        EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo in ('AE+','SIP')")), 1) << vez;
        EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='SIP'")), 1) << vez;
        EXPECT_EQ(Convertido(U("ZDPR03"), linhaSobra), U("N")) << vez;
    }
    const QStringList retomadas = janela.LinhasRelatorio().filter(U("Linhas Retomadas-> "));
    ASSERT_EQ(retomadas.size(), 1) << janela.relatorio.toStdString();
    // One line, said as one.
    EXPECT_TRUE(retomadas[0].startsWith(U("Linhas Retomadas-> 1 linha de "))) << retomadas[0].toStdString();
    EXPECT_TRUE(retomadas[0].endsWith(U(" volta aos documentos de MOVFORNECE."))) << retomadas[0].toStdString();
    EXPECT_EQ(janela.LinhasRelatorio().filter(U("Documentos de MOVFORNECE")).size() + 1, janela.LinhasRelatorio().size())
        << janela.relatorio.toStdString();
}

// A supplier document numbered by its type's series keeps the number its
// first conversion gave it, found again by its key (supplier, kind, number,
// date): after a delete, and after a new copy of the files in which an earlier
// document appeared; a document the source holds twice keeps each of its two.
// A new one takes the next free number.
TEST_F(MovFornecedores, DocumentoGuardaONumeroDaPrimeiraConversao)
{
    auto origens = [this](bool comAnterior) {
        for (const char *num1 : {"10", "10", "11"}) {
            DocumentoFornecedorOrigem d;
            d.num1 = U(num1);
            d.data = U(num1 == QLatin1String("10") ? "15/03/2005" : "20/03/2005");
            Fornecedor(d);
        }
        if (comAnterior) {
            DocumentoFornecedorOrigem d;
            d.num1 = U("9");
            d.data = U("01/03/2005");
            Fornecedor(d);
        }
    };
    auto numeros = [this] {
        return Coluna(destino, U("select NumeroFor || ' ' || Data || ' ' || Numero from MovFornece where Tipo='VFA' "
                                 "order by Numero"));
    };
    const QStringList primeiros{U("10 2005-03-15 00000042"), U("10 2005-03-15 00000043"), U("11 2005-03-20 00000044")};

    origens(false);
    Converte(U("MovFornece"));
    ASSERT_EQ(numeros(), primeiros);
    Converte(U("MovFornece"), 1);
    EXPECT_EQ(numeros(), primeiros);

    // A new copy, with a document dated before the others.
    for (const char *t : {"ZDFR03", "ZDPR03"})
        staging.Executa(QStringLiteral("drop table ") + U(t));
    staging.ConfirmaGrupo();
    CriaZdFr03(staging);
    CriaZdPr03DaCopia(staging);
    RegistaNovaCopia(staging);
    MarcaCopiaCompleta(staging);
    origens(true);
    Converte(U("MovFornece"), 1);
    EXPECT_EQ(numeros(), QStringList(primeiros) << U("9 2005-03-01 00000045"));
    EXPECT_EQ(UltNumero(U("VFA")), U("00000045"));
}

} // namespace
