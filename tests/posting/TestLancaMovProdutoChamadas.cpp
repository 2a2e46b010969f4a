// How the callers call the posting of product lines: which lines a call
// takes, what it hands back, the number series, guide mode, single lines, and
// a call inside a conversion's section and unit.

#include "FixtureLancaMovProduto.h"

#include "common/Relatorio.h"
#include "common/TextoEstado.h"
#include "db/ErroBD.h"
#include "exactlyonce/EliminaConvertidos.h"
#include "exactlyonce/RegistosConvertidos.h"

namespace {

QString U(const char *texto) { return QString::fromUtf8(texto); }

struct CasoFiltro {
    const char *nome;
    const char *cliFor, *codigoOrigem, *num1, *num2, *num3, *tipoOrigem;
    int32_t numRegisto;
    bool soUmaLinha;
    const char *convertidos; // the staging lines afterwards
};

// The lines a call posts: its party's (or any party's) unconverted lines of
// the document keys it is given, or the one line it names.
TEST_F(LancaMovProdutoTeste, LinhasDaChamada)
{
    struct Fonte {
        const char *clie, *forn, *num1, *num2, *num3, *tipo, *convertido;
    };
    const Fonte fontes[] = {
        {"C1", "", "1", "FT", "01", "C", "N"}, {"C1", "", "1", "FT", "02", "D", "N"}, {"C2", "", "1", "FT", "01", "C", "N"},
        {"", "F1", "1", "FR", "01", "C", "N"}, {"C1", "", "2", "FT", "01", "C", "N"}, {"C1", "", "1", "FT", "01", "C", "S"},
    };
    for (const Fonte &f : fontes) {
        LinhaZdPr03 l;
        l.clie = QString::fromLatin1(f.clie);
        l.forn = QString::fromLatin1(f.forn);
        l.num1 = QString::fromLatin1(f.num1);
        l.num2 = QString::fromLatin1(f.num2);
        l.num3 = QString::fromLatin1(f.num3);
        l.tipo = QString::fromLatin1(f.tipo);
        l.convertido = QString::fromLatin1(f.convertido);
        InsereLinhaZdPr03(staging, l);
    }
    const CasoFiltro casos[] = {
        {"documento do cliente", "C", "C1", "1", "", "", "", 0, false, "SSNNNS"},
        {"com as chaves do documento", "C", "C1", "1", "FT", "01", "", 0, false, "SNNNNS"},
        {"codigo noutra caixa", "C", "c1", "1", " ", " ", "", 0, false, "SSNNNS"},
        {"documento do fornecedor", "F", "F1", "1", "", "", "", 0, false, "NNNSNS"},
        {"qualquer terceiro", "", "", "1", "", "", "", 0, false, "SSSSNS"},
        {"qualquer terceiro, por tipo", "", "", "1", "", "", "D", 0, false, "NSNNNS"},
        {"qualquer terceiro, por Num2", "", "", "1", "FR", "", "", 0, false, "NNNSNS"},
        {"uma linha", "C", "C1", "1", "", "", "", 2, true, "NSNNNS"},
        {"so a primeira", "C", "C1", "1", "", "", "", 0, true, "SNNNNS"},
        {"nenhuma", "C", "C1", "9", "", "", "", 0, false, "NNNNNS"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        staging.Executa(QStringLiteral("update ZDPR03 set Convertido='N' where NumRegisto<6"));
        destino.Executa(QStringLiteral("delete from MovProduto"));
        ArgumentosMovProduto a;
        a.cliFor = QString::fromLatin1(c.cliFor);
        a.codigoOrigem = QString::fromLatin1(c.codigoOrigem);
        a.num1 = QString::fromLatin1(c.num1);
        a.num2 = QString::fromLatin1(c.num2);
        a.num3 = QString::fromLatin1(c.num3);
        a.tipoOrigem = QString::fromLatin1(c.tipoOrigem);
        a.numRegisto = c.numRegisto;
        a.soUmaLinha = c.soUmaLinha;
        a.dataDaLinha = c.soUmaLinha;
        Lanca(a);
        const QString convertidos = Convertidos();
        EXPECT_EQ(convertidos, QString::fromLatin1(c.convertidos));
        EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), convertidos.count(QLatin1Char('S')) - 1);
    }
}

// No line to post: nothing written, nothing handed back.
TEST_F(LancaMovProdutoTeste, SemLinhasNadaMuda)
{
    LinhaZdPr03 l = Linha();
    l.convertido = QStringLiteral("S");
    InsereLinhaZdPr03(staging, l);
    MostraEstado(QStringLiteral("Documento"));
    ArgumentosMovProduto a;
    a.terceiro.clear();
    Lanca(a);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 0);
    EXPECT_EQ(a.numero, QStringLiteral("123"));
    EXPECT_EQ(a.terceiro, QStringLiteral(""));
    EXPECT_EQ(Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='C05'")).toString(),
              QStringLiteral("00000100"));
    EXPECT_EQ(janela.estado, QStringLiteral("\r\nDocumento"));
}

struct CasoNumero {
    const char *entrada, *saida;
};

TEST_F(LancaMovProdutoTeste, NumeroPreenchidoParaOChamador)
{
    const CasoNumero casos[] = {
        {"123", "00000123"}, {" 12", "00000012"}, {"12345678", "12345678"}, {"123456789", "123456789"}, {"", "00000000"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.entrada);
        InsereLinhaZdPr03(staging, Linha());
        ArgumentosMovProduto a;
        a.numero = QString::fromLatin1(c.entrada);
        a.tipo = QStringLiteral("X99"); // no series: its UltNumero holds 8 characters
        Lanca(a);
        EXPECT_EQ(a.numero, QString::fromLatin1(c.saida));
        EXPECT_EQ(Valor(destino, QStringLiteral("select Numero from MovProduto order by NumRegisto desc")).toString(),
                  QString::fromLatin1(c.saida));
    }
}

struct CasoTerceiro {
    const char *nome;
    const char *cliFor, *terceiro, *clie, *forn;
    int tamCodCliente, tamCodFornece;
    const char *forneceExterno; // of the product; nullptr for Null
    const char *esperado;
};

// An empty party takes the first line's client or supplier (filled to its
// width), for every row of the call and for the caller.
TEST_F(LancaMovProdutoTeste, TerceiroDaPrimeiraLinha)
{
    const CasoTerceiro casos[] = {
        {"cliente preenchido", "C", "", "42", "", 10, 0, nullptr, "0000000042"},
        {"cliente dado", "C", "X9", "42", "", 10, 0, nullptr, "X9"},
        {"cliente com apostrofo", "C", " ", "O'Neil", "", 0, 0, nullptr, "O´Neil"},
        {"fornecedor preenchido", "F", "", "", "77", 0, 10, nullptr, "0000000077"},
        {"fornecedor do produto", "F", "", "", "", 0, 0, "F9", "F9"},
        {"sem fornecedor", "F", "", "", "", 0, 0, nullptr, ""},
        {"sem terceiro", "", "", "42", "77", 10, 10, "F9", ""},
    };
    int documento = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        destino.Executa(QStringLiteral("update Produtos set ForneceExterno=? where Codigo='P1'"),
                        {c.forneceExterno ? QVariant(QString::fromLatin1(c.forneceExterno)) : QVariant()});
        TamCodCliente = static_cast<int16_t>(c.tamCodCliente);
        TamCodFornece = static_cast<int16_t>(c.tamCodFornece);
        LinhaZdPr03 l;
        l.num1 = QString::number(++documento);
        l.clie = U(c.clie);
        l.forn = U(c.forn);
        InsereLinhaZdPr03(staging, l);
        InsereLinhaZdPr03(staging, l);
        ArgumentosMovProduto a;
        a.num1 = a.numero = l.num1;
        a.cliFor = QString::fromLatin1(c.cliFor);
        a.terceiro = U(c.terceiro);
        a.codigoOrigem = a.cliFor == QLatin1String("F") ? l.forn : l.clie;
        Lanca(a);
        EXPECT_EQ(a.terceiro, U(c.esperado).isEmpty() ? U(c.terceiro) : U(c.esperado));
        const auto linhas = LinhasDoNumero(l.num1);
        ASSERT_EQ(linhas.size(), 2u);
        for (const QVariantMap &r : linhas) {
            EXPECT_EQ(r["Terceiro"].toString(), a.terceiro);
            EXPECT_EQ(r["CliFor"].toString(), a.cliFor);
        }
    }
}

struct CasoSerie {
    const char *ultNumero, *numero, *esperado;
};

// The type's series only moves forward, comparing the numbers as text.
TEST_F(LancaMovProdutoTeste, SerieSoAvanca)
{
    const CasoSerie casos[] = {{"00000150", "00000120", "00000150"},
                               {"00000150", "00000200", "00000200"},
                               {"00000010", "9", "00000010"},
                               {"00000150", "150", "00000150"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.numero);
        destino.Executa(QStringLiteral("update TabTipoMov set UltNumero=? where Codigo='C05'"), {QString::fromLatin1(c.ultNumero)});
        InsereLinhaZdPr03(staging, Linha());
        InsereLinhaZdPr03(staging, Linha());
        ArgumentosMovProduto a;
        a.numero = QString::fromLatin1(c.numero);
        Lanca(a);
        EXPECT_EQ(Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='C05'")).toString(),
                  QString::fromLatin1(c.esperado));
    }
}

// Delivery notes: no companion row, the base quantity, and a copy of each
// row in HistoricoGuias.
TEST_F(LancaMovProdutoTeste, ModoGuia)
{
    LinhaZdPr03 l = Linha();
    l.quan = 3;
    l.pUni = 2;
    InsereLinhaZdPr03(staging, l);
    l.quan = Dinheiro("1.5");
    l.codi = QStringLiteral("S/Codigo");
    InsereLinhaZdPr03(staging, l);
    ArgumentosMovProduto a;
    a.tipo = QStringLiteral("GR+");
    a.aplic = QStringLiteral("FC");
    a.afectaStk = QStringLiteral("S+");
    a.modoGuia = true;
    Lanca(a);

    const auto linhas = Linhas();
    const auto copias = Linhas(QStringLiteral("HistoricoGuias"));
    ASSERT_EQ(linhas.size(), 2u);
    ASSERT_EQ(copias.size(), 2u);
    EXPECT_EQ(M(linhas[0]["QtyBase"]), Montante(3));
    EXPECT_EQ(M(linhas[1]["QtyBase"]), Dinheiro("1.5"));
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        EXPECT_EQ(linhas[i]["Tipo"].toString(), QStringLiteral("GR+"));
        for (auto it = linhas[i].cbegin(); it != linhas[i].cend(); ++it) {
            if (it.key() != QLatin1String("NumRegisto")) {
                EXPECT_EQ(copias[i][it.key()], it.value()) << it.key().toStdString();
            }
        }
    }
    EXPECT_EQ(Convertidos(), QStringLiteral("SS"));
}

// A leftover line: only the line named, dated by its own date.
TEST_F(LancaMovProdutoTeste, UmaLinhaDatadaPelaPropria)
{
    LinhaZdPr03 l = Linha();
    InsereLinhaZdPr03(staging, l);
    l.data = QStringLiteral("28/02/2013");
    const int32_t n = InsereLinhaZdPr03(staging, l);
    l.data.clear();
    const int32_t semData = InsereLinhaZdPr03(staging, l);
    ArgumentosMovProduto a;
    a.tipo = QStringLiteral("AS+");
    a.afectaStk = QStringLiteral("S+");
    a.dataDaLinha = a.soUmaLinha = true;
    a.numRegisto = n;
    a.dataOrigem = QStringLiteral("28/02/2013"); // the line's own, as the leftover pass gives it
    Lanca(a);
    auto linhas = Linhas();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0]["Data"].toString(), QStringLiteral("2013-02-28"));
    EXPECT_EQ(linhas[0]["Ano"].toString(), QStringLiteral("2013"));
    EXPECT_EQ(Convertidos(), QStringLiteral("NSN"));

    // A line without a date takes the date handed over.
    a.numRegisto = semData;
    a.dataOrigem = l.data;
    Lanca(a);
    linhas = Linhas();
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[1]["Data"].toString(), QStringLiteral("2014-03-20"));
    EXPECT_EQ(linhas[1]["Ano"].toString(), QStringLiteral("2014"));
}

// The status caption lists each posted code below the document's status.
TEST_F(LancaMovProdutoTeste, EstadoListaOsCodigos)
{
    InsereLinhaZdPr03(staging, Linha());
    LinhaZdPr03 l = Linha();
    l.codi = QStringLiteral("PX");
    InsereLinhaZdPr03(staging, l);
    MostraEstado(QStringLiteral("Documento"));
    ArgumentosMovProduto a;
    Lanca(a);
    EXPECT_EQ(janela.estado, QStringLiteral("\r\nDocumento\r\nP1\r\nS/Codigo"));
}

// A document of many lines: each code says which line of how many it is,
// so that the caption changes at every line while the window keeps only the
// last few codes; a document of a few hundred lines or less says codes alone.
// Nothing keeps a copy of the caption per line.
TEST_F(LancaMovProdutoTeste, DocumentoGrandeContaAsLinhasNaLegenda)
{
    struct Caso {
        int linhas;
        bool contagem;
    };
    const Caso casos[] = {{200, false}, {201, true}, {700, true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.linhas);
        staging.Executa(QStringLiteral("delete from ZDPR03"));
        for (int i = 0; i < c.linhas; ++i)
            InsereLinhaZdPr03(staging, Linha());
        janela.estados.clear();
        janela.acrescentosEstado = 0;
        MostraEstado(QStringLiteral("Documento"));
        int mudancas = 0;
        QString anterior = janela.estado;
        janela.aoProcessarEventos = [&] {
            if (janela.estado != anterior)
                ++mudancas;
            anterior = janela.estado;
        };
        ArgumentosMovProduto a;
        Lanca(a);
        janela.aoProcessarEventos = nullptr;
        QString esperado = QStringLiteral("\r\nDocumento");
        for (int i = c.linhas - TextoEstado::Acrescentos + 1; i <= c.linhas; ++i)
            esperado += QStringLiteral("\r\nP1")
                        + (c.contagem ? QStringLiteral(" - Linha %1 de %2").arg(i).arg(c.linhas) : QString());
        EXPECT_EQ(janela.estado, esperado);
        EXPECT_EQ(mudancas, c.contagem ? c.linhas : TextoEstado::Acrescentos);
        EXPECT_EQ(janela.acrescentosEstado, c.linhas);
        EXPECT_EQ(janela.estados, (QStringList{QString(), QStringLiteral("\r\nDocumento")}));
    }
}

// A rate no VAT table holds: the user's answer chooses the code only, once
// per line.
TEST_F(LancaMovProdutoTeste, TaxaDeIvaInexistente)
{
    LinhaZdPr03 l = Linha();
    l.iva = 19;
    l.quan = 1;
    l.pUni = 100;
    InsereLinhaZdPr03(staging, l);
    InsereLinhaZdPr03(staging, l);
    janela.textosPedidos = {QStringLiteral("23"), QString()};
    ArgumentosMovProduto a;
    a.aplic = QStringLiteral("FC");
    Lanca(a);
    const auto linhas = Linhas();
    ASSERT_EQ(linhas.size(), 4u);
    EXPECT_EQ(janela.textosPropostos, (QStringList{QStringLiteral("19"), QStringLiteral("19")}));
    const char *codigos[] = {"01", "01", "", ""};
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        EXPECT_EQ(linhas[i]["IvaTabela"].toString(), QString::fromLatin1(codigos[i])) << i;
        EXPECT_EQ(M(linhas[i]["IvaTaxa"]), Montante(19));
        EXPECT_EQ(M(linhas[i]["ValorIva"]), Montante(19));
    }
}

// Inside a conversion's section every row the call writes is recorded under
// its line, so that the delete option removes exactly these rows and sets
// the lines back.
TEST_F(LancaMovProdutoTeste, RegistadoNaSeccao)
{
    LinhaZdPr03 l = Linha();
    InsereLinhaZdPr03(staging, l);
    InsereLinhaZdPr03(staging, l);
    l.num1 = QStringLiteral("2");
    InsereLinhaZdPr03(staging, l);
    destino.Executa(QStringLiteral("insert into MovProduto (Tipo) values ('OUT')")); // another conversion's row
    {
        SeccaoConversao seccao(destino, staging, QStringLiteral("MOVCLIENTE"));
        {
            UnidadeConversao unidade(destino, &staging);
            ArgumentosMovProduto a;
            a.aplic = QStringLiteral("FC");
            Lanca(a);
            unidade.Confirma();
        }
        UnidadeConversao unidade(destino, &staging);
        ArgumentosMovProduto g;
        g.num1 = QStringLiteral("2");
        g.tipo = QStringLiteral("GR+");
        g.modoGuia = true;
        Lanca(g);
        unidade.Confirma();
    }
    ASSERT_EQ(Conta(destino, QStringLiteral("MovProduto")), 6);
    ASSERT_EQ(Conta(destino, QStringLiteral("HistoricoGuias")), 1);
    ASSERT_EQ(Convertidos(), QStringLiteral("SSS"));
    EXPECT_EQ(Conta(destino, QStringLiteral("RegistosConvertidos"),
                    QStringLiteral("TabelaOrigem='ZDPR03' and TabelaDestino='MovProduto'")),
              5);

    EliminaConvertidos(destino, staging, QStringLiteral("MOVCLIENTE"));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 1);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='OUT'")), 1);
    EXPECT_EQ(Conta(destino, QStringLiteral("HistoricoGuias")), 0);
    EXPECT_EQ(Convertidos(), QStringLiteral("NNN"));
}

// An error names its line; inside a unit nothing of the document stays.
TEST_F(LancaMovProdutoTeste, ErroNomeiaALinhaEDesfazAUnidade)
{
    // Of one document: a line dated by the document, then a works line, which
    // is dated by its own date, that is none.
    LinhaZdPr03 l = Linha();
    l.pUni = 5;
    l.data = QStringLiteral("31/02/2014");
    InsereLinhaZdPr03(staging, l);
    l.num3 = QStringLiteral("9006");
    const int32_t ma = InsereLinhaZdPr03(staging, l);
    const auto lanca = [&] {
        ArgumentosMovProduto a;
        a.dataOrigem = l.data;
        a.afectaStk = QStringLiteral("E+");
        Lanca(a);
    };
    try {
        UnidadeConversao unidade(destino, &staging);
        lanca();
        unidade.Confirma();
        FAIL() << "no error";
    } catch (const ErroBD &e) {
        EXPECT_EQ(e.Numero(), 13);
        EXPECT_TRUE(e.Descricao().contains(QStringLiteral("31/02/2014")));
        EXPECT_TRUE(e.Descricao().endsWith(QStringLiteral("(ZdPr03, NumRegisto ") + QString::number(ma) + QLatin1Char(')')))
            << e.Descricao().toStdString();
    }
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 0);
    EXPECT_TRUE(Produto(QStringLiteral("P1"))["UltPrecoCompra"].isNull());
    EXPECT_EQ(Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='C05'")).toString(),
              QStringLiteral("00000100"));
    EXPECT_EQ(Convertidos(), QStringLiteral("NN"));

    // Outside a unit what came before the failing line stays.
    EXPECT_THROW(lanca(), ErroBD);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 1);
    EXPECT_EQ(Convertidos(), QStringLiteral("SN"));
}

} // namespace
