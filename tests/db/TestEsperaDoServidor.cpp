// The wait for a lock on SQL Server counted in steps of the server's lock
// time-out, on a clock of the test's own: a try the server refuses has
// already waited one step, so the next goes at once, and the connection's
// time-out counts from the statement's first try, whether the lock is met at
// execute (SQLite's lock, through the tests' driver that answers as SQL
// Server does) or while the rows come (the server refusing the fetch).
#include "db/EsperaBloqueio.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/DialectoOdbcTeste.h"
#include "support/ObservadorAberto.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The server of the test: each try of the statement that meets the lock
// takes the server's lock time-out on the test's clock before it is refused;
// the lock is let go after `recusas` refusals (never, when negative). At
// execute the lock is SQLite's own, held by another connection; at the fetch
// the server refuses the first row.
class ServidorComBloqueio : public ObservadorAberto {
public:
    enum class Onde { Execucao, Busca };
    ServidorComBloqueio(Onde onde, int recusas, sqlite3 *outra) : onde_(onde), recusas_(recusas), outra_(outra) {}

    qint64 relogio = 0;
    std::vector<qint64> pausas;
    int tentativas = 0;

    std::optional<Recusa> Instrucao(const Ligacao &, int, const QString &sql, bool) override
    {
        daLinhas_ = sql.contains(QLatin1String("Linhas"));
        if (!daLinhas_)
            return std::nullopt;
        ++tentativas;
        if (onde_ == Onde::Execucao) {
            if (Bloqueado())
                relogio += TempoBloqueioServidor;
            else if (outra_)
                sqlite3_exec(std::exchange(outra_, nullptr), "commit", nullptr, nullptr, nullptr);
        }
        return std::nullopt;
    }
    std::optional<Recusa> Busca(int, long lidas) override
    {
        if (onde_ != Onde::Busca || !daLinhas_ || lidas > 0 || !Bloqueado())
            return std::nullopt;
        relogio += TempoBloqueioServidor;
        return Recusa{ErroBD(1222, QStringLiteral("Lock request time out period exceeded.")), false};
    }

private:
    // Whether the try now counted meets the lock.
    bool Bloqueado() const { return recusas_ < 0 || tentativas <= recusas_; }

    Onde onde_;
    int recusas_;
    sqlite3 *outra_;
    bool daLinhas_ = false; // the last statement is the test's
};

TEST(EsperaDoServidor, CadaRecusaCustaUmPasso)
{
    using Onde = ServidorComBloqueio::Onde;
    constexpr int Limite = 4 * TempoBloqueioServidor;
    struct Caso {
        const char *nome;
        Onde onde;
        int recusas;   // -1: never let go
        int tentativas;
        qint64 relogio; // on the test's clock when the statement ends
    };
    const Caso casos[] = {
        {"one refusal at execute", Onde::Execucao, 1, 2, TempoBloqueioServidor},
        {"three refusals at execute", Onde::Execucao, 3, 4, 3 * TempoBloqueioServidor},
        {"never let go at execute", Onde::Execucao, -1, 4, Limite},
        {"one refusal at the fetch", Onde::Busca, 1, 2, TempoBloqueioServidor},
        {"never let go at the fetch", Onde::Busca, -1, 4, Limite},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir pasta;
        ASSERT_TRUE(pasta.isValid());
        const QString ficheiro = pasta.filePath(QStringLiteral("espera.db"));
        sqlite3 *outra = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(ficheiro).constData(), &outra), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(outra, "create table Linhas (Codigo varchar(10)); insert into Linhas values ('A')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        if (c.onde == Onde::Execucao) {
            ASSERT_EQ(sqlite3_exec(outra, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
        }

        ServidorComBloqueio servidor(c.onde, c.recusas, c.onde == Onde::Execucao ? outra : nullptr);
        struct Repoe {
            int limite;
            RelogioEspera relogio;
            ~Repoe()
            {
                DefineLimiteEsperaBloqueio(limite);
                DefineRelogioEspera(relogio);
            }
        } repoe{DefineLimiteEsperaBloqueio(Limite),
                DefineRelogioEspera({[&servidor] { return servidor.relogio; },
                                     [&servidor](qint64 ms) {
                                         servidor.pausas.push_back(ms);
                                         servidor.relogio += ms;
                                     }})};
        // SQLite's own busy wait kept short: the test's clock plays the server's.
        Ligacao l;
        l.AbreOdbc(CadeiaComoSqlServer(ficheiro, QStringLiteral("Timeout=1;")), QString(), 10,
                   std::make_unique<DialectoOdbcTeste>(), 30);
        std::optional<ErroBD> erro;
        try {
            if (c.onde == Onde::Execucao) {
                l.Executa(QStringLiteral("insert into Linhas (Codigo) values (?)"), {QStringLiteral("B")});
                l.ConfirmaGrupo();
            } else {
                Registos r;
                r.Abre(l, QStringLiteral("select Codigo from Linhas"), Registos::Modo::LeituraCompleta);
                EXPECT_FALSE(r.Fim());
            }
        } catch (const ErroBD &e) {
            erro = e;
        }
        EXPECT_EQ(servidor.tentativas, c.tentativas);
        EXPECT_EQ(servidor.relogio, c.relogio);
        EXPECT_EQ(std::accumulate(servidor.pausas.begin(), servidor.pausas.end(), qint64{0}), 0);
        if (c.recusas < 0) {
            ASSERT_TRUE(erro);
            EXPECT_EQ(erro->Numero(), 1222);
        } else {
            EXPECT_FALSE(erro) << erro->Descricao().toStdString();
        }
        l.Fecha();
        sqlite3_exec(outra, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(outra);
    }
}

} // namespace
