#pragma once

#include "db/CapturaSql.h"
#include "db/ComandoPreparado.h"
#include "db/Dialecto.h"
#include "db/ErroBD.h"
#include "db/ExecucaoOdbc.h"
#include "db/ValorBD.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QSet>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <source_location>
#include <utility>
#include <vector>

class EsperaServidor;
class Registos;
class QSqlQuery;

// What the layer knows of a SQL Server database, read when the connection opens.
struct PropriedadesServidor {
    int paginaCodigo = 0;            // of the database's collation; 0 unknown: texts go wide
    bool leituraVersionada = false;  // row versioning: a reader takes no locks
    bool isolamentoSnapshot = false; // snapshot isolation allowed: readers run in it
};

// A connection to one database of one of the two engines, chosen by the
// server text: "sqlite:<folder>" is the embedded engine (each database the
// file <folder>/<name>.db, "MASTER" the folder itself); any other text is a
// SQL Server reached over ODBC.
//
// Every statement on the ODBC path is given the command time-out (so that a
// blocked statement ends with an error instead of freezing the window), and
// every session a short lock time-out and XACT_ABORT off, so that a refusal
// for a lock leaves the transaction as it was and is tried again for as long
// as the embedded engine waits for a lock (EsperaBloqueio.h); it is prepared
// and bound by the layer (ExecucaoOdbc: texts as varchar where the database's
// code page holds them), but for the transaction statements, each sent as a
// batch of its own (LigacaoTransaccoes.cpp says why). An error's number is
// read from the statement's diagnostic records by the layer itself
// (LigacaoSessao.cpp).
class Ligacao {
public:
    using Origem = std::source_location;

    Ligacao();
    ~Ligacao();
    Ligacao(const Ligacao &) = delete;
    Ligacao &operator=(const Ligacao &) = delete;

    // Throws ErroBD when the connection cannot be opened. The password is
    // handed to the driver's open call and kept only in memory, for the
    // second connection that read-only record sets read through.
    void Abre(const QString &servidor, const QString &baseDados, const QString &login,
              const QString &password, int tempoComando, int tempoLigacao);
    // An ODBC connection from a complete connection string (the tests reach
    // the ODBC path through another driver this way).
    void AbreOdbc(const QString &cadeia, const QString &password, int tempoLigacao,
                  std::unique_ptr<Dialecto> dialecto, int tempoComando = 0,
                  const PropriedadesServidor &propriedades = {});
    // The connection string to a SQL Server through one of the drivers, the
    // password apart: every value quoted, encryption as the server asks.
    static QString CadeiaSqlServer(const QString &driver, const QString &servidor, const QString &baseDados,
                                   const QString &login);

    bool EstaAberta() const;
    // Commits the pending group and closes. A failed commit is thrown as
    // ErroBD once the connection is closed (the destructor lets it go).
    void Fecha();

    // Runs a statement; values from outside go in as parameters. Returns the
    // number of rows affected (-1 when the engine does not say).
    int Executa(const QString &sql, const QVariantList &parametros = {}, const Origem &origem = Origem::current());

    // Inserts one row into a table with an identity column and returns the
    // value that column took, read in the same round trip as the insert
    // (SCOPE_IDENTITY in the insert's batch; SQLite's last rowid). Each text
    // is prepared once and kept, so that a writer of many rows pays for the
    // insert alone.
    QVariant InsereDevolveIdentidade(const QString &sql, const QVariantList &parametros = {},
                                     const Origem &origem = Origem::current());

    // A unit of writes that is all or nothing (a document with its lines, an
    // allocation with its balances): a savepoint inside the connection's
    // group of writes, which commits every few hundred units or ~100 ms, at
    // the end, and before any message; never with a unit half written.
    // Inside an explicit transaction, a savepoint of it. A unit that cannot be
    // rolled back alone takes its whole group with it, as does a transaction
    // the server lost (a deadlock victim, a doomed transaction): the
    // connection's next statement, unit and close fail with its error.
    void IniciaUnidade();
    void ConfirmaUnidade();
    void AnulaUnidade();
    bool EmUnidade() const { return unidades_ > 0; }

    void IniciaTransaccao();
    // A refused commit rolls the transaction back and throws ErroBD; the
    // rollback that an error path does next then has nothing to do.
    void ConfirmaTransaccao();
    void AnulaTransaccao();
    bool EmTransaccao() const { return transaccao_; }
    // The explicit transaction or the outermost unit under way, by a number no
    // other of the process has had; 0 outside both.
    uint64_t Transaccao() const { return transaccao_ || unidades_ > 0 ? numeroTransaccao_ : 0; }

    // Database management (through the "MASTER" connection). A database the
    // program creates compares text as the conversion expects (case-insensitive,
    // accent-sensitive) and keeps row versions, so that its readers never block
    // the command's writes.
    bool ExisteBaseDados(const QString &nome);
    void CriaBaseDados(const QString &nome);
    void EliminaBaseDados(const QString &nome);
    static QStringList SqlCriaBaseDadosServidor(const QString &nome);

    const Dialecto &dialecto() const;
    const QString &Servidor() const { return servidor_; }
    const QString &BaseDados() const { return baseDados_; }
    bool EhEmbebida() const { return embebida_; }

    // Writes are grouped into short transactions, the same on both engines;
    // these commit what is pending
    // (before any message is shown, and at the end), or, while a unit is
    // open, as soon as it ends. A refused commit rolls its group back and
    // throws ErroBD; the group of every connection is tried before the first
    // error is thrown.
    void ConfirmaGrupo();
    static void ConfirmaTodosGrupos();

    // How many open connections of the process hold a group of writes, a
    // unit, an explicit transaction: none may while the window waits for a
    // person.
    struct EscritasAbertas {
        int grupos = 0;
        int unidades = 0;
        int transaccoes = 0;
        bool Nenhuma() const { return grupos == 0 && unidades == 0 && transaccoes == 0; }
    };
    static EscritasAbertas ContaEscritasAbertas();

    // When a group of writes commits; the tests make commits come at fixed
    // points (by count alone). Returns the limits in force before.
    struct LimitesGrupo {
        int escritas = 2000;
        int unidades = 300;
        qint64 milissegundos = 100;
    };
    static LimitesGrupo DefineLimitesGrupo(const LimitesGrupo &limites);

    // Fault injection for the tests, the way SQLite tests its I/O: counted
    // from now, the Nth commit of any connection (a transaction or a group of
    // writes) fails as a crash would: it is rolled back, and it and every
    // statement after it, on every connection, fail until FimDaQueda; what
    // the other connections had pending is rolled back when they close.
    // 0 counts the commits without failing any.
    static void SimulaQueda(int confirmacao);
    static void FimDaQueda();
    static int ConfirmacoesContadas();
    static bool Caiu();
    // Throws the crash's error when one was simulated.
    static void VerificaQueda();

    // The statement of that text, prepared on this connection at its first
    // use and kept until the connection closes: the per-row statements of the
    // posting routines, and the inserts of InsereDevolveIdentidade. Past
    // PreparadosGuardados texts the one least recently used is released (texts
    // built from a row's columns must not grow it without end), so a caller
    // runs the statement at once rather than keeping it.
    static constexpr std::size_t PreparadosGuardados = 64;
    ComandoPreparado &Preparado(const QString &sql,
                                ComandoPreparado::Devolve devolve = ComandoPreparado::Devolve::Nada,
                                const Origem &origem = Origem::current());

    // A query of that text on this connection, prepared at its first use and
    // kept like the statements of Preparado: a record set read in full here
    // runs it again with its values, without parsing it again.
    QSqlQuery &ConsultaGuardada(const QString &sql);

    // Whether the database holds a table of that name (case aside).
    bool ExisteTabela(const QString &tabela);

    // Primary-key columns of a table (cached); empty when it has none.
    QStringList ChavePrimaria(const QString &tabela);
    // The table's identity column from the catalogue (cached); empty when none.
    QString ColunaIdentidade(const QString &tabela);
    // The length of a text column in characters, from the catalogue (cached);
    // 0 when the catalogue gives none (no such column, not text, no limit).
    int TamanhoTexto(const QString &tabela, const QString &coluna);

    int TempoComando() const { return tempoComando_; }
    const PropriedadesServidor &Propriedades() const { return propriedades_; }

    // For the record sets of the layer.
    QSqlDatabase BaseEscrita() const;
    QSqlDatabase ObtemLeitor();             // a connection that sees a fresh snapshot
    void DevolveLeitor(const QSqlDatabase &leitor);
    // Read-only sets stream on their own connection: on SQLite under WAL; on
    // SQL Server only where the database keeps row versions. Elsewhere they
    // are read in full on this connection before use.
    bool LeituraSeparada() const;
    // Prepares and runs a statement on one of this connection's Qt
    // connections (the session given, 0 the writing one), the ODBC path's
    // way; its error when it failed, read before what the statement left
    // pending was discarded.
    std::optional<ErroBD> Corre(QSqlQuery &q, const CapturaSql::Texto &texto, const QVariantList &parametros,
                                int sessao = 0);
    bool Prepara(QSqlQuery &q, const QString &sql) const;
    // Runs the statement prepared in q (prepared here first with `prepara`)
    // with these values on that session, said to the capture and the tests'
    // model before and after each try. On SQL Server a try refused for a lock
    // did nothing, and is sent again while `espera` lasts (one of its own,
    // counted from the first try, when none is given), inside a group only
    // while the server still holds the transaction. Its error when it failed, read from the statement's
    // diagnostic records before anything else is done with it; what it left
    // pending is the caller's to discard.
    std::optional<ErroBD> EnviaPreparada(QSqlQuery &q, const CapturaSql::Texto &texto, const QVariantList &parametros,
                                         int sessao = 0, EsperaServidor *espera = nullptr, bool prepara = false);
    // The error a statement of q met, as the engine numbers it: on the ODBC
    // path from the statement's diagnostic records (ExecucaoOdbc::ErroDaInstrucao),
    // so it must be read before anything else is done with the statement.
    ErroBD ErroDaConsulta(const QSqlQuery &q) const;
    // A query prepared in q on the writing connection, run with these values
    // and its rows read in full (money at 4 decimals), its results closed
    // before it returns. A lock met while the rows come is waited for as one
    // met at execute: the rows read so far dropped, the query run again
    // (LigacaoLeitura.cpp). Throws ErroBD.
    struct Lidas {
        QSqlRecord campos;
        std::vector<std::vector<QVariant>> linhas;
    };
    Lidas LeTudo(QSqlQuery &q, const CapturaSql::Texto &texto, const QVariantList &parametros);
    // How each column of a result is read back (ValorBD.h): as the engine
    // gives it on the embedded engine; on the ODBC path a decimal exact, a
    // floating-point number as its double.
    std::vector<LeituraColuna> Leituras(const QSqlRecord &campos) const;
    // The values of the row q stands on, each column read as `leituras` says:
    // a decimal of the ODBC path read by the layer itself
    // (ExecucaoOdbc::LeDecimal). A value the driver gave cut, or one no
    // DecimalBD holds (past the range: an overflow), is an error naming its
    // column, never a value. What q has pending is then the caller's to discard.
    std::optional<ErroBD> LeLinha(QSqlQuery &q, const std::vector<LeituraColuna> &leituras,
                                  std::vector<QVariant> &linha) const;
    const PaginaServidor &Pagina() const { return pagina_; }
    void NotaEscrita(int escritas = 1);     // called after each write, for grouping
    // Before and after a statement reaches a session of the server (0 the
    // writing one), for the capture and the tests' model of SQL Server: a
    // statement the model refuses fails here with SQL Server's error.
    // Nothing while neither is on.
    void AntesDeEnviar(const CapturaSql::Texto &texto, bool preparada, int sessao = 0);
    void DepoisDeEnviar(const CapturaSql::Texto &texto, bool preparada, long erro, int sessao = 0);
    // The last result set of that session is discarded (its cursor closed,
    // its pending results read past): SQL Server, without MARS, takes no
    // other statement on the session before. Said to the capture and the model.
    void ResultadosFechados(int sessao = 0) const;
    // Discards what the statement of q left on that session, run or failed
    // (ExecucaoOdbc::Descarta), and says so.
    void Descarta(QSqlQuery &q, int sessao = 0) const;
    // The rows of that session's last statement stopped with an error, for the capture.
    void FalhaNaBusca(long erro, int sessao = 0) const;
    int Sessao() const { return sessao_; }
    int SessaoDe(const QSqlDatabase &db) const;
    // An error of a statement on this connection, thrown; where it may have
    // cost the transaction under way, the server is asked first.
    [[noreturn]] void LancaErro(const class QSqlError &erro, const QString &sql);
    [[noreturn]] void LancaErro(const ErroBD &erro);
    static long NumeroErro(const class QSqlError &erro);
    // An engine's error on this connection: its number as the engine gave it,
    // its text followed by the database it came from (and, on the embedded
    // engine, the file), so that the staging and the target are told apart.
    // Its kind by the engine's numbers, or by SQL Server's for an error the
    // tests' model of SQL Server gave.
    ErroBD Erro(long numero, const QString &texto) const;
    ErroBD Erro(const class QSqlError &erro) const;
    ErroBD ErroDoServidor(long numero, const QString &texto) const;

    // Checks a database name typed by the user for the embedded engine.
    static void VerificaNomeBaseDados(const QString &nome);

    // Whether a statement writes rows (insert, update, delete).
    static bool EhEscrita(const QString &sql);

private:
    friend class ComandoPreparado;
    // Opens a group before a write, commits it before anything else.
    void PreparaGrupo(bool escrita);
    QSqlDatabase CriaLigacaoQt(bool principal);
    void PreparaSqlite(QSqlDatabase &db);
    // The session's options (its lock time-out, XACT_ABORT off), as it opens.
    void DefineOpcoesSessao(QSqlDatabase &db, int sessao);
    // A statement's wait for a lock on SQL Server, made before its first try:
    // the connection's time-out, counted from there.
    EsperaServidor NovaEspera() const;
    // After a try refused for a lock: whether to send it again (the wait not
    // over, and the transaction, where one is open, still held by the server).
    bool OutraVezAposBloqueio(const ErroBD &erro, EsperaServidor &espera, int sessao);
    void LePropriedadesServidor();
    QVariant LeCatalogo(const QString &sql, const QString &tabela, QStringList *todas);
    void ConfirmaGrupoSemVerificar();
    // The commit point of the tests' fault injection, then COMMIT TRANSACTION;
    // either failing, the transaction is rolled back and the error thrown.
    void ConfirmaNoServidor();
    // Before each commit: counts it, and fails it when it is the one chosen.
    static void PontoDeConfirmacao();

    bool aberta_ = false;
    bool embebida_ = false;
    bool emMemoria_ = false;
    bool transaccao_ = false;
    uint64_t numeroTransaccao_ = 0;
    bool grupoAberto_ = false;
    int escritasNoGrupo_ = 0;
    int unidadesNoGrupo_ = 0;
    qint64 inicioGrupo_ = 0;
    int unidades_ = 0;               // open units, one savepoint each
    bool confirmaNoFimDaUnidade_ = false;
    std::optional<ErroBD> grupoPerdido_; // the error that took a whole group
    void AbreGrupo();
    // A transaction statement, sent as a batch of its own: the engine's text
    // and SQL Server's (for the capture and the tests' model).
    void ExecutaTransaccao(const QString &sql, const QString &sqlServidor);
    // @@TRANCOUNT and XACT_STATE(), as the server answers them.
    EstadoTransaccao LeEstadoTransaccao();
    // Whether the transaction under way can still commit; one doomed is
    // rolled back here.
    bool TransaccaoCommitavel();
    void AnulaNoServidor();                 // ROLLBACK TRANSACTION, its error let go
    void PerdeGrupo(const ErroBD &erro);
    void VerificaTransaccaoAposErro(const ErroBD &erro);
    ErroBD ErroSegundo(const Dialecto &regras, long numero, const QString &texto) const;
    // The database an error names (on the embedded engine, its file too).
    QString NomeDaBase() const;
    // The refusal of the tests' model of SQL Server, if it refuses.
    std::optional<ErroBD> RecusaDoServidor(const CapturaSql::Texto &texto, bool preparada, int sessao = 0);
    // The engine loses its transaction as the server lost it (the tests' model).
    void PerdeTransaccaoNoMotor();
    bool HoraDeConfirmar() const;
    void VerificaGrupo();
    QString servidor_, baseDados_, login_, password_;
    QString ficheiro_;              // embedded: the database file
    QString cadeiaOdbc_;            // ODBC: the connection string without the password
    int tempoLigacao_ = 15;
    int tempoComando_ = 0;
    PropriedadesServidor propriedades_;
    PaginaServidor pagina_;
    QString nome_;                  // Qt connection name
    int sessao_ = 0;                // its number, unique in the process
    std::vector<QString> leitoresLivres_;
    std::vector<QString> todosLeitores_;
    std::unique_ptr<Dialecto> dialecto_;
    QHash<QString, QStringList> chaves_;
    QHash<QString, QString> identidades_;
    QHash<QString, QHash<QString, int>> tamanhos_; // table -> column -> length, names upper-cased
    QSet<ComandoPreparado *> comandos_; // released when the connection closes
    // The statements Preparado keeps, by kind and text, each with its last use.
    struct Guardado {
        std::unique_ptr<ComandoPreparado> comando;
        std::uint64_t uso = 0;
    };
    std::map<std::pair<ComandoPreparado::Devolve, QString>, Guardado> preparados_;
    struct ConsultaEmUso {
        std::unique_ptr<QSqlQuery> consulta;
        std::uint64_t uso = 0;
    };
    std::map<QString, ConsultaEmUso> consultas_;
    std::uint64_t usos_ = 0;
};
