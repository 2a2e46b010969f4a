/*
 * Tests the opening-balance sections for stock (ZdPr02), cash (ZdCx02) and banks (ZdBc02). Each
 * test builds a small world through the SaldosTeste helpers: staging master and balance rows,
 * target products, cash boxes or bank accounts, settings and series numbers. It then calls
 * Converte on one section key and compares what reached MovProduto, MovCaixa or MovBanco, the
 * status and report lines, the progress bar and the series' last number. The parameterised tests
 * take one case struct per world, and operator<< gives each case its name in the test output.
 */
#include "SaldosTeste.h"

#include "db/ErroBD.h"

#include <vector>

namespace {

// One ZdPr02 balance row for Saldo: product code, warehouse, year, and the debit and credit
// amounts as text.
struct SaldoArmazem {
    const char *codi;
    const char *depa;
    int ano;
    const char *debito;
    const char *credito;
};

// One stock run: the master rows, target products and balance rows to create, and the MovProduto
// lines, status lines and report lines expected after Converte on ZdPr02.
struct CasoProduto {
    const char *nome;
    std::vector<const char *> mestre; // Codi of ZdPr01 (CMed 2.345)
    std::vector<const char *> produtos; // Codigo of Produtos
    std::vector<SaldoArmazem> saldos;
    std::vector<const char *> linhas;   // "Codigo Tipo Numero QuantNormal Preco", in order of writing
    std::vector<const char *> estados;
    std::vector<const char *> relatorio = {};
    int16_t largura = 0;                // TamCodProduto
    // nullptr keeps the fixture's TipoSIPro, while an empty string is still written as a setting,
    // as the blank-type case needs.
    const char *tipo = nullptr;         // TipoSIPro, when not the fixture's
};

std::ostream &operator<<(std::ostream &os, const CasoProduto &c) { return os << c.nome; }

class SaldosProdutos : public SaldosTeste, public ::testing::WithParamInterface<CasoProduto> {};

TEST_P(SaldosProdutos, UmaLinhaPorArmazemComStock)
{
    const CasoProduto &c = GetParam();
    // Every master product gets the cost 2.345, which the cases expect in each line as Preco 2.35.
    for (const char *codi : c.mestre)
        Mestre("ZdPr01", codi, "2.345");
    for (const char *p : c.produtos)
        Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
               {U(p), U("Produto ") + U(p)});
    for (const SaldoArmazem &s : c.saldos)
        Saldo("ZdPr02", s.codi, s.ano, s.debito, s.credito, s.depa);
    // The width is assigned on every run, 0 included; the cases with width 0 expect codes exactly
    // as the master holds them.
    TamCodProduto = c.largura;
    if (c.tipo)
        Definicao("TipoSIPro", U(c.tipo));
    DefineUltNumero("SPR", "00000007");

    Converte("ZdPr02");

    QStringList linhas, estados, relatorio;
    for (const char *l : c.linhas)
        linhas << U(l);
    for (const char *e : c.estados)
        estados << U(e);
    for (const char *r : c.relatorio)
        relatorio << U(r);
    // NumRegisto order is the order of writing. In the first case warehouse 1 (12 − 2 = 10) is
    // written as 00000008 before warehouse 2 (5 − 0 = 5) as 00000009, although warehouse 2's
    // balance row was inserted first.
    EXPECT_EQ(Linhas(destino, QStringLiteral("select Codigo, Tipo, Numero, QuantNormal, Preco from MovProduto "
                                             "order by NumRegisto")),
              linhas);
    EXPECT_EQ(Estados(), estados);
    EXPECT_EQ(LinhasRelatorio(), relatorio);
    // The bar's maximum is one more than the master rows, and it ends one step short, one step per
    // master row: three master rows give a maximum of 4 and a value of 3.
    EXPECT_EQ(janela.maximo, static_cast<int>(c.mestre.size()) + 1);
    EXPECT_EQ(janela.valor, static_cast<int>(c.mestre.size()));
    EXPECT_TRUE(janela.mensagens.empty());
    // the series ends at the last line's number
    EXPECT_EQ(UltNumero("SPR"), c.linhas.empty() ? U("00000007") : U(c.linhas.back()).section(QLatin1Char(' '), 2, 2));
}

// The cases expect one of these per warehouse with a balance of a product the target has, even
// where no line is written (zero or negative quantity, blank or unknown type); missing products
// get none.
const char *const EstadoP1 = "Saldo Inicial de Produtos -> P1";

// With 2013 at 8 and 2014 at 0 − 3 = −3, only the latest year counts, so no line is written. P9's
// rows give −1, 1 and 1, and it is reported once, at NumRegisto 2, its first row with stock, while
// P8 at −1 goes unreported. A width of 15 pads 123 to 000000000000123, and the master's apostrophe
// becomes ´ to match Produtos.
INSTANTIATE_TEST_SUITE_P(
    Casos, SaldosProdutos,
    ::testing::Values(
        CasoProduto{"dois armazens numerados pela ordem do armazem", {"P1"}, {"P1"},
                    {{"P1", "2", 2014, "5", "0"}, {"P1", "1", 2014, "12", "2"}},
                    {"P1 SPR 00000008 10 2.35", "P1 SPR 00000009 5 2.35"}, {EstadoP1, EstadoP1}},
        CasoProduto{"ultimo ano negativo, anterior positivo", {"P1"}, {"P1"},
                    {{"P1", "1", 2013, "8", "0"}, {"P1", "1", 2014, "0", "3"}}, {}, {EstadoP1}},
        CasoProduto{"quantidade zero mostra o estado", {"P1"}, {"P1"}, {{"P1", "1", 2014, "4", "4"}}, {}, {EstadoP1}},
        CasoProduto{"produto que o destino nao tem: dito uma vez, se tem stock", {"P9", "P8", "P1"}, {"P1"},
                    {{"P9", "1", 2014, "0", "1"}, {"P9", "2", 2014, "1", "0"}, {"P9", "3", 2014, "1", "0"},
                     {"P8", "1", 2014, "0", "1"}, {"P1", "1", 2014, "1", "0"}},
                    {"P1 SPR 00000008 1 2.35"}, {EstadoP1},
                    {"Saldo Inicial não Lançado-> Produto P9 inexistente (ZdPr02 NumRegisto 2)"}},
        CasoProduto{"produto sem saldos", {"P1"}, {"P1"}, {}, {}, {}},
        CasoProduto{"codigo preenchido, saldos pelo codigo da origem", {"123"}, {"000000000000123"},
                    {{"123", "1", 2014, "3", "0"}}, {"000000000000123 SPR 00000008 3 2.35"},
                    {"Saldo Inicial de Produtos -> 123"}, {}, 15},
        CasoProduto{"apostrofo como o guardou a conversao das fichas", {"P'3"}, {"P´3"}, {{"P'3", "1", 2014, "3", "0"}},
                    {"P´3 SPR 00000008 3 2.35"}, {"Saldo Inicial de Produtos -> P'3"}},
        CasoProduto{"tipo em branco: estados sem linhas", {"P1"}, {"P1"},
                    {{"P1", "1", 2014, "1", "0"}, {"P1", "2", 2014, "1", "0"}}, {}, {EstadoP1, EstadoP1}, {}, 0, ""},
        CasoProduto{"tipo que nao existe, dito uma vez", {"P1"}, {"P1"},
                    {{"P1", "1", 2014, "1", "0"}, {"P1", "2", 2014, "1", "0"}}, {}, {EstadoP1, EstadoP1},
                    {"Tipo de Movimento não Encontrado-> XYZ (ParamGeral.TipoSIPro): Saldos Iniciais não lançados"}, 0,
                    "XYZ"}));

// The line and the product's prices at the cost rounded to the price
// decimals, half away from zero.
TEST_F(SaldosTeste, LinhaDeStockEPrecosDoProduto)
{
    // One price-decimals setting, the product's average cost, and the Preco and ValorIliq expected
    // from 10 units.
    struct Caso {
        const char *casas, *cmed, *preco, *valor;
    };
    // 2.345 at 2 decimals gives 2.35, 2.5 at 0 gives 3, and 1.2344 at 3 gives 1.234. ValorIliq is
    // expected at two decimals, so 10 × 1.2344 = 12.344 appears as 12.34.
    const Caso casos[] = {
        {"2", "2.345", "2.35", "23.5"},
        {"0", "2.5", "3", "30"},
        {"3", "1.2344", "1.234", "12.34"},
        {"4", "1.2344", "1.2344", "12.34"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.casas);
        // The four tables are emptied each round so that UltimaLinha and PrimeiraLinha see only
        // this round's product and line.
        destino.Executa(QStringLiteral("delete from MovProduto"));
        destino.Executa(QStringLiteral("delete from Produtos"));
        staging.Executa(QStringLiteral("delete from ZdPr01"));
        staging.Executa(QStringLiteral("delete from ZdPr02"));
        destino.ConfirmaGrupo();
        staging.ConfirmaGrupo();
        Definicao("CasaDecPreco", U(c.casas));
        Mestre("ZdPr01", "P1", c.cmed);
        Insere(destino, QStringLiteral("Produtos"),
               {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("UnidadeCompra")},
               {U("P1"), U("Parafuso"), U("UN")});
        Saldo("ZdPr02", "P1", 2014, "10", "0", "1");

        Converte("ZdPr02");

        // Besides the price, the line is expected to carry the product's description and its
        // UnidadeCompra as Unidade.
        ComparaColunas(UltimaLinha(destino, QStringLiteral("MovProduto")),
                       {{"Codigo", "P1"}, {"Descricao", "Parafuso"}, {"Tipo", "SPR"}, {"Data", "2016-01-01"},
                        {"Ano", "2016"}, {"AfectaStk", "E+"}, {"Sinal", "1"}, {"QuantNormal", "10"},
                        {"Preco", c.preco}, {"PMCusto", c.preco}, {"ValorIliq", c.valor}, {"Unidade", "UN"}},
                       c.casas);
        // The same rounded price is expected in the product's last purchase price, last cost and
        // average cost.
        ComparaColunas(PrimeiraLinha(destino, QStringLiteral("select * from Produtos")),
                       {{"UltPrecoCompra", c.preco}, {"UltPrecoCusto", c.preco}, {"PrecoMedioCusto", c.preco}},
                       c.casas);
    }
}

// The price decimals come first: a setting that is no number ends the
// section before anything is deleted or posted.
TEST_F(SaldosTeste, CasasDecimaisDePrecoInvalidas)
{
    // A QString-typed QVariant with no value, the Null case beside the two text settings.
    const QVariant nulo(QMetaType::fromType<QString>());
    const struct {
        QVariant valor;
        // The number ErroBD::Numero must report for that setting.
        long erro;
    } casos[] = {{nulo, 94}, {U("x"), 13}, {U(""), 13}};
    Mestre("ZdPr01", "P1");
    Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo")}, {U("P1")});
    Saldo("ZdPr02", "P1", 2014, "1", "0", "1");
    // A first run with a valid setting posts one line, so the later runs can show that nothing was
    // deleted.
    Converte("ZdPr02");
    ASSERT_EQ(Conta(destino, QStringLiteral("MovProduto")), 1);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.valor.toString().toStdString());
        Definicao("CasaDecPreco", c.valor);
        try {
            // Option 1 asks for the delete; since the count is still 1 afterwards, the setting
            // must fail before any delete.
            Converte("ZdPr02", 1);
            // Reached only when Converte returns without throwing.
            ADD_FAILURE() << "no error";
        } catch (const ErroBD &e) {
            EXPECT_EQ(e.Numero(), c.erro);
            EXPECT_TRUE(e.Descricao().contains(QStringLiteral("CasaDecPreco"))) << e.Descricao().toStdString();
        }
        EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 1);
        EXPECT_TRUE(janela.mensagens.empty());
    }
}

// One cash or bank balance row; the test always writes it for 2014.
struct SaldoConta {
    const char *codi;
    const char *debito;
    const char *credito;
};

// One cash or bank run: which section, the master and balance rows, and the movements, report
// lines and final debit series expected.
struct CasoCaixaBanco {
    const char *nome;
    const char *chave;                // ZdCx02 or ZdBc02
    std::vector<const char *> mestre; // Codi of ZdCx01 or ZdBc01
    std::vector<SaldoConta> saldos;   // year 2014
    std::vector<const char *> movimentos; // cash: "Caixa Tipo Numero ValorTotal Afecta"; banks: "Banco Conta Tipo Numero ValorTotal Afecta"
    std::vector<const char *> relatorio = {};
    const char *ultimo = "00000007";  // UltNumero of the debit type at the end
    const char *afectaCaixa = nullptr; // the cash debit type's AfectaCaixa, when not R+
};

std::ostream &operator<<(std::ostream &os, const CasoCaixaBanco &c) { return os << c.nome; }

class SaldosCaixaBancos : public SaldosTeste, public ::testing::WithParamInterface<CasoCaixaBanco> {
protected:
    // Both debit series start at 7. The credit series SXC and SBC are left as the fixture has
    // them, which is why the credit cases expect 00000001.
    void SetUp() override
    {
        SaldosTeste::SetUp();
        for (const char *caixa : {"01", "02", "´1"})
            Insere(destino, QStringLiteral("Caixas"), {QStringLiteral("Codigo")}, {U(caixa)});
        // The cases expect bank 01 for masters 101 and 201, 45 for 12345 and 12 for O'12, which is
        // the master code's last two characters.
        for (const auto &[banco, conta] : std::vector<std::pair<const char *, const char *>>{
                 {"01", "101"}, {"01", "201"}, {"45", "12345"}, {"12", "O'12"}})
            Insere(destino, QStringLiteral("ContaBan"), {QStringLiteral("Banco"), QStringLiteral("Conta")},
                   {U(banco), U(conta)});
        DefineUltNumero("SXD", "00000007");
        DefineUltNumero("SBD", "00000007");
    }
};

TEST_P(SaldosCaixaBancos, UmMovimentoPorContaComSaldo)
{
    const CasoCaixaBanco &c = GetParam();
    // The key is compared in upper case, so any spelling of ZdCx02 picks the cash tables, and
    // every other key picks the bank tables.
    const bool caixa = U(c.chave).toUpper() == QLatin1String("ZDCX02");
    const char *mestre = caixa ? "ZdCx01" : "ZdBc01";
    const char *saldos = caixa ? "ZdCx02" : "ZdBc02";
    for (const char *codi : c.mestre)
        Mestre(mestre, codi);
    for (const SaldoConta &s : c.saldos)
        Saldo(saldos, s.codi, 2014, s.debito, s.credito);
    // Changing SXD's AfectaCaixa in TabTipoMov lets a case post with a debit type that does not
    // affect cash.
    if (c.afectaCaixa) {
        destino.Executa(QStringLiteral("update TabTipoMov set AfectaCaixa=? where Codigo='SXD'"), {U(c.afectaCaixa)});
        destino.ConfirmaGrupo();
    }

    Converte(c.chave);

    QStringList movimentos, relatorio;
    for (const char *m : c.movimentos)
        movimentos << U(m);
    for (const char *r : c.relatorio)
        relatorio << U(r);
    if (caixa) {
        EXPECT_EQ(Linhas(destino, QStringLiteral("select Caixa, Tipo, Numero, ValorTotal, Afecta from MovCaixa "
                                                 "order by NumRegisto")),
                  movimentos);
        // Counting the rows that break any fixed column gives 0 only when every movement has
        // PagaComo D, Observa Saldo Inicial, and the 2016 opening date and year.
        EXPECT_EQ(Conta(destino, QStringLiteral("MovCaixa"),
                        QStringLiteral("PagaComo<>'D' or Observa<>'Saldo Inicial' or Data<>'2016-01-01' or Ano<>'2016'")),
                  0);
    } else {
        EXPECT_EQ(Linhas(destino, QStringLiteral("select Banco, Conta, Tipo, Numero, ValorTotal, Afecta from MovBanco "
                                                 "order by NumRegisto")),
                  movimentos);
        // Banks add ConfRec N to the same check.
        EXPECT_EQ(Conta(destino, QStringLiteral("MovBanco"),
                        QStringLiteral("PagaComo<>'D' or Observa<>'Saldo Inicial' or Data<>'2016-01-01' or Ano<>'2016' "
                                       "or ConfRec<>'N'")),
                  0);
    }
    EXPECT_EQ(LinhasRelatorio(), relatorio);
    // ultimo defaults to 00000007, the SetUp value, for cases whose debit series takes no number.
    EXPECT_EQ(UltNumero(caixa ? "SXD" : "SBD"), U(c.ultimo));
    EXPECT_TRUE(janela.mensagens.empty());
}

// The box is the master code's last two characters: 101 becomes 01, while 9 matches no box and is
// reported at its row, NumRegisto 2. With AfectaCaixa NA nothing is posted and each box is
// reported, yet SXD still moves from 7 to 9.
INSTANTIATE_TEST_SUITE_P(
    Caixas, SaldosCaixaBancos,
    ::testing::Values(
        CasoCaixaBanco{"duas caixas numeradas pela serie", "ZdCx02", {"01", "02"}, {{"01", "100", "0"}, {"02", "50", "0"}},
                       {"01 SXD 00000008 100 R+", "02 SXD 00000009 50 R+"}, {}, "00000009"},
        CasoCaixaBanco{"saldo credor", "ZdCx02", {"01"}, {{"01", "0", "20"}}, {"01 SXC 00000001 20 P+"}},
        CasoCaixaBanco{"caixa pelos dois ultimos caracteres", "ZdCx02", {"101", "9"}, {{"101", "1", "0"}, {"9", "1", "0"}},
                       {"01 SXD 00000008 1 R+"}, {"Saldo Inicial não Lançado-> Caixa 9 inexistente (ZdCx02 NumRegisto 2)"},
                       "00000008"},
        CasoCaixaBanco{"caixa com apostrofo", "ZdCx02", {"'1"}, {{"'1", "1", "0"}}, {"´1 SXD 00000008 1 R+"}, {},
                       "00000008"},
        CasoCaixaBanco{"tipo sem efeito em caixa: dito, e a serie avanca", "ZdCx02", {"01", "02"},
                       {{"01", "100", "0"}, {"02", "50", "0"}}, {},
                       {"Saldo Inicial de Caixa não Lançado-> Caixa 02 Tipo SXD não afecta a Caixa",
                        "Saldo Inicial de Caixa não Lançado-> Caixa 01 Tipo SXD não afecta a Caixa"},
                       "00000009", "NA"}));

// The leading blanks of " 101" are dropped before matching bank 01, account 101. Account 301 of
// bank 01 is missing and reported at NumRegisto 1, while 101 still takes 00000008. An account
// keeps its apostrophe, unlike a cash box.
INSTANTIATE_TEST_SUITE_P(
    Bancos, SaldosCaixaBancos,
    ::testing::Values(
        CasoCaixaBanco{"duas contas do mesmo sinal", "ZdBc02", {"101", "201"}, {{"101", "10", "0"}, {"201", "20", "0"}},
                       {"01 101 SBD 00000008 10 D+", "01 201 SBD 00000009 20 D+"}, {}, "00000009"},
        CasoCaixaBanco{"codigo de cinco caracteres", "ZdBc02", {"12345"}, {{"12345", "0", "7"}},
                       {"45 12345 SBC 00000001 7 C+"}},
        CasoCaixaBanco{"conta com apostrofo", "ZdBc02", {"O'12"}, {{"O'12", "3", "0"}}, {"12 O'12 SBD 00000008 3 D+"},
                       {}, "00000008"},
        CasoCaixaBanco{"conta que o destino nao tem", "ZdBc02", {"301", "101"}, {{"301", "1", "0"}, {"101", "2", "0"}},
                       {"01 101 SBD 00000008 2 D+"},
                       {"Saldo Inicial não Lançado-> Conta 301 do Banco 01 inexistente (ZdBc02 NumRegisto 1)"},
                       "00000008"},
        CasoCaixaBanco{"conta com brancos a esquerda, como o mestre a guardou", "ZdBc02", {" 101"},
                       {{" 101", "4", "0"}}, {"01 101 SBD 00000008 4 D+"}, {}, "00000008"}));

// A bank posting that fails is reported by the posting routine; the section
// goes on and the number stays used.
TEST_F(SaldosTeste, MovimentoDeBancoQueFalha)
{
    Insere(destino, QStringLiteral("ContaBan"), {QStringLiteral("Banco"), QStringLiteral("Conta")}, {U("01"), U("101")});
    Insere(destino, QStringLiteral("ContaBan"), {QStringLiteral("Banco"), QStringLiteral("Conta")}, {U("01"), U("201")});
    Mestre("ZdBc01", "101");
    Mestre("ZdBc01", "201");
    Saldo("ZdBc02", "101", 2014, "10", "0");
    Saldo("ZdBc02", "201", 2014, "20", "0");
    // The trigger aborts only inserts for account 101, so that movement fails and 201's goes
    // through.
    destino.Executa(QStringLiteral("create trigger Falha before insert on MovBanco when new.Conta='101' "
                                   "begin select raise(abort, 'recusado'); end"));
    destino.ConfirmaGrupo();

    // With no DefineUltNumero here, 101 takes 00000001 and fails, and 201 takes 00000002.
    Converte("ZdBc02");

    EXPECT_EQ(Linhas(destino, QStringLiteral("select Conta, Numero from MovBanco")), QStringList{U("201 00000002")});
    ASSERT_EQ(LinhasRelatorio().size(), 1);
    EXPECT_TRUE(LinhasRelatorio()[0].startsWith(U("Movimento de Banco não Lançado-> Banco 01 Conta 101 Doc nº 00000001")))
        << LinhasRelatorio()[0].toStdString();
    // The failed movement's number is not given again: the series ends at 2, not 1.
    EXPECT_EQ(UltNumero("SBD"), U("00000002"));
}

// The delete option removes the section's own opening lines and movements
// only: the converted history of MovProduto, MovCaixa and MovBanco stays.
TEST_F(SaldosTeste, EliminarPoupaOHistorico)
{
    Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo")}, {U("P1")});
    Insere(destino, QStringLiteral("Caixas"), {QStringLiteral("Codigo")}, {U("01")});
    Insere(destino, QStringLiteral("ContaBan"), {QStringLiteral("Banco"), QStringLiteral("Conta")}, {U("01"), U("101")});
    Mestre("ZdPr01", "P1", "1");
    Mestre("ZdCx01", "01");
    Mestre("ZdBc01", "101");
    Saldo("ZdPr02", "P1", 2014, "3", "0", "1");
    Saldo("ZdCx02", "01", 2014, "4", "0");
    Saldo("ZdBc02", "101", 2014, "5", "0");
    // The history, with the same types among others.
    for (const char *tipo : {"P01", "SPR"})
        Insere(destino, QStringLiteral("MovProduto"), {QStringLiteral("Codigo"), QStringLiteral("Tipo"), QStringLiteral("Numero")},
               {U("P1"), U(tipo), U("00000100")});
    for (const char *tipo : {"X01", "SXD"})
        Insere(destino, QStringLiteral("MovCaixa"), {QStringLiteral("Caixa"), QStringLiteral("Tipo"), QStringLiteral("Numero")},
               {U("01"), U(tipo), U("00000100")});
    for (const char *tipo : {"B01", "SBD"})
        Insere(destino, QStringLiteral("MovBanco"), {QStringLiteral("Banco"), QStringLiteral("Tipo"), QStringLiteral("Numero")},
               {U("01"), U(tipo), U("00000100")});

    // Run 1 posts without the delete. Runs 2 and 3 use option 1, which must remove only the line
    // or movement that the previous run posted.
    for (int corrida = 1; corrida <= 3; ++corrida) {
        SCOPED_TRACE(corrida);
        for (const char *chave : {"ZdPr02", "ZdCx02", "ZdBc02"})
            Converte(chave, corrida == 1 ? 0 : 1);
        // Run again, each opening keeps its first number: the history's
        // document 100 of the opening type stays, and so does the series.
        const QString numero = QStringLiteral("00000001");
        // Each table keeps its two history rows in front, then this run's opening at 00000001. The
        // history's document 100 of the same type is neither deleted nor used to set the next
        // number.
        EXPECT_EQ(Linhas(destino, QStringLiteral("select Tipo, Numero from MovProduto order by NumRegisto")),
                  (QStringList{U("P01 00000100"), U("SPR 00000100"), U("SPR ") + numero}));
        EXPECT_EQ(Linhas(destino, QStringLiteral("select Tipo, Numero from MovCaixa order by NumRegisto")),
                  (QStringList{U("X01 00000100"), U("SXD 00000100"), U("SXD ") + numero}));
        EXPECT_EQ(Linhas(destino, QStringLiteral("select Tipo, Numero from MovBanco order by NumRegisto")),
                  (QStringList{U("B01 00000100"), U("SBD 00000100"), U("SBD ") + numero}));
    }
    EXPECT_TRUE(janela.mensagens.empty());
}

} // namespace
