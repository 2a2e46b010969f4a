#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/DialectoOdbcTeste.h"
#include "support/ModeloInstalado.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The connection's groups of writes and units on both engines (the embedded
// one, and the ODBC path through SQLite's driver), alone and with the tests'
// model of SQL Server's transaction rules under them, under each driver.
namespace {

using ModeloSqlServer::Driver;

struct Motor {
    const char *nome;
    bool odbc;
    std::optional<Driver> driver; // the model under it, or none
};

const Motor Motores[] = {
    {"embedded", false, std::nullopt},
    {"embedded, Microsoft's driver", false, Driver::Microsoft},
    {"embedded, FreeTDS", false, Driver::FreeTds},
    {"ODBC", true, std::nullopt},
    {"ODBC, Microsoft's driver", true, Driver::Microsoft},
    {"ODBC, FreeTDS", true, Driver::FreeTds},
};

class TransaccoesServidor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        Ligacao master;
        master.Abre(Servidor(), QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 30, 15);
        master.CriaBaseDados(QStringLiteral("Docs"));
    }

    QString Servidor() const { return QStringLiteral("sqlite:") + pasta.path(); }

    void Abre(Ligacao &l, const Motor &m) const
    {
        if (m.odbc)
            l.AbreOdbc(QStringLiteral("DRIVER={SQLite3};Database=") + pasta.filePath(QStringLiteral("Docs.db"))
                           + QStringLiteral(";StepAPI=1;Timeout=1500;SyncPragma=OFF;JournalMode=WAL;"),
                       QString(), 10, std::make_unique<DialectoOdbcTeste>(), 30);
        else
            l.Abre(Servidor(), QStringLiteral("Docs"), QStringLiteral("sa"), QString(), 30, 15);
    }

    // The rows another connection reads: what is on disk.
    std::string Escritas(const Motor &m) const
    {
        Ligacao outra;
        Abre(outra, m);
        Registos r;
        r.Abre(outra, QStringLiteral("select N from Docs order by N"));
        QStringList n;
        for (; !r.Fim(); r.MoveSeguinte())
            n << r.Valor(0).toString();
        return n.join(QLatin1Char(' ')).toStdString();
    }

    static void Unidade(Ligacao &l, int n)
    {
        l.IniciaUnidade();
        l.Executa(QStringLiteral("insert into Docs (N) values (?)"), {n});
        l.ConfirmaUnidade();
    }

    QTemporaryDir pasta;
};

// Limits of a few units per group, the others out of reach.
struct Limites {
    Ligacao::LimitesGrupo antes;
    explicit Limites(int unidades) : antes(Ligacao::DefineLimitesGrupo({1000 * 1000, unidades, 1000 * 1000 * 1000})) {}
    ~Limites() { Ligacao::DefineLimitesGrupo(antes); }
};

// A crash loses at most the work since the last group commit: the units
// confirmed in the groups committed before the commit that failed are on
// disk, read from another connection.
TEST_F(TransaccoesServidor, CadaGrupoConfirmadoFicaAntesDeUmaQueda)
{
    for (const Motor &m : Motores) {
        SCOPED_TRACE(m.nome);
        std::optional<ModeloInstalado> modelo;
        if (m.driver)
            modelo.emplace(*m.driver);
        {
            Ligacao l;
            Abre(l, m);
            l.Executa(QStringLiteral("drop table if exists Docs"));
            l.Executa(QStringLiteral("create table Docs (N integer)"));
            l.ConfirmaGrupo();
            Limites limites(3);
            Ligacao::SimulaQueda(3);
            int confirmadas = 0;
            try {
                for (int i = 1; i <= 12; ++i) {
                    Unidade(l, i);
                    confirmadas = i;
                }
            } catch (const ErroBD &) {
            }
            const bool caiu = Ligacao::Caiu();
            Ligacao::FimDaQueda();
            EXPECT_TRUE(caiu);
            // the ninth unit's end was the third commit
            EXPECT_EQ(confirmadas, 8);
            EXPECT_NO_THROW(l.Fecha());
        }
        EXPECT_EQ(Escritas(m), "1 2 3 4 5 6");
        if (modelo) {
            EXPECT_EQ(modelo->Recusas().join(QLatin1Char('\n')).toStdString(), "");
        }
    }
}

// A transaction the server loses of its own accord (a deadlock victim, or a
// severe error that dooms it), inside a unit or between two: the statement's
// error, then the same error from every later statement of the connection and
// from its close, and from a read, which must not go on as if the group were
// written; the units of the lost group are not on disk, those of the groups
// committed before it are; nothing the program sends after the loss is
// refused by the server.
TEST_F(TransaccoesServidor, TransaccaoPerdidaPeloServidor)
{
    struct Caso {
        const char *nome;
        ModeloInstalado::Falha falha;
        bool emUnidade;
        long numero;
    };
    const Caso casos[] = {
        {"deadlock victim inside a unit", ModeloInstalado::Falha::Vitima, true, 1205},
        {"deadlock victim between two units", ModeloInstalado::Falha::Vitima, false, 1205},
        {"doomed inside a unit", ModeloInstalado::Falha::Condena, true, 9002},
        {"doomed between two units", ModeloInstalado::Falha::Condena, false, 9002},
        {"conversion error inside a unit", ModeloInstalado::Falha::Conversao, true, 245},
        {"conversion error between two units", ModeloInstalado::Falha::Conversao, false, 245},
    };
    for (const Motor &m : Motores) {
        if (!m.driver)
            continue;
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(m.nome) + ": " + c.nome);
            ModeloInstalado modelo(*m.driver);
            {
                Ligacao l;
                Abre(l, m);
                l.Executa(QStringLiteral("drop table if exists Docs"));
                l.Executa(QStringLiteral("create table Docs (N integer)"));
                l.ConfirmaGrupo();
                Limites limites(2);
                for (int i = 1; i <= 3; ++i)
                    Unidade(l, i);
                if (c.emUnidade)
                    l.IniciaUnidade();
                modelo.FalhaQuando(c.falha, [](const ModeloInstalado::Momento &) { return true; });
                auto numero = [](const std::function<void()> &f) -> long {
                    try {
                        f();
                    } catch (const ErroBD &e) {
                        return e.Numero();
                    }
                    return 0;
                };
                const QString insere = QStringLiteral("insert into Docs (N) values (?)");
                EXPECT_EQ(numero([&] { l.Executa(insere, {4}); }), c.numero);
                EXPECT_TRUE(modelo.Aconteceu());
                EXPECT_EQ(numero([&] { l.Executa(insere, {5}); }), c.numero);
                EXPECT_EQ(numero([&] {
                              Registos r;
                              r.Abre(l, QStringLiteral("select N from Docs order by N"));
                          }),
                          c.numero);
                EXPECT_EQ(numero([&] { l.ConfirmaUnidade(); }), c.numero);
                EXPECT_EQ(numero([&] { l.IniciaUnidade(); }), c.numero);
                EXPECT_NO_THROW(l.AnulaUnidade());
                EXPECT_EQ(numero([&] { l.IniciaTransaccao(); }), c.numero);
                EXPECT_EQ(numero([&] { l.Fecha(); }), c.numero);
                EXPECT_FALSE(l.EstaAberta());
            }
            EXPECT_EQ(Escritas(m), "1 2");
            EXPECT_EQ(modelo.Recusas().join(QLatin1Char('\n')).toStdString(), "");
        }
    }
}

// Inside an explicit transaction (the DDL helpers, the recodings, the delete
// option): the same, and its commit confirms nothing.
TEST_F(TransaccoesServidor, TransaccaoExplicitaPerdida)
{
    for (const Motor &m : Motores) {
        if (!m.driver)
            continue;
        SCOPED_TRACE(m.nome);
        ModeloInstalado modelo(*m.driver);
        {
            Ligacao l;
            Abre(l, m);
            l.Executa(QStringLiteral("drop table if exists Docs"));
            l.Executa(QStringLiteral("create table Docs (N integer)"));
            l.IniciaTransaccao();
            l.Executa(QStringLiteral("insert into Docs (N) values (1)"));
            l.ConfirmaTransaccao();
            l.IniciaTransaccao();
            l.Executa(QStringLiteral("insert into Docs (N) values (2)"));
            modelo.FalhaQuando(ModeloInstalado::Falha::Vitima, [](const ModeloInstalado::Momento &) { return true; });
            EXPECT_THROW(l.Executa(QStringLiteral("update Docs set N = N + 10")), ErroBD);
            EXPECT_FALSE(l.EmTransaccao());
            EXPECT_THROW(l.ConfirmaTransaccao(), ErroBD);
            EXPECT_NO_THROW(l.AnulaTransaccao());
            EXPECT_THROW(l.Fecha(), ErroBD);
        }
        EXPECT_EQ(Escritas(m), "1");
        EXPECT_EQ(modelo.Recusas().join(QLatin1Char('\n')).toStdString(), "");
    }
}

// An error the server survives (a statement's own: here a value too long)
// costs neither the unit nor the group: the unit is rolled back alone and the
// group commits, on both engines and under the model.
TEST_F(TransaccoesServidor, ErroDaInstrucaoNaoPerdeOGrupo)
{
    for (const Motor &m : Motores) {
        SCOPED_TRACE(m.nome);
        std::optional<ModeloInstalado> modelo;
        if (m.driver)
            modelo.emplace(*m.driver);
        {
            Ligacao l;
            Abre(l, m);
            l.Executa(QStringLiteral("drop table if exists Docs"));
            l.Executa(QStringLiteral("create table Docs (N integer check (N < 100))"));
            l.ConfirmaGrupo();
            Limites limites(50);
            Unidade(l, 1);
            l.IniciaUnidade();
            l.Executa(QStringLiteral("insert into Docs (N) values (?)"), {2});
            EXPECT_THROW(l.Executa(QStringLiteral("insert into Docs (N) values (?)"), {200}), ErroBD);
            l.AnulaUnidade();
            Unidade(l, 3);
            EXPECT_NO_THROW(l.Fecha());
        }
        EXPECT_EQ(Escritas(m), "1 3");
        if (modelo) {
            EXPECT_EQ(modelo->Recusas().join(QLatin1Char('\n')).toStdString(), "");
        }
    }
}

} // namespace
