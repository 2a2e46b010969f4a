#include "support/ModeloSqlServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The tests' model of SQL Server's transaction rules: what it refuses is
// what SQL Server refuses, with its numbers, and what it accepts leaves
// @@TRANCOUNT and XACT_STATE() where SQL Server leaves them, under each of
// the two drivers' ways of turning autocommit off.
namespace {

using namespace ModeloSqlServer;

// A step: a statement sent as a batch of its own; "*" before it, sent
// prepared (sp_prepexec); "@" a call of the ODBC API; "!vitima" the server
// chooses the session as a deadlock victim; "!condena" a severe error dooms
// the transaction in a batch that then ends; "!<number> <statement>" the
// statement sent, and failed with that error of the server's; "?<number>"
// the rows of the result set pending stop with that error; "~" the client
// discards the result set pending.
struct Caso {
    const char *nome;
    const char *drivers; // M Microsoft, F FreeTDS
    std::vector<const char *> passos;
    long erro;           // of the last step; 0 accepted (every step before it is), -1 the driver's refusal
    int nivel;           // @@TRANCOUNT after the last
    int estado;          // XACT_STATE() after the last
};

const char *const Insere = "insert into Docs (Codigo) values (?)";
const char *const Estado = "SELECT @@TRANCOUNT, XACT_STATE()";

const Caso Casos[] = {
    // Opening a transaction
    {"save without a transaction", "MF", {"SAVE TRANSACTION u1"}, 628, 0, 0},
    {"autocommit off, Microsoft: SAVE TRANSACTION opens none", "M", {"@autocommit-off", "SAVE TRANSACTION u1"}, 628, 0, 0},
    {"autocommit off, Microsoft: prepared SAVE TRANSACTION, none either", "M", {"@autocommit-off", "*SAVE TRANSACTION u1"}, 628, 0, 0},
    {"autocommit off, FreeTDS: a transaction at once", "F", {"@autocommit-off", "SAVE TRANSACTION u1"}, 0, 1, 1},
    {"implicit mode: an insert opens one", "M", {"@autocommit-off", Insere, "SAVE TRANSACTION u1"}, 0, 1, 1},
    {"implicit mode: a select of a table opens one", "M",
     {"@autocommit-off", "select Codigo from Docs where Codigo = ?", "~", "SAVE TRANSACTION u1"}, 0, 1, 1},
    {"implicit mode: a select of no table opens none", "M",
     {"@autocommit-off", "SELECT @@TRANCOUNT, XACT_STATE()", "~", "SAVE TRANSACTION u1"}, 628, 0, 0},
    {"implicit mode: a DDL statement opens one", "M",
     {"@autocommit-off", "CREATE TABLE [Docs] ([Codigo] varchar(10))", "SAVE TRANSACTION u1"}, 0, 1, 1},
    {"implicit mode: SET IMPLICIT_TRANSACTIONS sent as a statement", "MF",
     {"SET IMPLICIT_TRANSACTIONS ON", Insere, "SAVE TRANSACTION u1"}, 0, 1, 1},
    {"implicit mode: BEGIN TRANSACTION begins two", "M", {"@autocommit-off", "BEGIN TRANSACTION"}, 0, 2, 1},
    {"autocommit: BEGIN TRANSACTION begins one", "MF", {"BEGIN TRANSACTION"}, 0, 1, 1},
    {"FreeTDS: BEGIN TRANSACTION on the driver's transaction", "F", {"@autocommit-off", "BEGIN TRANSACTION"}, 0, 2, 1},

    // Ending it through the driver
    {"Microsoft: the driver's commit ends one level of two", "M",
     {"@autocommit-off", "BEGIN TRANSACTION", Insere, "@commit"}, 0, 1, 1},
    {"FreeTDS: the driver's commit ends one level and begins the next", "F",
     {"@autocommit-off", "BEGIN TRANSACTION", Insere, "@commit"}, 0, 2, 1},
    {"FreeTDS: a new transaction after each commit", "F", {"@autocommit-off", Insere, "@commit"}, 0, 1, 1},
    {"FreeTDS: a new transaction after each rollback", "F", {"@autocommit-off", "BEGIN TRANSACTION", "@rollback"}, 0, 1, 1},
    {"Microsoft: the driver's rollback ends every level", "M", {"@autocommit-off", "BEGIN TRANSACTION", "@rollback"}, 0, 0, 0},
    {"Microsoft: autocommit on commits what is open", "M", {"@autocommit-off", Insere, "@autocommit-on"}, 0, 0, 0},
    {"FreeTDS: autocommit on rolls back what is open", "F", {"@autocommit-off", Insere, "@autocommit-on"}, 0, 0, 0},
    {"Microsoft: autocommit on with two levels open", "M",
     {"@autocommit-off", "BEGIN TRANSACTION", "@autocommit-on", Insere, "SAVE TRANSACTION u1"}, 0, 1, 1},
    {"autocommit on: the driver's commit does nothing", "MF", {"@commit", "@rollback", "SAVE TRANSACTION u1"}, 628, 0, 0},

    // Ending it by statements
    {"commit without a transaction", "MF", {"COMMIT TRANSACTION"}, 3902, 0, 0},
    {"rollback without a transaction", "MF", {"ROLLBACK TRANSACTION"}, 3903, 0, 0},
    {"rollback to a savepoint without a transaction", "MF", {"ROLLBACK TRANSACTION u1"}, 3903, 0, 0},
    {"a nested commit leaves the outer level", "MF", {"BEGIN TRANSACTION", "BEGIN TRANSACTION", "COMMIT TRANSACTION"}, 0, 1, 1},
    {"a rollback ends every level", "MF", {"BEGIN TRANSACTION", "BEGIN TRANSACTION", "ROLLBACK TRANSACTION"}, 0, 0, 0},
    {"COMMIT and ROLLBACK in their short forms", "MF",
     {"BEGIN TRAN", "BEGIN TRANSACTION", "COMMIT", "ROLLBACK WORK", "COMMIT TRAN"}, 3902, 0, 0},

    // Savepoints
    {"rollback to a savepoint keeps @@TRANCOUNT and the savepoint", "MF",
     {"BEGIN TRANSACTION", "SAVE TRANSACTION u1", Insere, "ROLLBACK TRANSACTION u1", "ROLLBACK TRANSACTION u1"}, 0, 1, 1},
    {"rollback to a savepoint never made", "MF", {"BEGIN TRANSACTION", "ROLLBACK TRANSACTION u1"}, 6401, 1, 1},
    {"a savepoint made after the one rolled back to is gone", "MF",
     {"BEGIN TRANSACTION", "SAVE TRANSACTION u1", "SAVE TRANSACTION u2", "ROLLBACK TRANSACTION u1",
      "ROLLBACK TRANSACTION u2"},
     6401, 1, 1},
    {"savepoints end with their transaction", "MF",
     {"BEGIN TRANSACTION", "SAVE TRANSACTION u1", "COMMIT TRANSACTION", "BEGIN TRANSACTION", "ROLLBACK TRANSACTION u1"},
     6401, 1, 1},
    {"a savepoint's name is case-sensitive", "MF", {"BEGIN TRANSACTION", "SAVE TRANSACTION u1", "ROLLBACK TRANSACTION U1"}, 6401, 1, 1},
    {"rollback by the transaction's name ends it whole", "MF",
     {"BEGIN TRANSACTION g", "SAVE TRANSACTION u1", "ROLLBACK TRANSACTION g"}, 0, 0, 0},
    {"the same name twice: back to the latest", "MF",
     {"BEGIN TRANSACTION", "SAVE TRANSACTION u1", "SAVE TRANSACTION u2", "SAVE TRANSACTION u1",
      "ROLLBACK TRANSACTION u1", "ROLLBACK TRANSACTION u2"},
     0, 1, 1},

    // A transaction begun or ended inside a procedure call
    {"BEGIN TRANSACTION prepared", "MF", {"*BEGIN TRANSACTION"}, 266, 1, 1},
    {"COMMIT prepared", "MF", {"BEGIN TRANSACTION", "*COMMIT TRANSACTION"}, 266, 0, 0},
    {"a prepared savepoint is a savepoint", "MF", {"BEGIN TRANSACTION", "*SAVE TRANSACTION u1", "*ROLLBACK TRANSACTION u1"}, 0, 1, 1},

    // The server's own failures
    {"deadlock victim: every level and savepoint gone", "MF",
     {"BEGIN TRANSACTION", "SAVE TRANSACTION u1", Insere, "!vitima", "ROLLBACK TRANSACTION u1"}, 3903, 0, 0},
    {"deadlock victim: nothing left to commit", "MF", {"BEGIN TRANSACTION", Insere, "!vitima", "COMMIT TRANSACTION"}, 3902, 0, 0},
    {"deadlock victim, Microsoft: implicit mode stays", "M",
     {"@autocommit-off", Insere, "!vitima", Insere, "SAVE TRANSACTION u1"}, 0, 1, 1},
    // A doomed transaction is rolled back as its batch ends: the next batch has none.
    {"doomed: the next write runs alone", "MF", {"BEGIN TRANSACTION", Insere, "!condena", Insere}, 0, 0, 0},
    {"doomed: a read after it", "MF", {"BEGIN TRANSACTION", "!condena", "select Codigo from Docs"}, 0, 0, 0},
    {"doomed: no savepoint made", "MF", {"BEGIN TRANSACTION", "!condena", "SAVE TRANSACTION u1"}, 628, 0, 0},
    {"doomed: nothing to roll back to a savepoint", "MF",
     {"BEGIN TRANSACTION", "SAVE TRANSACTION u1", "!condena", "ROLLBACK TRANSACTION u1"}, 3903, 0, 0},
    {"doomed: nothing to commit", "MF", {"BEGIN TRANSACTION", "!condena", "COMMIT TRANSACTION"}, 3902, 0, 0},
    {"doomed: the driver's commit finds nothing", "M", {"@autocommit-off", Insere, "!condena", "@commit", "SAVE TRANSACTION u1"}, 628, 0, 0},
    {"doomed: nothing to roll back", "MF", {"BEGIN TRANSACTION", "!condena", "ROLLBACK TRANSACTION"}, 3903, 0, 0},
    {"doomed, by the transaction's name", "MF", {"BEGIN TRANSACTION g", "!condena", "ROLLBACK TRANSACTION g"}, 3903, 0, 0},

    // Errors that abort the batch and roll the transaction back, XACT_ABORT OFF as it is
    {"conversion error 245: the transaction gone", "MF",
     {"BEGIN TRANSACTION", "SAVE TRANSACTION u1", "!245 update Docs set N = ? where Codigo = ?", "ROLLBACK TRANSACTION u1"},
     3903, 0, 0},
    {"conversion error 8114: nothing to commit", "MF",
     {"BEGIN TRANSACTION", "!8114 insert into Docs (Valor) values (?)", "COMMIT TRANSACTION"}, 3902, 0, 0},
    // ... and those of one statement alone
    {"a value too long: the unit rolled back alone", "MF",
     {"BEGIN TRANSACTION", "SAVE TRANSACTION u1", "!8152 insert into Docs (Codigo) values (?)", "ROLLBACK TRANSACTION u1"},
     0, 1, 1},
    {"a key twice, a null: the transaction stays", "MF",
     {"BEGIN TRANSACTION", "!2627 insert into Docs (Codigo) values (?)", "!515 insert into Docs (Codigo) values (?)",
      "COMMIT TRANSACTION"},
     0, 0, 0},

    // XACT_ABORT: off unless the session turns it on, off again as the layer's sessions set it
    {"XACT_ABORT on: a key twice rolls the transaction back", "MF",
     {"SET XACT_ABORT ON", "BEGIN TRANSACTION", "!2627 insert into Docs (Codigo) values (?)", "COMMIT TRANSACTION"},
     3902, 0, 0},
    {"XACT_ABORT on: a lock time-out too", "MF",
     {"SET XACT_ABORT ON", "BEGIN TRANSACTION", "SAVE TRANSACTION u1", "!1222 insert into Docs (Codigo) values (?)",
      "ROLLBACK TRANSACTION u1"},
     3903, 0, 0},
    {"the session's options turn it off again", "MF",
     {"SET XACT_ABORT ON", "SET LOCK_TIMEOUT 250; SET XACT_ABORT OFF", "BEGIN TRANSACTION",
      "!1222 insert into Docs (Codigo) values (?)", Estado},
     0, 1, 1},

    // A failure while the rows come: the result set pending until discarded,
    // the transaction as the error leaves it
    {"a lock at the fetch: the result set still pending", "MF",
     {"BEGIN TRANSACTION", "select Codigo from Docs", "?1222", Estado}, -1, 1, 1},
    {"a lock at the fetch, discarded: the transaction stands", "MF",
     {"BEGIN TRANSACTION", "select Codigo from Docs", "?1222", "~", Estado}, 0, 1, 1},
    {"a lock at the fetch, XACT_ABORT on: the transaction gone", "MF",
     {"SET XACT_ABORT ON", "BEGIN TRANSACTION", "select Codigo from Docs", "?1222", "COMMIT TRANSACTION"}, 3902, 0, 0},
    {"a deadlock at the fetch: the transaction gone", "MF",
     {"BEGIN TRANSACTION", "select Codigo from Docs", "?1205", "COMMIT TRANSACTION"}, 3902, 0, 0},

    // A result set not read to its end nor discarded: the session takes nothing else
    {"a select's result set pending", "MF", {"BEGIN TRANSACTION", "select Codigo from Docs", Estado}, -1, 1, 1},
    {"a prepared select's too", "MF", {"*select Codigo from Docs where Codigo = ?", "BEGIN TRANSACTION"}, -1, 0, 0},
    {"the question of the state is a result set", "MF", {Estado, "BEGIN TRANSACTION"}, -1, 0, 0},
    {"discarded: the next statement runs", "MF", {"select Codigo from Docs", "~", "BEGIN TRANSACTION", Estado}, 0, 1, 1},
    // ... but for the driver's own commit and rollback, which close it first
    {"the driver's commit closes a pending result set, Microsoft", "M",
     {"@autocommit-off", "select Codigo from Docs", "@commit", Estado}, 0, 0, 0},
    {"the driver's commit closes a pending result set, FreeTDS", "F",
     {"@autocommit-off", "select Codigo from Docs", "@commit", Estado}, 0, 1, 1},
    {"the driver's rollback too", "MF",
     {"@autocommit-off", "BEGIN TRANSACTION", "select Codigo from Docs", "@rollback", Insere, "SAVE TRANSACTION u1"},
     0, 1, 1},
    {"autocommit on: Microsoft's commit leaves it pending", "M", {"select Codigo from Docs", "@commit", Estado}, -1, 0, 0},
    {"autocommit on: FreeTDS reads it to its end", "F", {"select Codigo from Docs", "@commit", Estado}, 0, 0, 0},
    {"autocommit turned off with a result set pending", "MF", {"select Codigo from Docs", "@autocommit-off"}, -1, 0, 0},
    {"autocommit turned on with a result set pending", "MF",
     {"@autocommit-off", "BEGIN TRANSACTION", "select Codigo from Docs", "@autocommit-on"}, -1, 2, 1},
    {"writes return none", "MF",
     {Insere, "update Docs set N = 1", "select Codigo into Copia from Docs", "SAVE TRANSACTION u1"}, 628, 0, 0},
    {"a refused insert: the identity's select still returns its result set", "MF",
     {"BEGIN TRANSACTION", "!8152 insert into Docs (Codigo) values (?); select CAST(SCOPE_IDENTITY() AS bigint)", Estado},
     -1, 1, 1},
    {"a refused insert, its results discarded", "MF",
     {"BEGIN TRANSACTION", "!2628 insert into Docs (Codigo) values (?); select CAST(SCOPE_IDENTITY() AS bigint)", "~",
      Estado},
     0, 1, 1},
    {"a conversion error: the batch ended, no result set after it", "MF",
     {"BEGIN TRANSACTION", "!245 insert into Docs (N) values (?); select CAST(SCOPE_IDENTITY() AS bigint)", Estado},
     0, 0, 0},

    // What T-SQL has not, or not inside a transaction
    {"SQLite's SAVEPOINT", "MF", {"BEGIN TRANSACTION", "SAVEPOINT u1"}, 2812, 1, 1},
    {"SQLite's RELEASE SAVEPOINT", "MF", {"BEGIN TRANSACTION", "SAVE TRANSACTION u1", "RELEASE SAVEPOINT u1"}, 2812, 1, 1},
    {"SQLite's ROLLBACK TO SAVEPOINT", "MF", {"BEGIN TRANSACTION", "ROLLBACK TO SAVEPOINT u1"}, 102, 1, 1},
    {"SQLite's BEGIN", "MF", {"BEGIN"}, 102, 0, 0},
    {"SQLite's END", "MF", {"BEGIN TRANSACTION", "END"}, 102, 1, 1},
    {"CREATE DATABASE inside a transaction", "MF",
     {"BEGIN TRANSACTION", "Create Database [ZD_Orvan01] COLLATE Latin1_General_CI_AS"}, 226, 1, 1},
    {"ALTER DATABASE after the driver's BEGIN", "F",
     {"@autocommit-off", "Alter Database [ZD_Orvan01] Set READ_COMMITTED_SNAPSHOT ON"}, 226, 1, 1},
    {"CREATE DATABASE alone", "MF", {"Create Database [ZD_Orvan01] COLLATE Latin1_General_CI_AS"}, 0, 0, 0},

    // The layer's way: a group of units, committed, on either driver
    {"a group of units", "MF",
     {"BEGIN TRANSACTION", "SAVE TRANSACTION u1", Insere, "ROLLBACK TRANSACTION u1", "SAVE TRANSACTION u1", Insere,
      "SAVE TRANSACTION u2", Insere, "select Codigo from Docs", "~", "COMMIT TRANSACTION", "SELECT @@TRANCOUNT, XACT_STATE()"},
     0, 0, 0},
};

std::optional<Erro> Passo(Sessao &s, const std::string &passo)
{
    if (passo == "!vitima") {
        s.Vitima();
        return std::nullopt;
    }
    if (passo == "!condena") {
        s.Condena();
        s.FimDoLote();
        return std::nullopt;
    }
    if (passo == "~") {
        s.FechaResultados();
        return std::nullopt;
    }
    if (passo.front() == '?') {
        s.FalhouNaBusca(std::stol(passo.substr(1)));
        return std::nullopt;
    }
    if (passo.front() == '!') {
        const std::size_t espaco = passo.find(' ');
        const Classe c = Classifica(QString::fromStdString(passo.substr(espaco + 1)));
        if (auto erro = s.Instrucao(c, false))
            return erro;
        s.Falhou(c, std::stol(passo.substr(1, espaco - 1)));
        return std::nullopt;
    }
    if (passo.front() == '@') {
        const auto chamada = ChamadaDeNome(QString::fromStdString(passo.substr(1)));
        EXPECT_TRUE(chamada.has_value()) << passo;
        return chamada ? s.Executa(*chamada) : std::nullopt;
    }
    const bool preparada = passo.front() == '*';
    return s.Instrucao(Classifica(QString::fromStdString(preparada ? passo.substr(1) : passo)), preparada);
}

TEST(ModeloSqlServer, RecusaOQueOServidorRecusa)
{
    for (const Caso &c : Casos) {
        for (const char d : std::string(c.drivers)) {
            const Driver driver = d == 'M' ? Driver::Microsoft : Driver::FreeTds;
            SCOPED_TRACE(std::string(c.nome) + " [" + NomeDriver(driver) + "]");
            Sessao s(driver);
            std::optional<Erro> erro;
            for (std::size_t i = 0; i < c.passos.size(); ++i) {
                erro = Passo(s, c.passos[i]);
                if (i + 1 < c.passos.size()) {
                    ASSERT_FALSE(erro.has_value()) << "step " << c.passos[i] << ": " << erro->numero << " "
                                                   << erro->texto.toStdString();
                }
            }
            EXPECT_EQ(erro ? (erro->numero ? erro->numero : -1) : 0, c.erro)
                << (erro ? erro->texto.toStdString() : std::string());
            EXPECT_EQ(s.Nivel(), c.nivel);
            EXPECT_EQ(s.Estado(), c.estado);
        }
    }
}

// The errors the program meets are said in SQL Server's words, the names in them as sent.
TEST(ModeloSqlServer, TextosDoServidor)
{
    Sessao s(Driver::Microsoft);
    EXPECT_EQ(s.Instrucao(Classifica(QStringLiteral("SAVE TRANSACTION u1")), false)->texto,
              QStringLiteral("Cannot issue SAVE TRANSACTION when there is no active transaction."));
    ASSERT_FALSE(s.Instrucao(Classifica(QStringLiteral("BEGIN TRANSACTION")), false).has_value());
    EXPECT_EQ(s.Instrucao(Classifica(QStringLiteral("ROLLBACK TRANSACTION Unidade7")), false)->texto,
              QStringLiteral("Cannot roll back Unidade7. No transaction or savepoint of that name was found."));
    EXPECT_EQ(s.Instrucao(Classifica(QStringLiteral("RELEASE SAVEPOINT u1")), false)->texto,
              QStringLiteral("Could not find stored procedure 'RELEASE'."));
    EXPECT_EQ(s.Instrucao(Classifica(QStringLiteral("BEGIN TRANSACTION")), true)->texto,
              QStringLiteral("Transaction count after EXECUTE indicates a mismatching number of BEGIN and COMMIT "
                             "statements. Previous count = 1, current count = 2."));
}

// The driver's refusal while a result set is pending, in each driver's words:
// of a statement, and of autocommit turned over.
TEST(ModeloSqlServer, ResultadosPendentesNasPalavrasDoDriver)
{
    struct Caso {
        Driver driver;
        const char *passo;
        const char *palavras;
    };
    const Caso casos[] = {
        {Driver::Microsoft, Estado, "Connection is busy with results for another command"},
        {Driver::FreeTds, Estado, "Invalid cursor state"},
        {Driver::Microsoft, "@autocommit-off", "Connection is busy with results for another command"},
        {Driver::FreeTds, "@autocommit-off", "Could not change transaction status"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(NomeDriver(c.driver)) + ": " + c.passo);
        Sessao s(c.driver);
        ASSERT_FALSE(s.Instrucao(Classifica(QStringLiteral("select Codigo from Docs")), true).has_value());
        const auto erro = Passo(s, c.passo);
        ASSERT_TRUE(erro.has_value());
        EXPECT_EQ(erro->numero, 0);
        EXPECT_TRUE(erro->texto.endsWith(QString::fromLatin1(c.palavras))) << erro->texto.toStdString();
    }
}

// A session that ends with writes in an open transaction loses them.
TEST(ModeloSqlServer, FimComTransaccaoAberta)
{
    for (const Driver driver : {Driver::Microsoft, Driver::FreeTds}) {
        SCOPED_TRACE(NomeDriver(driver));
        Sessao s(driver);
        ASSERT_FALSE(s.Executa(Chamada::AutocommitDesligado).has_value());
        EXPECT_FALSE(s.Fim().has_value());
        ASSERT_FALSE(s.Instrucao(Classifica(QString::fromLatin1(Insere)), false).has_value());
        EXPECT_TRUE(s.Fim().has_value());
        ASSERT_FALSE(s.Executa(Chamada::Confirma).has_value());
        // FreeTDS has begun the next one, with nothing in it
        EXPECT_FALSE(s.Fim().has_value());
        ASSERT_FALSE(s.Instrucao(Classifica(QStringLiteral("BEGIN TRANSACTION")), false).has_value());
        ASSERT_FALSE(s.Instrucao(Classifica(QString::fromLatin1(Insere)), false).has_value());
        ASSERT_FALSE(s.Executa(Chamada::Confirma).has_value());
        // the driver's commit ended one level of two
        EXPECT_TRUE(s.Fim().has_value());
    }
}

} // namespace
