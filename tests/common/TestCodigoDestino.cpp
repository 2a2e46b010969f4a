#include "common/CodigoDestino.h"
#include "db/Ligacao.h"
#include "support/ServidorTeste.h"

#include <gtest/gtest.h>

namespace {

QString L(const char *texto) { return QString::fromLatin1(texto); }

// A code too long for its column is refused and leaves the setting as it
// was; one that fits keeps the zero-fill rule, raising the setting. Its
// length is counted as the target counts it: bytes under a UTF-8 collation.
TEST(PreencheCodigo, NuncaAlargaComUmCodigoQueNaoCabe)
{
    struct Caso {
        const char *nome, *codigo; // UTF-8
        int16_t largura;
        int coluna;
        const char *esperado; // nullptr: refused
        int16_t larguraDepois;
        int pagina = 1252;
    };
    const Caso casos[] = {
        {"filled to the setting", "123", 10, 20, "0000000123", 10},
        {"11 characters under a setting of 10 still raise it", "12345678901", 10, 20, "12345678901", 11},
        {"as long as the column", "12345678901234567890", 10, 20, "12345678901234567890", 20},
        {"longer than the column", "123456789012345678901", 10, 20, nullptr, 10},
        {"250 characters", "", 10, 20, nullptr, 10}, // text below
        {"blanks do not count", "  1234567890123456789  ", 10, 20, "1234567890123456789", 19},
        {"no setting: as it is", " 12 ", 0, 20, " 12 ", 0},
        {"no setting, too long", "123456789012345678901", 0, 20, nullptr, 0},
        {"column not known: the rule alone", "123456789012345678901", 10, 0, "123456789012345678901", 21},
        {"a setting wider than the column fills past it", "7", 15, 10, nullptr, 15},
        {"accented, a byte each in Windows-1252", "ÁÉÍÓÚáéíóúÁÉÍÓÚáéíó", 10, 20, "ÁÉÍÓÚáéíóúÁÉÍÓÚáéíó", 19},
        {"accented, two bytes each in UTF-8", "ÁÉÍÓÚáéíóúÁ", 10, 20, nullptr, 10, 65001},
        {"accented, as many bytes as the column", "ÁÉÍÓÚáéíóú", 10, 20, "ÁÉÍÓÚáéíóú", 10, 65001},
        {"filled past the column in UTF-8", "çã", 10, 10, nullptr, 10, 65001},
        {"filled within the column in UTF-8", "çã", 8, 10, "000000çã", 8, 65001},
    };
    for (const Caso &c : casos) {
        const QString codigo = QString::fromLatin1(c.nome) == QLatin1String("250 characters")
                                   ? QString(250, QLatin1Char('P'))
                                   : QString::fromUtf8(c.codigo);
        int16_t largura = c.largura;
        const std::optional<QString> r = PreencheCodigo(codigo, largura, c.coluna, PaginaServidor(c.pagina));
        if (c.esperado)
            EXPECT_EQ(r, std::optional<QString>(QString::fromUtf8(c.esperado))) << c.nome;
        else
            EXPECT_FALSE(r.has_value()) << c.nome;
        EXPECT_EQ(largura, c.larguraDepois) << c.nome;
    }
}

// The lengths come from the database's own catalogue, on the embedded engine
// as on the tables the target's schema makes.
class TamanhoColunaTeste : public ServidorTeste {};

TEST_F(TamanhoColunaTeste, ComprimentoDasColunasDeTextoDoCatalogo)
{
    struct Caso {
        const char *tabela, *coluna;
        int tamanho;
    };
    const Caso casos[] = {
        {"Produtos", "Codigo", 20}, {"produtos", "CODIGO", 20}, {"TabTipoMov", "UltNumero", 8},
        {"Produtos", "ForneceExterno", 15}, {"MovProduto", "Terceiro", 20},
        {"MovCliente", "TotalDoc", 0}, // money
        {"Produtos", "NaoHa", 0}, {"NaoHa", "Codigo", 0},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(destino.TamanhoTexto(L(c.tabela), L(c.coluna)), c.tamanho) << c.tabela << "." << c.coluna;
    // A column declared in SQL Server's own words.
    destino.Executa(QStringLiteral("create table Outra (Codigo varchar(12), Valor money)"));
    EXPECT_EQ(destino.TamanhoTexto(QStringLiteral("Outra"), QStringLiteral("Codigo")), 12);
}

} // namespace
