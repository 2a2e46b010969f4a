// A lock another session holds, met by SQL Server part way through a
// statement (the tests' model of SQL Server makes the server meet it): while
// a query's rows come, and at a row of a parameter array. Waited for as one
// met at execute, under each driver's rules, through SQLite's ODBC driver:
// the rows read so far dropped and the query run again, the array undone and
// its rows sent one by one, inside the caller's unit too. A failure part way
// that is no lock (an error of the engine's while rows come, a deadlock at a
// row of an array, a query timed out) ends the statement with its own error.
#include "common/MensagemErro.h"
#include "db/CapturaSql.h"
#include "db/ComandoPreparado.h"
#include "db/EsperaBloqueio.h"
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
#include <vector>

namespace {

using ModeloSqlServer::Driver;
using Onde = ModeloInstalado::Onde;

class BloqueioAMeio : public ::testing::TestWithParam<Driver> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        Abre();
        l.Executa(QStringLiteral("create table Linhas (N integer, Texto varchar(10))"));
        for (int n = 1; n <= 6; ++n)
            l.Executa(QStringLiteral("insert into Linhas (N, Texto) values (?, ?)"), {n, QStringLiteral("L%1").arg(n)});
        l.ConfirmaGrupo();
    }

    // Without row versions: the reads are on the writing connection, read in full.
    void Abre(Ligacao &ligacao, const PropriedadesServidor &propriedades = {1252, false, false})
    {
        ligacao.AbreOdbc(QStringLiteral("DRIVER={SQLite3};Database=") + pasta.filePath(QStringLiteral("Docs.db"))
                             + QStringLiteral(";StepAPI=1;Timeout=1500;SyncPragma=OFF;"),
                         QString(), 10, std::make_unique<DialectoOdbcTeste>(), 30, propriedades);
    }
    void Abre() { Abre(l); }

    void TearDown() override
    {
        if (l.EstaAberta()) {
            EXPECT_NO_THROW(l.Fecha());
        }
        EXPECT_EQ(modelo.Recusas().join(QLatin1Char('\n')).toStdString(), "");
    }

    // The numbers of the rows, in order, as another read sees them.
    std::string Numeros(const QString &condicao = QStringLiteral("N > 0"))
    {
        Registos r;
        r.Abre(l, QStringLiteral("select N from Linhas where ") + condicao + QStringLiteral(" order by N, rowid"));
        QStringList n;
        for (; !r.Fim(); r.MoveSeguinte())
            n << r.Valor(0).toString();
        return n.join(QLatin1Char(' ')).toStdString();
    }

    static bool DeLinhas(const QString &sql) { return sql.contains(QLatin1String("from Linhas where N >")); }

    QTemporaryDir pasta;
    ModeloInstalado modelo{GetParam()};
    Ligacao l;
};

// The rows a read gives are each row once, whichever row the lock stops it
// at and however many times; on the writing connection inside a unit too.
TEST_P(BloqueioAMeio, LeituraRecomecaSemRepetirLinhas)
{
    struct Caso {
        const char *nome;
        bool consulta; // a statement the connection keeps (ComandoPreparado::Consulta), else a record set
        bool emUnidade;
        long linha;    // rows sent before the lock
        int vezes;
    };
    const Caso casos[] = {
        {"a record set read in full, the lock after two rows", false, false, 2, 1},
        {"a look-up, the lock before the first row", true, false, 0, 1},
        {"a record set inside a unit, the lock at the last row, twice", false, true, 5, 2},
        {"a look-up inside a unit", true, true, 3, 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.emUnidade) {
            l.IniciaUnidade();
            l.Executa(QStringLiteral("insert into Linhas (N, Texto) values (?, ?)"), {7, QStringLiteral("unidade")});
        }
        modelo.BloqueiaQuando(Onde::Busca, c.linha, c.vezes, DeLinhas);
        const QString sql = QStringLiteral("select N, Texto from Linhas where N > ? order by N");
        QStringList lidas;
        try {
            if (c.consulta) {
                for (const auto &linha : l.Preparado(sql).Consulta({0}))
                    lidas << linha[0].toString();
            } else {
                Registos r;
                r.Abre(l, sql, Registos::Modo::Leitura, {0});
                for (; !r.Fim(); r.MoveSeguinte())
                    lidas << r.Valor(0).toString();
            }
        } catch (const ErroBD &e) {
            ADD_FAILURE() << e.Numero() << " " << e.Descricao().toStdString();
        }
        EXPECT_EQ(modelo.Bloqueios(), c.vezes);
        EXPECT_EQ(lidas.join(QLatin1Char(' ')).toStdString(), c.emUnidade ? "1 2 3 4 5 6 7" : "1 2 3 4 5 6");
        if (c.emUnidade) {
            EXPECT_NO_THROW(l.ConfirmaUnidade());
            l.Executa(QStringLiteral("delete from Linhas where N = 7"));
        }
    }
}

// The wait is the connection's: past its first second the status line says
// which database it waits for; a lock never let go ends the read as a locked
// database, after the wait.
TEST_P(BloqueioAMeio, EsperaComoNaExecucao)
{
    struct Caso {
        const char *nome;
        int vezes;
        int limite; // ms
        bool termina;
    };
    const Caso casos[] = {
        {"let go after a while", 5, 8000, false},
        {"never let go", 1000, 400, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        struct Repoe {
            int limite;
            AvisoEsperaBloqueio aviso;
            ~Repoe()
            {
                DefineLimiteEsperaBloqueio(limite);
                DefineAvisoEsperaBloqueio(aviso);
            }
        };
        std::vector<EsperaBloqueio> avisos;
        Repoe repoe{DefineLimiteEsperaBloqueio(c.limite),
                    DefineAvisoEsperaBloqueio([&](const EsperaBloqueio &e) { avisos.push_back(e); })};
        modelo.BloqueiaQuando(Onde::Busca, 1, c.vezes, DeLinhas);
        std::optional<ErroBD> erro;
        QStringList lidas;
        try {
            Registos r;
            r.Abre(l, QStringLiteral("select N from Linhas where N > ? order by N"), Registos::Modo::Leitura, {3});
            for (; !r.Fim(); r.MoveSeguinte())
                lidas << r.Valor(0).toString();
        } catch (const ErroBD &e) {
            erro = e;
        }
        if (c.termina) {
            ASSERT_TRUE(erro);
            EXPECT_EQ(erro->Numero(), 1222);
            EXPECT_TRUE(CausaErro(*erro).contains(QStringLiteral("está bloqueada"))) << erro->Descricao().toStdString();
            EXPECT_TRUE(lidas.isEmpty());
        } else {
            EXPECT_FALSE(erro) << erro->Descricao().toStdString();
            EXPECT_EQ(lidas.join(QLatin1Char(' ')).toStdString(), "4 5 6");
            ASSERT_FALSE(avisos.empty());
            EXPECT_EQ(avisos.front().baseDados, l.BaseDados());
            EXPECT_GE(avisos.front().decorridos, 1000);
        }
        modelo.BloqueiaQuando(Onde::Busca, 0, 0, nullptr);
    }
}

// A read inside a unit that meets a lock while its rows come is sent again
// only while the server still holds the transaction: with XACT_ABORT off, as
// every session of the layer sets it, the lock leaves it, and the unit
// commits whole; on a session where XACT_ABORT is on after all, the server
// rolled it back with the lock, and the read ends as a lost group: its error
// is thrown again by the unit and the close, and nothing of the unit stays.
TEST_P(BloqueioAMeio, LeituraRepetidaSoNaTransaccaoQueSeMantem)
{
    struct Caso {
        const char *nome;
        bool xactAbort;
    };
    const Caso casos[] = {
        {"XACT_ABORT off", false},
        {"XACT_ABORT turned on in the session", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.xactAbort)
            l.Executa(CapturaSql::Marca(QStringLiteral("select 1"), QStringLiteral("SET XACT_ABORT ON")));
        l.IniciaUnidade();
        l.Executa(QStringLiteral("insert into Linhas (N, Texto) values (?, ?)"), {7, QStringLiteral("unidade")});
        modelo.BloqueiaQuando(Onde::Busca, 2, 1, DeLinhas);
        std::optional<ErroBD> erro;
        QStringList lidas;
        try {
            Registos r;
            r.Abre(l, QStringLiteral("select N from Linhas where N > ? order by N"), Registos::Modo::Leitura, {0});
            for (; !r.Fim(); r.MoveSeguinte())
                lidas << r.Valor(0).toString();
            l.ConfirmaUnidade();
            l.ConfirmaGrupo();
        } catch (const ErroBD &e) {
            erro = e;
        }
        EXPECT_EQ(modelo.Bloqueios(), 1);
        if (!c.xactAbort) {
            EXPECT_FALSE(erro) << erro->Descricao().toStdString();
            EXPECT_EQ(lidas.join(QLatin1Char(' ')).toStdString(), "1 2 3 4 5 6 7");
            EXPECT_EQ(Numeros(), "1 2 3 4 5 6 7");
            l.Executa(QStringLiteral("delete from Linhas where N = 7"));
            l.ConfirmaGrupo();
            continue;
        }
        ASSERT_TRUE(erro);
        EXPECT_EQ(erro->Numero(), 1222);
        EXPECT_TRUE(lidas.isEmpty());
        try {
            l.ConfirmaUnidade();
            ADD_FAILURE() << "the unit of a lost group confirmed";
        } catch (const ErroBD &e) {
            EXPECT_EQ(e.Numero(), 1222);
        }
        EXPECT_THROW(l.Fecha(), ErroBD);
        Ligacao outra;
        outra.AbreOdbc(QStringLiteral("DRIVER={SQLite3};Database=") + pasta.filePath(QStringLiteral("Docs.db")), QString(),
                       10, std::make_unique<DialectoOdbcTeste>(), 30);
        Registos r;
        r.Abre(outra, QStringLiteral("select count(*) from Linhas where N = 7"));
        EXPECT_EQ(r.Valor(0).toInt(), 0);
    }
}

// An array that meets a lock at one of its rows, after the rows before it
// were written: inside the caller's unit or transaction as outside, each
// row is written once, the caller's own writes before it stay, and nothing
// ends.
TEST_P(BloqueioAMeio, LoteReenviadoLinhaALinha)
{
    enum class Dentro { Nada, Unidade, Transaccao };
    struct Caso {
        const char *nome;
        Dentro dentro;
        long linha;
    };
    const Caso casos[] = {
        {"inside the caller's unit", Dentro::Unidade, 3},
        {"inside an explicit transaction", Dentro::Transaccao, 7},
        {"inside the caller's unit, at the first row", Dentro::Unidade, 0},
        {"an array of its own", Dentro::Nada, 5},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.dentro == Dentro::Unidade)
            l.IniciaUnidade();
        else if (c.dentro == Dentro::Transaccao)
            l.IniciaTransaccao();
        l.Executa(QStringLiteral("insert into Linhas (N, Texto) values (?, ?)"), {100, QStringLiteral("antes")});
        modelo.BloqueiaQuando(Onde::Lote, c.linha, 1,
                              [](const QString &sql) { return sql.contains(QLatin1String("values (?, 'lote')")); });
        try {
            ComandoPreparado lote(l, QStringLiteral("insert into Linhas (N, Texto) values (?, 'lote')"));
            for (int n = 10; n < 20; ++n)
                lote.AdicionaLinha({n});
            lote.EnviaLinhas();
            if (c.dentro == Dentro::Unidade)
                l.ConfirmaUnidade();
            else if (c.dentro == Dentro::Transaccao)
                l.ConfirmaTransaccao();
            l.ConfirmaGrupo();
        } catch (const ErroBD &e) {
            ADD_FAILURE() << e.Numero() << " " << e.Descricao().toStdString();
        }
        EXPECT_EQ(modelo.Bloqueios(), 1);
        EXPECT_EQ(Numeros(QStringLiteral("N >= 10")), "10 11 12 13 14 15 16 17 18 19 100");
        l.Executa(QStringLiteral("delete from Linhas where N >= 10"));
        l.ConfirmaGrupo();
    }
}

// A fetch that fails part way with an error that is no lock: the engine's
// own at the third row, or a query's time-out after the third row, which SQL
// Server's driver reports as its own error (HYT00, no number of the
// server's) followed by an informational record that carries one (8153).
// The read ends with that error, in its own number and words, never with the
// rows before it taken for all of them; where the rows stream (the row reader
// every converter reads its staging rows with, on a database that keeps row
// versions) the caller has seen those rows, and then the error.
TEST_P(BloqueioAMeio, FalhaAMeioDaLeituraEErro)
{
    struct Caso {
        const char *nome;
        bool consulta;      // a statement the connection keeps, else a record set
        bool versoes;       // the database keeps row versions: the set streams from a reader of its own
        bool tempoEsgotado; // through the tests' driver that answers as SQL Server does
        const char *lidas;
    };
    const Caso casos[] = {
        {"a record set read in full", false, false, false, ""},
        {"a look-up", true, false, false, ""},
        {"a record set streamed", false, true, false, "1 2"},
        {"a record set read in full, timed out", false, false, true, ""},
        {"a look-up, timed out", true, false, true, ""},
        {"a record set streamed, timed out", false, true, true, "1 2 3"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Ligacao outra;
        if (c.tempoEsgotado)
            outra.AbreOdbc(CadeiaComoSqlServer(pasta.filePath(QStringLiteral("Docs.db")),
                                               QStringLiteral("TempoEsgotadoNaBusca=3;")),
                           QString(), 10, std::make_unique<DialectoOdbcTeste>(), 30, {1252, c.versoes, false});
        else if (c.versoes)
            Abre(outra, {1252, true, false});
        Ligacao &ligacao = outra.EstaAberta() ? outra : l;
        ASSERT_EQ(ligacao.LeituraSeparada(), c.versoes);
        // Without parameters: SQLite's driver then steps through the rows as they are fetched.
        const QString sql = c.tempoEsgotado
                                ? QStringLiteral("select N from Linhas where N > 0 order by N")
                                : QStringLiteral("select N, abs(-9223372036854775807 - (N = 3)) from Linhas where N > 0");
        QStringList lidas;
        std::optional<ErroBD> erro;
        try {
            if (c.consulta) {
                for (const auto &linha : ligacao.Preparado(sql).Consulta({}))
                    lidas << linha[0].toString();
            } else {
                Registos r;
                r.Abre(ligacao, sql, Registos::Modo::Leitura);
                for (; !r.Fim(); r.MoveSeguinte())
                    lidas << r.Valor(0).toString();
            }
        } catch (const ErroBD &e) {
            erro = e;
        }
        ASSERT_TRUE(erro) << lidas.join(QLatin1Char(' ')).toStdString();
        if (c.tempoEsgotado) {
            EXPECT_EQ(erro->Numero(), 0) << erro->what();
            EXPECT_TRUE(erro->Descricao().startsWith(
                QStringLiteral("[Microsoft][ODBC Driver 17 for SQL Server]Query timeout expired")))
                << erro->what();
            EXPECT_FALSE(erro->Descricao().contains(QStringLiteral("Null value"))) << erro->what();
        } else {
            EXPECT_TRUE(erro->Descricao().contains(QStringLiteral("integer overflow"))) << erro->what();
        }
        EXPECT_EQ(lidas.join(QLatin1Char(' ')).toStdString(), c.lidas);
        if (outra.EstaAberta()) {
            EXPECT_NO_THROW(outra.Fecha());
        }
        EXPECT_EQ(modelo.Bloqueios(), 0);
        // The connection goes on.
        EXPECT_EQ(Numeros(), "1 2 3 4 5 6");
    }
}

// A deadlock met at a row of a parameter array inside the caller's unit: the
// server rolled the whole transaction back, the array's savepoint with it.
// The array ends with the deadlock, and so does whatever follows on the
// connection; what the lost group wrote is gone, what was committed stays.
TEST_P(BloqueioAMeio, LotePerdidoComATransaccao)
{
    auto numero = [](const std::function<void()> &f) -> long {
        try {
            f();
        } catch (const ErroBD &e) {
            return e.Numero();
        }
        return 0;
    };
    l.IniciaUnidade();
    l.Executa(QStringLiteral("insert into Linhas (N, Texto) values (?, ?)"), {100, QStringLiteral("antes")});
    modelo.VitimaNoLote(3, [](const QString &sql) { return sql.contains(QLatin1String("values (?, 'lote')")); });
    {
        ComandoPreparado lote(l, QStringLiteral("insert into Linhas (N, Texto) values (?, 'lote')"));
        for (int n = 10; n < 20; ++n)
            lote.AdicionaLinha({n});
        EXPECT_EQ(numero([&] { lote.EnviaLinhas(); }), 1205);
    }
    EXPECT_TRUE(modelo.Aconteceu());
    EXPECT_EQ(numero([&] { l.ConfirmaUnidade(); }), 1205);
    EXPECT_EQ(numero([&] { l.Fecha(); }), 1205);
    Abre();
    EXPECT_EQ(Numeros(), "1 2 3 4 5 6");
}

INSTANTIATE_TEST_SUITE_P(Drivers, BloqueioAMeio, ::testing::Values(Driver::Microsoft, Driver::FreeTds),
                         [](const auto &info) { return std::string(ModeloSqlServer::NomeDriver(info.param)); });

} // namespace
