// How the connection's writes reach the disk, the same on both engines:
// explicit transactions, the groups of writes that commit together, the units
// inside them (savepoints), and the fault injection of the tests, which fails
// a chosen commit as a crash would.
//
// The driver's autocommit is never turned off. On SQL Server, Microsoft's
// driver would turn that into implicit transactions (where SAVE TRANSACTION
// opens none) and FreeTDS into a transaction begun at once and again after
// each commit; a BEGIN TRANSACTION on top of either is a second level that the
// driver's commit leaves uncommitted. Instead the layer sends the statements
// itself, each as a batch of its own (a transaction begun or ended inside a
// prepared statement's procedure call is an error of its own): BEGIN
// TRANSACTION opens a group or a transaction, SAVE TRANSACTION a unit,
// ROLLBACK TRANSACTION to it undoes the unit, COMMIT or ROLLBACK TRANSACTION
// ends the whole. Only their text differs by dialect.
//
// The server may lose a transaction on its own: a deadlock victim's, one a
// severe error doomed (it can only be rolled back whole), one an error rolled
// back. After any error while a group or a transaction is open, the server is
// asked (@@TRANCOUNT, XACT_STATE()); one it lost, or doomed (rolled back
// then), is a lost group: its error is thrown, and thrown again by every later
// statement of the connection and by its close, so that no unit confirmed in
// it counts as written.

#include "db/Ligacao.h"

#include "db/CapturaSql.h"
#include "db/ErroBD.h"
#include "db/ExecucaoOdbc.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>
#include <utility>

namespace {

// Each transaction or unit a number no other of the process has had.
uint64_t NovoNumeroTransaccao()
{
    static std::atomic<uint64_t> ultima{0};
    return ++ultima;
}

struct EstadoQueda {
    int alvo = 0;
    int contadas = 0;
    bool caiu = false;
};

EstadoQueda &Queda()
{
    static EstadoQueda q;
    return q;
}

// When a group of writes commits: a few hundred units or ~100 ms.
Ligacao::LimitesGrupo &Limites()
{
    static Ligacao::LimitesGrupo l;
    return l;
}

QString NomeUnidade(int n)
{
    return QStringLiteral("u%1").arg(n);
}

sqlite3 *HandleSqlite(const QSqlDatabase &db)
{
    const QVariant h = db.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(h.data());
    return nullptr;
}

} // namespace

void Ligacao::ExecutaTransaccao(const QString &sql, const QString &sqlServidor)
{
    // SQL Server has no release of a savepoint: nothing is sent.
    if (sql.isEmpty())
        return;
    const CapturaSql::Texto texto = CapturaSql::Proprio(sql, sqlServidor, std::source_location::current());
    if (auto recusa = RecusaDoServidor(texto, false))
        throw *recusa;
    QSqlDatabase db = BaseEscrita();
    std::optional<ErroBD> erro;
    if (embebida_) {
        // Twice per unit: kept prepared.
        QSqlQuery &q = ConsultaGuardada(sql);
        if (!q.exec()) {
            const QSqlError e = q.lastError();
            erro = Erro(NumeroErro(e), e.databaseText().isEmpty() ? e.text() : e.databaseText());
        }
        q.finish();
    } else {
        ExecucaoOdbc::ErroOdbc e;
        if (!ExecucaoOdbc::ExecutaDirecto(db.driver()->handle(), sql, tempoComando_, nullptr, e))
            erro = Erro(e.numero, e.texto);
    }
    DepoisDeEnviar(texto, false, erro ? erro->Numero() : 0);
    if (erro)
        throw *erro;
}

EstadoTransaccao Ligacao::LeEstadoTransaccao()
{
    const CapturaSql::Texto texto = CapturaSql::Proprio(dialecto().ConsultaEstadoTransaccao(),
                                                        DialectoSqlServer().ConsultaEstadoTransaccao(),
                                                        std::source_location::current());
    if (auto recusa = RecusaDoServidor(texto, false))
        throw *recusa;
    QSqlDatabase db = BaseEscrita();
    EstadoTransaccao motor;
    if (texto.actual.isEmpty()) {
        // SQLite is asked by a call of its own.
        sqlite3 *h = HandleSqlite(db);
        const int aberta = h && !sqlite3_get_autocommit(h) ? 1 : 0;
        motor = EstadoTransaccao{aberta, aberta};
    } else {
        std::vector<long long> linha;
        ExecucaoOdbc::ErroOdbc e;
        // Its statement is closed before it returns.
        if (!ExecucaoOdbc::ExecutaDirecto(db.driver()->handle(), texto.actual, tempoComando_, &linha, e)
            || linha.size() < 2) {
            DepoisDeEnviar(texto, false, e.numero ? e.numero : ErrosBD::Generico);
            ResultadosFechados();
            throw Erro(e.numero, e.texto);
        }
        motor = EstadoTransaccao{static_cast<int>(linha[0]), static_cast<int>(linha[1])};
    }
    const EstadoTransaccao servidor = CapturaSql::Estado(sessao_, motor);
    if (CapturaSql::Observada())
        CapturaSql::Depois(sessao_, texto, false, 0, true, &servidor);
    ResultadosFechados();
    return servidor;
}

bool Ligacao::TransaccaoCommitavel()
{
    try {
        const EstadoTransaccao e = LeEstadoTransaccao();
        if (e.nivel > 0 && e.estado > 0)
            return true;
        // Doomed: only a whole rollback ends it.
        if (e.nivel > 0)
            AnulaNoServidor();
    } catch (const ErroBD &) {
        // The server cannot be asked (the connection is gone): nothing is taken as kept.
    }
    return false;
}

void Ligacao::AnulaNoServidor()
{
    try {
        ExecutaTransaccao(dialecto().AnulaTransaccao(), DialectoSqlServer().AnulaTransaccao());
    } catch (const ErroBD &) {
        // Nothing left to roll back, or the connection is gone: the work is lost either way.
    }
}

void Ligacao::PerdeGrupo(const ErroBD &erro)
{
    grupoAberto_ = false;
    transaccao_ = false;
    unidades_ = 0;
    confirmaNoFimDaUnidade_ = false;
    escritasNoGrupo_ = 0;
    unidadesNoGrupo_ = 0;
    grupoPerdido_ = erro;
}

void Ligacao::VerificaTransaccaoAposErro(const ErroBD &erro)
{
    if (!(grupoAberto_ || transaccao_) || grupoPerdido_)
        return;
    if (!TransaccaoCommitavel())
        PerdeGrupo(erro);
}

void Ligacao::PerdeTransaccaoNoMotor()
{
    // The engine under the tests loses what the server lost; the model is not told.
    QSqlDatabase db = BaseEscrita();
    if (sqlite3 *h = HandleSqlite(db)) {
        if (!sqlite3_get_autocommit(h))
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    ExecucaoOdbc::ErroOdbc e;
    ExecucaoOdbc::ExecutaDirecto(db.driver()->handle(), dialecto().AnulaTransaccao(), tempoComando_, nullptr, e);
}

bool Ligacao::HoraDeConfirmar() const
{
    const LimitesGrupo &l = Limites();
    return escritasNoGrupo_ >= l.escritas || unidadesNoGrupo_ >= l.unidades
           || QDateTime::currentMSecsSinceEpoch() - inicioGrupo_ >= l.milissegundos;
}

void Ligacao::NotaEscrita(int escritas)
{
    if (!grupoAberto_)
        return;
    escritasNoGrupo_ += escritas;
    if (unidades_ == 0 && HoraDeConfirmar())
        ConfirmaGrupo();
}

void Ligacao::AbreGrupo()
{
    ExecutaTransaccao(dialecto().IniciaTransaccao(), DialectoSqlServer().IniciaTransaccao());
    grupoAberto_ = true;
    escritasNoGrupo_ = 0;
    unidadesNoGrupo_ = 0;
    inicioGrupo_ = QDateTime::currentMSecsSinceEpoch();
}

void Ligacao::VerificaGrupo()
{
    if (grupoPerdido_)
        throw *grupoPerdido_;
}

void Ligacao::IniciaUnidade()
{
    BaseEscrita();
    VerificaQueda();
    VerificaGrupo();
    if (!transaccao_ && !grupoAberto_)
        AbreGrupo();
    const QString nome = NomeUnidade(unidades_ + 1);
    try {
        ExecutaTransaccao(dialecto().Salvaguarda(nome), DialectoSqlServer().Salvaguarda(nome));
    } catch (const ErroBD &e) {
        LancaErro(e);
    }
    if (unidades_++ == 0 && !transaccao_)
        numeroTransaccao_ = NovoNumeroTransaccao();
}

void Ligacao::ConfirmaUnidade()
{
    // A unit of a group the server lost was never written.
    VerificaGrupo();
    if (unidades_ == 0)
        return;
    const QString nome = NomeUnidade(unidades_);
    try {
        ExecutaTransaccao(dialecto().LibertaSalvaguarda(nome), DialectoSqlServer().LibertaSalvaguarda(nome));
    } catch (const ErroBD &e) {
        LancaErro(e);
    }
    --unidades_;
    if (unidades_ > 0 || !grupoAberto_)
        return;
    ++unidadesNoGrupo_;
    if (std::exchange(confirmaNoFimDaUnidade_, false) || HoraDeConfirmar())
        ConfirmaGrupo();
}

void Ligacao::AnulaUnidade()
{
    if (unidades_ == 0)
        return;
    const QString nome = NomeUnidade(unidades_);
    --unidades_;
    // After a simulated crash the connection's close rolls everything back.
    if (Caiu() || !aberta_)
        return;
    try {
        ExecutaTransaccao(dialecto().RepoeSalvaguarda(nome), DialectoSqlServer().RepoeSalvaguarda(nome));
        ExecutaTransaccao(dialecto().LibertaSalvaguarda(nome), DialectoSqlServer().LibertaSalvaguarda(nome));
    } catch (const ErroBD &e) {
        // The unit cannot be undone alone (the server may have lost the
        // transaction with it): nothing of its group stays, and the command
        // must not go on as if the units before it were written.
        if (TransaccaoCommitavel())
            AnulaNoServidor();
        PerdeGrupo(e);
        throw;
    }
    // A commit asked for while the unit was open (a message shown) is done now.
    if (unidades_ == 0 && grupoAberto_ && std::exchange(confirmaNoFimDaUnidade_, false))
        ConfirmaGrupo();
}

void Ligacao::PreparaGrupo(bool escrita)
{
    VerificaGrupo();
    // Writes are grouped into short transactions: one commit per row would
    // make a long conversion many times slower. A read leaves the group open:
    // it sees the group's rows on this connection.
    if (escrita && !transaccao_ && !grupoAberto_)
        AbreGrupo();
}

Ligacao::LimitesGrupo Ligacao::DefineLimitesGrupo(const LimitesGrupo &limites)
{
    return std::exchange(Limites(), limites);
}

void Ligacao::SimulaQueda(int confirmacao)
{
    Queda() = EstadoQueda{std::max(0, confirmacao), 0, false};
}

void Ligacao::FimDaQueda()
{
    Queda() = EstadoQueda{};
}

int Ligacao::ConfirmacoesContadas()
{
    return Queda().contadas;
}

bool Ligacao::Caiu()
{
    return Queda().caiu;
}

void Ligacao::VerificaQueda()
{
    if (Queda().caiu)
        throw ErroBD(ErrosBD::Generico, QStringLiteral("Falha simulada: o programa terminou a meio da confirmação %1.")
                                            .arg(Queda().alvo));
}

void Ligacao::PontoDeConfirmacao()
{
    VerificaQueda();
    EstadoQueda &q = Queda();
    if (++q.contadas == q.alvo) {
        q.caiu = true;
        VerificaQueda();
    }
}

void Ligacao::ConfirmaNoServidor()
{
    try {
        PontoDeConfirmacao();
    } catch (const ErroBD &) {
        AnulaNoServidor();
        throw;
    }
    try {
        ExecutaTransaccao(dialecto().ConfirmaTransaccao(), DialectoSqlServer().ConfirmaTransaccao());
    } catch (const ErroBD &) {
        // A refused commit may leave the transaction open: the work is lost
        // either way, rolled back here, and what is written next must not join it.
        if (TransaccaoCommitavel())
            AnulaNoServidor();
        throw;
    }
}

void Ligacao::ConfirmaGrupoSemVerificar()
{
    if (!grupoAberto_)
        return;
    // Never a unit half written: the group commits when the unit ends.
    if (unidades_ > 0) {
        confirmaNoFimDaUnidade_ = true;
        return;
    }
    grupoAberto_ = false;
    escritasNoGrupo_ = 0;
    unidadesNoGrupo_ = 0;
    // After a simulated crash nothing more reaches the disk.
    if (Caiu()) {
        AnulaNoServidor();
        return;
    }
    ConfirmaNoServidor();
}

void Ligacao::ConfirmaGrupo()
{
    if (aberta_)
        ConfirmaGrupoSemVerificar();
}

void Ligacao::IniciaTransaccao()
{
    BaseEscrita();
    VerificaQueda();
    VerificaGrupo();
    if (unidades_ > 0)
        throw ErroBD(ErrosBD::Generico, QStringLiteral("Transacção iniciada dentro de uma unidade de escrita."));
    ConfirmaGrupo();
    ExecutaTransaccao(dialecto().IniciaTransaccao(), DialectoSqlServer().IniciaTransaccao());
    transaccao_ = true;
    numeroTransaccao_ = NovoNumeroTransaccao();
}

void Ligacao::ConfirmaTransaccao()
{
    BaseEscrita();
    // A transaction the server lost is never confirmed.
    VerificaGrupo();
    if (!transaccao_)
        return;
    transaccao_ = false;
    ConfirmaNoServidor();
}

void Ligacao::AnulaTransaccao()
{
    BaseEscrita();
    // Nothing left to roll back after a refused commit: its error stands.
    if (!transaccao_)
        return;
    transaccao_ = false;
    ExecutaTransaccao(dialecto().AnulaTransaccao(), DialectoSqlServer().AnulaTransaccao());
}
