/*
 * Tests the conversion that builds the target's TabUnidades from the sale and purchase units
 * stored on Produtos, run through ConverteTabela. SetUp prepares a staging database marked as a
 * complete copy. Helpers write products and units straight into the target, Converte commits them
 * and runs the conversion, and Unidades reads the table back as comparable text. The cases cover
 * one unit per distinct text, trimming, apostrophes, blanks and Null, existing units, the delete
 * option, and running right after the product conversion.
 */
#include "common/Definicoes.h"
#include "db/Registos.h"
#include "exactlyonce/CopiaStaging.h"
#include "master/ConverteTabela.h"
#include "support/ServidorTeste.h"

namespace {

class UnidadesTeste : public ServidorTeste {
protected:
    // The units read the target alone, but every converter opens the staging
    // database too, and a run ends when it does not open: a copy, whole.
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        RegistaNovaCopia(staging);
        MarcaCopiaCompleta(staging);
    }
    void ProdutoComUnidades(const QString &codigo, const QVariant &venda, const QVariant &compra)
    {
        // Sale and purchase are QVariant so a test can store Null as well as text.
        Insere(destino, QStringLiteral("Produtos"),
               {QStringLiteral("Codigo"), QStringLiteral("UnidadeVenda"), QStringLiteral("UnidadeCompra")},
               {codigo, venda, compra});
    }
    void Unidade(const QString &codigo, const QString &descricao)
    {
        Insere(destino, QStringLiteral("TabUnidades"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
               {codigo, descricao});
    }
    void Converte(int16_t eliminar = 0)
    {
        // The rows written above committed, as they stand before a command the user runs.
        destino.ConfirmaGrupo();
        QString tabela = QStringLiteral("TabUnidades");
        ConverteTabela(tabela, eliminar);
    }
    // Codigo=Descricao/Quantidade of every unit, ordered by code.
    QStringList Unidades()
    {
        QStringList r;
        Registos u;
        // Utilizador is a fourth field: a unit the conversion creates reads "CODE=CODE/0/00", its
        // description copying the code, Quantidade 0 and Utilizador 00, while Null columns print
        // empty, as in "UN=Unidade//".
        u.Abre(destino, QStringLiteral("select Codigo, Descricao, Quantidade, Utilizador from TabUnidades order by Codigo"));
        for (; !u.Fim(); u.MoveSeguinte()) {
            r << u.Valor(0).toString() + QLatin1Char('=') + u.Valor(1).toString() + QLatin1Char('/')
                     + u.Valor(2).toString() + QLatin1Char('/') + u.Valor(3).toString();
        }
        return r;
    }
};

struct CasoUnidades {
    const char *nome;
    std::vector<std::pair<const char *, const char *>> produtos; // sale, purchase (nullptr: Null)
    QStringList esperado;
};

TEST_F(UnidadesTeste, UmaUnidadePorTextoDistinto)
{
    // A unit is created per distinct trimmed text; when "Kg" and "KG" meet, the sale unit seen
    // first wins, an apostrophe is stored as ´, and empty, blank or Null values create nothing.
    const CasoUnidades casos[] = {
        {"venda e compra", {{"UN", "CX"}}, {QStringLiteral("CX=CX/0/00"), QStringLiteral("UN=UN/0/00")}},
        {"a mesma dos dois lados", {{"KG", "KG"}}, {QStringLiteral("KG=KG/0/00")}},
        {"a de venda primeiro", {{"Kg", "KG"}}, {QStringLiteral("Kg=Kg/0/00")}},
        {"brancos à volta", {{" KG", "KG "}, {"KG", " KG"}}, {QStringLiteral("KG=KG/0/00")}},
        {"apóstrofo", {{"m'", ""}}, {QStringLiteral("m´=m´/0/00")}},
        {"vazias, brancos e Null", {{"", "   "}, {nullptr, nullptr}}, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // The fixture runs once for all cases, so both tables are cleared and committed before
        // each.
        destino.Executa(QStringLiteral("delete from Produtos"));
        destino.Executa(QStringLiteral("delete from TabUnidades"));
        destino.ConfirmaGrupo();
        int i = 0;
        // Codes P0, P1 and so on keep the products of one case distinct.
        for (const auto &[venda, compra] : c.produtos)
            ProdutoComUnidades(QStringLiteral("P") + QString::number(i++),
                               venda ? QVariant(QString::fromUtf8(venda)) : QVariant(),
                               compra ? QVariant(QString::fromUtf8(compra)) : QVariant());

        Converte();

        EXPECT_EQ(Unidades(), c.esperado);
    }
}

TEST_F(UnidadesTeste, CaixaDiferenteDaUmaSoUnidade)
{
    ProdutoComUnidades(QStringLiteral("P1"), QStringLiteral("un"), QStringLiteral("UN"));
    ProdutoComUnidades(QStringLiteral("P2"), QStringLiteral("Un"), QStringLiteral("cx"));
    ProdutoComUnidades(QStringLiteral("P3"), QStringLiteral("UN"), QStringLiteral("CX"));

    Converte();

    const QStringList u = Unidades();
    ASSERT_EQ(u.size(), 2);
    // Which case the stored code keeps is not pinned down, so rows are compared upper-cased; "un",
    // "Un" and "UN" still give one unit.
    EXPECT_EQ(u[0].toUpper(), QStringLiteral("CX=CX/0/00"));
    EXPECT_EQ(u[1].toUpper(), QStringLiteral("UN=UN/0/00"));
}

TEST_F(UnidadesTeste, UnidadeExistenteFicaComoEstava)
{
    // An existing UN also covers "un" and is left as it was, with description Unidade and Null
    // quantity and user.
    Unidade(QStringLiteral("UN"), QStringLiteral("Unidade"));
    ProdutoComUnidades(QStringLiteral("P1"), QStringLiteral("UN"), QStringLiteral("un"));
    janela.maximo = 77;
    // valor starts at 5 so the check below shows the run resets it to 0 while leaving maximo
    // alone.
    janela.valor = 5;

    Converte();

    EXPECT_EQ(Unidades(), QStringList{QStringLiteral("UN=Unidade//")});
    EXPECT_TRUE(janela.relatorio.isEmpty());
    // No count, no progress, no status line, no yielding.
    EXPECT_EQ(janela.maximo, 77);
    EXPECT_EQ(janela.valor, 0);
    EXPECT_TRUE(janela.estados.isEmpty());
    EXPECT_EQ(janela.eventosProcessados, 0);
}

TEST_F(UnidadesTeste, EliminarApagaTambemAsQueNenhumProdutoUsa)
{
    Unidade(QStringLiteral("UN"), QStringLiteral("Unidade"));
    Unidade(QStringLiteral("LT"), QStringLiteral("Litro"));
    ProdutoComUnidades(QStringLiteral("P1"), QStringLiteral("UN"), QString());

    // eliminar 1 deletes every unit first, LT included though no product uses it, and UN is
    // recreated with default values instead of its old description.
    Converte(1);

    // The deletion notice is the second status line.
    EXPECT_EQ(janela.estados.value(1), QStringLiteral("\r\nEliminando Registos na Tabela TABUNIDADES..."));
    EXPECT_EQ(Unidades(), QStringList{QStringLiteral("UN=UN/0/00")});
}

// The list's rows 12 and 13 in order: the units come from the products just written.
TEST_F(UnidadesTeste, DepoisDosProdutos)
{
    TamCodProduto = 0;
    TamCodFornece = 0;
    CriaStaging();
    CriaTabelaStaging(QStringLiteral(
        "ZDPR01\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(20)\n  Nome varchar(40)\n"
        "  Refe varchar(20)\n  Grup varchar(3)\n  SubG varchar(3)\n  Forn varchar(10)\n  Comp money\n  Cust money\n"
        "  CMed money\n  UniC varchar(10)\n  UniV varchar(10)\n  Vend1 money\n  Vend2 money\n  Vend3 money\n"
        "  Vend4 money\n  Marg1 money\n  Marg2 money\n  Marg3 money\n  Marg4 money\n  TTiva varchar(1)\n"
        "  CalMg money\n  SMax money\n  SMin money\n  SEco money\n  TDesc varchar(3)\n"));
    CriaTabelaStaging(QStringLiteral("ZDFR01\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n  TIVA varchar(3)\n"));
    CriaTabelaStaging(QStringLiteral("ZDTB09\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(3)\n  Taxa4 money\n"));
    CriaTabelaStaging(QStringLiteral("ZDTB10\n  NumRegisto identity\n  Codi varchar(3)\n  Equivalencia varchar(3)\n"));
    CriaTabelaStaging(QStringLiteral("ZDTB11\n  NumRegisto identity\n  Codi varchar(3)\n  Coda varchar(3)\n  Equivalencia varchar(3)\n"));
    const QStringList colunas{QStringLiteral("CONVERTIDO"), QStringLiteral("Codi"), QStringLiteral("UniC"), QStringLiteral("UniV"), QStringLiteral("TTiva")};
    // Product A has purchase " unidade " and sale "cx'"; product B has purchase UNI and no sale
    // unit.
    Insere(staging, QStringLiteral("ZDPR01"), colunas, {QStringLiteral("N"), QStringLiteral("A"), QStringLiteral(" unidade "), QStringLiteral("cx'"), QString()});
    Insere(staging, QStringLiteral("ZDPR01"), colunas, {QStringLiteral("N"), QStringLiteral("B"), QStringLiteral("UNI"), QString(), QString()});

    QString tabela = QStringLiteral("Produtos");
    int16_t eliminar = 0;
    // Produtos is converted first without deletion, so the units come from what that run wrote:
    // A's "cx'" arrives as cx´, and only two units result.
    ConverteTabela(tabela, eliminar);
    Converte();

    EXPECT_EQ(Unidades(), (QStringList{QStringLiteral("cx´=cx´/0/00"), QStringLiteral("uni=uni/0/00")}));
}

} // namespace
