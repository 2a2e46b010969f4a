/*
 * Checks that each way an engine error reaches the caller yields an ErroBD whose description
 * starts with the engine's text and names both the database and its file, with the engine's number
 * where it has one. The error can come from a plain or prepared statement, a preparation alone,
 * opening rows, a fetch failing midway, a refused commit, or a write to a read-only target. The
 * fixture builds the staging tables these failures need. Each case opens its own Ligacao and rolls
 * back afterwards, ignoring any error, so no case leaves a transaction for the next. A second test
 * holds the staging file's lock from a raw sqlite3 handle and expects the busy error to name the
 * staging.
 */
#include "db/ComandoPreparado.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/ServidorTeste.h"

#include <QDir>

#include <sqlite3.h>

#include <functional>

namespace {

// The staging and the target sit side by side and fail with the same texts
// ("database is locked"): every error of the engine says which database it
// came from, and on the embedded engine which file, keeping its number.
class ErrosNomeiamABase : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        CriaTabelaStaging(QStringLiteral("ZDCL01\n  NumRegisto identity\n  Codi varchar(3)\n"));
        staging.Executa(QStringLiteral("create table Numeros (N integer)"));
        // The minimum 64-bit value is written as an expression because the literal
        // 9223372036854775808 does not fit an integer; abs() of it overflows.
        staging.Executa(QStringLiteral("insert into Numeros (N) values (1), (-9223372036854775807 - 1)"));
        staging.Executa(QStringLiteral("create table Pai (Id integer primary key)"));
        // Deferred, the orphan insert is accepted and only the commit is refused, which is what
        // the two commit cases need.
        staging.Executa(QStringLiteral("create table Filho (Pai integer references Pai(Id) deferrable initially deferred)"));
        staging.ConfirmaGrupo();
    }

    QString Ficheiro(const QString &base) const
    {
        // Builds the native path of <base>.db in the test folder, the form the error text is
        // expected to show.
        return QDir::toNativeSeparators(QDir(pasta.path()).absoluteFilePath(base + QStringLiteral(".db")));
    }
};

TEST_F(ErrosNomeiamABase, CadaCaminhoDoErroNomeiaABaseEOFicheiro)
{
    struct Caso {
        const char *nome;
        bool naStaging; // else the target
        long numero; // 0: none of the engine's (Qt gives no number for a refused commit)
        const char *texto;
        std::function<void(Ligacao &)> falha;
    };
    const Caso casos[] = {
        {"instrução", true, 275, "CHECK constraint failed",
         [](Ligacao &l) { l.Executa(QStringLiteral("insert into ZDCL01 (Codi) values ('ABCD')")); }},
        {"instrução preparada", true, 275, "CHECK constraint failed",
         [](Ligacao &l) {
             l.Preparado(QStringLiteral("insert into ZDCL01 (Codi) values (?)")).Executa({QStringLiteral("ABCD")});
         }},
        {"preparação", true, 1, "no such table",
         [](Ligacao &l) { ComandoPreparado c(l, QStringLiteral("select * from NaoExiste")); }},
        {"registos", true, 1, "no such table",
         [](Ligacao &l) {
             // Opening the missing table fails inside Abre, before any row is read.
             Registos r;
             r.Abre(l, QStringLiteral("select * from NaoExiste"));
         }},
        // the rows after a fetch that failed are not simply fewer rows
        {"leitura a meio", true, 1, "integer overflow",
         [](Ligacao &l) {
             Registos r;
             // Ordered descending, the row with 1 comes first and reads fine, and the second
             // overflows, so the error comes from MoveSeguinte after one good row.
             r.Abre(l, QStringLiteral("select abs(N) from Numeros order by N desc"));
             for (; !r.Fim(); r.MoveSeguinte()) {
             }
         }},
        {"leitura completa a meio", true, 1, "integer overflow",
         [](Ligacao &l) {
             Registos r;
             // Read in full, the same overflow must surface from Abre itself.
             r.Abre(l, QStringLiteral("select abs(N) from Numeros order by N desc"), Registos::Modo::LeituraCompleta);
         }},
        {"confirmação de uma unidade", true, 0, "FOREIGN KEY constraint failed",
         [](Ligacao &l) {
             // Foreign keys are off per connection unless turned on, so without this the orphan
             // row would commit.
             l.Executa(QStringLiteral("PRAGMA foreign_keys=ON"));
             l.IniciaTransaccao();
             l.Executa(QStringLiteral("insert into Filho (Pai) values (7)"));
             l.ConfirmaTransaccao();
         }},
        {"confirmação do grupo", true, 0, "FOREIGN KEY constraint failed",
         [](Ligacao &l) {
             l.Executa(QStringLiteral("PRAGMA foreign_keys=ON"));
             l.Executa(QStringLiteral("insert into Filho (Pai) values (7)"));
             l.ConfirmaGrupo();
         }},
        {"destino só de leitura", false, 8, "attempt to write a readonly database",
         [](Ligacao &l) {
             // query_only makes the next write fail with the engine's read-only error, on the
             // target rather than the staging.
             l.Executa(QStringLiteral("PRAGMA query_only=ON"));
             l.Executa(QStringLiteral("update ParamGeral set AnoCalculo='2015'"));
         }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case picks its database, so the test checks that the error names the one in use and
        // not the other.
        const QString base = c.naStaging ? NomeStaging() : NomeDestino();
        Ligacao l;
        l.Abre(Servidor(), base, QStringLiteral("sa"), QString(), 30, 15);
        try {
            c.falha(l);
            ADD_FAILURE() << "no error";
        } catch (const ErroBD &e) {
            // A zero number skips the number check; the text and both names are still required.
            if (c.numero != 0) {
                EXPECT_EQ(e.Numero(), c.numero) << e.what();
            }
            EXPECT_TRUE(e.Descricao().startsWith(QString::fromLatin1(c.texto))) << e.what();
            EXPECT_TRUE(e.Descricao().contains(QStringLiteral("base de dados \"%1\"").arg(base))) << e.what();
            EXPECT_TRUE(e.Descricao().contains(QStringLiteral("ficheiro \"%1\"").arg(Ficheiro(base)))) << e.what();
        }
        // Run whether or not the case threw; the catch covers a connection with no open
        // transaction.
        try {
            l.AnulaTransaccao();
        } catch (const ErroBD &) {
        }
    }
}

// Another program holds the staging database: the wait for its lock ends
// with the lock's error, naming the staging and not the target.
TEST_F(ErrosNomeiamABase, BaseBloqueadaNomeiaQualEsta)
{
    sqlite3 *outro = nullptr;
    ASSERT_EQ(sqlite3_open(Ficheiro(NomeStaging()).toUtf8().constData(), &outro), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, so this connection's insert or commit must end
    // busy.
    ASSERT_EQ(sqlite3_exec(outro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Ligacao l;
    l.Abre(Servidor(), NomeStaging(), QStringLiteral("sa"), QString(), 30, 1);
    try {
        l.Executa(QStringLiteral("insert into ZDCL01 (Codi) values ('A')"));
        // The busy error may come at the insert or at the commit; both sit inside the same try.
        l.ConfirmaGrupo();
        ADD_FAILURE() << "no error";
    } catch (const ErroBD &e) {
        EXPECT_EQ(e.Numero(), SQLITE_BUSY) << e.what();
        EXPECT_TRUE(e.Descricao().startsWith(QStringLiteral("database is locked"))) << e.what();
        EXPECT_TRUE(e.Descricao().contains(QStringLiteral("base de dados \"%1\"").arg(NomeStaging()))) << e.what();
        EXPECT_TRUE(e.Descricao().contains(Ficheiro(NomeStaging()))) << e.what();
    }
    // Releases the lock and closes the handle; the checks above are EXPECTs, so this line is
    // reached even when they fail.
    sqlite3_exec(outro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(outro);
}

} // namespace
