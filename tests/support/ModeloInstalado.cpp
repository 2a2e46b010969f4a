#include "support/ModeloInstalado.h"

#include "db/Ligacao.h"

#include <QRegularExpression>

#include <algorithm>

ModeloInstalado::ModeloInstalado(ModeloSqlServer::Driver driver)
    : driver_(driver), anterior_(ObservadorServidor::Instalado())
{
    ObservadorServidor::Instala(this);
}

ModeloInstalado::~ModeloInstalado()
{
    ObservadorServidor::Instala(anterior_);
}

void ModeloInstalado::FalhaQuando(Falha falha, std::function<bool(const Momento &)> quando)
{
    falha_ = falha;
    quando_ = std::move(quando);
    falhou_ = false;
}

ModeloInstalado::SessaoModelo &ModeloInstalado::Sessao(int sessao)
{
    auto it = sessoes_.find(sessao);
    if (it == sessoes_.end())
        it = sessoes_.emplace(sessao, SessaoModelo{ModeloSqlServer::Sessao(driver_), false, {}, {}}).first;
    return it->second;
}

const ModeloSqlServer::Classe &ModeloInstalado::Classe(const QString &sql)
{
    auto it = classes_.constFind(sql);
    if (it == classes_.constEnd())
        it = classes_.insert(sql, ModeloSqlServer::Classifica(sql));
    return *it;
}

std::optional<ObservadorServidor::Recusa> ModeloInstalado::Instrucao(const Ligacao &ligacao, int sessao,
                                                                     const QString &sql, bool preparada)
{
    ++ordem_;
    static const QRegularExpression snapshot(QStringLiteral("^\\s*SET\\s+TRANSACTION\\s+ISOLATION\\s+LEVEL\\s+SNAPSHOT\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sujo(QStringLiteral("\\bWITH\\s*\\([^)]*\\b(NOLOCK|READUNCOMMITTED)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (snapshot.match(sql).hasMatch())
        snapshot_.insert(sessao);
    else if (snapshot_.contains(sessao) && sujo.match(sql).hasMatch())
        foraDoSnapshot_ << QStringLiteral("session %1 (%2): %3").arg(sessao).arg(ligacao.BaseDados(), sql);
    SessaoModelo &s = Sessao(sessao);
    s.aposErro = false;
    const ModeloSqlServer::Classe &classe = Classe(sql);
    if (quando_ && quando_(Momento{ligacao.BaseDados(), sql, classe, s.regras.Nivel(), s.regras.Salvaguardas(),
                                   ligacao.EmUnidade(), ordem_})) {
        quando_ = nullptr;
        falhou_ = true;
        // The statement's batch ends with the failure; the server lost the
        // transaction with it, and the engine under the tests loses the same.
        const bool perdida = s.regras.Nivel() > 0;
        const ModeloSqlServer::Erro e = falha_ == Falha::Vitima      ? ModeloSqlServer::ErroVitima()
                                        : falha_ == Falha::Condena   ? ModeloSqlServer::ErroGrave(ligacao.BaseDados())
                                        : falha_ == Falha::Conversao ? ModeloSqlServer::ErroConversao(sql.left(20))
                                                                     : ModeloSqlServer::ErroSnapshotDesligado(ligacao.BaseDados());
        s.regras.Falhou(classe, e.numero);
        return Recusa{ErroBD(e.numero, e.texto), perdida && s.regras.Nivel() == 0};
    }
    if (const auto erro = s.regras.Instrucao(classe, preparada)) {
        recusas_ << QStringLiteral("session %1 (%2, %3): %4 -> %5 %6")
                        .arg(sessao)
                        .arg(ligacao.BaseDados(), QString::fromLatin1(ModeloSqlServer::NomeDriver(driver_)), sql)
                        .arg(erro->numero)
                        .arg(erro->texto);
        // The driver's own refusal has no number of the server's.
        return Recusa{ErroBD(erro->numero ? erro->numero : ErrosBD::Generico, erro->texto), false};
    }
    s.ultima = classe;
    s.ultimaSql = sql;
    return std::nullopt;
}

void ModeloInstalado::BloqueiaQuando(Onde onde, long linha, int vezes, std::function<bool(const QString &)> quando)
{
    bloqueio_ = Bloqueio{onde, linha, vezes, std::move(quando)};
    bloqueios_ = 0;
}

bool ModeloInstalado::Bloqueado(Onde onde, int sessao, long linha)
{
    if (bloqueio_.vezes <= 0 || bloqueio_.onde != onde || linha != bloqueio_.linha || !bloqueio_.quando)
        return false;
    if (!bloqueio_.quando(Sessao(sessao).ultimaSql))
        return false;
    --bloqueio_.vezes;
    ++bloqueios_;
    return true;
}

std::optional<ObservadorServidor::Recusa> ModeloInstalado::Busca(int sessao, long lidas)
{
    if (!Bloqueado(Onde::Busca, sessao, lidas))
        return std::nullopt;
    const ModeloSqlServer::Erro e = ModeloSqlServer::ErroBloqueio();
    ModeloSqlServer::Sessao &regras = Sessao(sessao).regras;
    const bool aberta = regras.Nivel() > 0;
    regras.FalhouNaBusca(e.numero);
    return Recusa{ErroBD(e.numero, e.texto), aberta && regras.Nivel() == 0};
}

void ModeloInstalado::VitimaNoLote(long linha, std::function<bool(const QString &)> quando)
{
    vitimaLote_ = VitimaLote{linha, std::move(quando)};
    falhou_ = false;
}

std::optional<ObservadorServidor::FalhaLote> ModeloInstalado::Lote(int sessao, std::size_t linhas)
{
    SessaoModelo &s = Sessao(sessao);
    if (linhas > 0 && vitimaLote_.quando && vitimaLote_.quando(s.ultimaSql)) {
        const long linha = std::min(vitimaLote_.linha, static_cast<long>(linhas) - 1);
        vitimaLote_.quando = nullptr;
        falhou_ = true;
        const ModeloSqlServer::Erro e = ModeloSqlServer::ErroVitima();
        s.regras.Falhou(s.ultima, e.numero);
        return FalhaLote{static_cast<std::size_t>(linha), ErroBD(e.numero, e.texto)};
    }
    // The lock is met at the row asked for, or at the last one of a shorter array.
    const long linha = std::min(bloqueio_.linha, static_cast<long>(linhas) - 1);
    if (linhas == 0 || !Bloqueado(Onde::Lote, sessao, bloqueio_.linha))
        return std::nullopt;
    const ModeloSqlServer::Erro e = ModeloSqlServer::ErroBloqueio();
    return FalhaLote{static_cast<std::size_t>(linha), ErroBD(e.numero, e.texto)};
}

int ModeloInstalado::PaginaCodigo(const Ligacao &ligacao, int motor)
{
    return paginas_.value(ligacao.BaseDados().toUpper(), motor);
}

void ModeloInstalado::Falhou(int sessao)
{
    SessaoModelo &s = Sessao(sessao);
    s.aposErro = true;
    // The engine's error stands for an error of the statement alone (its
    // numbers are none of SQL Server's): the rest of the batch ran.
    s.regras.Falhou(s.ultima, 0);
}

void ModeloInstalado::ResultadosFechados(int sessao)
{
    Sessao(sessao).regras.FechaResultados();
}

std::optional<ErroBD> ModeloInstalado::Chamada(int sessao, ChamadaTransaccao chamada)
{
    SessaoModelo &s = Sessao(sessao);
    s.aposErro = false;
    s.ultima = ModeloSqlServer::Classe();
    const auto c = static_cast<ModeloSqlServer::Chamada>(static_cast<int>(chamada));
    if (const auto erro = s.regras.Executa(c)) {
        recusas_ << QStringLiteral("session %1 (%2): %3 -> %4 %5")
                        .arg(sessao)
                        .arg(QString::fromLatin1(ModeloSqlServer::NomeDriver(driver_)),
                             QString::fromLatin1(ModeloSqlServer::NomeChamada(c)))
                        .arg(erro->numero)
                        .arg(erro->texto);
        return ErroBD(erro->numero ? erro->numero : ErrosBD::Generico, erro->texto);
    }
    return std::nullopt;
}

EstadoTransaccao ModeloInstalado::Estado(int sessao, EstadoTransaccao motor)
{
    SessaoModelo &s = Sessao(sessao);
    // An error of the engine's own (a commit refused under the tests) that
    // cost it its transaction: the server's answer follows it.
    if (s.aposErro && motor.nivel == 0)
        s.regras.Adopta(0, 0);
    s.aposErro = false;
    return EstadoTransaccao{s.regras.Nivel(), s.regras.Estado()};
}

void ModeloInstalado::Fim(int sessao)
{
    snapshot_.remove(sessao);
    const auto it = sessoes_.find(sessao);
    if (it == sessoes_.end())
        return;
    if (const auto erro = it->second.regras.Fim())
        recusas_ << QStringLiteral("session %1 (%2): %3")
                        .arg(sessao)
                        .arg(QString::fromLatin1(ModeloSqlServer::NomeDriver(driver_)), erro->texto);
    sessoes_.erase(it);
}
