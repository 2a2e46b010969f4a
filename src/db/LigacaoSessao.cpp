// What a session of the server does around each statement, the same for
// every statement the layer sends: how an error is read and what kind it is,
// the lock time-out each session is given and the refusals for a lock sent
// again while the wait lasts, and the results a statement leaves pending,
// discarded before the session takes another (SQL Server without MARS takes
// none before). Each statement is told to the capture and the tests' model
// of SQL Server before and after it reaches the session.

#include "db/Ligacao.h"

#include "db/CapturaSql.h"
#include "db/ErroBD.h"
#include "db/EsperaBloqueio.h"
#include "db/ExecucaoOdbc.h"
#include "db/ValorBD.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

long Ligacao::NumeroErro(const QSqlError &e)
{
    bool ok = false;
    QString codigo = e.nativeErrorCode().trimmed();
    long n = codigo.toLong(&ok);
    if (ok)
        return n;
    static const QRegularExpression digitos(QStringLiteral("-?\\d+"));
    auto m = digitos.match(codigo);
    if (m.hasMatch())
        return m.captured(0).toLong();
    return ErrosBD::Generico;
}

void Ligacao::DefineOpcoesSessao(QSqlDatabase &db, int sessao)
{
    // A lock wait ends with the server's lock time-out, which the layer tries
    // again (EnviaPreparada) inside the transaction the refusal left as it
    // was; sent on its own, so that it holds for the session.
    const std::source_location origem = std::source_location::current();
    const QString servidor = DialectoSqlServer().OpcoesSessao(TempoBloqueioServidor);
    const QString actual = dialecto().OpcoesSessao(TempoBloqueioServidor);
    if (actual.isEmpty()) {
        CapturaSql::Regista(*this, sessao, servidor, false, origem);
        return;
    }
    const CapturaSql::Texto t = CapturaSql::Proprio(actual, servidor, origem);
    if (const auto recusa = CapturaSql::Antes(*this, sessao, t, false)) {
        CapturaSql::Depois(sessao, t, false, recusa->erro.Numero(), false);
        throw ErroDoServidor(recusa->erro.Numero(), recusa->erro.Descricao());
    }
    ExecucaoOdbc::ErroOdbc e;
    const bool ok = ExecucaoOdbc::ExecutaDirecto(db.driver()->handle(), actual, tempoComando_, nullptr, e);
    DepoisDeEnviar(t, false, ok ? 0 : e.numero, sessao);
    if (!ok)
        throw Erro(e.numero, e.texto);
}

void Ligacao::LancaErro(const QSqlError &erro, const QString &sql)
{
    Q_UNUSED(sql);
    LancaErro(Erro(erro));
}

ErroBD Ligacao::Erro(const QSqlError &erro) const
{
    QString texto = erro.databaseText().trimmed();
    if (texto.isEmpty())
        texto = erro.text().trimmed();
    return Erro(NumeroErro(erro), texto);
}

void Ligacao::LancaErro(const ErroBD &erro)
{
    // The server may have lost the transaction with the statement.
    VerificaTransaccaoAposErro(erro);
    throw erro;
}

std::optional<ErroBD> Ligacao::RecusaDoServidor(const CapturaSql::Texto &texto, bool preparada, int sessao)
{
    if (!CapturaSql::Observada())
        return std::nullopt;
    const int s = sessao ? sessao : sessao_;
    const auto recusa = CapturaSql::Antes(*this, s, texto, preparada);
    if (!recusa)
        return std::nullopt;
    CapturaSql::Depois(s, texto, preparada, recusa->erro.Numero(), false);
    if (recusa->transaccaoPerdida)
        PerdeTransaccaoNoMotor();
    return ErroDoServidor(recusa->erro.Numero(), recusa->erro.Descricao());
}

void Ligacao::AntesDeEnviar(const CapturaSql::Texto &texto, bool preparada, int sessao)
{
    // Nothing more after a group the server lost, a read of another session
    // neither: the command must not go on as if the group were written.
    VerificaGrupo();
    if (auto recusa = RecusaDoServidor(texto, preparada, sessao))
        LancaErro(*recusa);
}

void Ligacao::DepoisDeEnviar(const CapturaSql::Texto &texto, bool preparada, long erro, int sessao)
{
    if (CapturaSql::Observada())
        CapturaSql::Depois(sessao ? sessao : sessao_, texto, preparada, erro);
}

void Ligacao::ResultadosFechados(int sessao) const
{
    if (CapturaSql::Observada())
        CapturaSql::ResultadosFechados(sessao ? sessao : sessao_);
}

void Ligacao::Descarta(QSqlQuery &q, int sessao) const
{
    if (embebida_)
        q.finish();
    else
        ExecucaoOdbc::Descarta(q);
    ResultadosFechados(sessao);
}

ErroBD Ligacao::Erro(long numero, const QString &texto) const
{
    return ErroSegundo(dialecto(), numero, texto);
}

ErroBD Ligacao::ErroDoServidor(long numero, const QString &texto) const
{
    return ErroSegundo(DialectoSqlServer(), numero, texto);
}

ErroBD Ligacao::ErroSegundo(const Dialecto &regras, long numero, const QString &texto) const
{
    // Another connection holds the database or a table, or the database no
    // longer lets its readers read row versions: said as such, so that nobody
    // takes it for a fault of the data.
    const ErroBD::Tipo tipo = regras.ErroBloqueio(numero)            ? ErroBD::Tipo::Bloqueio
                              : regras.ErroSnapshotDesligado(numero) ? ErroBD::Tipo::SnapshotDesligado
                                                                     : ErroBD::Tipo::Geral;
    // What these mean to the user is said where the error is shown (common/MensagemErro.h).
    return ErroBD(numero, texto + QStringLiteral(" (") + NomeDaBase() + QLatin1Char(')'), tipo, baseDados_);
}

QString Ligacao::NomeDaBase() const
{
    if (!embebida_)
        return QStringLiteral("base de dados \"%1\"").arg(baseDados_);
    if (emMemoria_)
        return QStringLiteral("base de dados \"%1\", pasta \"%2\"").arg(baseDados_, QDir::toNativeSeparators(ficheiro_));
    return QStringLiteral("base de dados \"%1\", ficheiro \"%2\"").arg(baseDados_, QDir::toNativeSeparators(ficheiro_));
}

bool Ligacao::Prepara(QSqlQuery &q, const QString &sql) const
{
    if (!q.prepare(sql))
        return false;
    if (!embebida_)
        ExecucaoOdbc::DefineTempo(q, tempoComando_);
    return true;
}

ErroBD Ligacao::ErroDaConsulta(const QSqlQuery &q) const
{
    ExecucaoOdbc::ErroOdbc e;
    if (!embebida_ && ExecucaoOdbc::ErroDaInstrucao(q, e))
        return Erro(e.numero, e.texto);
    return Erro(q.lastError());
}

std::optional<ErroBD> Ligacao::EnviaPreparada(QSqlQuery &q, const CapturaSql::Texto &texto,
                                              const QVariantList &parametros, int sessao, EsperaServidor *espera,
                                              bool prepara)
{
    // The wait counts from the first try, whose refusal already took the
    // server's lock time-out, as a wait given by the caller does.
    std::optional<EsperaServidor> propria;
    if (!espera && !embebida_)
        espera = &propria.emplace(NovaEspera());
    bool preparada = !prepara;
    for (;;) {
        VerificaQueda();
        AntesDeEnviar(texto, true, sessao);
        bool ok = preparada || (preparada = Prepara(q, texto.actual));
        if (ok && embebida_) {
            for (qsizetype i = 0; i < parametros.size(); ++i)
                q.bindValue(static_cast<int>(i), ValorParaBD(parametros.at(i)));
            ok = q.exec();
        } else if (ok) {
            ok = ExecucaoOdbc::Executa(q, parametros, pagina_);
        }
        if (ok) {
            DepoisDeEnviar(texto, true, 0, sessao);
            return std::nullopt;
        }
        const ErroBD erro = ErroDaConsulta(q);
        DepoisDeEnviar(texto, true, erro.Numero(), sessao);
        // A statement the lock time-out refused did nothing: sent again while
        // the wait lasts, as the embedded engine's busy handler tries again.
        if (embebida_ || erro.TipoErro() != ErroBD::Tipo::Bloqueio)
            return erro;
        Descarta(q, sessao);
        if (!OutraVezAposBloqueio(erro, *espera, sessao))
            return erro;
    }
}

EsperaServidor Ligacao::NovaEspera() const
{
    return EsperaServidor(baseDados_, std::max(1, tempoLigacao_) * 1000);
}

bool Ligacao::OutraVezAposBloqueio(const ErroBD &erro, EsperaServidor &espera, int sessao)
{
    // The server may have rolled the transaction back with the refusal (a
    // session whose XACT_ABORT is on): sent again, the statement would run on
    // its own, and what follows it commit piece by piece. Asked first.
    if ((sessao == 0 || sessao == sessao_) && (grupoAberto_ || transaccao_)) {
        VerificaTransaccaoAposErro(erro);
        if (grupoPerdido_)
            return false;
    }
    return espera.OutraVez();
}

std::optional<ErroBD> Ligacao::Corre(QSqlQuery &q, const CapturaSql::Texto &texto, const QVariantList &parametros,
                                     int sessao)
{
    // Never a server cursor (a static one is QODBC's default): a plain
    // prepared call, its rows read forward.
    q.setForwardOnly(true);
    std::optional<ErroBD> erro;
    if (embebida_ && parametros.isEmpty()) {
        VerificaQueda();
        AntesDeEnviar(texto, true, sessao);
        if (!q.exec(texto.actual))
            erro = ErroDaConsulta(q);
        DepoisDeEnviar(texto, true, erro ? erro->Numero() : 0, sessao);
    } else {
        // Prepared on SQL Server, for its time-out: the model is told so.
        erro = EnviaPreparada(q, texto, parametros, sessao, nullptr, true);
    }
    // Whatever the failed statement left pending goes before the error is handled.
    if (erro)
        Descarta(q, sessao);
    return erro;
}

void Ligacao::FalhaNaBusca(long erro, int sessao) const
{
    if (CapturaSql::Observada())
        CapturaSql::FalhaNaBusca(sessao ? sessao : sessao_, erro);
}
