// How the connection's writes reach the disk: explicit transactions, the
// groups of writes that commit together, the units inside them (savepoints),
// and the fault injection of the tests, which fails a chosen commit as a
// crash would.

#include "db/Ligacao.h"

#include "db/ErroBD.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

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

} // namespace

bool Ligacao::HoraDeConfirmar() const
{
    const LimitesGrupo &l = Limites();
    return escritasNoGrupo_ >= l.escritas || unidadesNoGrupo_ >= l.unidades
           || QDateTime::currentMSecsSinceEpoch() - inicioGrupo_ >= l.milissegundos;
}

void Ligacao::NotaEscrita()
{
    if (!grupoAberto_)
        return;
    ++escritasNoGrupo_;
    if (unidades_ == 0 && HoraDeConfirmar())
        ConfirmaGrupo();
}

void Ligacao::AbreGrupo()
{
    QSqlDatabase db = BaseEscrita();
    if (!db.transaction())
        LancaErro(db.lastError(), QString());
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

void Ligacao::ExecutaSalvaguarda(const QString &sql)
{
    if (sql.isEmpty())
        return;
    VerificaQueda();
    // Twice per unit: kept prepared.
    QSqlQuery &q = ConsultaGuardada(sql);
    const bool ok = ExecutaPreparada(q, {});
    const QSqlError erro = q.lastError();
    q.finish();
    if (!ok)
        LancaErro(erro, sql);
}

void Ligacao::IniciaUnidade()
{
    BaseEscrita();
    VerificaQueda();
    VerificaGrupo();
    if (!transaccao_ && !grupoAberto_)
        AbreGrupo();
    ExecutaSalvaguarda(dialecto().Salvaguarda(QStringLiteral("u%1").arg(unidades_ + 1)));
    if (unidades_++ == 0 && !transaccao_)
        numeroTransaccao_ = NovoNumeroTransaccao();
}

void Ligacao::ConfirmaUnidade()
{
    if (unidades_ == 0)
        return;
    ExecutaSalvaguarda(dialecto().LibertaSalvaguarda(QStringLiteral("u%1").arg(unidades_)));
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
    const QString nome = QStringLiteral("u%1").arg(unidades_);
    --unidades_;
    // After a simulated crash the connection's close rolls everything back.
    if (Caiu() || !aberta_)
        return;
    try {
        ExecutaSalvaguarda(dialecto().RepoeSalvaguarda(nome));
        ExecutaSalvaguarda(dialecto().LibertaSalvaguarda(nome));
        // A commit asked for while the unit was open (a message shown) is done now.
        if (unidades_ == 0 && grupoAberto_ && std::exchange(confirmaNoFimDaUnidade_, false))
            ConfirmaGrupo();
    } catch (const ErroBD &e) {
        // The engine lost the transaction with the unit (SQL Server does so
        // on some errors): the units before it in the group are gone too, and
        // the command must not go on as if they were written.
        BaseEscrita().rollback();
        grupoAberto_ = false;
        transaccao_ = false;
        unidades_ = 0;
        grupoPerdido_ = e;
        throw;
    }
}

void Ligacao::PreparaGrupo(bool escrita)
{
    VerificaGrupo();
    // Group writes into short transactions on the embedded engine: one commit
    // per row would make a long conversion many times slower. A read leaves
    // the group open: it sees the group's rows on this connection.
    if (escrita && embebida_ && !emMemoria_ && !transaccao_ && !grupoAberto_)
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
    QSqlDatabase db = QSqlDatabase::database(nome_, false);
    // After a simulated crash nothing more reaches the disk.
    if (Caiu()) {
        db.rollback();
        return;
    }
    try {
        PontoDeConfirmacao();
    } catch (const ErroBD &) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QSqlError erro = db.lastError();
        // A refused commit may leave the transaction open: the batch is lost
        // either way, and what is written next must not join it.
        db.rollback();
        LancaErro(erro, QString());
    }
}

void Ligacao::ConfirmaGrupo()
{
    if (aberta_)
        ConfirmaGrupoSemVerificar();
}

void Ligacao::IniciaTransaccao()
{
    QSqlDatabase db = BaseEscrita();
    VerificaQueda();
    VerificaGrupo();
    if (unidades_ > 0)
        throw ErroBD(ErrosBD::Generico, QStringLiteral("Transacção iniciada dentro de uma unidade de escrita."));
    ConfirmaGrupo();
    if (!db.transaction())
        LancaErro(db.lastError(), QString());
    transaccao_ = true;
    numeroTransaccao_ = NovoNumeroTransaccao();
}

void Ligacao::ConfirmaTransaccao()
{
    QSqlDatabase db = BaseEscrita();
    try {
        PontoDeConfirmacao();
    } catch (const ErroBD &) {
        db.rollback();
        transaccao_ = false;
        throw;
    }
    if (!db.commit()) {
        const QSqlError erro = db.lastError();
        // The unit is lost: rolled back here, whether or not the engine left it open.
        db.rollback();
        transaccao_ = false;
        LancaErro(erro, QString());
    }
    transaccao_ = false;
}

void Ligacao::AnulaTransaccao()
{
    QSqlDatabase db = BaseEscrita();
    // Nothing left to roll back after a refused commit: its error stands.
    if (!transaccao_)
        return;
    transaccao_ = false;
    if (!db.rollback())
        LancaErro(db.lastError(), QString());
}
