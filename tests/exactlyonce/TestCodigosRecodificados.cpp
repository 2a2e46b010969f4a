#include "exactlyonce/CodigosRecodificados.h"

#include "postconversion/RecodificaProdutos.h"
#include "support/ServidorTeste.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct CasoMapa {
    const char *nome;
    std::vector<CodigosRecodificados::Recodificacao> registo; // oldest first
    std::vector<std::pair<const char *, const char *>> codigos; // as the conversion makes it, as the target holds it
};

TEST(CodigosRecodificados, RegistoRepetidoPorOrdem)
{
    const auto r = [](const char *antigo, const char *novo) {
        return CodigosRecodificados::Recodificacao{QString::fromUtf8(antigo), QString::fromUtf8(novo)};
    };
    const CasoMapa casos[] = {
        {"no recoding", {}, {{"P1", "P1"}}},
        {"one, compared as the target compares codes",
         {r("P1", "1")},
         {{"P1", "1"}, {"p1", "1"}, {"P1  ", "1"}, {"P2", "P2"}, {"1", "1"}}},
        // A code only passed through was no product's when it was given.
        {"a chain ends at the newest", {r("P1", "01"), r("01", "1")}, {{"P1", "1"}, {"01", "01"}}},
        {"a chain of three over two products",
         {r("P1", "01"), r("P2", "02"), r("01", "1"), r("1", "X1")},
         {{"P1", "X1"}, {"P2", "02"}, {"01", "01"}, {"1", "1"}}},
        {"a code given back", {r("A", "B"), r("B", "A")}, {{"A", "A"}, {"B", "B"}}},
        {"a cycle of three", {r("A", "B"), r("B", "C"), r("C", "A")}, {{"A", "A"}, {"B", "B"}, {"C", "C"}}},
        // Freed by the first recoding, taken by another product in a later one.
        {"a freed code given to another product", {r("26", "1"), r("2699", "26")}, {{"26", "1"}, {"2699", "26"}}},
        {"an old code held again and moved again: the newest move", {r("X", "Y"), r("X", "Z")}, {{"X", "Z"}, {"Y", "Y"}}},
        {"rows without a code are no recoding", {r("", "1"), r("P1", "")}, {{"P1", "P1"}}},
    };
    for (const CasoMapa &c : casos) {
        const CodigosRecodificados mapa(c.registo);
        for (const auto &[entrada, saida] : c.codigos)
            EXPECT_EQ(mapa.Actual(QString::fromUtf8(entrada)).toStdString(), saida) << c.nome << ": " << entrada;
    }
}

class CodigosRecodificadosDestino : public ServidorTeste {
protected:
    void Recodificado(Ligacao &l, const QString &antigo, const QString &novo)
    {
        Insere(l, QStringLiteral("ProdutosRecodificados"), {QStringLiteral("CodigoAntigo"), QStringLiteral("CodigoNovo")},
               {antigo, novo});
        l.ConfirmaGrupo();
    }
    QString Actual(const QString &codigo)
    {
        Ligacao l;
        l.Abre(Servidor(), NomeDestino(), QStringLiteral("sa"), QString(), 30, 15);
        return CodigoProdutoActual(l, codigo);
    }
};

// The record is the target's, read once per connection: a connection opened
// after a recoding finds it, the table made by the recoding's first run included.
TEST_F(CodigosRecodificadosDestino, LidoUmaVezPorLigacao)
{
    EXPECT_EQ(CodigoProdutoActual(destino, QStringLiteral("P1")).toStdString(), "P1") << "no table yet";
    destino.Executa(SqlCriaProdutosRecodificados(destino.dialecto()));
    Recodificado(destino, QStringLiteral("P1"), QStringLiteral("01"));
    EXPECT_EQ(Actual(QStringLiteral("P1")).toStdString(), "01");
    Recodificado(destino, QStringLiteral("01"), QStringLiteral("1"));
    EXPECT_EQ(Actual(QStringLiteral("P1")).toStdString(), "1");
    EXPECT_EQ(CodigoProdutoActual(destino, QStringLiteral("P1")).toStdString(), "P1") << "read once, when it had none";
}

} // namespace
