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

void Ligacao::DefineTempoBloqueio(QSqlDatabase &db, int sessao)
{
    // A lock wait ends with the server's lock time-out, which the layer tries
    // again (ExecutaPreparada); sent on its own, so that it holds for the session.
    const std::source_location origem = std::source_location::current();
    const QString servidor = DialectoSqlServer().TempoBloqueio(TempoBloqueioServidor);
    const QString actual = dialecto().TempoBloqueio(TempoBloqueioServidor);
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
    QString base;
    if (!embebida_)
        base = QStringLiteral("base de dados \"%1\"").arg(baseDados_);
    else if (emMemoria_)
        base = QStringLiteral("base de dados \"%1\", pasta \"%2\"").arg(baseDados_, QDir::toNativeSeparators(ficheiro_));
    else
        base = QStringLiteral("base de dados \"%1\", ficheiro \"%2\"").arg(baseDados_, QDir::toNativeSeparators(ficheiro_));
    // What these mean to the user is said where the error is shown (common/MensagemErro.h).
    return ErroBD(numero, texto + QStringLiteral(" (") + base + QLatin1Char(')'), tipo, baseDados_);
}

bool Ligacao::Prepara(QSqlQuery &q, const QString &sql) const
{
    if (!q.prepare(sql))
        return false;
    if (!embebida_)
        ExecucaoOdbc::DefineTempo(q, tempoComando_);
    return true;
}

bool Ligacao::ExecutaPreparada(QSqlQuery &q, const QVariantList &parametros, EsperaServidor *espera) const
{
    VerificaQueda();
    if (!embebida_) {
        // A statement the lock time-out refused did nothing: sent again while
        // the wait lasts, as the embedded engine's busy handler tries again.
        std::optional<EsperaServidor> propria;
        if (!espera)
            espera = &propria.emplace(baseDados_, std::max(1, tempoLigacao_) * 1000);
        while (!ExecucaoOdbc::Executa(q, parametros, pagina_)) {
            if (!dialecto().ErroBloqueio(NumeroErro(q.lastError())) || !espera->OutraVez())
                return false;
            ExecucaoOdbc::FechaResultados(q);
        }
        return true;
    }
    for (qsizetype i = 0; i < parametros.size(); ++i)
        q.bindValue(static_cast<int>(i), ValorParaBD(parametros.at(i)));
    return q.exec();
}

bool Ligacao::Corre(QSqlQuery &q, const CapturaSql::Texto &texto, const QVariantList &parametros, int sessao)
{
    VerificaQueda();
    // Prepared on SQL Server, for its time-out: the model is told so.
    AntesDeEnviar(texto, true, sessao);
    // Never a server cursor (a static one is QODBC's default): a plain
    // prepared call, its rows read forward.
    q.setForwardOnly(true);
    const bool ok = embebida_ && parametros.isEmpty() ? q.exec(texto.actual)
                                                      : Prepara(q, texto.actual) && ExecutaPreparada(q, parametros);
    DepoisDeEnviar(texto, true, ok ? 0 : NumeroErro(q.lastError()), sessao);
    // Whatever the failed statement left pending goes before the error is
    // handled (its lastError stays for the caller).
    if (!ok)
        Descarta(q, sessao);
    return ok;
}
