// A product's last prices are those of its latest-dated stock entry, the
// opening stock dated the first day of the calculation year: the same
// whichever of the supplier history (row 16) and the opening stock (row 29)
// runs first.
#include "ConversaoMovimentosTeste.h"

#include "balances/ConverteSaldosIniciais.h"
#include "support/StagingMovimentos.h"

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

} // namespace
