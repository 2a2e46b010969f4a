/*
 * Tests CriaTipoMovimento against TabTipoMov in the target database. Cria fixes the stock, client,
 * supplier, bank and cash effects, so each test varies only the key, code, description, module and
 * VAT effect. Tipo reads the stored row back as a map. The tests check the values a new type gets,
 * the VAT effect forced to zero for module "BA", that an existing code is left untouched, that a
 * value too long fails and leaves no row, and that an apostrophe in the code is handled.
 */
#include "posting/CriaTipoMovimento.h"
#include "db/ErroBD.h"
#include "db/Registos.h"
#include "support/ServidorTeste.h"

namespace {

class CriaTipoMovimentoTeste : public ServidorTeste {
protected:
    // The row of TabTipoMov with that code, column by column.
    QVariantMap Tipo(const QString &codigo)
    {
        Registos r;
        // The code is bound as a parameter, so codes with apostrophes, such as "A'B", need no
        // quoting.
        r.Abre(destino, QStringLiteral("select * from TabTipoMov where Codigo = ?"), Registos::Modo::Leitura, {codigo});
        QVariantMap m;
        // An absent code gives an empty map, which tests treat as no row.
        if (!r.Fim())
            for (int i = 0; i < r.NumeroCampos(); ++i)
                m.insert(r.Campo(i).nome, r.Valor(i));
        return m;
    }

    void Cria(const QString &chave, const QString &codigo, const QString &descricao, const QString &modulo,
              int16_t afectaIva)
    {
        CriaTipoMovimento(destino, chave, codigo, descricao, modulo, QStringLiteral("E+"), QStringLiteral("D+"),
                          QStringLiteral("C-"), QStringLiteral("NA"), QStringLiteral("R+"), afectaIva);
    }
};

TEST_F(CriaTipoMovimentoTeste, NovoTipoLevaOsValoresDadosEOsFixos)
{
    // One second of slack on each side of the call bounds DataSys despite clock rounding.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    Cria(QStringLiteral("CFT1"), QStringLiteral("FT1"), QStringLiteral("Factura d'Obra"), QStringLiteral("FC"), 1);
    const QVariantMap t = Tipo(QStringLiteral("FT1"));
    ASSERT_FALSE(t.isEmpty());
    const std::pair<const char *, QVariant> esperados[] = {
        {"Codigo", QStringLiteral("FT1")},        {"Descricao", QStringLiteral("Factura d'Obra")},
        {"UltNumero", QStringLiteral("00000000")}, {"Modulo", QStringLiteral("FC")},
        {"AfectaStk", QStringLiteral("E+")},      {"AfectaCli", QStringLiteral("D+")},
        {"AfectaFor", QStringLiteral("C-")},      {"AfectaBan", QStringLiteral("NA")},
        {"AfectaCaixa", QStringLiteral("R+")},    {"AfectaIva", 1},
        {"Proforma", 0},                           {"GuiaTransp", 0},
        {"ImpDoc", QStringLiteral("00")},         {"AbreCaixa", 0},
        {"Vias", 1},                               {"PermiteLancarStkZero", 0},
        {"EfectuaReconciliacao", 0},               {"Situacao", QStringLiteral("B")},
        {"Observa", QStringLiteral("CFT1")},      {"CopiaDocumentoOriginal", 1},
        {"ControloHash", 0},                       {"TipoMovClassifica", QString()},
        {"Utilizador", QStringLiteral("00")},
    };
    for (const auto &[coluna, valor] : esperados) {
        const QVariant lido = t.value(QString::fromLatin1(coluna));
        EXPECT_FALSE(lido.isNull()) << coluna;
        // Compared as text, so the stored integer 1 matches the expected 1, and an empty
        // TipoMovClassifica matches an empty string once it is known to be non-Null.
        EXPECT_EQ(lido.toString(), valor.toString()) << coluna;
    }
    // Only the first 19 characters, "yyyy-MM-dd HH:mm:ss", are parsed, so any fractional seconds
    // are dropped.
    const QDateTime dataSys = QDateTime::fromString(t.value(QStringLiteral("DataSys")).toString().left(19),
                                                    QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(dataSys.isValid());
    EXPECT_GE(dataSys, antes);
    EXPECT_LE(dataSys, QDateTime::currentDateTime().addSecs(1));
}

// Bank types never affect VAT; every other module keeps the effect given.
TEST_F(CriaTipoMovimentoTeste, EfeitoIvaZeroSoNoModuloBA)
{
    struct Caso {
        const char *codigo, *modulo;
        int16_t dado;
        int esperado;
    };
    // "ba" keeps 1, so the "BA" rule is case-sensitive. B04 shows that a given 0 stays 0 outside
    // "BA".
    const Caso casos[] = {{"B01", "BA", 1, 0}, {"B02", "FC", 1, 1}, {"B03", "ba", 1, 1}, {"B04", "CL", 0, 0}};
    for (const Caso &c : casos) {
        Cria(QString(), QString::fromLatin1(c.codigo), QStringLiteral("x"), QString::fromLatin1(c.modulo), c.dado);
        EXPECT_EQ(Tipo(QString::fromLatin1(c.codigo)).value(QStringLiteral("AfectaIva")).toInt(), c.esperado) << c.codigo;
    }
    // An empty key is stored as empty text, not Null.
    const QVariant observa = Tipo(QStringLiteral("B01")).value(QStringLiteral("Observa"));
    EXPECT_FALSE(observa.isNull());
    EXPECT_EQ(observa.toString(), QString());
}

// A code that exists keeps everything it had; the test is the database's own
// equality, which ignores case and trailing blanks.
TEST_F(CriaTipoMovimentoTeste, CodigoExistenteFicaComoEstava)
{
    Cria(QStringLiteral("CFT"), QStringLiteral("FT"), QStringLiteral("Factura"), QStringLiteral("FC"), 1);
    const QVariantMap antes = Tipo(QStringLiteral("FT"));
    // Same code with a different key, description, module and VAT effect: none of these may
    // overwrite the row.
    Cria(QStringLiteral("OUTRA"), QStringLiteral("FT"), QStringLiteral("Outra"), QStringLiteral("BA"), 0);
    // "ft " matches "FT" only through the database's comparison, so this row must not be added.
    Cria(QStringLiteral("OUTRA"), QStringLiteral("ft "), QStringLiteral("Outra"), QStringLiteral("BA"), 0);
    EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov")), 1);
    EXPECT_EQ(Tipo(QStringLiteral("FT")), antes);
    EXPECT_EQ(antes.value(QStringLiteral("Observa")).toString(), QStringLiteral("CFT"));
}

// A value longer than its column fails and leaves no partial type behind.
TEST_F(CriaTipoMovimentoTeste, ValorLongoDemaisFalhaSemDeixarLinha)
{
    // "FCX" overflows the module column and "LONGO" overflows the code column; both calls must
    // throw ErroBD.
    EXPECT_THROW(Cria(QString(), QStringLiteral("LNG"), QStringLiteral("x"), QStringLiteral("FCX"), 0), ErroBD);
    EXPECT_THROW(Cria(QString(), QStringLiteral("LONGO"), QStringLiteral("x"), QStringLiteral("FC"), 0), ErroBD);
    // The group is confirmed before counting, so a row left by either failed call would be
    // counted.
    destino.ConfirmaGrupo();
    EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov")), 0);
}

// An apostrophe in the code cannot change the statement.
TEST_F(CriaTipoMovimentoTeste, CodigoComApostrofo)
{
    Cria(QString(), QStringLiteral("A'B"), QStringLiteral("x"), QStringLiteral("ST"), 0);
    // A second call with the same quoted code must find the first row, so the description stays
    // "x".
    Cria(QString(), QStringLiteral("A'B"), QStringLiteral("y"), QStringLiteral("ST"), 0);
    EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov")), 1);
    EXPECT_EQ(Tipo(QStringLiteral("A'B")).value(QStringLiteral("Descricao")).toString(), QStringLiteral("x"));
}

} // namespace
