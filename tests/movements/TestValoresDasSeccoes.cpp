// Source values that the movement sections meet in real files and that must
// neither stop the run nor pass unseen: a number too long for its series, a
// number given again in another year, a row without a date, a code longer
// than its column.
#include "AtribuicoesGuiasTeste.h"

#include "app/Comandos.h"
#include "common/Definicoes.h"
#include "db/Esquema.h"
#include "support/StagingMovimentos.h"

#include <functional>

namespace {

class ValoresDasSeccoes : public AtribuicoesGuiasTeste {
protected:
    void SetUp() override
    {
        AtribuicoesGuiasTeste::SetUp();
        // Fields as wide as a company's files may make them.
        for (const char *tabela : {"ZDCL03", "ZDPR03", "ZDCL04", "ZDFR04", "ZDOC04"})
            staging.Executa(QStringLiteral("drop table ") + U(tabela));
        CriaTabelasAtribuicao(staging, 30);
        CriaZdCl03(staging, 30);
        CriaZdPr03DaCopia(staging, 30);
        CriaZdFr03(staging, 30);
        staging.ConfirmaGrupo();
        TamCodCliente = TamCodFornece = TamCodProduto = 0;
        InsereTipoComChave(destino, U("FAC"), U("C1FTD"), U("CL"), U("D+"), U("S-"), U("00000100"));
        InsereTipoComChave(destino, U("VFA"), U("FFCC"), U("FO"), U("NA"), U("E+"), U("00000041"));
        destino.Executa(QStringLiteral("update TabTipoMov set AfectaFor='C+' where Codigo='VFA'"));
        Insere(destino, QStringLiteral("Fornece"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
               {U("F1"), U("Fornecedor 1")});
        destino.ConfirmaGrupo();
    }

    static LinhaProduto LinhaDe(const DocumentoCliente &d, const char *produto = "P1")
    {
        LinhaProduto l;
        l.clie = d.codi;
        l.num1 = d.num1;
        l.num2 = d.num2;
        l.num3 = d.num3;
        l.tipo = d.tipo;
        l.codi = U(produto);
        l.data = d.data;
        return l;
    }
    static LinhaProduto LinhaDe(const DocumentoFornecedorOrigem &d, const char *produto = "P1")
    {
        LinhaProduto l;
        l.forn = d.codi;
        l.num1 = d.num1;
        l.num2 = QString();
        l.num3 = d.num2;
        l.tipo = d.tipo;
        l.codi = U(produto);
        l.data = d.data;
        return l;
    }
    int32_t Fornecedor(const DocumentoFornecedorOrigem &d) { return InsereDocumentoFornecedor(staging, U("ZDFR03"), d); }
    QString UltNumero(const char *tipo)
    {
        return Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='%1'").arg(U(tipo))).toString();
    }
};

// A document numbered beyond what the series' column holds is written with its
// whole number and named; the series stays where it was, and the run goes on.
TEST_F(ValoresDasSeccoes, NumeroMaiorQueASerieNaoParaAExecucao)
{
    DocumentoCliente longo;
    longo.num1 = U("123456789");
    InsereDocumentoCliente(staging, longo);
    InsereLinhaProduto(staging, LinhaDe(longo));
    DocumentoCliente seguinte;
    seguinte.num1 = U("101");
    seguinte.data = U("16/03/2005");
    InsereDocumentoCliente(staging, seguinte);
    InsereLinhaProduto(staging, LinhaDe(seguinte));

    janela.tabelas = {{U("Movimentos de Clientes/Produtos"), U("MovCliente"), true}};
    ExecutaConversao();

    ASSERT_FALSE(janela.mensagens.empty());
    EXPECT_EQ(janela.mensagens.back().texto, U("Fim da Conversão das Tabelas Seleccionadas."));
    EXPECT_EQ(Coluna(destino, U("select Numero from MovCliente where Tipo='FAC' order by NumRegisto")),
              (QStringList{U("123456789"), U("00000101")}));
    EXPECT_EQ(Coluna(destino, U("select Numero from MovProduto where Tipo='FAC' order by NumRegisto")),
              (QStringList{U("123456789"), U("00000101")}));
    EXPECT_EQ(UltNumero("FAC"), U("00000101"));
    // Its header and its lines step the series: the document is named once.
    EXPECT_EQ(LinhasRelatorio(),
              QStringList{U("Série não Avançada-> Tipo FAC Doc nº 123456789 Dt: 2005-03-15 (o número tem mais de 8 "
                            "caracteres)")});
}

// Documents numbered by their type's series, when the series has reached the
// end of its digits: no number is left for them, so each is left unconverted
// and named once with its staging row (a document with lines too); no two
// documents share a number, and the series stays where it was. So too with an
// UltNumero column wider than the series' numbers, where a longer number fits
// but would stop the series, which steps by comparing texts.
class SerieNoFim : public ValoresDasSeccoes, public ::testing::WithParamInterface<int> {};

TEST_P(SerieNoFim, NaoNumera)
{
    if (GetParam() != 8) {
        DefinicaoTabela t;
        for (const DefinicaoTabela &d : LeEsquema())
            if (d.nome.compare(QLatin1String("TabTipoMov"), Qt::CaseInsensitive) == 0)
                t = d;
        for (DefinicaoColuna &c : t.colunas)
            if (c.nome.compare(QLatin1String("UltNumero"), Qt::CaseInsensitive) == 0)
                c.tamanho = GetParam();
        destino.Executa(U("create temp table TiposAntes as select * from TabTipoMov"));
        destino.Executa(U("drop table TabTipoMov"));
        CriaTabela(destino, t);
        destino.Executa(U("insert into TabTipoMov select * from TiposAntes"));
        destino.ConfirmaGrupo();
    }
    destino.Executa(QStringLiteral("update TabTipoMov set UltNumero='99999999' where Codigo='VFA'"));
    destino.ConfirmaGrupo();
    DocumentoFornecedorOrigem a, b;
    a.num1 = U("7");
    b.num1 = U("8");
    const int32_t na = Fornecedor(a);
    InsereLinhaProduto(staging, LinhaDe(a));
    const int32_t nb = Fornecedor(b);

    Converte(U("MovFornece"));

    EXPECT_EQ(Conta(destino, U("MovFornece"), U("Tipo='VFA'")), 0);
    EXPECT_EQ(Conta(destino, U("MovProduto"), U("Numero='100000000'")), 0);
    EXPECT_EQ(UltNumero("VFA"), U("99999999"));
    EXPECT_EQ(Conta(staging, U("ZDFR03"), U("Convertido='N'")), 2);
    EXPECT_EQ(Conta(staging, U("ZDPR03"), U("Convertido='N'")), 1);
    const QString linha = U("Série Esgotada-> Tipo VFA Doc nº 100000000 Dt: 2005-03-15 (o número tem mais de 8 "
                            "caracteres): documento não convertido (ZdFr03, NumRegisto %1)");
    EXPECT_EQ(LinhasRelatorio(), (QStringList{linha.arg(na), linha.arg(nb)}));
}

INSTANTIATE_TEST_SUITE_P(LargurasUltNumero, SerieNoFim, ::testing::Values(8, 12));

// The source numbers its documents afresh each year: two documents of one
// party, kind and number, of 2012 and 2014, each get exactly their own lines.
TEST_F(ValoresDasSeccoes, CadaDocumentoComAsSuasLinhas)
{
    struct Caso {
        const char *nome, *chave, *tipo;
        std::function<void(const QString &data, const char *produto)> insere;
    };
    const Caso casos[] = {
        {"client", "MovCliente", "FAC",
         [&](const QString &data, const char *produto) {
             DocumentoCliente d;
             d.num1 = U("5");
             d.data = data;
             InsereDocumentoCliente(staging, d);
             InsereLinhaProduto(staging, LinhaDe(d, produto));
         }},
        {"supplier", "MovFornece", "VFA",
         [&](const QString &data, const char *produto) {
             DocumentoFornecedorOrigem d;
             d.num1 = U("5");
             d.data = data;
             Fornecedor(d);
             InsereLinhaProduto(staging, LinhaDe(d, produto));
         }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.insere(U("15/03/2012"), "P1");
        c.insere(U("15/03/2014"), "P2");
        Converte(U(c.chave));
        EXPECT_EQ(Coluna(destino, QStringLiteral("select Ano || '/' || Codigo from MovProduto where Tipo='%1' "
                                                 "order by NumRegisto")
                                      .arg(U(c.tipo))),
                  (QStringList{U("2012/P1"), U("2014/P2")}));
        EXPECT_EQ(Conta(staging, U("ZDPR03"), U("Convertido='N'")), 0);
    }
}

// Billing lines are dated apart from their header, and numbers start afresh
// each year: each line goes under the document of its party and key whose
// date is nearest its own (a tie to the earlier), a key of one document
// taking every line of it. A supplier's document has lines only when one is
// of its own date; lines it does not take wait for the leftover row.
TEST_F(ValoresDasSeccoes, CadaLinhaNoDocumentoMaisProximo)
{
    struct Linha {
        const char *data;
        const char *cliente, *fornecedor; // the date of its document; "" none
    };
    struct Caso {
        const char *nome;
        std::vector<const char *> documentos;
        std::vector<Linha> linhas;
    };
    const Caso casos[] = {
        {"delivered before its one invoice", {"20/06/2012"},
         {{"20/06/2012", "2012-06-20", "2012-06-20"}, {"17/06/2012", "2012-06-20", "2012-06-20"},
          {"11/06/2011", "2012-06-20", "2012-06-20"}}},
        {"none of its own date", {"20/06/2012"},
         {{"19/06/2012", "2012-06-20", ""}, {"11/06/2012", "2012-06-20", ""}}},
        {"one number in two years", {"12/03/2013", "12/03/2014"},
         {{"12/03/2013", "2013-03-12", "2013-03-12"}, {"12/03/2014", "2014-03-12", "2014-03-12"},
          {"10/03/2014", "2014-03-12", "2014-03-12"}}},
        {"January invoice of December's deliveries", {"15/03/2013", "03/01/2014"},
         {{"15/03/2013", "2013-03-15", "2013-03-15"}, {"03/01/2014", "2014-01-03", "2014-01-03"},
          {"28/12/2013", "2014-01-03", "2014-01-03"}, {"30/12/2013", "2014-01-03", "2014-01-03"}}},
        {"a tie to the earlier", {"04/01/2014", "25/12/2013"},
         {{"25/12/2013", "2013-12-25", "2013-12-25"}, {"30/12/2013", "2013-12-25", "2013-12-25"},
          {"04/01/2014", "2014-01-04", "2014-01-04"}}},
        {"a line without a date to the earliest", {"01/03/2013", "01/03/2014"},
         {{"01/03/2013", "2013-03-01", "2013-03-01"}, {"", "2013-03-01", "2013-03-01"},
          {"01/03/2014", "2014-03-01", "2014-03-01"}}},
        // Never converted, it would hold them unconverted on every run.
        {"a document without a date takes none", {"", "01/03/2013", "01/03/2014"},
         {{"", "2013-03-01", "2013-03-01"}, {"01/03/2013", "2013-03-01", "2013-03-01"},
          {"20/02/2014", "2014-03-01", "2014-03-01"}, {"01/03/2014", "2014-03-01", "2014-03-01"}}},
        {"its one dated document takes them all", {"", "05/05/2014"},
         {{"", "2014-05-05", "2014-05-05"}, {"05/05/2014", "2014-05-05", "2014-05-05"},
          {"01/01/2014", "2014-05-05", "2014-05-05"}}},
        // The client's second is a repeated document, never converted: the
        // line must not wait for it. No supplier's document is of its date.
        {"a tie among one day's documents to the first", {"01/03/2014", "01/03/2014"},
         {{"03/03/2014", "2014-03-01", ""}}},
    };
    for (bool fornecedor : {false, true}) {
        int numero = 20;
        QStringList esperadas;
        for (const Caso &c : casos) {
            const QString num1 = QString::number(++numero);
            for (const char *data : c.documentos) {
                DocumentoCliente dc;
                DocumentoFornecedorOrigem df;
                for (CabecalhoOrigem *d : {static_cast<CabecalhoOrigem *>(&dc), static_cast<CabecalhoOrigem *>(&df)}) {
                    d->num1 = num1;
                    d->data = U(data);
                }
                if (fornecedor)
                    Fornecedor(df);
                else
                    InsereDocumentoCliente(staging, dc);
            }
            DocumentoCliente dc;
            DocumentoFornecedorOrigem df;
            dc.num1 = df.num1 = num1;
            for (const Linha &l : c.linhas) {
                LinhaProduto p = fornecedor ? LinhaDe(df) : LinhaDe(dc);
                p.data = U(l.data);
                p.nome = num1 + QStringLiteral(" ") + U(l.data);
                InsereLinhaProduto(staging, p);
                const QString documento = U(fornecedor ? l.fornecedor : l.cliente);
                if (!documento.isEmpty())
                    esperadas << p.nome + QStringLiteral(" -> ") + documento;
            }
        }
        Converte(fornecedor ? U("MovFornece") : U("MovCliente"));
        QStringList postas = Coluna(destino, U("select Descricao || ' -> ' || Data from MovProduto where Tipo='%1'")
                                                 .arg(fornecedor ? U("VFA") : U("FAC")));
        postas.sort();
        esperadas.sort();
        // Each case's number names its lines.
        EXPECT_EQ(postas, esperadas) << (fornecedor ? "suppliers" : "clients");
        destino.Executa(U("delete from MovProduto"));
        destino.ConfirmaGrupo();
    }
}

// Of two parties' documents of one number, each takes its own party's lines,
// however near the other's date a line is.
TEST_F(ValoresDasSeccoes, LinhaNoDocumentoDaSuaParte)
{
    Insere(destino, QStringLiteral("Fornece"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
           {U("F2"), U("Fornecedor 2")});
    destino.ConfirmaGrupo();
    for (bool fornecedor : {false, true}) {
        SCOPED_TRACE(fornecedor ? "suppliers" : "clients");
        const char *partes[][2] = {{"1", "F1"}, {"2", "F2"}};
        // Of two years: one client's number may not repeat in a year.
        const char *datas[] = {"01/12/2013", "10/01/2014"};
        for (int i = 0; i < 2; ++i) {
            DocumentoCliente dc;
            DocumentoFornecedorOrigem df;
            for (CabecalhoOrigem *d : {static_cast<CabecalhoOrigem *>(&dc), static_cast<CabecalhoOrigem *>(&df)}) {
                d->num1 = U("41");
                d->data = U(datas[i]);
            }
            dc.codi = U(partes[i][0]);
            df.codi = U(partes[i][1]);
            if (fornecedor)
                Fornecedor(df);
            else
                InsereDocumentoCliente(staging, dc);
            LinhaProduto p = fornecedor ? LinhaDe(df, i == 0 ? "P1" : "P2") : LinhaDe(dc, i == 0 ? "P1" : "P2");
            InsereLinhaProduto(staging, p);
            // The first party's line dated nearer the second party's document.
            if (i == 0) {
                p.data = U("05/01/2014");
                InsereLinhaProduto(staging, p);
            }
        }
        Converte(fornecedor ? U("MovFornece") : U("MovCliente"));
        QStringList postas = Coluna(destino, U("select Codigo || ' ' || Terceiro || ' ' || Data from MovProduto "
                                               "where Tipo='%1' order by Codigo, Data")
                                                 .arg(fornecedor ? U("VFA") : U("FAC")));
        const QStringList esperadas =
            fornecedor ? QStringList{U("P1 F1 2013-12-01"), U("P1 F1 2013-12-01"), U("P2 F2 2014-01-10")}
                       : QStringList{U("P1 1 2013-12-01"), U("P1 1 2013-12-01"), U("P2 2 2014-01-10")};
        EXPECT_EQ(postas, esperadas);
        EXPECT_EQ(Conta(staging, U("ZDPR03"), U("Convertido='N'")), 0);
    }
}

// A row without a date (the staging copy keeps a row whose date it could not
// read so) is named with its staging row and left unconverted, in every
// section; a document without one takes no lines, which go to the dated
// document of their key.
TEST_F(ValoresDasSeccoes, LinhaSemDataNomeadaEPorConverter)
{
    struct Caso {
        const char *seccao, *tabela;
        std::function<int32_t()> insere; // the row that has no date
        const char *relatorio;           // the report line, up to its staging row
    };
    const Caso casos[] = {
        {"MovCliente", "ZDCL03",
         [&] {
             DocumentoCliente d;
             d.num1 = U("9");
             d.data = QString();
             const int32_t n = InsereDocumentoCliente(staging, d);
             InsereLinhaProduto(staging, LinhaDe(d, "P2"));
             DocumentoCliente datado;
             datado.num1 = U("9");
             InsereDocumentoCliente(staging, datado);
             InsereLinhaProduto(staging, LinhaDe(datado, "P1"));
             return n;
         },
         "Documento sem Data-> 1 nº 00000009 (ZdCl03, NumRegisto "},
        {"MovProduto", "ZDPR03",
         [&] {
             LinhaProduto l;
             l.num1 = U("3");
             l.num2 = U("TF");
             l.data = QString();
             l.desc = U("Transferência");
             return InsereLinhaProduto(staging, l);
         },
         "Movimento de Produtos sem Data-> Transferência nº 3 (ZdPr03, NumRegisto "},
        {"MovProduto_Inconsistencia", "ZDPR03",
         [&] {
             LinhaProduto l;
             l.clie = U("1");
             l.num1 = U("4");
             l.data = QString();
             l.desc = U("Sobra");
             return InsereLinhaProduto(staging, l);
         },
         "Movimento de Produtos sem Data-> Sobra nº 4 (ZdPr03, NumRegisto "},
        {"MovProduto_Guias", "ZDPR10",
         [&] {
             Guia g;
             g.data = QString();
             const int32_t n = InsereGuia(g);
             InsereLinhaGuia(g, "P1", "1");
             return n;
         },
         "Documento sem Data-> 7 nº 00000077 (ZdPr10, NumRegisto "},
        {"MovCliente_Atribui", "ZDCL04",
         [&] {
             LinhaAtribuicao l;
             l.data = QString();
             return InsereAtribuicao(staging, U("ZDCL04"), l);
         },
         "Atribuição sem Data-> Factura nº 123 / Recibo nº 45 (ZdCl04, NumRegisto "},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.seccao);
        janela.relatorio.clear();
        const int32_t n = c.insere();
        Converte(U(c.seccao));
        EXPECT_EQ(Convertido(U(c.tabela), n), U("N"));
        const QString linha = U(c.relatorio) + QString::number(n) + QLatin1Char(')');
        EXPECT_TRUE(LinhasRelatorio().contains(linha)) << linha.toStdString() << "\n in:\n"
                                                       << janela.relatorio.toStdString();
    }
    // The dated invoice 9 took its own line and the undated one's.
    EXPECT_EQ(Coluna(destino, U("select Codigo from MovProduto where Tipo='FAC' order by Codigo")),
              (QStringList{U("P1"), U("P2")}));
    EXPECT_EQ(Conta(staging, U("ZDPR03"), U("Codi='P2' and Convertido='N'")), 0);
    EXPECT_EQ(Conta(destino, U("MovProduto"), U("Data=''")), 0);
}

// A code longer than the column it goes into is named with its staging row
// and its row left unconverted; the zero-fill setting is not widened.
TEST_F(ValoresDasSeccoes, CodigoMaiorQueAColunaNomeadoSemAlargar)
{
    const QString longo = U("123456789012345678901");
    const QString produto(25, QLatin1Char('P'));
    struct Caso {
        const char *seccao, *tabela;
        std::function<int32_t()> insere;
        QString codigo;
        const char *coluna, *linhaStaging;
    };
    const Caso casos[] = {
        {"MovCliente", "ZDCL03",
         [&] {
             DocumentoCliente d;
             d.codi = longo;
             return InsereDocumentoCliente(staging, d);
         },
         longo, "MovCliente.Codigo", "ZdCl03"},
        {"MovFornece", "ZDFR03",
         [&] {
             DocumentoFornecedorOrigem d;
             d.codi = longo;
             return Fornecedor(d);
         },
         longo, "MovFornece.Codigo", "ZdFr03"},
        {"MovCliente", "ZDPR03",
         [&] {
             DocumentoCliente d;
             d.num1 = U("12");
             InsereDocumentoCliente(staging, d);
             InsereLinhaProduto(staging, LinhaDe(d, "P1"));
             LinhaProduto l = LinhaDe(d);
             l.codi = produto;
             return InsereLinhaProduto(staging, l);
         },
         produto, "MovProduto.Codigo", "ZdPr03"},
        {"MovCliente_Atribui", "ZDCL04",
         [&] {
             LinhaAtribuicao l;
             l.codi = longo;
             return InsereAtribuicao(staging, U("ZDCL04"), l);
         },
         longo, "Atribui.Terceiro", "ZdCl04"},
        {"MovProduto_Inconsistencia", "ZDPR03",
         [&] {
             LinhaProduto l;
             l.clie = longo;
             l.num1 = U("13");
             return InsereLinhaProduto(staging, l);
         },
         longo, "MovProduto.Terceiro", "ZdPr03"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.coluna);
        janela.relatorio.clear();
        TamCodCliente = TamCodFornece = 10;
        const int32_t n = c.insere();
        Converte(U(c.seccao));
        EXPECT_EQ(Convertido(U(c.tabela), n), U("N"));
        EXPECT_EQ(TamCodCliente, 10);
        EXPECT_EQ(TamCodFornece, 10);
        EXPECT_EQ(TamCodProduto, 0);
        const QString linha = QStringLiteral("Código com mais de 20 caracteres (%1)-> %2 (%3, NumRegisto %4)")
                                  .arg(U(c.coluna), c.codigo, U(c.linhaStaging))
                                  .arg(n);
        EXPECT_TRUE(LinhasRelatorio().contains(linha)) << linha.toStdString() << "\n in:\n"
                                                       << janela.relatorio.toStdString();
    }
    // The invoice one of whose lines could not be posted has its other line.
    EXPECT_EQ(Coluna(destino, U("select Codigo from MovProduto where Tipo='FAC'")), QStringList{U("P1")});
}

} // namespace
