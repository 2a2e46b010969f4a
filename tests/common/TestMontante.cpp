/*
 * Tests Montante, a money value held as a signed 64-bit count of ten-thousandths: "1234.5" is
 * 12345000 units. The cases cover reading and writing text with "." whatever the locale, exact
 * sums, and products and quotients rounded to four decimals. They also cover conversions from
 * double and QVariant, and the rule that overflow throws ErroBD with Excesso naming the
 * computation instead of giving a wrong value. LocalVirgula switches Qt's default locale and the C
 * numeric locale to comma-decimal ones and restores them afterwards. MontanteNaBase creates a
 * staging table with a money column on the test server.
 */
#include "common/Montante.h"
#include "db/ErroBD.h"
#include "db/Esquema.h"
#include "support/ServidorTeste.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>

namespace {

// Parses a literal that the test knows is valid, so a bad literal shows up as a test failure
// rather than a crash; on failure it returns zero.
Montante M(const char *texto)
{
    const auto m = Montante::DeTexto(QString::fromLatin1(texto));
    EXPECT_TRUE(m.has_value()) << texto;
    return m.value_or(Montante());
}

// The two ends of the range: int64 max and min units, that is 922337203685477.5807 and
// -922337203685477.5808.
const Montante Maximo = Montante::DeUnidades(std::numeric_limits<int64_t>::max());
const Montante Minimo = Montante::DeUnidades(std::numeric_limits<int64_t>::min());

// A double would lose its decimals silently through the int constructor.
static_assert(!std::is_convertible_v<double, Montante>);

// A machine whose locale writes decimals with ",": the money type must not follow it.
class LocalVirgula : public ::testing::Test {
protected:
    // Saves both locales before changing them, so TearDown can put back exactly what the next test
    // expects.
    void SetUp() override
    {
        localAnterior = QLocale();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
        // setlocale with nullptr only queries the current name; if it returns null, "C" is kept as
        // the value to restore.
        const char *c = std::setlocale(LC_NUMERIC, nullptr);
        numericoAnterior = c ? c : "C";
        // Tries several comma-decimal locale names in turn, because which ones are installed
        // differs between machines; if none exists, the C locale stays and the tests still run.
        for (const char *nome : {"pt_PT.UTF-8", "pt_PT.utf8", "pt_BR.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"})
            if (std::setlocale(LC_NUMERIC, nome))
                break;
    }
    void TearDown() override
    {
        QLocale::setDefault(localAnterior);
        std::setlocale(LC_NUMERIC, numericoAnterior.c_str());
    }

    QLocale localAnterior;
    std::string numericoAnterior;
};

struct CasoTexto {
    const char *texto;
    bool valido;
    int64_t unidades;
};

// Each text either parses to the exact unit count or gives no value at all. For example "0.00005"
// is half a unit and rounds away from zero to 1, while "0.00004999" stays below the half and gives
// 0.
TEST_F(LocalVirgula, LeTextoComPontoDecimal)
{
    const CasoTexto casos[] = {
        {"1234.5", true, 12345000},
        {" 3 ", true, 30000},
        {"+3", true, 30000},
        {".5", true, 5000},
        {"5.", true, 50000},
        {"-0.0001", true, -1},
        {"0.00005", true, 1},                // past the fourth decimal: half away from zero
        {"-0.00005", true, -1},
        {"0.00004999", true, 0},
        {"000000000000000001.5", true, 15000},
        {"922337203685477.5807", true, std::numeric_limits<int64_t>::max()},
        {"-922337203685477.5808", true, std::numeric_limits<int64_t>::min()},
        {"922337203685477.5808", false, 0},  // one past the range
        {"1000000000000000", false, 0},
        {"1,5", false, 0},                   // the locale's comma is not a decimal separator
        {"1.234,5", false, 0},
        {"", false, 0},
        {".", false, 0},
        {"abc", false, 0},
        {"1e3", false, 0},
        {"--1", false, 0},
    };
    // ASSERT stops at the first case whose validity is wrong, so the unit check below only runs on
    // a value that exists.
    for (const auto &c : casos) {
        const auto m = Montante::DeTexto(QString::fromLatin1(c.texto));
        ASSERT_EQ(m.has_value(), c.valido) << c.texto;
        if (m) {
            EXPECT_EQ(m->Unidades(), c.unidades) << c.texto;
        }
    }
}

struct CasoFormato {
    Montante valor;
    // With -1 the no-argument ParaTexto is used, which drops trailing zeros; a count pads or
    // rounds to exactly that many decimals.
    int decimais; // -1: as many as it has
    const char *esperado;
};

TEST_F(LocalVirgula, EscreveTextoComPontoDecimal)
{
    // Rounding to fewer decimals is half away from zero: 1.125 at 2 becomes 1.13 and -2.5 at 0
    // becomes -3. A negative value that rounds to zero prints "0.00" with no sign, and Maximo at 0
    // decimals rounds up to 922337203685478.
    const CasoFormato casos[] = {
        {M("1234.5"), -1, "1234.5"},
        {M("-0.0001"), -1, "-0.0001"},
        {M("3"), -1, "3"},
        {Montante(), -1, "0"},
        {M("1000000"), -1, "1000000"},
        {Maximo, -1, "922337203685477.5807"},
        {Minimo, -1, "-922337203685477.5808"},
        {M("1.5"), 2, "1.50"},
        {M("1"), 4, "1.0000"},
        {M("1.125"), 2, "1.13"},             // rounded half away from zero, not cut
        {M("-1.125"), 2, "-1.13"},
        {M("1.2345"), 3, "1.235"},
        {M("0.9999"), 0, "1"},
        {M("-0.0001"), 2, "0.00"},           // no negative zero
        {M("-2.5"), 0, "-3"},
        {Maximo, 0, "922337203685478"},
        {Minimo, 2, "-922337203685477.58"},
    };
    for (const auto &c : casos) {
        const QString t = c.decimais < 0 ? c.valor.ParaTexto() : c.valor.ParaTexto(c.decimais);
        EXPECT_EQ(t, QString::fromLatin1(c.esperado)) << c.valor.Unidades() << " at " << c.decimais;
    }
}

// Montante(1) is one whole unit, not one ten-thousandth: ten sums of 0.1 must equal it exactly,
// which a double would not.
TEST(Montante, SomasEDiferencasExactas)
{
    Montante soma;
    for (int i = 0; i < 10; ++i)
        soma += M("0.1");
    EXPECT_EQ(soma, Montante(1));
    EXPECT_EQ(M("0.1") + M("0.2"), M("0.3"));
    EXPECT_EQ(M("1000000000.0001") - M("1000000000"), M("0.0001"));
    EXPECT_EQ(M("0.3") - M("0.1") - M("0.2"), Montante());
}

struct CasoOperacao {
    const char *a;
    const char *b;
    const char *esperado;
};

TEST(Montante, ProdutoArredondadoA4Decimais)
{
    // The product is scaled back to four decimals with half away from zero. For example 12.3456 *
    // 7.8912 = 97.42159872 gives 974215.9872 units, which rounds to 974216. The 9e11 * 1000 case
    // needs an intermediate wider than 64 bits before the scale is removed.
    const CasoOperacao casos[] = {
        {"12.3456", "7.8912", "97.4216"},    // 97.42159872
        {"1.0001", "0.5", "0.5001"},         // 0.50005: half away from zero
        {"-1.0001", "0.5", "-0.5001"},
        {"1.0001", "-0.5", "-0.5001"},
        {"0.0001", "0.4999", "0"},
        {"0.0001", "0.0001", "0"},
        {"0.3333", "3", "0.9999"},
        {"900000000000", "1000", "900000000000000"}, // the product would not fit in 64 bits before scaling
    };
    for (const auto &c : casos)
        EXPECT_EQ(M(c.a) * M(c.b), M(c.esperado)) << c.a << " * " << c.b;
}

TEST(Montante, QuocienteArredondadoA4Decimais)
{
    // Quotients round to nearest through double, so ties go to even. For example 0.0005 / 2 is 2.5
    // units and gives 2, while 0.0007 / 2 is 3.5 units and gives 4. Division by zero gives 0
    // instead of throwing.
    const CasoOperacao casos[] = {
        {"1", "3", "0.3333"},
        {"2", "3", "0.6667"},
        {"-2", "3", "-0.6667"},
        {"2", "-3", "-0.6667"},
        {"10", "4", "2.5"},
        {"0.0005", "2", "0.0002"},           // 0.00025: a double turns into the type ties to even
        {"0.0007", "2", "0.0004"},
        {"5", "0", "0"},                     // division by zero gives 0
    };
    for (const auto &c : casos)
        EXPECT_EQ(M(c.a) / M(c.b), M(c.esperado)) << c.a << " / " << c.b;
}

struct CasoDouble {
    double valor;
    int64_t unidades;
};

TEST(Montante, DoubleParaONumeroMaisProximo)
{
    // DeDouble rounds to the nearest unit with ties to even, so 0.00025 gives 2 and 0.00035 gives
    // 4. NaN gives 0 here.
    const CasoDouble casos[] = {
        {0.1 + 0.2, 3000},
        {1.23456, 12346},
        {-1.23456, -12346},
        {0.00025, 2},                        // ties to even
        {0.00035, 4},
        {-0.00025, -2},
        {0.12345, 1234},
        {std::nan(""), 0},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Montante::DeDouble(c.valor).Unidades(), c.unidades) << c.valor;
    // DeDoubleVerificado returns no value for NaN and for anything beyond the range of about
    // ±9.22e14, where DeDouble gives 0 or throws.
    EXPECT_FALSE(Montante::DeDoubleVerificado(1e15).has_value());
    EXPECT_FALSE(Montante::DeDoubleVerificado(-1e15).has_value());
    EXPECT_FALSE(Montante::DeDoubleVerificado(std::nan("")).has_value());
    EXPECT_EQ(Montante::DeDoubleVerificado(1e14), M("100000000000000"));
}

// Money arithmetic past the range never wraps round nor stops at a limit: a
// price of 9e14 once got a VAT of -6,264,184,810,805.07. Each operation either
// gives the exact result or the overflow error naming what it computed.
TEST(Montante, ForaDoIntervaloEErroNuncaValorErrado)
{
    // resultado and calculo are mutually exclusive: one is the exact expected value and the other
    // the text the Excesso error must contain.
    struct Caso {
        const char *nome;
        std::function<Montante()> calcula;
        const char *resultado; // nullptr: the overflow error
        const char *calculo;   // named in the error's text
    };
    // For example 9e14 * 23 already exceeds the range before the division by 100, so the product
    // itself must throw. Compound assignments name only the operator and operand. Values read
    // through DeVariant (integer, unsigned, real, or text in exponent form) throw when out of
    // range.
    const Caso casos[] = {
        {"IVA de um preço de 9e14", [] { return M("900000000000000") * M("23") / Montante(100); }, nullptr,
         "900000000000000 * 23"},
        {"produto no limite", [] { return M("92233720368547.758") * Montante(10); }, "922337203685477.58", nullptr},
        {"produto negativo fora", [] { return M("-500000000000000") * Montante(2); }, nullptr, "-500000000000000 * 2"},
        {"soma no limite", [] { return Maximo - Montante(1) + Montante(1); }, "922337203685477.5807", nullptr},
        {"soma fora", [] { return Maximo + M("0.0001"); }, nullptr, "922337203685477.5807 + 0.0001"},
        {"diferença fora", [] { return Minimo - M("0.0001"); }, nullptr, "-922337203685477.5808 - 0.0001"},
        {"diferença no limite", [] { return Montante() - Maximo; }, "-922337203685477.5807", nullptr},
        {"soma acumulada fora", [] { Montante m = Maximo; m += M("0.0001"); return m; }, nullptr, "+ 0.0001"},
        {"diferença acumulada fora", [] { Montante m = Minimo; m -= Montante(1); return m; }, nullptr, "- 1"},
        {"simétrico do mínimo", [] { return -Minimo; }, nullptr, "-922337203685477.5808"},
        {"simétrico do máximo", [] { return -Maximo; }, "-922337203685477.5807", nullptr},
        {"quociente fora", [] { return M("900000000000000") / M("0.5"); }, nullptr, "900000000000000 / 0.5"},
        {"quociente dentro", [] { return M("400000000000000") / M("0.5"); }, "800000000000000", nullptr},
        {"double fora", [] { return Montante::DeDouble(1e15); }, nullptr, "1e+15"},
        {"double infinito", [] { return Montante::DeDouble(-std::numeric_limits<double>::infinity()); }, nullptr, "inf"},
        {"double dentro", [] { return Montante::DeDouble(-9e14); }, "-900000000000000", nullptr},
        {"inteiro da base fora", [] { return Montante::DeVariant(QVariant(qlonglong(1000000000000000LL))); }, nullptr,
         "1000000000000000"},
        {"inteiro sem sinal fora", [] { return Montante::DeVariant(QVariant(qulonglong(18446744073709551615ULL))); },
         nullptr, "18446744073709551615"},
        {"real da base fora", [] { return Montante::DeVariant(QVariant(9.3e14)); }, nullptr, "9.3e+14"},
        {"texto da base fora", [] { return Montante::DeVariant(QVariant(QStringLiteral("9.3E+14"))); }, nullptr,
         "9.3E+14"},
        {"texto longo da base fora", [] { return Montante::DeVariant(QVariant(QStringLiteral("99999999999999999"))); },
         nullptr, "99999999999999999"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            const Montante m = c.calcula();
            // Reaching this point means no exception, which is only right when a result is
            // expected; the message prints what was computed.
            ASSERT_NE(c.resultado, nullptr) << "no error, " << m.ParaTexto().toStdString();
            EXPECT_EQ(m, M(c.resultado));
        } catch (const ErroBD &e) {
            ASSERT_EQ(c.resultado, nullptr) << e.what();
            EXPECT_EQ(e.Numero(), ErrosBD::Excesso);
            // The search ignores case, so the engine's "1e+15" or "9.3E+14" spelling of a double
            // matches either way.
            EXPECT_TRUE(e.Descricao().contains(QString::fromUtf8(c.calculo), Qt::CaseInsensitive)) << e.what();
        }
    }
    // A text past the range is no number, as one that is no number at all.
    EXPECT_FALSE(Montante::DeTexto(QStringLiteral("922337203685477.5808")).has_value());
}

TEST(Montante, ValoresDaBaseDeDados)
{
    struct Caso {
        QVariant valor;
        const char *esperado;
    };
    // A null QVariant, typed or untyped, reads as 0. Doubles are rounded to four decimals, so 0.1
    // + 0.2 gives 0.3. Text may use exponent form, and true reads as 1.
    const Caso casos[] = {
        {QVariant(), "0"},
        {QVariant(QMetaType(QMetaType::Double)), "0"},   // a Null of a numeric column
        {QVariant(5), "5"},
        {QVariant(qlonglong(123456789012LL)), "123456789012"},
        {QVariant(0.1 + 0.2), "0.3"},
        {QVariant(1.23456), "1.2346"},
        {QVariant(-1.23456), "-1.2346"},
        {QVariant(QStringLiteral("12.5")), "12.5"},
        {QVariant(QStringLiteral("1.5E+3")), "1500"},
        {QVariant(true), "1"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Montante::DeVariant(c.valor), M(c.esperado)) << c.valor.toString().toStdString();
}

// On the embedded engine a money column holds a REAL: what comes back is read at 4 decimals,
// sums computed by SQL included.
class MontanteNaBase : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        localAnterior = QLocale();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
        // Creates a staging table ZDMT01 with an identity NumRegisto and a money column Valor for
        // the tests below.
        CriaStaging();
        CriaTabelaStaging(QStringLiteral("ZDMT01\n  NumRegisto identity\n  Valor money\n"));
    }
    void TearDown() override
    {
        QLocale::setDefault(localAnterior);
        ServidorTeste::TearDown();
    }
    QLocale localAnterior;
};

TEST_F(MontanteNaBase, RealLidoA4Decimais)
{
    Insere(staging, QStringLiteral("ZDMT01"), {QStringLiteral("Valor")}, {M("0.1").ParaVariant()});
    Insere(staging, QStringLiteral("ZDMT01"), {QStringLiteral("Valor")}, {M("0.2").ParaVariant()});
    Insere(staging, QStringLiteral("ZDMT01"), {QStringLiteral("Valor")}, {M("-123456789.1234").ParaVariant()});

    // SQL sums the stored REALs 0.1 + 0.2 in binary floating point, so the result is only 0.3
    // after DeVariant rounds it to four decimals.
    EXPECT_EQ(Montante::DeVariant(Valor(staging, QStringLiteral("select sum(Valor) from ZDMT01 where Valor > 0"))), M("0.3"));
    EXPECT_EQ(Montante::DeVariant(Valor(staging, QStringLiteral("select Valor * 3 from ZDMT01 where NumRegisto = 1"))), M("0.3"));
    EXPECT_EQ(Montante::DeVariant(Valor(staging, QStringLiteral("select Valor from ZDMT01 where Valor < 0"))),
              M("-123456789.1234"));

    // A value written into SQL as text carries "." whatever the locale.
    staging.Executa(QStringLiteral("insert into ZDMT01 (Valor) values (") + M("2.75").ParaTexto() + QStringLiteral(")"));
    // The insert is confirmed before counting, so that Conta sees the row.
    staging.ConfirmaGrupo();
    // 2.75 is exact in binary, so an equality filter in SQL finds the row written from text.
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDMT01"), QStringLiteral("Valor = 2.75")), 1);
}

} // namespace
