/*
 * Tests text helpers used by the conversion. PreencheTexto left-pads codes to a width that only
 * grows, and Arredonda rounds money half away from zero. SubstituiCaracter swaps one exact
 * character, and SeparaCodigoPostal splits a postal code from its locality and can record the pair
 * in TabPostal. CalculaDescontos applies three percentage discounts in cascade. Only spaces count
 * as blanks: tabs, line breaks and non-breaking spaces are kept as data. The postal tests run on
 * the test server's destino connection; the other tests need no database.
 */
#include "common/Texto.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "support/ServidorTeste.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// Parses a literal the test knows is valid; a bad one fails the test and gives zero.
Montante M(const char *texto)
{
    const auto m = Montante::DeTexto(QString::fromLatin1(texto));
    EXPECT_TRUE(m.has_value()) << texto;
    return m.value_or(Montante());
}

// Reads the literals as UTF-8 so accented characters and the non-breaking space arrive as single
// characters.
QString U(const char *texto) { return QString::fromUtf8(texto); }

// tamanho and preenche are in-out arguments; the ...Depois fields hold their values after the
// call.
struct CasoPreenche {
    const char *texto;
    int16_t tamanho;
    const char *preenche;
    const char *esperado;
    int16_t tamanhoDepois;
    const char *preencheDepois;
};

TEST(PreencheTexto, EncheAEsquerdaSemNuncaCortar)
{
    // The text is trimmed of spaces first, then padded on the left with the fill's first character
    // up to the width. For example "12345678901" at width 10 stays whole and raises the width to
    // 11. An empty fill is replaced by "0", and that change is written back to the caller's
    // variable.
    const CasoPreenche casos[] = {
        {"123", 10, "0", "0000000123", 10, "0"},
        {" 123 ", 3, "0", "123", 3, "0"},
        {" 123 ", 5, "0", "00123", 5, "0"},                // blanks are not counted
        {"12345678901", 10, "0", "12345678901", 11, "0"},  // a longer code stays whole and raises the width
        {"123", 5, "", "00123", 5, "0"},                   // an empty fill becomes "0"
        {"ABC", 20, " ", "                 ABC", 20, " "},
        {"1", 3, "XY", "XX1", 3, "XY"},                    // the fill's first character
        {"7", 2, "0", "07", 2, "0"},
        {"100", 2, "0", "100", 3, "0"},
        {"\t12\t", 5, "0", "0\t12\t", 5, "0"},          // only blanks are trimmed: a tab is data
        {"\xc2\xa0", 2, "0", "0\xc2\xa0", 2, "0"},       // and so is a non-breaking space
    };
    for (const auto &c : casos) {
        int16_t tamanho = c.tamanho;
        QString preenche = U(c.preenche);
        EXPECT_EQ(PreencheTexto(U(c.texto), tamanho, preenche), U(c.esperado)) << c.texto;
        EXPECT_EQ(tamanho, c.tamanhoDepois) << c.texto;
        EXPECT_EQ(preenche, U(c.preencheDepois)) << c.texto;
    }
}

// The same width variable is reused across calls, so once an 11-character code is seen, every
// later code is padded to 11.
TEST(PreencheTexto, LarguraAumentadaValeParaOsCodigosSeguintes)
{
    int16_t tamanho = 10;
    QString zero = QStringLiteral("0");
    EXPECT_EQ(PreencheTexto(QStringLiteral("12345678901"), tamanho, zero), QStringLiteral("12345678901"));
    EXPECT_EQ(PreencheTexto(QStringLiteral("5"), tamanho, zero), QStringLiteral("00000000005"));
    EXPECT_EQ(PreencheTexto(QStringLiteral("123"), tamanho, zero), QStringLiteral("00000000123"));
    EXPECT_EQ(tamanho, 11);
}

struct CasoArredonda {
    const char *valor;
    int32_t decimais;
    const char *esperado;
};

TEST(Arredonda, MeiaUnidadeAfastaDoZero)
{
    // Values are rounded once, directly from the exact decimal, with the half going away from
    // zero. For example 1.1245 at 2 decimals is 0.0045 short of 1.12 plus a half step, so it gives
    // 1.12; rounding first to 1.125 and then to 1.13 would be wrong. At 4 or more decimals the
    // value is already exact and comes back unchanged.
    const CasoArredonda casos[] = {
        // 2 decimals
        {"1.125", 2, "1.13"},
        {"-1.125", 2, "-1.13"},
        {"2.345", 2, "2.35"},      // ties to even would give 2.34
        {"1.1249", 2, "1.12"},
        {"-1.1249", 2, "-1.12"},
        {"1.1251", 2, "1.13"},
        {"1.1245", 2, "1.12"},     // rounding digit by digit would give 1.13
        {"-1.1245", 2, "-1.12"},
        {"1.005", 2, "1.01"},      // below the half in binary floating point
        {"-1.005", 2, "-1.01"},
        {"0.285", 2, "0.29"},
        {"1.2", 2, "1.2"},
        {"-0.004", 2, "0"},
        // 0 decimals
        {"2.5", 0, "3"},
        {"-2.5", 0, "-3"},
        {"4.5", 0, "5"},
        {"0.5", 0, "1"},
        {"-0.5", 0, "-1"},
        {"2.4999", 0, "2"},
        {"-2.4999", 0, "-2"},
        {"2.05", 0, "2"},
        {"2.5001", 0, "3"},
        {"14", 0, "14"},
        {"-14", 0, "-14"},
        // 1 and 3 decimals
        {"0.25", 1, "0.3"},
        {"-0.05", 1, "-0.1"},
        {"0.04", 1, "0"},
        {"1.0005", 3, "1.001"},
        {"-1.0005", 3, "-1.001"},
        {"2.0125", 3, "2.013"},
        {"1.0004", 3, "1"},
        {"1.23", 3, "1.23"},
        // 4 decimals or more: unchanged
        {"1.2345", 4, "1.2345"},
        {"-1.0005", 4, "-1.0005"},
        {"1.2345", 9, "1.2345"},
        // the ends of the range
        {"922337203685477.5807", 4, "922337203685477.5807"},
        {"922337203685477.5807", 2, "922337203685477.58"},
        {"-922337203685477.5808", 2, "-922337203685477.58"},
        {"922337203685476.5", 0, "922337203685477"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Arredonda(M(c.valor), c.decimais, 1), M(c.esperado)) << c.valor << " at " << c.decimais;
    // Rounded past the end of the range: the overflow error, not the value left unrounded.
    for (const char *valor : {"922337203685477.5807", "-922337203685477.5808", "922337203685477.5"}) {
        try {
            Arredonda(M(valor), 0, 1);
            ADD_FAILURE() << valor << ": no error";
        } catch (const ErroBD &e) {
            EXPECT_EQ(e.Numero(), ErrosBD::Excesso);
            EXPECT_TRUE(e.Descricao().contains(QString::fromLatin1(valor))) << e.what();
        }
    }
}

struct CasoSubstitui {
    const char *texto;
    const char *caracter;
    const char *substituto;
    const char *esperado;
};

TEST(SubstituiCaracter, TrocaCadaOcorrenciaExacta)
{
    // Every occurrence of a one-character pattern is replaced, case and accents included. An empty
    // or longer pattern leaves the text as it is. The result is trimmed of spaces, so a text of
    // only spaces comes back empty.
    const CasoSubstitui casos[] = {
        {"D'Ouro", "'", "´", "D´Ouro"},
        {"a'b'c", "'", "´", "a´b´c"},
        {"''", "'", "´", "´´"},
        {" a'b ", "'", "´", " a´b "},  // blanks around are kept
        {"   ", "'", "´", ""},
        {"", "'", "´", ""},
        {"Abba", "A", "X", "Xbba"},    // case counts
        {"Café", "e", "x", "Café"},    // accents count
        {"a'b", "'", "", "ab"},
        {"a'b", "'", "''", "a''b"},
        {"a'b", "'b", "x", "a'b"},     // more than one character never matches
        {"a'b", "", "x", "a'b"},
        {"\t", "'", "´", "\t"},              // a tab is not a blank
        {"\xc2\xa0", "'", "´", "\xc2\xa0"},  // nor is a non-breaking space
    };
    for (const auto &c : casos)
        EXPECT_EQ(SubstituiCaracter(U(c.texto), U(c.caracter), U(c.substituto)), U(c.esperado)) << c.texto;
}

struct CasoPostal {
    const char *texto;
    const char *textoDepois;
    const char *codigo;
    const char *localidade;
};

class SeparaCodigoPostalTeste : public ServidorTeste {
protected:
    // Works on a copy, so the caller's text is never trimmed by this helper.
    QString Separa(const QString &texto, bool codigo, bool localidade, bool regista)
    {
        QString t = texto;
        return SeparaCodigoPostal(destino, t, codigo, localidade, regista);
    }
    // Confirms the pending group first so that the count sees rows inserted by SeparaCodigoPostal.
    int Postais() { destino.ConfirmaGrupo(); return Conta(destino, QStringLiteral("TabPostal")); }
};

TEST_F(SeparaCodigoPostalTeste, SeparaCodigoELocalidade)
{
    // Every digit in the text goes into the code, with a dash after the fourth when there are more
    // than four, up to nine digits. For example "R. 5 de Outubro, 4700-001 Braga" collects
    // 5,4,7,0,0,0,0,1, which gives "5470-0001". The locality is what remains without digits and
    // dashes, so "CASCAIS-ESTORIL" becomes "CASCAISESTORIL".
    const CasoPostal casos[] = {
        {"  1000-001 LISBOA  ", "1000-001 LISBOA", "1000-001", "LISBOA"},
        {"1000001 LISBOA", "1000001 LISBOA", "1000-001", "LISBOA"},
        {"LISBOA", "LISBOA", "", "LISBOA"},
        {"12345678901", "12345678901", "1234-56789", ""},        // the first nine digits, ten characters
        {"1000-001 LISBOA 2", "1000-001 LISBOA 2", "1000-0012", "LISBOA"},
        {"2750-642 CASCAIS-ESTORIL", "2750-642 CASCAIS-ESTORIL", "2750-642", "CASCAISESTORIL"},
        {"1000 - 001 Lisboa", "1000 - 001 Lisboa", "1000-001", "Lisboa"},
        {"LISBOA 1000", "LISBOA 1000", "1000", "LISBOA"},
        {"12345", "12345", "1234-5", ""},
        {"R. 5 de Outubro, 4700-001 Braga", "R. 5 de Outubro, 4700-001 Braga", "5470-0001", "R.  de Outubro,  Braga"},
        {"   ", "", "", ""},
        {"\t1000-001 LISBOA\r\n", "\t1000-001 LISBOA\r\n", "1000-001", "\t LISBOA\r\n"}, // only blanks trimmed
    };
    for (const auto &c : casos) {
        QString texto = U(c.texto);
        // The text is passed by reference, and only its surrounding spaces are trimmed in place.
        EXPECT_EQ(SeparaCodigoPostal(destino, texto, true, false, false), U(c.codigo)) << c.texto;
        EXPECT_EQ(texto, U(c.textoDepois)) << c.texto;
        EXPECT_EQ(Separa(U(c.texto), false, true, false), U(c.localidade)) << c.texto;
        // When both the code and the locality are asked for, the locality is what comes back.
        EXPECT_EQ(Separa(U(c.texto), true, true, false), U(c.localidade)) << c.texto;  // both: the locality
        EXPECT_EQ(Separa(U(c.texto), false, false, false), QString()) << c.texto;
    }
    // None of the calls above asked to record, so TabPostal stays empty.
    EXPECT_EQ(Postais(), 0);
}

TEST_F(SeparaCodigoPostalTeste, RegistaOCodigoComALocalidade)
{
    // Recording writes a row with the code, the locality as Descricao, an empty Rua, Utilizador
    // "00" and a DataSys filled in.
    EXPECT_EQ(Separa(QStringLiteral(" 1000-001 D'OURO "), false, true, true), QStringLiteral("D'OURO"));
    destino.ConfirmaGrupo();
    ASSERT_EQ(Postais(), 1);
    EXPECT_EQ(Valor(destino, QStringLiteral("select Descricao from TabPostal where Codigo = '1000-001'")), QStringLiteral("D'OURO"));
    EXPECT_EQ(Valor(destino, QStringLiteral("select Rua from TabPostal")), QString());
    EXPECT_EQ(Valor(destino, QStringLiteral("select Utilizador from TabPostal")), QStringLiteral("00"));
    EXPECT_FALSE(Valor(destino, QStringLiteral("select DataSys from TabPostal")).isNull());

    // Without a code nothing is recorded; the second call of a converter records nothing either.
    EXPECT_EQ(Separa(QStringLiteral("LISBOA"), false, true, true), QStringLiteral("LISBOA"));
    EXPECT_EQ(Separa(QStringLiteral("4000-001 PORTO"), true, false, false), QStringLiteral("4000-001"));
    EXPECT_EQ(Postais(), 1);
}

TEST_F(SeparaCodigoPostalTeste, CodigoJaRegistadoNaoMudaNada)
{
    // An existing row for 1000-001 makes the next recording insert fail; the split must still come
    // back and the row must not change.
    Insere(destino, QStringLiteral("TabPostal"), {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("Rua"), QStringLiteral("Utilizador")},
           {QStringLiteral("1000-001"), QStringLiteral("LISBOA VELHA"), QStringLiteral("Rua A"), QStringLiteral("07")});

    EXPECT_EQ(Separa(QStringLiteral("1000-001 LISBOA"), false, true, true), QStringLiteral("LISBOA"));
    // A failed insert leaves the connection usable for what comes next.
    EXPECT_EQ(Separa(QStringLiteral("4000-001 PORTO"), false, true, true), QStringLiteral("PORTO"));

    EXPECT_EQ(Postais(), 2);
    EXPECT_EQ(Valor(destino, QStringLiteral("select Descricao from TabPostal where Codigo = '1000-001'")), QStringLiteral("LISBOA VELHA"));
    EXPECT_EQ(Valor(destino, QStringLiteral("select Rua from TabPostal where Codigo = '1000-001'")), QStringLiteral("Rua A"));
    EXPECT_EQ(Valor(destino, QStringLiteral("select Descricao from TabPostal where Codigo = '4000-001'")), QStringLiteral("PORTO"));
    // A failed insert shows no message to the user.
    EXPECT_TRUE(janela.mensagens.empty());
}

TEST_F(SeparaCodigoPostalTeste, FalhaDoRegistoEIgnorada)
{
    // Longer than the column: the insert fails, the split still comes back.
    const QString longa(70, QLatin1Char('L'));
    EXPECT_EQ(Separa(QStringLiteral("1000-001 ") + longa, false, true, true), longa);
    EXPECT_EQ(Postais(), 0);

    // A Ligacao that was never opened: recording fails silently, while the split and the in-place
    // trim still happen.
    Ligacao fechada;
    QString texto = QStringLiteral(" 1000-001 LISBOA ");
    EXPECT_EQ(SeparaCodigoPostal(fechada, texto, false, true, true), QStringLiteral("LISBOA"));
    EXPECT_EQ(texto, QStringLiteral("1000-001 LISBOA"));
    EXPECT_TRUE(janela.mensagens.empty());
}

struct CasoDescontos {
    const char *preco;
    const char *d1, *d2, *d3;
    int32_t decimais;
    const char *esperado;
    const char *precoDepois;
};

TEST(CalculaDescontos, DescontosEmCascata)
{
    // Each discount applies to the price left after the earlier ones: 100 at 10% gives 10, then 5%
    // of 90 gives 4.5, for 14.5 in total. The price is first rounded in place to the given
    // decimals, so 1.045 becomes 1.05 and 50% of that is 0.525, which gives 0.53. Each step goes
    // through double, so 0.00025 ties to even as 0.0002. A discount of -10% on 9e14 makes the base
    // of the second discount 9.9e14, which is out of range.
    const CasoDescontos casos[] = {
        {"100", "10", "5", "0", 2, "14.5", "100"},          // 10 + 4.5 + 0
        {"100", "0", "0", "0", 2, "0", "100"},
        {"100", "10", "10", "10", 2, "27.1", "100"},        // 10 + 9 + 8.1
        {"100", "0", "0", "10", 2, "10", "100"},
        {"10.005", "0", "0", "0", 2, "0", "10.01"},         // the price is rounded in place
        {"-10.005", "0", "0", "0", 2, "0", "-10.01"},
        {"1.05", "50", "0", "0", 2, "0.53", "1.05"},        // 0.525: half away from zero at the end
        {"1.045", "50", "0", "0", 2, "0.53", "1.05"},       // on the rounded price, not on 1.045
        {"25", "10", "0", "0", 0, "3", "25"},
        {"100", "-10", "0", "0", 2, "-10", "100"},
        {"0.0005", "50", "0", "0", 4, "0.0002", "0.0005"},  // 0.00025 in double: ties to even
        {"0.0007", "50", "0", "0", 4, "0.0004", "0.0007"},
        {"19.99", "12.5", "7.5", "2.5", 3, "4.215", "19.99"}, // each step through double (exact decimals give 4.214)
        // an overflow is the overflow error, never a discount of 0 posted as if it were right
        {"900000000000000", "200", "0", "0", 2, nullptr, "900000000000000"},
        {"900000000000000", "-10", "0", "0", 2, nullptr, "900000000000000"}, // the base of the second passes the range
        {"900000000000000", "0", "0", "200", 2, nullptr, "900000000000000"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.preco) + " " + c.d1 + " " + c.d2 + " " + c.d3 + " at " + std::to_string(c.decimais));
        Montante preco = M(c.preco);
        try {
            const Montante desconto = CalculaDescontos(preco, M(c.d1), M(c.d2), M(c.d3), c.decimais);
            ASSERT_NE(c.esperado, nullptr) << "no error";
            EXPECT_EQ(desconto, M(c.esperado));
        } catch (const ErroBD &e) {
            ASSERT_EQ(c.esperado, nullptr) << e.what();
            EXPECT_EQ(e.Numero(), ErrosBD::Excesso);
        }
        // Checked after an error too: even when the discounts throw, the price has already been
        // rounded.
        EXPECT_EQ(preco, M(c.precoDepois));
    }
}

} // namespace
