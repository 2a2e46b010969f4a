/*
 * Exercises the conversion of movement-type kinds from six staging tables into the target's
 * TabTipoMov table through ConverteTabela. The fixture creates the staging tables. Each test fills
 * them through Linha3 or Linha2, runs Converte, and then inspects the target with TiposPorChave,
 * Descricao, Conta or Valor, and the captured window state in janela. The expectations pin down
 * how a key is built from letter, Num3, Num2 and Tipo, and how codes are numbered per letter. They
 * also fix which module and effects each source gives, how descriptions are chosen, and what a
 * repeated run or the delete option does.
 */
#include "master/ConverteTabela.h"
#include "posting/CriaTipoMovimento.h"
#include "support/ServidorTeste.h"

#include "db/Registos.h"
#include "exactlyonce/TrabalhosForaConversao.h"
#include "postconversion/ComandosPosConversao.h"

#include <map>

namespace {

// One TabTipoMov row in the shape the tests compare; iva starts at -1 so a value never read
// differs from the 0 and 1 the expectations use.
struct TipoGravado {
    QString codigo, descricao, modulo, cli, forn, stk, ban, caixa;
    int iva = -1;
};

// Compares all nine fields, so EXPECT_EQ on a single row or on a whole map fails on any differing
// column.
bool operator==(const TipoGravado &a, const TipoGravado &b)
{
    return a.codigo == b.codigo && a.descricao == b.descricao && a.modulo == b.modulo && a.cli == b.cli
           && a.forn == b.forn && a.stk == b.stk && a.ban == b.ban && a.caixa == b.caixa && a.iva == b.iva;
}

// Lets googletest print a row on failure, with each effect column labelled.
std::ostream &operator<<(std::ostream &os, const TipoGravado &t)
{
    return os << t.codigo.toStdString() << " '" << t.descricao.toStdString() << "' " << t.modulo.toStdString()
              << " cli=" << t.cli.toStdString() << " for=" << t.forn.toStdString() << " stk=" << t.stk.toStdString()
              << " ban=" << t.ban.toStdString() << " cx=" << t.caixa.toStdString() << " iva=" << t.iva;
}

// Fixture: each test starts from the server test base with a fresh staging database holding the
// six empty source tables.
class DescobreTiposMovimento : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        // Staging must exist before the tables below can be created in it.
        CriaStaging();
        // Each table spec is the table name on its first line followed by one "column type" per
        // line; the client, product and cash tables carry Num3, the supplier, other-creditor and
        // bank tables do not.
        const QString comNum3 = QStringLiteral("  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Num3 varchar(3)\n"
                                               "  Num2 varchar(2)\n  Tipo varchar(1)\n  Desc varchar(40)\n");
        const QString semNum3 = QStringLiteral("  NumRegisto identity\n  CONVERTIDO varchar(1)\n"
                                               "  Num2 varchar(2)\n  Tipo varchar(1)\n  Desc varchar(40)\n");
        CriaTabelaStaging(QStringLiteral("ZDCL03\n") + comNum3 + QStringLiteral("  DocP varchar(3)\n"));
        CriaTabelaStaging(QStringLiteral("ZDPR03\n") + comNum3);
        CriaTabelaStaging(QStringLiteral("ZDCX03\n") + comNum3);
        CriaTabelaStaging(QStringLiteral("ZDFR03\n") + semNum3);
        CriaTabelaStaging(QStringLiteral("ZDOC03\n") + semNum3);
        CriaTabelaStaging(QStringLiteral("ZDBC03\n") + semNum3);
    }

    // A row of a table with Num3 (clients, products, cash).
    void Linha3(const QString &tabela, const QString &num3, const QString &num2, const QString &tipo,
                const QString &desc = QString(), const QString &docP = QString())
    {
        // "Desc" is quoted because DESC is an SQL keyword.
        QStringList colunas{QStringLiteral("CONVERTIDO"), QStringLiteral("Num3"), QStringLiteral("Num2"),
                            QStringLiteral("Tipo"), QStringLiteral("\"Desc\"")};
        QVariantList valores{QStringLiteral("N"), num3, num2, tipo, desc};
        // Only ZDCL03 has a DocP column, so the flag is sent for the client table alone; the
        // comparison ignores case because the tests spell the name ZdCl03.
        if (tabela.compare(QStringLiteral("ZdCl03"), Qt::CaseInsensitive) == 0) {
            colunas << QStringLiteral("DocP");
            valores << docP;
        }
        Insere(staging, tabela, colunas, valores);
    }
    // A row of a table without Num3 (suppliers, other creditors, banks).
    void Linha2(const QString &tabela, const QString &num2, const QString &tipo, const QString &desc = QString())
    {
        Insere(staging, tabela,
               {QStringLiteral("CONVERTIDO"), QStringLiteral("Num2"), QStringLiteral("Tipo"), QStringLiteral("\"Desc\"")},
               {QStringLiteral("N"), num2, tipo, desc});
    }

    // Hands ConverteTabela a named QString for TabTipoMov; eliminar 1 makes the run delete the
    // existing types first, as EliminarApagaTodosOsTiposAntes shows.
    void Converte(int16_t eliminar = 0)
    {
        QString tabela = QStringLiteral("TabTipoMov");
        ConverteTabela(tabela, eliminar);
    }

    // The types by their Observa key; a key stored twice keeps its last code.
    std::map<QString, TipoGravado> TiposPorChave()
    {
        // Observa holds the kind's key, such as C1FTD, made of the table letter, Num3, Num2 and
        // Tipo.
        std::map<QString, TipoGravado> r;
        Registos rs;
        rs.Abre(destino, QStringLiteral("select * from TabTipoMov order by NumRegisto"));
        while (!rs.Fim()) {
            TipoGravado t;
            t.codigo = rs.Valor(QStringLiteral("Codigo")).toString();
            t.descricao = rs.Valor(QStringLiteral("Descricao")).toString();
            t.modulo = rs.Valor(QStringLiteral("Modulo")).toString();
            t.cli = rs.Valor(QStringLiteral("AfectaCli")).toString();
            t.forn = rs.Valor(QStringLiteral("AfectaFor")).toString();
            t.stk = rs.Valor(QStringLiteral("AfectaStk")).toString();
            t.ban = rs.Valor(QStringLiteral("AfectaBan")).toString();
            t.caixa = rs.Valor(QStringLiteral("AfectaCaixa")).toString();
            // A Null AfectaIva reads as 0 through toInt.
            t.iva = rs.Valor(QStringLiteral("AfectaIva")).toInt();
            r[rs.Valor(QStringLiteral("Observa")).toString()] = t;
            rs.MoveSeguinte();
        }
        return r;
    }

    QString Descricao(const QString &codigo)
    {
        // The code is spliced into the SQL text; the tests only pass fixed codes such as C01.
        return Valor(destino, QStringLiteral("select Descricao from TabTipoMov where Codigo='%1'").arg(codigo)).toString();
    }
};

TEST_F(DescobreTiposMovimento, ModuloEEfeitosDeCadaFicheiroDeOrigem)
{
    // ZdCl03 with Num3 1, Num2 FT and Tipo D gives key C1FTD; DocP SIM puts that client kind in
    // module FC with stock effects, while NAO or no flag leaves it in CL.
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("1"), QStringLiteral("FT"), QStringLiteral("D"), QStringLiteral("Factura"), QStringLiteral("SIM"));
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("1"), QStringLiteral("FT"), QStringLiteral("C"), QStringLiteral("Anula factura"), QStringLiteral("SIM"));
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("2"), QStringLiteral("RC"), QStringLiteral("C"), QStringLiteral("Recibo"), QStringLiteral("NAO"));
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("2"), QStringLiteral("ND"), QStringLiteral("D"), QStringLiteral("Nota de débito"));
    // A blank Num3 gives no type; the final size check proves nothing was written for it.
    Linha3(QStringLiteral("ZdCl03"), QString(), QStringLiteral("XX"), QStringLiteral("D"), QStringLiteral("Sem Num3"));
    Linha2(QStringLiteral("ZdFr03"), QStringLiteral("FT"), QStringLiteral("C"), QStringLiteral("Factura fornecedor"));
    Linha2(QStringLiteral("ZdFr03"), QStringLiteral("NC"), QStringLiteral("D"), QStringLiteral("Nota crédito fornecedor"));
    // Likewise a blank Num2 in a table without Num3 gives no type.
    Linha2(QStringLiteral("ZdFr03"), QString(), QStringLiteral("D"), QStringLiteral("Sem Num2"));
    Linha2(QStringLiteral("ZdOc03"), QStringLiteral("FT"), QStringLiteral("C"), QStringLiteral("Renda"));
    Linha2(QStringLiteral("ZdOc03"), QStringLiteral("PG"), QStringLiteral("D"), QStringLiteral("Pagamento"));
    // In products, FR kinds go to module FF with supplier and stock effects, TF and LD kinds to ST
    // with stock effects only.
    Linha3(QStringLiteral("ZdPr03"), QStringLiteral("1"), QStringLiteral("FR"), QStringLiteral("D"), QStringLiteral("Compra"));
    Linha3(QStringLiteral("ZdPr03"), QStringLiteral("1"), QStringLiteral("FR"), QStringLiteral("C"), QStringLiteral("Devolução"));
    Linha3(QStringLiteral("ZdPr03"), QStringLiteral("2"), QStringLiteral("TF"), QStringLiteral("D"), QStringLiteral("Entrada transf"));
    Linha3(QStringLiteral("ZdPr03"), QStringLiteral("2"), QStringLiteral("TF"), QStringLiteral("C"), QStringLiteral("Saída transf"));
    // The lowercase Num2 tf is upper-cased in the key P3TFC but kept as typed in the description.
    Linha3(QStringLiteral("ZdPr03"), QStringLiteral("3"), QStringLiteral("tf"), QStringLiteral("C"), QStringLiteral("Transf minúsc"));
    Linha3(QStringLiteral("ZdPr03"), QStringLiteral("4"), QStringLiteral("LD"), QStringLiteral("D"), QStringLiteral("Entrada"));
    Linha3(QStringLiteral("ZdPr03"), QStringLiteral("4"), QStringLiteral("LD"), QStringLiteral("C"), QStringLiteral("Saída"));
    // A product kind with Num2 FT yields no type: it is absent from the expectations and from the
    // size check.
    Linha3(QStringLiteral("ZdPr03"), QStringLiteral("5"), QStringLiteral("FT"), QStringLiteral("D"), QStringLiteral("Linha de factura"));
    // Cash D and C become R+ and P+ in AfectaCaixa; bank D and C become D+ and C+ in AfectaBan.
    Linha3(QStringLiteral("ZdCx03"), QStringLiteral("1"), QStringLiteral("RC"), QStringLiteral("D"), QStringLiteral("Recebimento"));
    Linha3(QStringLiteral("ZdCx03"), QStringLiteral("1"), QStringLiteral("PG"), QStringLiteral("C"), QStringLiteral("Pagamento"));
    Linha2(QStringLiteral("ZdBc03"), QStringLiteral("DP"), QStringLiteral("D"), QStringLiteral("Depósito"));
    Linha2(QStringLiteral("ZdBc03"), QStringLiteral("LV"), QStringLiteral("C"), QStringLiteral("Levantamento"));

    Converte();

    // observa -> code, description, module, clients, suppliers, stock, banks, cash, VAT
    const std::map<QString, TipoGravado> esperado{
        {"C1FTC", {"C01", "Anula factura (FT)", "FC", "C+", "NA", "S-", "NA", "NA", 0}},
        {"C1FTD", {"C02", "Factura (FT)", "FC", "D+", "NA", "S+", "NA", "NA", 0}},
        {"C2NDD", {"C03", "Nota de débito (ND)", "CL", "D+", "NA", "NA", "NA", "NA", 0}},
        {"C2RCC", {"C04", "Recibo (RC)", "CL", "C+", "NA", "NA", "NA", "NA", 0}},
        {"FFTC", {"F01", "Factura fornecedor", "FF", "NA", "C+", "E+", "NA", "NA", 1}},
        {"FNCD", {"F02", "Nota crédito fornecedor", "FF", "NA", "D+", "E-", "NA", "NA", 1}},
        {"OFTC", {"O01", "Renda", "FO", "NA", "C+", "NA", "NA", "NA", 1}},
        {"OPGD", {"O02", "Pagamento", "FO", "NA", "D+", "NA", "NA", "NA", 1}},
        {"P1FRC", {"P01", "Devolução (FR)", "FF", "NA", "D+", "E-", "NA", "NA", 0}},
        {"P1FRD", {"P02", "Compra (FR)", "FF", "NA", "C+", "E+", "NA", "NA", 0}},
        {"P2TFC", {"P03", "Saída transf (TF)", "ST", "NA", "NA", "E-", "NA", "NA", 0}},
        {"P2TFD", {"P04", "Entrada transf (TF)", "ST", "NA", "NA", "E+", "NA", "NA", 0}},
        {"P3TFC", {"P05", "Transf minúsc (tf)", "ST", "NA", "NA", "E-", "NA", "NA", 0}},
        {"P4LDC", {"P06", "Saída (LD)", "ST", "NA", "NA", "S+", "NA", "NA", 0}},
        {"P4LDD", {"P07", "Entrada (LD)", "ST", "NA", "NA", "E+", "NA", "NA", 0}},
        {"X1PGC", {"X01", "Pagamento (PG)", "CA", "NA", "NA", "NA", "NA", "P+", 0}},
        {"X1RCD", {"X02", "Recebimento (RC)", "CA", "NA", "NA", "NA", "NA", "R+", 0}},
        {"BDPD", {"B01", "Depósito", "BA", "NA", "NA", "NA", "D+", "NA", 0}},
        {"BLVC", {"B02", "Levantamento", "BA", "NA", "NA", "NA", "C+", "NA", 0}},
    };
    // Codes run per letter in the kinds' sorted order, not the row order: C1FTC takes C01 before
    // C1FTD takes C02, and F, O, P, X and B each start again at 01. Only Num3 tables append "
    // (Num2)" to the description, and only supplier and other-creditor types carry AfectaIva 1.
    const auto obtido = TiposPorChave();
    for (const auto &[chave, tipo] : esperado) {
        auto it = obtido.find(chave);
        // ASSERT stops at a missing key so it->second is never read from end().
        ASSERT_NE(it, obtido.end()) << chave.toStdString();
        EXPECT_EQ(it->second, tipo) << chave.toStdString();
    }
    // The size check catches any type written for a row that should give none.
    EXPECT_EQ(obtido.size(), esperado.size());
    // A run with no repeated key posts no message.
    EXPECT_TRUE(janela.mensagens.empty());
}

TEST_F(DescobreTiposMovimento, SoSIMNaUltimaLinhaComDocPFazFacturacaoDeClientes)
{
    // kind 1: the latest non-empty flag is "SIM", older rows say otherwise
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("1"), QStringLiteral("FT"), QStringLiteral("D"), QString(), QStringLiteral("NAO"));
    // Only the newest non-empty DocP counts: the empty flag on the third row is skipped, so SIM on
    // this row decides and C1FTD goes to FC with stock S+.
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("1"), QStringLiteral("FT"), QStringLiteral("D"), QString(), QStringLiteral("SIM"));
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("1"), QStringLiteral("FT"), QStringLiteral("D"), QString(), QString());
    // kind 2: the latest is "Sim"
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("2"), QStringLiteral("FT"), QStringLiteral("C"), QString(), QStringLiteral("SIM"));
    // The match is case-sensitive: "Sim" on the newest row leaves C2FTC in CL although an older
    // row says SIM.
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("2"), QStringLiteral("FT"), QStringLiteral("C"), QString(), QStringLiteral("Sim"));
    // kind 3: no flag at all
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("3"), QStringLiteral("FT"), QStringLiteral("C"));

    Converte();

    const auto tipos = TiposPorChave();
    ASSERT_EQ(tipos.size(), 3u);
    EXPECT_EQ(tipos.at("C1FTD").modulo, "FC");
    EXPECT_EQ(tipos.at("C1FTD").stk, "S+");
    EXPECT_EQ(tipos.at("C2FTC").modulo, "CL");
    EXPECT_EQ(tipos.at("C2FTC").stk, "NA");
    EXPECT_EQ(tipos.at("C3FTC").modulo, "CL");
    EXPECT_EQ(tipos.at("C3FTC").stk, "NA");
}

TEST_F(DescobreTiposMovimento, TipoEmMinusculaSobeNaChaveMasNaoTemEfeitos)
{
    // A lowercase Tipo is upper-cased in the key, so "ft" with "d" still yields C1FTD, but every
    // Afecta column comes out NA; module, description and IVA flag are set as for uppercase.
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("1"), QStringLiteral("ft"), QStringLiteral("d"), QStringLiteral("Factura"), QStringLiteral("SIM"));
    Linha2(QStringLiteral("ZdFr03"), QStringLiteral("FT"), QStringLiteral("c"), QStringLiteral("Factura"));
    Linha3(QStringLiteral("ZdPr03"), QStringLiteral("1"), QStringLiteral("FR"), QStringLiteral("d"), QStringLiteral("Compra"));
    Linha3(QStringLiteral("ZdCx03"), QStringLiteral("1"), QStringLiteral("RC"), QStringLiteral("d"), QStringLiteral("Recebimento"));
    Linha2(QStringLiteral("ZdBc03"), QStringLiteral("DP"), QStringLiteral("d"), QStringLiteral("Depósito"));

    Converte();

    const auto tipos = TiposPorChave();
    ASSERT_EQ(tipos.size(), 5u);
    EXPECT_EQ(tipos.at("C1FTD"), (TipoGravado{"C01", "Factura (ft)", "FC", "NA", "NA", "NA", "NA", "NA", 0}));
    EXPECT_EQ(tipos.at("FFTC"), (TipoGravado{"F01", "Factura", "FF", "NA", "NA", "NA", "NA", "NA", 1}));
    EXPECT_EQ(tipos.at("P1FRD"), (TipoGravado{"P01", "Compra (FR)", "FF", "NA", "NA", "NA", "NA", "NA", 0}));
    EXPECT_EQ(tipos.at("X1RCD"), (TipoGravado{"X01", "Recebimento (RC)", "CA", "NA", "NA", "NA", "NA", "NA", 0}));
    EXPECT_EQ(tipos.at("BDPD"), (TipoGravado{"B01", "Depósito", "BA", "NA", "NA", "NA", "NA", "NA", 0}));
}

TEST_F(DescobreTiposMovimento, ChavesIguaisSeguidasDaoUmTipoEUmaMensagem)
{
    // "1" + "23" and "12" + "3" join into the same key, one right after the other
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("1"), QStringLiteral("23"), QStringLiteral("D"), QStringLiteral("Primeiro"));
    // Keys are concatenated without separators, so Num3 1 with Num2 23 and Num3 12 with Num2 3
    // both give C123D, and they sort next to each other.
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("D"), QStringLiteral("Segundo"));
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("13"), QStringLiteral("FT"), QStringLiteral("D"), QStringLiteral("Terceiro"));

    Converte();

    // The second of two adjacent identical keys writes no row, uses no code and posts one message
    // titled Pontrel, so the kind C13FTD takes C02 and the table holds two rows.
    ASSERT_EQ(janela.mensagens.size(), 1u);
    EXPECT_EQ(janela.mensagens[0].texto, "Tipo de Movimento Repetido C123D");
    EXPECT_EQ(janela.mensagens[0].titulo, "Pontrel");
    EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov")), 2);
    EXPECT_EQ(Descricao(QStringLiteral("C01")), "Primeiro (23)");
    // the sequence did not move for the repeated row
    EXPECT_EQ(Descricao(QStringLiteral("C02")), "Terceiro (FT)");
}

TEST_F(DescobreTiposMovimento, ChaveRepetidaMaisAbaixoTemOutroCodigo)
{
    // Kinds sort by Num3 then Num2, so (1, ZZ) falls between the two C123D kinds; the repeat is
    // not adjacent, posts no message and gets its own code C03.
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("1"), QStringLiteral("23"), QStringLiteral("D"));
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("1"), QStringLiteral("ZZ"), QStringLiteral("D"));
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("D"));

    Converte();

    EXPECT_TRUE(janela.mensagens.empty());
    EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov"), QStringLiteral("Observa='C123D'")), 2);
    EXPECT_EQ(Valor(destino, QStringLiteral("select Observa from TabTipoMov where Codigo='C03'")).toString(), "C123D");
}

TEST_F(DescobreTiposMovimento, ValoresComApostrofoNaoAlteramAConsultaDaDescricao)
{
    // Apostrophes in Num2 end up in the keys C1A'D and B'C and must not break the description
    // lookups; DocP SIM still reaches module FC.
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("1"), QStringLiteral("A'"), QStringLiteral("D"), QStringLiteral("Com apóstrofo"), QStringLiteral("SIM"));
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("1"), QStringLiteral("B'"), QStringLiteral("D"), QStringLiteral("Outro"));
    Linha2(QStringLiteral("ZdBc03"), QStringLiteral("'"), QStringLiteral("C"), QStringLiteral("Banco"));

    Converte();

    const auto tipos = TiposPorChave();
    ASSERT_EQ(tipos.size(), 3u);
    EXPECT_EQ(tipos.at("C1A'D").descricao, "Com apóstrofo (A')");
    EXPECT_EQ(tipos.at("C1A'D").modulo, "FC");
    EXPECT_EQ(tipos.at("C1B'D").descricao, "Outro (B')");
    EXPECT_EQ(tipos.at("B'C").descricao, "Banco");
}

// One parameter set: the rows of a single kind fed to one source table, and the description its
// single type must get.
struct CasoDescricao {
    const char *nome;
    const char *tabela; // with Num3 when it is one of ZdCl03, ZdPr03, ZdCx03
    QStringList descricoes; // the kind's rows, in file order
    QString esperada;
};

// Makes googletest show a case by its name in test output.
void PrintTo(const CasoDescricao &c, std::ostream *os)
{
    *os << c.nome;
}

// Runs the fixture's setup for every CasoDescricao value.
class DescricaoTipoMovimento : public DescobreTiposMovimento,
                               public ::testing::WithParamInterface<CasoDescricao> {};

TEST_P(DescricaoTipoMovimento, DaUltimaLinhaComDescricao)
{
    const CasoDescricao &c = GetParam();
    const QString tabela = QLatin1String(c.tabela);
    // Only ZdFr03, ZdOc03 and ZdBc03 lack Num3; the names are compared exactly as the cases spell
    // them.
    const bool comNum3 = tabela != QLatin1String("ZdFr03") && tabela != QLatin1String("ZdOc03")
                         && tabela != QLatin1String("ZdBc03");
    // Products use Num2 LD because a product kind with FT yields no type; the other tables accept
    // FT.
    const QString num2 = tabela == QLatin1String("ZdPr03") ? QStringLiteral("LD") : QStringLiteral("FT");
    // All rows share Num3 1, the chosen Num2 and Tipo D, so they form one kind whose description
    // comes from its rows.
    for (const QString &d : c.descricoes) {
        if (comNum3)
            Linha3(tabela, QStringLiteral("1"), num2, QStringLiteral("D"), d);
        else
            Linha2(tabela, num2, QStringLiteral("D"), d);
    }

    Converte();

    ASSERT_EQ(Conta(destino, QStringLiteral("TabTipoMov")), 1);
    EXPECT_EQ(Valor(destino, QStringLiteral("select Descricao from TabTipoMov")).toString(), c.esperada);
    // Even with no text the description is stored as a string, never Null.
    EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov"), QStringLiteral("Descricao is null")), 0);
}

// The expected descriptions follow one rule: the trimmed text of the last row with text, and in
// Num3 tables " (Num2)" is appended when that text has at most 25 characters. So Vinte5 becomes 30
// characters ending in " (FT)", Vinte6 stays bare, and blank-only rows give " (FT)". Tables
// without Num3 never get the suffix.
const QString Vinte5 = QStringLiteral("Descrição com 25 letras.."); // 25 characters
const QString Vinte6 = QStringLiteral("Descrição com 26 letras...");

INSTANTIATE_TEST_SUITE_P(
    Casos, DescricaoTipoMovimento,
    ::testing::Values(
        CasoDescricao{"Clientes25", "ZdCl03", {Vinte5}, Vinte5 + QStringLiteral(" (FT)")},
        CasoDescricao{"Clientes26", "ZdCl03", {Vinte6}, Vinte6},
        CasoDescricao{"Clientes25ComBrancos", "ZdCl03", {QStringLiteral("   ") + Vinte5}, Vinte5 + QStringLiteral(" (FT)")},
        CasoDescricao{"ClientesSemDescricao", "ZdCl03", {QString(), QStringLiteral("  ")}, QStringLiteral(" (FT)")},
        CasoDescricao{"ClientesUltimaComTexto", "ZdCl03", {QStringLiteral("Antiga"), QStringLiteral("Nova"), QString()}, QStringLiteral("Nova (FT)")},
        CasoDescricao{"Produtos25", "ZdPr03", {Vinte5}, Vinte5 + QStringLiteral(" (LD)")},
        CasoDescricao{"Produtos26", "ZdPr03", {Vinte6}, Vinte6},
        CasoDescricao{"Caixa25", "ZdCx03", {Vinte5}, Vinte5 + QStringLiteral(" (FT)")},
        CasoDescricao{"Fornecedores25", "ZdFr03", {Vinte5}, Vinte5},
        CasoDescricao{"FornecedoresSemDescricao", "ZdFr03", {QString()}, QString()},
        CasoDescricao{"OutrosCredores25", "ZdOc03", {Vinte5}, Vinte5},
        CasoDescricao{"Bancos25", "ZdBc03", {QStringLiteral(" ") + Vinte5 + QStringLiteral(" ")}, Vinte5}),
    [](const ::testing::TestParamInfo<CasoDescricao> &i) { return std::string(i.param.nome); });

TEST_F(DescobreTiposMovimento, TabelasVaziasNaoCriamNada)
{
    // Seeds one existing type with an empty Observa and code 001, then commits it; with every
    // staging table empty the run adds nothing and leaves no status line or message.
    CriaTipoMovimento(destino, QString(), QStringLiteral("001"), QStringLiteral("Semeado"), QStringLiteral("ST"),
                      QStringLiteral("E+"), QStringLiteral("NA"), QStringLiteral("NA"), QStringLiteral("NA"),
                      QStringLiteral("NA"), 0);
    destino.ConfirmaGrupo();

    Converte();

    EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov")), 1);
    EXPECT_TRUE(janela.estados.isEmpty());
    EXPECT_TRUE(janela.mensagens.empty());
}

TEST_F(DescobreTiposMovimento, EstadoPorTipoSemBarraDeProgresso)
{
    // Two rows of the same kind give one type, so two status lines and two processed events mean
    // one per type written, not one per row.
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("1"), QStringLiteral("FT"), QStringLiteral("D"), QStringLiteral("Factura"));
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("1"), QStringLiteral("FT"), QStringLiteral("D"), QStringLiteral("Factura"));
    Linha2(QStringLiteral("ZdBc03"), QStringLiteral("DP"), QStringLiteral("D"), QStringLiteral("Depósito"));
    // maximo is set beforehand to show that the run never sets a progress range; valor ends at 0.
    janela.maximo = 77;

    Converte();

    EXPECT_EQ(janela.estados.filter(QStringLiteral("->")),
              (QStringList{QStringLiteral("\r\nTABTIPOMOV -> C01 - Factura (FT)"),
                           QStringLiteral("\r\nTABTIPOMOV -> B01 - Depósito")}));
    EXPECT_EQ(janela.eventosProcessados, 2);
    EXPECT_EQ(janela.maximo, 77);
    EXPECT_EQ(janela.valor, 0);
}

TEST_F(DescobreTiposMovimento, SegundaPassagemNaoAcrescentaNemAltera)
{
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("1"), QStringLiteral("FT"), QStringLiteral("D"), QStringLiteral("Factura"), QStringLiteral("SIM"));
    Linha2(QStringLiteral("ZdFr03"), QStringLiteral("FT"), QStringLiteral("C"), QStringLiteral("Factura"));
    Converte();
    const auto primeira = TiposPorChave();
    ASSERT_EQ(primeira.size(), 2u);

    // the data changed meanwhile: an existing code keeps its row
    staging.Executa(QStringLiteral("update ZdCl03 set \"Desc\"='Outra', DocP='NAO'"));
    staging.ConfirmaGrupo();
    Converte();

    EXPECT_EQ(TiposPorChave(), primeira);
    // Nothing is added either.
    EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov")), 2);
}

// A kind that appears between two runs gets a code of its own after the
// highest of its letter; the kinds already typed keep theirs and get no other.
TEST_F(DescobreTiposMovimento, NovaPassagemSoTipificaAsChavesNovas)
{
    struct Caso {
        const char *nome;
        const char *codigoAntigo; // a type already there under another key, or none
        std::vector<const char *> num3Antes, num3Depois;
        std::map<QString, QString> codigos; // key -> code after the second run
    };
    // Case one: kinds 1 and 3 get C01 and C02, and kind 2 appearing later takes C03 instead of
    // slotting in. Case two: a lowercase c09 already exists under CVELHO, so new client codes
    // continue from C10, the letter compared without regard to case.
    const Caso casos[] = {
        {"kind in between", nullptr, {"1", "3"}, {"1", "2", "3"},
         {{"C1FTD", "C01"}, {"C3FTD", "C02"}, {"C2FTD", "C03"}}},
        {"after the highest code", "c09", {"1"}, {"1", "2"}, {{"C1FTD", "C10"}, {"C2FTD", "C11"}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The fixture runs once for both cases, so target and source rows are cleared and
        // committed before each.
        destino.Executa(QStringLiteral("delete from TabTipoMov"));
        staging.Executa(QStringLiteral("delete from ZdCl03"));
        if (c.codigoAntigo)
            CriaTipoMovimento(destino, QStringLiteral("CVELHO"), QString::fromLatin1(c.codigoAntigo), QStringLiteral("Velho"),
                              QStringLiteral("CL"), QStringLiteral("NA"), QStringLiteral("D+"), QStringLiteral("NA"),
                              QStringLiteral("NA"), QStringLiteral("NA"), 0);
        destino.ConfirmaGrupo();
        staging.ConfirmaGrupo();
        for (const char *n : c.num3Antes)
            Linha3(QStringLiteral("ZdCl03"), QString::fromLatin1(n), QStringLiteral("FT"), QStringLiteral("D"));
        // The first run types the kinds in num3Antes; the source is then emptied and refilled with
        // num3Depois for the second run.
        Converte();
        staging.Executa(QStringLiteral("delete from ZdCl03"));
        staging.ConfirmaGrupo();
        for (const char *n : c.num3Depois)
            Linha3(QStringLiteral("ZdCl03"), QString::fromLatin1(n), QStringLiteral("FT"), QStringLiteral("D"));
        Converte();

        for (const auto &[chave, codigo] : c.codigos) {
            // Each key must appear exactly once, so a kind typed in the first run is not written
            // again.
            EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov"), QStringLiteral("Observa='%1'").arg(chave)), 1) << chave.toStdString();
            EXPECT_EQ(Valor(destino, QStringLiteral("select Codigo from TabTipoMov where Observa='%1'").arg(chave)).toString(), codigo)
                << chave.toStdString();
        }
        // The seeded CVELHO row also survives the second run.
        EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov")), static_cast<int>(c.codigos.size()) + (c.codigoAntigo ? 1 : 0));
    }
}

TEST_F(DescobreTiposMovimento, EliminarApagaTodosOsTiposAntes)
{
    // With eliminar 1 both seeded types vanish, including the one with an empty Observa; only the
    // source's kind remains, with its fresh description and module.
    CriaTipoMovimento(destino, QString(), QStringLiteral("001"), QStringLiteral("Semeado"), QStringLiteral("ST"),
                      QStringLiteral("E+"), QStringLiteral("NA"), QStringLiteral("NA"), QStringLiteral("NA"),
                      QStringLiteral("NA"), 0);
    CriaTipoMovimento(destino, QStringLiteral("C1FTD"), QStringLiteral("C01"), QStringLiteral("Antigo"),
                      QStringLiteral("CL"), QStringLiteral("NA"), QStringLiteral("D+"), QStringLiteral("NA"),
                      QStringLiteral("NA"), QStringLiteral("NA"), 0);
    destino.ConfirmaGrupo();
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("1"), QStringLiteral("FT"), QStringLiteral("D"), QStringLiteral("Factura"), QStringLiteral("SIM"));

    Converte(1);

    const QStringList estados = janela.estados.filter(QStringLiteral("T"));
    ASSERT_FALSE(estados.isEmpty());
    // Filtering on T keeps only the status lines containing it; the first of those must be the
    // deletion notice.
    EXPECT_EQ(estados.first(), "\r\nEliminando Registos na Tabela TABTIPOMOV...");
    const auto tipos = TiposPorChave();
    ASSERT_EQ(tipos.size(), 1u);
    EXPECT_EQ(tipos.at("C1FTD").descricao, "Factura (FT)");
    EXPECT_EQ(tipos.at("C1FTD").modulo, "FC");
}

// The types written again with the delete option lose the delivery notes'
// mark that "4ª Execução" of "Passo 5" set: it is asked to run again.
TEST_F(DescobreTiposMovimento, EliminarPedeDeNovoAsGuiasDeRemessa)
{
    // The reordering runs first and its end message shows it finished. The delete-option run must
    // then leave exactly one pending redo request for the delivery-note job, recorded as asked by
    // TABTIPOMOV.
    ReordenaGuiasRemessa();
    ASSERT_EQ(janela.TextosMensagens(), QStringList{QStringLiteral("Fim de Reordenação de Guias de Remessa")});
    Linha3(QStringLiteral("ZdCl03"), QStringLiteral("1"), QStringLiteral("FT"), QStringLiteral("D"), QStringLiteral("Factura"), QStringLiteral("SIM"));

    Converte(1);
    const std::vector<TrabalhoPorRefazer> pedidos = LeTrabalhosPorRefazer(destino);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].trabalho, TrabalhoFora::GuiasRemessa);
    EXPECT_EQ(pedidos[0].pedidaPor, QStringLiteral("TABTIPOMOV"));
}

// The kinds are numbered in the order SQL Server's collation gives them:
// punctuation before digits, digits before letters, an accented letter
// beside its own, a hyphen weighed last.
TEST_F(DescobreTiposMovimento, NumeradosNaOrdemDoServidor)
{
    // Codes C01 to C06 are given in the server's order of Num3, so listing by Codigo yields _A,
    // 1A, ÉF, FT, NC, N-D; fromUtf8 keeps É intact.
    for (const char *num3 : {"NC", "N-D", "_A", "1A", "ÉF", "FT"})
        Linha3(QStringLiteral("ZdCl03"), QString::fromUtf8(num3), QStringLiteral("FT"), QStringLiteral("D"));
    Converte();
    QStringList chaves;
    Registos r;
    r.Abre(destino, QStringLiteral("select Observa from TabTipoMov where Codigo like 'C%' order by Codigo"));
    for (; !r.Fim(); r.MoveSeguinte())
        chaves << r.Valor(0).toString();
    EXPECT_EQ(chaves, (QStringList{QStringLiteral("C_AFTD"), QStringLiteral("C1AFTD"), QString::fromUtf8("CÉFFTD"),
                                   QStringLiteral("CFTFTD"), QStringLiteral("CNCFTD"), QStringLiteral("CN-DFTD")}));
}

} // namespace
