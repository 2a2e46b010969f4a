// A product's last prices are those of its latest-dated stock entry, the
// opening stock dated the first day of the calculation year: the same
// whichever of the supplier history (row 16) and the opening stock (row 29)
// runs first; of one day, the entry of the row that comes later in the table
// list; after a delete or a new copy, the latest entry left. A stock exit
// copies those its own row and the rows before it left.
#include "ConversaoMovimentosTeste.h"

#include "balances/ConverteSaldosIniciais.h"
#include "common/Montante.h"
#include "db/Esquema.h"
#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "posting/PrecosProduto.h"
#include "support/StagingMovimentos.h"

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

QString U(const char *t) { return QString::fromUtf8(t); }

class PrecosDaUltimaEntrada : public ConversaoMovimentosTeste {
protected:
    void SetUp() override
    {
        ConversaoMovimentosTeste::SetUp();
        CriaZdFr03(staging);
        CriaTabelaStaging(U("ZDPR01\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(30)\n  CMed money\n"));
        QString saldos = U("ZDPR02\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(30)\n  Ano money\n"
                           "  Depa varchar(3)\n");
        for (const char *lado : {"DEBI", "CRED"})
            for (int i = 0; i <= 12; ++i)
                saldos += QStringLiteral("  %1%2 money\n").arg(QLatin1String(lado)).arg(i);
        CriaTabelaStaging(saldos);
        InsereTipoComChave(destino, U("VFA"), U("FFCC"), U("FO"), U("NA"), U("E+"));
        InsereTipoComChave(destino, U("SPR"), U(""), U("ST"), U("NA"), U("E+"));
        destino.Executa(U("update TabTipoMov set AfectaFor='C+' where Codigo='VFA'"));
        destino.Executa(U("update ParamGeral set AnoCalculo='2016', TipoSIPro='SPR', CasaDecPreco=2"));
        Insere(destino, U("Fornece"), {U("Codigo"), U("Descricao")}, {U("F1"), U("Fornecedor 1")});
        destino.ConfirmaGrupo();
    }

    // The supplier's invoice of the product at the price, on the date.
    void Compra(const char *num1, const char *data, const char *preco)
    {
        DocumentoFornecedorOrigem d;
        d.num1 = U(num1);
        d.data = U(data);
        InsereDocumentoFornecedor(staging, U("ZDFR03"), d);
        LinhaProduto l;
        l.forn = d.codi;
        l.num1 = d.num1;
        l.num2 = QString();
        l.num3 = d.num2;
        l.tipo = d.tipo;
        l.data = d.data;
        l.puni = U(preco);
        InsereLinhaProduto(staging, l);
    }

    // The opening stock of P1: 10 units at the average cost.
    void Existencia(const char *custo)
    {
        Insere(staging, U("ZDPR01"), {U("CONVERTIDO"), U("Codi"), U("CMed")}, {U("N"), U("P1"), U(custo)});
        QStringList colunas{U("CONVERTIDO"), U("Codi"), U("Ano"), U("Depa")};
        QVariantList valores{U("N"), U("P1"), 2015, U("001")};
        for (const char *lado : {"DEBI", "CRED"})
            for (int i = 0; i <= 12; ++i) {
                colunas << QStringLiteral("%1%2").arg(QLatin1String(lado)).arg(i);
                valores << (QLatin1String(lado) == QLatin1String("DEBI") && i == 0 ? 10 : 0);
            }
        Insere(staging, U("ZDPR02"), colunas, valores);
    }

    void Abertura(int16_t eliminar = 0)
    {
        QString tabela = U("ZdPr02");
        ConverteSaldosIniciais(tabela, eliminar);
    }

    QString Precos()
    {
        return Coluna(destino, U("select UltPrecoCompra || ' ' || UltPrecoCusto || ' ' || PrecoMedioCusto from "
                                 "Produtos where Codigo='P1'"))
            .value(0);
    }
};

struct CasoPrecos {
    const char *nome;
    std::vector<std::pair<const char *, const char *>> compras; // date and price
    const char *precos;                                         // as list order leaves them
};

std::ostream &operator<<(std::ostream &os, const CasoPrecos &c) { return os << c.nome; }

class PrecosDaUltimaEntradaCasos : public PrecosDaUltimaEntrada,
                                   public ::testing::WithParamInterface<std::tuple<CasoPrecos, bool>> {};

TEST_P(PrecosDaUltimaEntradaCasos, OsDaOrdemDaLista)
{
    const auto &[c, aberturaPrimeiro] = GetParam();
    int numero = 0;
    for (const auto &[data, preco] : c.compras)
        Compra(QByteArray::number(++numero).constData(), data, preco);
    Existencia("5");
    if (aberturaPrimeiro) {
        Abertura();
        Converte(U("MovFornece"));
    } else {
        Converte(U("MovFornece"));
        Abertura();
    }
    EXPECT_EQ(Precos(), U(c.precos));
    EXPECT_EQ(Conta(staging, U("ZDPR03"), U("Convertido='N'")), 0);

    // Each run again with the delete option, the other first: the same.
    Converte(U("MovFornece"), 1);
    Abertura(1);
    EXPECT_EQ(Precos(), U(c.precos));
}

const CasoPrecos Casos[] = {
    {"compras antes do ano de cálculo", {{"15/03/2013", "7"}, {"20/12/2015", "8"}}, "5.0 5.0 5.0"},
    {"compra no ano de cálculo", {{"15/03/2013", "7"}, {"10/02/2016", "9"}}, "9.0 9.0 9.0"},
    {"compra no primeiro dia do ano", {{"01/01/2016", "9"}}, "5.0 5.0 5.0"},
};

INSTANTIATE_TEST_SUITE_P(Casos, PrecosDaUltimaEntradaCasos, ::testing::Combine(::testing::ValuesIn(Casos), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<PrecosDaUltimaEntradaCasos::ParamType> &i) {
                             return std::to_string(i.index);
                         });

// The 2016 purchase converted, then the 2013 one by a later run (its document
// came into the files afterwards): the product keeps the 2016 prices.
TEST_F(PrecosDaUltimaEntrada, CompraAnteriorConvertidaDepois)
{
    Compra("1", "10/02/2016", "9");
    Converte(U("MovFornece"));
    ASSERT_EQ(Precos(), U("9.0 9.0 9.0"));
    Compra("2", "15/03/2013", "7");
    Converte(U("MovFornece"));
    EXPECT_EQ(Conta(staging, U("ZDPR03"), U("Convertido='N'")), 0);
    EXPECT_EQ(Precos(), U("9.0 9.0 9.0"));
}

} // namespace

namespace {

// Rows 15 and 16 (a client's credit note, a stock entry, and a supplier's
// invoice), and the opening stock, with the delete option and after a new copy.
class PrecosDepoisDeEliminar : public PrecosDaUltimaEntrada {
protected:
    void SetUp() override
    {
        PrecosDaUltimaEntrada::SetUp();
        InsereTipoComChave(destino, U("NCC"), U("C1NCC"), U("CL"), U("C+"), U("E+"));
        // The master's prices, before any entry.
        destino.Executa(U("update Produtos set UltPrecoCompra=3, UltPrecoCusto=3, PrecoMedioCusto=3 where Codigo='P1'"));
        destino.ConfirmaGrupo();
    }

    // A supplier's line of P1 at 9 without its document, which row 25 posts: its staging row.
    int32_t LinhaSobrante()
    {
        InsereTipoComChave(destino, U("AE+"), U(""), U("ST"), U("NA"), U("E+"));
        LinhaProduto l;
        l.forn = U("F1");
        l.num1 = U("99");
        l.data = U("10/02/2016");
        l.puni = U("9");
        return InsereLinhaProduto(staging, l);
    }

    // A client's credit note of P1 at the price, on the date.
    void NotaCredito(const char *data, const char *preco) { DocumentoDoCliente("70", "NC", "C", data, preco); }

    // A client's document of P1 at the price, on the date.
    void DocumentoDoCliente(const char *num1, const char *num2, const char *tipo, const char *data, const char *preco)
    {
        DocumentoCliente d;
        d.num1 = U(num1);
        d.num2 = U(num2);
        d.tipo = U(tipo);
        d.data = U(data);
        InsereDocumentoCliente(staging, d);
        LinhaProduto l;
        l.clie = d.codi;
        l.num1 = d.num1;
        l.num2 = d.num2;
        l.num3 = d.num3;
        l.tipo = d.tipo;
        l.data = d.data;
        l.puni = U(preco);
        InsereLinhaProduto(staging, l);
    }

    // The staging files made again: the supplier's documents and the lines.
    void NovaCopia()
    {
        for (const char *t : {"ZDFR03", "ZDPR03"})
            staging.Executa(QStringLiteral("drop table ") + U(t));
        staging.ConfirmaGrupo();
        CriaZdFr03(staging);
        CriaZdPr03DaCopia(staging);
        RegistaNovaCopia(staging);
        MarcaCopiaCompleta(staging);
    }
};

// A client's credit note at 12 and a supplier's invoice at 10 on one day: the
// invoice's row comes later in the table list and sets the prices, whichever
// row runs last, and whichever runs again with the delete option.
TEST_F(PrecosDepoisDeEliminar, NoMesmoDiaPelaOrdemDaLista)
{
    NotaCredito("10/02/2016", "12");
    Compra("5", "10/02/2016", "10");
    const std::vector<std::pair<const char *, int16_t>> passos = {
        {"MovFornece", 0}, {"MovCliente", 0}, {"MovCliente", 1}, {"MovFornece", 1}, {"MovCliente", 1}};
    for (const auto &[chave, eliminar] : passos) {
        SCOPED_TRACE(std::string(chave) + (eliminar ? " with the delete option" : ""));
        Converte(U(chave), eliminar);
        EXPECT_EQ(Precos(), U("10.0 10.0 10.0"));
    }
}

// A client's credit note of P1 at 12, then the client's invoice of P1: the
// invoice's stock exit copies the prices the credit note, an entry of its own
// row, left, not the master's.
TEST_F(PrecosDepoisDeEliminar, SaidaCopiaAsEntradasDaPropriaLinha)
{
    InsereTipoComChave(destino, U("FAC"), U("C1FTD"), U("CL"), U("D+"), U("S-"));
    NotaCredito("01/02/2016", "12");
    DocumentoDoCliente("71", "FT", "D", "10/02/2016", "20");
    Converte(U("MovCliente"));
    const QStringList saidas =
        Coluna(destino, U("select UPCompra || ' ' || UPCusto || ' ' || PMCusto from MovProduto where Tipo='FAC'"));
    ASSERT_FALSE(saidas.isEmpty());
    for (const QString &p : saidas)
        EXPECT_EQ(p, U("12.0 12.0 12.0"));
}

// A client's credit note of P1 at 12, then the client's invoice of P1; a row
// later in the list then posts a later entry of P1, whose prices the product
// takes; row 15 runs again with the delete option. The invoice's exit copies
// the prices its own row's credit note left, as in a run of the list in its
// order, not those the product holds.
struct CasoPosterior {
    const char *nome;
    bool abertura; // the opening stock (row 29), else a supplier's line posted by row 25
    const char *precos;
};

std::ostream &operator<<(std::ostream &os, const CasoPosterior &c) { return os << c.nome; }

class SaidaAntesDeUmaLinhaPosterior : public PrecosDepoisDeEliminar,
                                      public ::testing::WithParamInterface<CasoPosterior> {};

TEST_P(SaidaAntesDeUmaLinhaPosterior, CopiaOsDaPropriaLinha)
{
    const CasoPosterior &c = GetParam();
    InsereTipoComChave(destino, U("FAC"), U("C1FTD"), U("CL"), U("D+"), U("S-"));
    NotaCredito("01/02/2015", "12");
    DocumentoDoCliente("71", "FT", "D", "05/02/2015", "20");
    Converte(U("MovCliente"));
    if (c.abertura) {
        Existencia("5");
        Abertura();
    } else {
        LinhaSobrante();
        Converte(U("MovProduto_Inconsistencia"));
    }
    ASSERT_EQ(Precos(), U(c.precos));

    Converte(U("MovCliente"), 1);
    EXPECT_EQ(Precos(), U(c.precos));
    const QStringList saidas =
        Coluna(destino, U("select UPCompra || ' ' || UPCusto || ' ' || PMCusto from MovProduto where Tipo='FAC'"));
    ASSERT_FALSE(saidas.isEmpty());
    for (const QString &p : saidas)
        EXPECT_EQ(p, U("12.0 12.0 12.0"));
}

INSTANTIATE_TEST_SUITE_P(Casos, SaidaAntesDeUmaLinhaPosterior,
                         ::testing::Values(CasoPosterior{"abertura", true, "5.0 5.0 5.0"},
                                           CasoPosterior{"linha sobrante", false, "9.0 9.0 9.0"}),
                         [](const auto &i) { return std::to_string(i.index); });

// Two entries of P1 tied on date, row and source row, kept in two groups (a
// client's line and a supplier's): the product takes the prices of the one
// posted last, and an exit of the row copies the same, as a delete would
// leave them.
TEST_F(PrecosDepoisDeEliminar, EmpateDaOUltimoLancado)
{
    SeccaoConversao seccao(destino, staging, U("MOVPRODUTO_INCONSISTENCIA"));
    UnidadeConversao unidade(destino, &staging);
    OrigemConversao origem(U("ZDPR03"), 7);
    DefinePrecosEntrada(destino, U("P1"), U("2016-02-10"), U("C"), 12, 12, 12);
    DefinePrecosEntrada(destino, U("P1"), U("2016-02-10"), U("F"), 9, 9, 9);
    EXPECT_EQ(Precos(), U("9.0 9.0 9.0"));
    QVariant compra, custo, medio;
    PrecosSaida(destino, U("P1"), compra, custo, medio);
    for (const QVariant &p : {compra, custo, medio})
        EXPECT_EQ(Montante::DeVariant(p).ParaTexto(), U("9")) << p.toString().toStdString();
}

// A supplier's line without its document, posted by row 25 at 9: row 16 run
// with the delete option takes it back, and its prices with it, until row 25
// posts it again.
TEST_F(PrecosDepoisDeEliminar, LinhaRetomadaLevaOsSeusPrecos)
{
    const int32_t sobra = LinhaSobrante();
    Converte(U("MovFornece"));
    Converte(U("MovProduto_Inconsistencia"));
    ASSERT_EQ(Convertido(U("ZDPR03"), sobra), U("S"));
    ASSERT_EQ(Precos(), U("9.0 9.0 9.0"));

    Converte(U("MovFornece"), 1);
    EXPECT_EQ(Convertido(U("ZDPR03"), sobra), U("N"));
    EXPECT_EQ(Precos(), U("3.0 3.0 3.0"));
    Converte(U("MovProduto_Inconsistencia"));
    EXPECT_EQ(Precos(), U("9.0 9.0 9.0"));
}

struct CasoNovaCopia {
    const char *nome;
    std::vector<std::pair<const char *, const char *>> antes, depois; // purchases: date and price
    bool abertura;
    const char *precos; // after the new copy and row 16 with the delete option
};

std::ostream &operator<<(std::ostream &os, const CasoNovaCopia &c) { return os << c.nome; }

class PrecosNovaCopia : public PrecosDepoisDeEliminar, public ::testing::WithParamInterface<CasoNovaCopia> {};

// A purchase typed 2031 set the prices; the date mended in the source (or the
// purchase taken out), the files copied again and row 16 run with the delete
// option: the prices of the latest entry left, the opening stock's included,
// or, with none, the master's.
TEST_P(PrecosNovaCopia, ALinhaEliminadaDeixaOsPrecos)
{
    const CasoNovaCopia &c = GetParam();
    int numero = 0;
    for (const auto &[data, preco] : c.antes)
        Compra(QByteArray::number(++numero).constData(), data, preco);
    if (c.abertura) {
        Existencia("5");
        Abertura();
    }
    Converte(U("MovFornece"));
    ASSERT_EQ(Precos(), U("99.0 99.0 99.0"));

    NovaCopia();
    numero = 0;
    for (const auto &[data, preco] : c.depois)
        Compra(QByteArray::number(++numero).constData(), data, preco);
    Converte(U("MovFornece"), 1);
    EXPECT_EQ(Precos(), U(c.precos));
    EXPECT_TRUE(janela.mensagens.empty()) << janela.mensagens.front().texto.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PrecosNovaCopia,
    ::testing::Values(CasoNovaCopia{"data corrigida com abertura", {{"15/03/2013", "7"}, {"10/02/2031", "99"}},
                                    {{"15/03/2013", "7"}, {"10/02/2013", "99"}}, true, "5.0 5.0 5.0"},
                      CasoNovaCopia{"data corrigida", {{"15/03/2013", "7"}, {"10/02/2031", "99"}},
                                    {{"15/03/2013", "7"}, {"10/02/2013", "99"}}, false, "7.0 7.0 7.0"},
                      CasoNovaCopia{"compra retirada", {{"10/02/2031", "99"}}, {}, false, "3.0 3.0 3.0"}),
    [](const auto &i) { return std::to_string(i.index); });

// A target whose table of the dates that set the prices an earlier version
// wrote (its date alone): an entry before it leaves the prices, a later one
// sets them, and the delete of the row lets them come down again.
TEST_F(PrecosDepoisDeEliminar, TabelaDeVersaoAnterior)
{
    DefinicaoTabela t;
    t.nome = U("DatasPrecosProdutos");
    using T = DefinicaoColuna::Tipo;
    t.colunas = {{U("NumRegisto"), T::Identidade, 0, true, true, {}},
                 {U("Codigo"), T::Texto, 60, false, true, {}},
                 {U("Data"), T::Texto, 10, false, true, {}},
                 {U("Abertura"), T::Inteiro, 0, false, true, {}}};
    t.indices = {{U("IX_DatasPrecosProdutos_Codigo"), {U("Codigo")}}};
    CriaTabela(destino, t);
    destino.Executa(U("insert into DatasPrecosProdutos (Codigo, Data, Abertura) values ('P1', '2015-06-01', 0)"));
    destino.Executa(U("update Produtos set UltPrecoCompra=8, UltPrecoCusto=8, PrecoMedioCusto=8 where Codigo='P1'"));
    destino.ConfirmaGrupo();

    Compra("1", "15/03/2014", "7");
    Converte(U("MovFornece"));
    EXPECT_EQ(Precos(), U("8.0 8.0 8.0"));
    Compra("2", "10/02/2016", "9");
    Converte(U("MovFornece"));
    EXPECT_EQ(Precos(), U("9.0 9.0 9.0"));
    // 2016's purchase taken out of the source: the latest left, 2014's.
    staging.Executa(U("delete from ZDFR03 where Num1='2'"));
    staging.Executa(U("delete from ZDPR03 where Num1='2'"));
    staging.ConfirmaGrupo();
    Converte(U("MovFornece"), 1);
    EXPECT_EQ(Precos(), U("7.0 7.0 7.0"));
}

} // namespace
