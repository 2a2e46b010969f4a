/*
 * Tests LeTipoMovimento, which looks up a movement type in TabTipoMov by its Observa key, by its
 * Codigo, by both, or by neither. It returns the type's code, its effect columns, Modulo and
 * AfectaIva, and may return the next series number, all through the caller's variables. The
 * fixture stores the four Tipos rows, plus a Z99 row at NumRegisto -1 that no search should find.
 * Le fills each output with "?" and iva with -7, so an untouched output is easy to spot. The
 * expected row is then found again in Tipos by code. A Null in a returned column must raise ErroBD
 * 94 and leave the caller's variables as they were.
 */
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "posting/LeTipoMovimento.h"
#include "support/ServidorTeste.h"


namespace {

QString U(const char *texto) { return QString::fromUtf8(texto); }

// One stored type: its code, Observa key, the five Afecta columns, Modulo, AfectaIva and
// UltNumero.
struct TipoGuardado {
    const char *codigo, *observa, *cli, *forn, *stk, *ban, *caixa, *modulo;
    int iva;
    const char *ultNumero; // nullptr: Null
};

// C01 and C02 share no key; Z99 lies at NumRegisto -1, where no look-up reaches.
const TipoGuardado Tipos[] = {
    {"C01", "CFTD1", "D+", "NA", "S-", "NA", "NA", "FC", 1, "00000041"},
    {"C02", "CFTD2", "C+", "NA", "NA", "NA", "R+", "CL", 0, ""},
    {"F01", "FFTD1", "NA", "C+", "E+", "NA", "NA", "FF", 1, "abc"},
    {"D01", "D'AB", "NA", "NA", "NA", "D+", "NA", "BA", 0, "99999999"},
};

// What a call hands back; "?" in every output until a type is found.
struct Resultado {
    QString codigo, cli, forn, stk, ban, caixa, modulo, ultNumero;
    // -7 is not a stored AfectaIva, so it marks an iva the call left alone.
    int16_t iva = -7;
};

class LeTipoMovimentoTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        for (const auto &t : Tipos)
            Guarda(t);
        // This row is inserted by hand to fix its NumRegisto at -1, with its own key ZKEY and code
        // Z99.
        destino.Executa(QStringLiteral("insert into TabTipoMov (NumRegisto, Codigo, Observa, AfectaCli, AfectaFor, AfectaStk, "
                                       "AfectaBan, AfectaCaixa, Modulo, AfectaIva, UltNumero) "
                                       "values (-1, 'Z99', 'ZKEY', 'NA', 'NA', 'NA', 'NA', 'NA', 'ST', 0, '00000001')"));
        destino.ConfirmaGrupo();
    }

    void Guarda(const TipoGuardado &t)
    {
        Insere(destino, QStringLiteral("TabTipoMov"),
               {QStringLiteral("Codigo"), QStringLiteral("Observa"), QStringLiteral("AfectaCli"), QStringLiteral("AfectaFor"),
                QStringLiteral("AfectaStk"), QStringLiteral("AfectaBan"), QStringLiteral("AfectaCaixa"),
                QStringLiteral("Modulo"), QStringLiteral("AfectaIva"), QStringLiteral("UltNumero")},
               {U(t.codigo), U(t.observa), U(t.cli), U(t.forn), U(t.stk), U(t.ban), U(t.caixa), U(t.modulo), t.iva,
                t.ultNumero ? QVariant(U(t.ultNumero)) : QVariant()});
    }

    // codigo is both the search input and an output, and ultNumero is handed in to choose how the
    // number is returned.
    Resultado Le(const QString &observa, const QString &codigo, const QString &ultNumero = QStringLiteral("?"))
    {
        const QString q = QStringLiteral("?");
        Resultado r{codigo, q, q, q, q, q, q, ultNumero};
        LeTipoMovimento(destino, observa, r.codigo, r.cli, r.forn, r.stk, r.ban, r.caixa, r.modulo, r.iva, r.ultNumero);
        return r;
    }

    // Compares the code, the six text outputs and iva. ultNumero is not compared, because the
    // number depends on each case.
    static void EsperaTipo(const Resultado &r, const TipoGuardado &t, const QString &caso)
    {
        EXPECT_EQ(r.codigo, U(t.codigo)) << caso.toStdString();
        EXPECT_EQ(QStringList({r.cli, r.forn, r.stk, r.ban, r.caixa, r.modulo}),
                  QStringList({U(t.cli), U(t.forn), U(t.stk), U(t.ban), U(t.caixa), U(t.modulo)}))
            << caso.toStdString();
        EXPECT_EQ(r.iva, t.iva) << caso.toStdString();
    }
};

// Returns the matching Tipos entry, or nullptr for Z99 or any unknown code.
const TipoGuardado *TipoDeCodigo(const QString &codigo)
{
    for (const auto &t : Tipos)
        if (codigo == U(t.codigo))
            return &t;
    return nullptr;
}

struct CasoChave {
    const char *nome;
    const char *observa;
    const char *codigo;
    const char *esperado; // nullptr: no type found, nothing changes
};

TEST_F(LeTipoMovimentoTeste, ProcuraPelaChavePeloCodigoOuPelosDois)
{
    // A key matches regardless of letter case and trailing blanks. A key from one row with a code
    // from another finds nothing, as does Z99's code. Apostrophes in the key or the code are
    // passed through intact.
    const CasoChave casos[] = {
        {"pela chave", "CFTD2", "", "C02"},
        {"pelo codigo", "", "F01", "F01"},
        {"pelo codigo, chave so de brancos", "   ", "F01", "F01"},
        {"pelos dois", "CFTD1", "C01", "C01"},
        {"chave de um, codigo de outro", "CFTD1", "C02", nullptr},
        {"chave que nenhum tem", "CXXX9", "", nullptr},
        {"codigo que nenhum tem", "", "C99", nullptr},
        {"numero de registo nao positivo", "", "Z99", nullptr},
        {"chave em minusculas, como no servidor", "cftd2", "", "C02"},
        {"chave com brancos a direita", "CFTD2  ", "", "C02"},
        {"apostrofo na chave", "D'AB", "", "D01"},
        {"apostrofo no codigo", "", "C'1", nullptr},
    };
    for (const auto &c : casos) {
        const Resultado r = Le(U(c.observa), U(c.codigo));
        // When nothing is found, the code stays as passed, every other output is still "?" and iva
        // is still -7.
        if (!c.esperado) {
            EXPECT_EQ(r.codigo, U(c.codigo)) << c.nome;
            EXPECT_EQ(QStringList({r.cli, r.forn, r.stk, r.ban, r.caixa, r.modulo, r.ultNumero}),
                      QStringList(7, QStringLiteral("?")))
                << c.nome;
            EXPECT_EQ(r.iva, -7) << c.nome;
            continue;
        }
        EsperaTipo(r, *TipoDeCodigo(U(c.esperado)), U(c.nome));
    }
}

TEST_F(LeTipoMovimentoTeste, SemChaveNemCodigoDaUmTipoDaTabela)
{
    // An empty or blank key and code return some stored row. Which row is not fixed, so the check
    // uses the row named by the returned code, and that code must never be Z99.
    for (const char *branco : {"", "  "}) {
        const Resultado r = Le(U(branco), U(branco));
        const TipoGuardado *t = TipoDeCodigo(r.codigo);
        ASSERT_NE(t, nullptr) << "codigo devolvido: " << r.codigo.toStdString();
        EsperaTipo(r, *t, QStringLiteral("sem chave"));
    }
}

struct CasoNumero {
    const char *ultNumeroGuardado; // nullptr: Null
    const char *ultNumeroDado;
    const char *esperado;
};

TEST_F(LeTipoMovimentoTeste, ProximoNumeroDaSerie)
{
    // Worked numbers: 00000041 gives 00000042, and 41 also gives 00000042, padded to eight digits.
    // An empty string or "abc" gives 00000001, "12abc" uses its leading 12 and gives 00000013, and
    // 99999999 gives 100000000 without truncation. An exact "Nothing" is returned unchanged and
    // the series is not read.
    const CasoNumero casos[] = {
        {"00000041", "", "00000042"},
        {"", "", "00000001"},
        {"abc", "", "00000001"},
        {"12abc", "", "00000013"},
        {"41", "", "00000042"},
        {"99999999", "", "100000000"}, // a longer number stays whole
        {"00000041", "Nothing", "Nothing"},
        {"00000041", "nothing", "00000042"}, // only the exact text is the sentinel
        {"00000041", "00000007", "00000042"}, // any other content is ignored
        {nullptr, "Nothing", "Nothing"},       // no number asked, a Null series is not read
    };
    for (const auto &c : casos) {
        // F01's UltNumero is rewritten and committed before each lookup by code.
        destino.Executa(QStringLiteral("update TabTipoMov set UltNumero=? where Codigo='F01'"),
                        {c.ultNumeroGuardado ? QVariant(U(c.ultNumeroGuardado)) : QVariant()});
        destino.ConfirmaGrupo();
        const Resultado r = Le(QString(), QStringLiteral("F01"), U(c.ultNumeroDado));
        EXPECT_EQ(r.ultNumero, U(c.esperado)) << c.ultNumeroGuardado << " / " << c.ultNumeroDado;
        EXPECT_EQ(r.modulo, QStringLiteral("FF")) << "the other outputs are filled as well";
    }
}

struct CasoNulo {
    const char *coluna;
    const char *ultNumeroDado;
};

// A Null where a value is handed back ends the command; the caller's
// variables stay as they were.
TEST_F(LeTipoMovimentoTeste, NuloNumaColunaDevolvidaEErro)
{
    // Null in AfectaCli, AfectaCaixa, Modulo or AfectaIva is an error even when no number is
    // asked. A Null UltNumero is an error only when a number is asked, as opposed to the last
    // ProximoNumero case.
    const CasoNulo casos[] = {
        {"AfectaCli", "Nothing"}, {"AfectaCaixa", "Nothing"}, {"Modulo", "Nothing"},
        {"AfectaIva", "Nothing"}, {"UltNumero", ""},
    };
    for (const auto &c : casos) {
        // The table is rebuilt each case, so only this case's column is Null.
        destino.Executa(QStringLiteral("delete from TabTipoMov"));
        for (const auto &t : Tipos)
            Guarda(t);
        destino.Executa(QStringLiteral("update TabTipoMov set %1=NULL where Codigo='C01'").arg(U(c.coluna)));
        destino.ConfirmaGrupo();
        const QString q = QStringLiteral("?");
        QString codigo = QStringLiteral("C01"), cli = q, forn = q, stk = q, ban = q, caixa = q, modulo = q;
        QString ultNumero = U(c.ultNumeroDado);
        int16_t iva = -7;
        try {
            LeTipoMovimento(destino, QString(), codigo, cli, forn, stk, ban, caixa, modulo, iva, ultNumero);
            ADD_FAILURE() << c.coluna << ": no error";
        } catch (const ErroBD &e) {
            // 94 is the error number this lookup is expected to raise.
            EXPECT_EQ(e.Numero(), 94) << c.coluna;
        }
        EXPECT_EQ(QStringList({codigo, cli, modulo, ultNumero}), QStringList({QStringLiteral("C01"), q, q, U(c.ultNumeroDado)}))
            << c.coluna;
        EXPECT_EQ(iva, -7) << c.coluna;
    }
}

} // namespace
