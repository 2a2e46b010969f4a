#pragma once

#include "db/ObservadorServidor.h"
#include "support/ModeloSqlServer.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <map>

// SQL Server's transaction rules (ModeloSqlServer) under every connection the
// program opens while this lives, each session through the driver given: a
// statement or a call the rules refuse fails with SQL Server's error, as it
// would on the server, and is kept for the test to see. A test may choose a
// statement at which the server kills the session's transaction as a
// deadlock victim, or dooms it with a severe error; the engine under the
// tests then loses what SQL Server would.
class ModeloInstalado : public ObservadorServidor {
public:
    explicit ModeloInstalado(ModeloSqlServer::Driver driver);
    ~ModeloInstalado() override;
    ModeloInstalado(const ModeloInstalado &) = delete;
    ModeloInstalado &operator=(const ModeloInstalado &) = delete;

    // A statement about to reach the server, as a test picks where it fails.
    struct Momento {
        QString base;                         // the connection's database
        QString sql;
        const ModeloSqlServer::Classe &classe;
        int nivel;                            // @@TRANCOUNT before it
        std::size_t salvaguardas;             // savepoints made in the transaction
        bool emUnidade;                       // the program has a unit open on that connection
        long ordem;                           // statements seen so far on every session, this one counted
    };
    enum class Falha {
        Vitima,   // 1205: the whole transaction rolled back, @@TRANCOUNT 0
        Condena,  // a severe error: XACT_STATE() -1, rolled back as its batch ends
        Conversao, // 245: the batch aborted, the transaction rolled back (XACT_ABORT OFF too)
        SnapshotDesligado, // 3952: the database no longer allows snapshot isolation
    };
    // At the first statement `quando` accepts, the server fails as said, once.
    void FalhaQuando(Falha falha, std::function<bool(const Momento &)> quando);
    bool Aconteceu() const { return falhou_; }

    // A lock another session holds, met part way through a statement whose
    // text `quando` accepts: at the fetch after `linha` rows of its result
    // set, or at row `linha` of its parameter array (the rows before it
    // written); refused with the lock time-out (1222) on its next `vezes`
    // tries, as long as the lock is held. At the fetch, a session whose
    // XACT_ABORT is on loses its transaction with it.
    enum class Onde { Busca, Lote };
    void BloqueiaQuando(Onde onde, long linha, int vezes, std::function<bool(const QString &sql)> quando);
    int Bloqueios() const { return bloqueios_; } // the times a lock was met so

    // A deadlock met at row `linha` of the next parameter array whose text
    // `quando` accepts, the rows before it written: the session's transaction
    // rolled back with it (1205), as FalhaQuando's Vitima does at a statement.
    // The engine under the tests keeps what it wrote until the connection
    // closes: the program must send nothing more on a transaction it lost.
    void VitimaNoLote(long linha, std::function<bool(const QString &sql)> quando);

    // The code page of a database's collation, as the server answers for it
    // (by name, case aside); the engine's own for the others.
    void DefinePaginaCodigo(const QString &base, int pagina) { paginas_.insert(base.toUpper(), pagina); }

    // What the rules refused, one line each: the session, the statement or
    // call, SQL Server's error; a session closed with its transaction open.
    const QStringList &Recusas() const { return recusas_; }
    long Instrucoes() const { return ordem_; }
    // Reads of a session in snapshot isolation under a table hint that reads
    // uncommitted rows (NOLOCK, READUNCOMMITTED): the hint overrides the
    // session's isolation, and the read is no snapshot. One line each.
    const QStringList &ForaDoSnapshot() const { return foraDoSnapshot_; }

    std::optional<Recusa> Instrucao(const Ligacao &ligacao, int sessao, const QString &sql, bool preparada) override;
    void Falhou(int sessao) override;
    void ResultadosFechados(int sessao) override;
    std::optional<ErroBD> Chamada(int sessao, ChamadaTransaccao chamada) override;
    EstadoTransaccao Estado(int sessao, EstadoTransaccao motor) override;
    void Fim(int sessao) override;
    std::optional<Recusa> Busca(int sessao, long lidas) override;
    std::optional<FalhaLote> Lote(int sessao, std::size_t linhas) override;
    int PaginaCodigo(const Ligacao &ligacao, int motor) override;

private:
    struct SessaoModelo {
        ModeloSqlServer::Sessao regras;
        bool aposErro = false;
        ModeloSqlServer::Classe ultima; // the last statement let through
        QString ultimaSql;              // and its text
    };
    // Whether the lock of BloqueiaQuando is met there now (counted when it is).
    bool Bloqueado(Onde onde, int sessao, long linha);
    SessaoModelo &Sessao(int sessao);
    const ModeloSqlServer::Classe &Classe(const QString &sql);

    ModeloSqlServer::Driver driver_;
    std::map<int, SessaoModelo> sessoes_;
    QHash<QString, ModeloSqlServer::Classe> classes_;
    QStringList recusas_;
    QSet<int> snapshot_; // sessions in snapshot isolation
    QStringList foraDoSnapshot_;
    long ordem_ = 0;
    Falha falha_ = Falha::Vitima;
    std::function<bool(const Momento &)> quando_;
    bool falhou_ = false;
    struct Bloqueio {
        Onde onde = Onde::Busca;
        long linha = 0;
        int vezes = 0;
        std::function<bool(const QString &)> quando;
    } bloqueio_;
    int bloqueios_ = 0;
    struct VitimaLote {
        long linha = 0;
        std::function<bool(const QString &)> quando;
    } vitimaLote_;
    QHash<QString, int> paginas_;
    ObservadorServidor *anterior_;
};
