/*
 * Exercises LancaSaldoInicialProduto, which posts one opening-balance line to MovProduto, copies
 * its price into the product's three price columns and can raise the SIP series' UltNumero. The
 * fixture seeds two series, SIP at 00000010 and OUT at 00000003, plus one product ABC001 whose
 * prices all start at 9. It also pins the global CasasDecimais to 2 for the test and puts it back
 * afterwards. Each test goes through Lanca, which hands the code over in a variable the routine
 * can rewrite. Every check reads the last MovProduto row, the product row, the series numbers or
 * the report text.
 */
#include "common/Definicoes.h"
#include "db/Ligacao.h"
#include "posting/LancaSaldoInicialProduto.h"
#include "support/ApoioLancamentos.h"
#include "support/ServidorTeste.h"

#include <QRegularExpression>

namespace {

QString U(const char *texto) { return QString::fromUtf8(texto); }

class LancaSaldoInicialProdutoTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        // CasasDecimais is global state that the rounding test changes per case, so its earlier
        // value is kept here and restored in TearDown.
        casasAntes_ = CasasDecimais;
        CasasDecimais = 2;
        // OUT is a second series that no call uses, so its value shows that only the posted type's
        // series moves.
        InsereTipoMovimento(destino, QStringLiteral("SIP"), "00000010");
        InsereTipoMovimento(destino, QStringLiteral("OUT"), "00000003");
        // The prices start at 9 so that overwriting them with the posted price is visible.
        Insere(destino, QStringLiteral("Produtos"),
               {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("ForneceExterno"),
                QStringLiteral("UnidadeCompra"), QStringLiteral("UltPrecoCompra"), QStringLiteral("UltPrecoCusto"),
                QStringLiteral("PrecoMedioCusto")},
               {U("ABC001"), U("Parafuso"), U("F001"), U("UN"), 9, 9, 9});
    }
    void TearDown() override
    {
        CasasDecimais = casasAntes_;
        ServidorTeste::TearDown();
    }

    // Returns the caller's code after the call.
    QString Lanca(const char *codigo, const char *quantidade, const char *preco, const char *numero,
                  const char *afectaStk = "E+")
    {
        // The code travels in a named variable because the routine can replace it with the stored
        // spelling; "abc001" comes back as "ABC001".
        QString c = U(codigo);
        LancaSaldoInicialProduto(staging, destino, U("001"), c, Dinheiro(quantidade), Dinheiro(preco), U("SIP"),
                                 U(numero), U("2016-01-01"), U("2016"), U(afectaStk));
        return c;
    }

    QVariantMap Produto() { return PrimeiraLinha(destino, QStringLiteral("select * from Produtos where Codigo='ABC001'")); }

    QString UltNumero(const char *tipo)
    {
        return Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='%1'").arg(U(tipo))).toString();
    }

private:
    int32_t casasAntes_ = 0;
};

TEST_F(LancaSaldoInicialProdutoTeste, LinhaDeStockEPrecosDoProduto)
{
    // The code in another letter case: the line and the caller get the stored one.
    EXPECT_EQ(Lanca("abc001", "3", "0.3333", "00000011"), U("ABC001"));
    // The newest MovProduto row is the one the call just wrote.
    const QVariantMap linha = UltimaLinha(destino, QStringLiteral("MovProduto"));
    // ValorIliq traced: 3 x 0.3333 = 0.9999, rounded to the two fixture decimal places gives 1. An
    // E+ effect gives Sinal 1.
    const Colunas argumentos = {
        {"Codigo", "ABC001"}, {"Descricao", "Parafuso"}, {"Tipo", "SIP"}, {"Numero", "00000011"},
        {"Data", "2016-01-01"}, {"Ano", "2016"}, {"AfectaStk", "E+"}, {"Sinal", "1"}, {"Preco", "0.3333"},
        {"QuantNormal", "3"}, {"ValorIliq", "1"}, {"PrecoAplicado", "0.3333"}, {"UPCompra", "0.3333"},
        {"UPCusto", "0.3333"}, {"PMCusto", "0.3333"}, {"Terceiro", "F001"}, {"Unidade", "UN"},
    };
    // These columns hold the same values whatever arguments are passed.
    const Colunas fixas = {
        {"Fechado", "S"}, {"Aplic", "ST"}, {"AfectaCli", "NA"}, {"AfectaFor", "NA"}, {"PVPAplicado", "D"},
        {"DescontoPer1", "0"}, {"DescontoPer2", "0"}, {"DescontoPer3", "0"}, {"ValDesconto1", "0"},
        {"ValDesconto2", "0"}, {"ValDesconto3", "0"}, {"TotalDesconto", "0"}, {"DescontoPerGeral", "0"},
        {"ValDescontoGeral", "0"}, {"IvaTaxa", "0"}, {"ValorIva", "0"}, {"IvaTabela", ""}, {"DespesaPer", "0"},
        {"ValDespesa", "0"}, {"Portes", "0"}, {"CliFor", "F"}, {"Localizacao", "0"}, {"ProdDiversos", "N"},
        {"Caixa", ""}, {"ObsLinha", ""}, {"Vendedor", ""}, {"TipoGuia", ""}, {"NumGuia", ""}, {"DataGuia", ""},
        {"NumOrdemGuias", ""}, {"Promocao", ""}, {"IdentificaRelacionado", ""}, {"Cambio", ""},
        {"ValCambio", "1"}, {"QtyBase", "0"}, {"TaxaIRS", "0"}, {"IncidIRS", "0"}, {"ValorIRS", "0"},
        {"CalculoFacturaDesconto", "0"}, {"IvaCustos_Taxa", "0"}, {"IvaCustos_Valor", "0"}, {"SelecFecha", "1"},
        {"Hora", "00:00"}, {"Utilizador", "00"},
    };
    // Identifica varies on every call, so it is only listed here and its value is checked against
    // the pattern below.
    const Colunas geradas = {{"Identifica", ""}};
    ComparaColunas(linha, argumentos, "linha");
    ComparaColunas(linha, fixas, "linha");
    TodasDefinidas(linha, {&argumentos, &fixas, &geradas}, "linha");
    // Matches a brace-wrapped, upper-case hexadecimal GUID in 8-4-4-4-12 groups.
    static const QRegularExpression guid(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"));
    const QString identifica = linha.value(QStringLiteral("Identifica")).toString();
    EXPECT_TRUE(guid.match(identifica).hasMatch()) << identifica.toStdString();

    ComparaColunas(Produto(),
                   {{"UltPrecoCompra", "0.3333"}, {"UltPrecoCusto", "0.3333"}, {"PrecoMedioCusto", "0.3333"}}, "produto");
    // Number 00000011 is past the SIP series' 00000010, so the series rises to it.
    EXPECT_EQ(UltNumero("SIP"), QStringLiteral("00000011"));
    EXPECT_EQ(UltNumero("OUT"), QStringLiteral("00000003"));
    // A product that exists adds nothing to the report.
    EXPECT_EQ(janela.relatorio, QString());

    // Each line its own Identifica.
    Lanca("ABC001", "1", "1", "00000012");
    EXPECT_NE(UltimaLinha(destino, QStringLiteral("MovProduto")).value(QStringLiteral("Identifica")).toString(), identifica);
}

struct CasoValor {
    const char *quantidade, *preco;
    int32_t casas;
    const char *valorIliq;
};

TEST_F(LancaSaldoInicialProdutoTeste, ValorIliquidoArredondadoAsCasasDaEmpresa)
{
    // Worked cases: 0.9999 kept whole at 4 places, 3.125 becomes 3.13 at 2 places, 23.5 becomes 24
    // at 0 places, and a zero price gives 0.
    const CasoValor casos[] = {
        {"3", "0.3333", 2, "1"},
        {"3", "0.3333", 4, "0.9999"},
        {"2.5", "1.25", 2, "3.13"}, // 3.125: the half away from zero
        {"10", "2.35", 0, "24"},    // 23.5
        {"1", "0", 2, "0"},
    };
    for (const auto &c : casos) {
        // Each case sets its own decimal places before posting, and TearDown restores the
        // fixture's value.
        CasasDecimais = c.casas;
        Lanca("ABC001", c.quantidade, c.preco, "00000011");
        ComparaColunas(UltimaLinha(destino, QStringLiteral("MovProduto")),
                       {{"ValorIliq", c.valorIliq}, {"QuantNormal", c.quantidade}, {"Preco", c.preco}},
                       std::string(c.quantidade) + " x " + c.preco);
    }
}

TEST_F(LancaSaldoInicialProdutoTeste, SinalDoEfeitoDeStock)
{
    // Only the exact upper-case E+, S+, E- and S- give a non-zero Sinal. Lower case, unknown or
    // empty effects give 0, yet AfectaStk is still stored exactly as passed.
    const struct { const char *efeito, *sinal; } casos[] = {
        {"E+", "1"}, {"S+", "1"}, {"E-", "-1"}, {"S-", "-1"}, {"NA", "0"},
        {"e+", "0"}, {"s-", "0"}, {"XX", "0"}, {"", "0"},
    };
    for (const auto &c : casos) {
        Lanca("ABC001", "1", "1", "00000011", c.efeito);
        ComparaColunas(UltimaLinha(destino, QStringLiteral("MovProduto")), {{"AfectaStk", c.efeito}, {"Sinal", c.sinal}},
                       std::string("efeito ") + c.efeito);
    }
}

// linhas is the running total of MovProduto rows after the case, because the cases run in order on
// one database.
struct CasoSerie {
    const char *nome;
    const char *codigo;
    const char *numero;
    const char *ultNumeroDepois;
    int linhas;
    const char *relatorio;
};

TEST_F(LancaSaldoInicialProdutoTeste, ProdutoQueFaltaEHSeriesDoTipo)
{
    // Traced from SIP at 00000010: 9 is behind and 10 is equal, so neither moves the series. The
    // missing ZZZ at 12 writes no line but still raises the series and is reported. Z'Z at 5 puts
    // an apostrophe through the report and leaves 12. Finally 13 raises the series and adds the
    // third line.
    const CasoSerie casos[] = {
        {"numero atras nao mexe na serie", "ABC001", "00000009", "00000010", 1, ""},
        {"numero igual", "ABC001", "00000010", "00000010", 2, ""},
        {"produto que falta: dito, e a serie sobe", "ZZZ", "00000012", "00000012", 2,
         "Produto não Encontrado-> ZZZ no Saldo Inicial nº 00000012 Dt: 2016-01-01\r\n"},
        {"produto que falta, numero atras", "Z'Z", "00000005", "00000012", 2,
         "Produto não Encontrado-> Z'Z no Saldo Inicial nº 00000005 Dt: 2016-01-01\r\n"},
        {"numero seguinte", "ABC001", "00000013", "00000013", 3, ""},
    };
    for (const auto &c : casos) {
        // Cleared per case, so the comparison sees only this case's report text.
        janela.relatorio.clear();
        const QVariantMap produtoAntes = Produto();
        const bool existe = QString::fromUtf8(c.codigo) == QLatin1String("ABC001");
        // A missing product's code comes back exactly as passed.
        EXPECT_EQ(Lanca(c.codigo, "5", "2", c.numero), U(c.codigo)) << c.nome;
        EXPECT_EQ(UltNumero("SIP"), U(c.ultNumeroDepois)) << c.nome;
        EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), c.linhas) << c.nome;
        EXPECT_EQ(janela.relatorio, U(c.relatorio)) << c.nome;
        if (!existe) {
            // Posting a missing code must leave ABC001's row and prices untouched.
            EXPECT_EQ(Produto(), produtoAntes) << c.nome;
        }
    }
}

} // namespace
