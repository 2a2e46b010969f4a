/*
 * Checks how ObtemPagaComoLivre picks a PagaComo value not yet used by a cash document in
 * MovCaixa, whose key is type, number and year. The first test fixes the shape and order of the
 * CandidatosPagaComo list. The second runs a table of cases on the ServidorTeste target: it fills
 * the key with taken values and with rows under neighbouring keys, then checks the returned value
 * and the in/out argument. The third runs on the embedded engine and through SQLite's ODBC driver
 * under several code pages: it uses up all 64 values, expects K, and reads every value back as
 * written.
 */
#include "db/Dialecto.h"
#include "db/Esquema.h"
#include "db/ExecucaoOdbc.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "movements/ObtemPagaComoLivre.h"
#include "posting/LinhaDestino.h"
#include "support/DialectoOdbcTeste.h"
#include "support/ServidorTeste.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sql.h>

#include <memory>

namespace {

// UTF-8 is needed because candidates such as "£", "ª" and "º" are written here as literals outside
// ASCII.
QString U(const char *texto) { return QString::fromUtf8(texto); }

// Writes only the three key columns and PagaComo, which is all the search looks at.
void InsereDocCaixa(Ligacao &l, const QString &tipo, const QString &numero, const QString &ano, const QString &pagaComo)
{
    InsereLinhaDestino(l, QStringLiteral("MovCaixa"),
                       {{QStringLiteral("Tipo"), tipo},
                        {QStringLiteral("Numero"), numero},
                        {QStringLiteral("Ano"), ano},
                        {QStringLiteral("PagaComo"), pagaComo}});
}

TEST(CandidatosPagaComo, SessentaETresCaracteresUnicosSemBNemK)
{
    const QStringList &c = CandidatosPagaComo();
    // 63 candidates plus the caller's "0" make the 64 values the search can return before it falls
    // back to K.
    ASSERT_EQ(c.size(), 63);
    EXPECT_EQ(c.first(), U("1"));
    // Positions are pinned because the search tries candidates in list order, so the cases below
    // rely on these indexes.
    EXPECT_EQ(c.mid(19, 7), (QStringList{U("?"), U("@"), U("£"), U("§"), U("«"), U("»"), U("<")}));
    EXPECT_EQ(c.mid(33, 2), (QStringList{U("ª"), U("º")}));
    EXPECT_EQ(c.mid(58), (QStringList{U("V"), U("X"), U("Z"), U("W"), U("Y")}));
    EXPECT_EQ(c.at(11), QString(QChar(0x5C)));
    EXPECT_EQ(c.at(13), QString(QChar(0x7C)));
    for (const QString &p : c) {
        EXPECT_EQ(p.size(), 1) << p.toStdString();
        EXPECT_EQ(c.count(p), 1) << p.toStdString();
        // Excluded: "0" (the caller's usual value), B, K (the value returned when all are taken),
        // the quote, the space, and any character that uppercasing would change.
        EXPECT_FALSE(p == U("0") || p == U("B") || p == U("K") || p == U("'") || p == U(" ") || p != p.toUpper())
            << p.toStdString();
        // The code page of a Portuguese database holds each of them: they go
        // to a varchar(1) column whole, and its index serves the look-up.
        for (int pagina : {1252, 850})
            EXPECT_EQ(ExecucaoOdbc::TipoDoTexto(p, PaginaServidor(pagina)).tipoSql, SQL_VARCHAR)
                << p.toStdString() << " " << pagina;
    }
}

class PagaComoLivre : public ServidorTeste {};

TEST_F(PagaComoLivre, PrimeiroValorLivrePelaOrdem)
{
    const QStringList todos = QStringList{U("0")} + CandidatosPagaComo();
    struct Caso {
        const char *nome;
        QStringList ocupados; // under XE1 00000007 2005
        QString dado;
        QString esperado;
    };
    // The given value is tried first, even when it is empty. Then every candidate is tried from
    // the start: with "1" given and taken, "1" is tried again in its turn and "2" is returned.
    // With all 64 taken, K is returned whether or not K is taken.
    const Caso casos[] = {
        {"o dado livre", {}, U("0"), U("0")},
        {"o dado livre, outros ocupados", {U(""), U("1")}, U("0"), U("0")},
        {"o primeiro candidato", {U(""), U("0")}, U("0"), U("1")},
        {"depois do mais", {U("0"), U("1"), U("2"), U("3"), U("4"), U("5"), U("6"), U("7"), U("8"), U("9"), U("+")},
         U("0"), U("-")},
        {"salta os ocupados pela ordem", todos.mid(0, 22), U("0"), U("£")},
        {"ª depois de *", todos.mid(0, 34), U("0"), U("ª")},
        {"todos ocupados: K sem o provar", todos, U("0"), U("K")},
        {"K ocupado tambem", todos + QStringList{U("K")}, U("0"), U("K")},
        {"o ultimo livre", todos.mid(0, 63), U("0"), U("Y")},
        {"texto vazio livre", {U("0")}, U(""), U("")},
        {"candidato dado e ocupado: provado de novo na sua vez", {U("1")}, U("1"), U("2")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case starts from an empty MovCaixa, because all cases in the loop share one
        // target.
        destino.Executa(QStringLiteral("delete from MovCaixa"));
        for (const QString &p : c.ocupados)
            InsereDocCaixa(destino, U("XE1"), U("00000007"), U("2005"), p);
        // The key is type, number and year: other documents take nothing.
        for (const char *outro : {"0", "1", "2"}) {
            InsereDocCaixa(destino, U("XE2"), U("00000007"), U("2005"), U(outro));
            InsereDocCaixa(destino, U("XE1"), U("00000008"), U("2005"), U(outro));
            InsereDocCaixa(destino, U("XE1"), U("00000007"), U("2006"), U(outro));
        }
        QString pagaComo = c.dado;
        const QString livre = ObtemPagaComoLivre(destino, U("XE1"), U("00000007"), U("2005"), pagaComo);
        EXPECT_EQ(livre, c.esperado);
        EXPECT_EQ(pagaComo, c.esperado);
    }
}

// The payment forms as the two engines keep them: each one written is found
// taken by the next search and read back as it was, on the embedded engine and
// through the ODBC path (texts bound in the database's code page where it holds
// them, wide where it does not).
struct CasoMotor {
    const char *nome;
    // True opens the SQLite file through the ODBC driver with the test dialect; false uses the
    // embedded engine's "sqlite:" server.
    bool odbc;
    int pagina; // of the database, as a SQL Server would report it
};

std::ostream &operator<<(std::ostream &os, const CasoMotor &c) { return os << c.nome; }

// SQLite's ODBC driver reaches neither the embedded engine's collation nor the
// T-SQL hints: plain DDL, and no hint.
class DialectoOdbcSemDicas : public DialectoOdbcTeste {
public:
    QString NoLock() const override { return {}; }
};

// Only each column's name, type and size are used, and the definition's indexes are not created.
// For example, a text column of size 1 becomes "varchar(1)", and money and real become numeric.
QString DdlSimples(const DefinicaoTabela &t)
{
    QStringList colunas;
    for (const DefinicaoColuna &c : t.colunas) {
        using T = DefinicaoColuna::Tipo;
        QString tipo;
        switch (c.tipo) {
        case T::Identidade: tipo = QStringLiteral("integer primary key autoincrement"); break;
        case T::Texto: tipo = QStringLiteral("varchar(%1)").arg(c.tamanho); break;
        case T::Money: case T::Real: tipo = QStringLiteral("numeric"); break;
        default: tipo = QStringLiteral("integer"); break;
        }
        colunas << c.nome + QLatin1Char(' ') + tipo;
    }
    return QStringLiteral("create table ") + t.nome + QStringLiteral(" (") + colunas.join(QStringLiteral(", "))
           + QLatin1Char(')');
}

class PagaComoNosMotores : public ::testing::TestWithParam<CasoMotor> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        DefinicaoTabela movCaixa;
        for (const DefinicaoTabela &t : LeEsquema())
            if (t.nome == QLatin1String("MovCaixa"))
                movCaixa = t;
        ASSERT_EQ(movCaixa.nome, QStringLiteral("MovCaixa"));
        if (GetParam().odbc) {
            // The database file lives in the temporary folder, and the parameter's code page is
            // handed over as the server's, which decides how texts are bound.
            ligacao.AbreOdbc(QStringLiteral("DRIVER={SQLite3};Database=") + pasta.filePath(QStringLiteral("odbc.db")),
                             QString(), 10, std::make_unique<DialectoOdbcSemDicas>(), 30,
                             PropriedadesServidor{GetParam().pagina, false, false});
            ligacao.Executa(DdlSimples(movCaixa));
        } else {
            // The embedded path creates Orvan01 through a MASTER connection before opening it.
            Ligacao master;
            const QString servidor = QStringLiteral("sqlite:") + pasta.path();
            master.Abre(servidor, QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 30, 15);
            master.CriaBaseDados(QStringLiteral("Orvan01"));
            ligacao.Abre(servidor, QStringLiteral("Orvan01"), QStringLiteral("sa"), QString(), 30, 15);
            CriaTabela(ligacao, movCaixa);
        }
    }

    QTemporaryDir pasta;
    Ligacao ligacao;
};

TEST_P(PagaComoNosMotores, CadaFormaEscritaVoltaIgualEOcupada)
{
    const QString tipo = U("XE1"), numero = U("00000007"), ano = U("2005");
    QStringList escritos{U("")};
    // The empty value goes in first, so escritos starts with it and the first search still finds
    // "0" free.
    InsereDocCaixa(ligacao, tipo, numero, ano, U(""));
    // The caller's value and then every candidate, each found free once.
    for (int i = 0; i < 64; ++i) {
        QString pagaComo = U("0");
        const QString livre = ObtemPagaComoLivre(ligacao, tipo, numero, ano, pagaComo);
        const QString esperado = i == 0 ? U("0") : CandidatosPagaComo().at(i - 1);
        ASSERT_EQ(livre, esperado) << i;
        // Checking absence before the insert and presence after it shows that the look-up finds
        // the value exactly as the write stored it, on every engine and code page.
        ASSERT_FALSE(ExisteDocCaixa(ligacao, tipo, numero, ano, livre)) << i;
        InsereDocCaixa(ligacao, tipo, numero, ano, livre);
        ASSERT_TRUE(ExisteDocCaixa(ligacao, tipo, numero, ano, livre)) << i;
        escritos << livre;
    }
    QString pagaComo = U("0");
    // All 64 values are now taken, so K comes back without being in the table.
    EXPECT_EQ(ObtemPagaComoLivre(ligacao, tipo, numero, ano, pagaComo), U("K"));
    EXPECT_FALSE(ExisteDocCaixa(ligacao, tipo, numero, ano, U("K")));

    QStringList lidos;
    Registos r;
    r.Abre(ligacao, QStringLiteral("select PagaComo from MovCaixa order by NumRegisto"));
    for (; !r.Fim(); r.MoveSeguinte())
        lidos << r.Valor(0).toString();
    EXPECT_EQ(lidos, escritos);
}

// Page 0 is the case with no known code page; each instance is named by nome.
INSTANTIATE_TEST_SUITE_P(
    Motores, PagaComoNosMotores,
    ::testing::Values(CasoMotor{"embebido", false, 0}, CasoMotor{"odbc_1252", true, 1252},
                      CasoMotor{"odbc_850", true, 850}, CasoMotor{"odbc_932", true, 932},
                      CasoMotor{"odbc_pagina_desconhecida", true, 0}),
    [](const ::testing::TestParamInfo<CasoMotor> &i) { return std::string(i.param.nome); });

} // namespace
