#include "db/CapturaSql.h"

#include "db/Ligacao.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

struct EstadoCaptura {
    QMutex mutex;
    QString pasta;
    QHash<QString, int> ids;                     // embedded text + '\0' + SQL Server text
    std::vector<std::pair<QString, QString>> pares;
    // The capture's file: each text numbered at its first line; a session's
    // later runs gathered into one line of their numbers (the order between
    // sessions means nothing); the lines written a block at a time.
    QHash<QString, int> textos;                  // SQL Server text, origin file, how it was sent
    std::map<int, std::pair<QByteArray, int>> execucoes; // per session: numbers waiting, how many
    std::vector<bool> devolve;                   // per text: its SQL Server text may return a result set
    QSet<int> abertas;                           // sessions whose last run may have left one
    QFile ficheiro;
    QByteArray pendente;
    bool falhou = false;

    // The session's numbers waiting, as a line.
    void Descarrega(int sessao)
    {
        const auto it = execucoes.find(sessao);
        if (it == execucoes.end())
            return;
        pendente += "{\"ligacao\":" + QByteArray::number(sessao) + ",\"sql\":[" + it->second.first + "]}\n";
        execucoes.erase(it);
    }

    void Escreve(bool todas = false)
    {
        if (todas)
            while (!execucoes.empty())
                Descarrega(execucoes.begin()->first);
        if (pendente.isEmpty() || falhou)
            return;
        if (!ficheiro.isOpen()) {
            ficheiro.setFileName(QDir(pasta).filePath(QStringLiteral("captura-%1.jsonl").arg(::getpid())));
            if (!ficheiro.open(QIODevice::Append | QIODevice::WriteOnly)) {
                falhou = true;
                return;
            }
        }
        ficheiro.write(pendente);
        ficheiro.flush();
        pendente.clear();
    }
};

EstadoCaptura &Captura()
{
    // Never destroyed: a connection a static closes at the exit still writes its lines.
    static EstadoCaptura *const e = [] {
        auto *novo = new EstadoCaptura;
        std::atexit([] {
            EstadoCaptura &c = Captura();
            QMutexLocker l(&c.mutex);
            c.Escreve(true);
        });
        return novo;
    }();
    return *e;
}

bool LeActiva()
{
    const QString pasta = qEnvironmentVariable("CONVERSOR_CAPTURA_SQL");
    if (pasta.isEmpty())
        return false;
    Captura().pasta = pasta;
    return QDir().mkpath(pasta);
}

std::atomic<ObservadorServidor *> observador{nullptr};
// Once a connection marked its texts, every text is read for marks.
std::atomic<bool> marcou{false};

const QRegularExpression &RegiaoInterior()
{
    // A marked region holding no other marker.
    static const QRegularExpression r(QStringLiteral("/\\*@(\\d+)\\*/((?:(?!/\\*@).)*?)/\\*@\\1\\.\\*/"),
                                      QRegularExpression::DotMatchesEverythingOption);
    return r;
}

template <typename Troca>
QString Resolve(QString sql, Troca troca)
{
    if (!sql.contains(QLatin1String("/*@")))
        return sql;
    for (;;) {
        QString r;
        qsizetype desde = 0;
        bool mudou = false;
        auto it = RegiaoInterior().globalMatch(sql);
        while (it.hasNext()) {
            const auto m = it.next();
            r += QStringView(sql).mid(desde, m.capturedStart() - desde);
            r += troca(m.captured(1).toInt(), m.captured(2));
            desde = m.capturedEnd();
            mudou = true;
        }
        if (!mudou)
            return sql;
        r += QStringView(sql).mid(desde);
        sql = r;
    }
}

// Literal texts vary row by row and never decide whether a statement parses:
// one statement stands for them all.
QString Normaliza(const QString &sql)
{
    QString r;
    r.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        QChar fim;
        if (c == QLatin1Char('['))
            fim = QLatin1Char(']');
        else if (c == QLatin1Char('"'))
            fim = QLatin1Char('"');
        else if (c == QLatin1Char('\''))
            fim = QLatin1Char('\'');
        if (fim.isNull()) {
            r += c;
            continue;
        }
        qsizetype j = i + 1;
        for (; j < n; ++j) {
            if (sql.at(j) != fim)
                continue;
            if (j + 1 < n && sql.at(j + 1) == fim) { // doubled: part of the text
                ++j;
                continue;
            }
            break;
        }
        if (c == QLatin1Char('\''))
            r += QStringLiteral("''");
        else
            r += QStringView(sql).mid(i, std::min(j, n - 1) - i + 1);
        i = j;
    }
    return r;
}

QString Origem(const std::source_location &origem)
{
    QString f = QString::fromUtf8(origem.file_name());
    const QString raiz = QStringLiteral(CONVERSOR_PASTA_FONTES "/");
    if (f.startsWith(raiz))
        f = f.mid(raiz.size());
    return f + QLatin1Char(':') + QString::number(origem.line());
}


// A text as the capture tells texts apart: SQL Server's, the file it is sent
// from, and whether prepared.
QString Chave(const CapturaSql::Texto &t, bool preparada)
{
    return Normaliza(t.servidor.trimmed()) + QLatin1Char('\n') + Origem(t.origem).section(QLatin1Char(':'), 0, 0)
           + (preparada ? QLatin1Char('p') : QLatin1Char('d'));
}

void FimDaLinha(EstadoCaptura &e, long erro, const EstadoTransaccao *resposta);

// Whether the run of that text may have left a result set on the session.
void MarcaAberta(EstadoCaptura &e, int sessao, int id)
{
    if (static_cast<std::size_t>(id) < e.devolve.size() && e.devolve[static_cast<std::size_t>(id)])
        e.abertas.insert(sessao);
    else
        e.abertas.remove(sessao);
}

// A number (a run of a text, or -1) among the session's waiting ones.
void Junta(EstadoCaptura &e, int sessao, int numero)
{
    if (numero >= 0)
        MarcaAberta(e, sessao, numero);
    auto &[numeros, quantos] = e.execucoes[sessao];
    if (quantos++ > 0)
        numeros += ',';
    numeros += QByteArray::number(numero);
    if (quantos >= 500)
        e.Descarrega(sessao);
}

// A run of a text: its number joins the session's waiting ones, unless the
// line says more (the text in full at its first line, an error, an answer).
void EscreveTexto(EstadoCaptura &e, int sessao, const CapturaSql::Texto &t, bool preparada, long erro,
                  const EstadoTransaccao *resposta)
{
    int &id = t.id[preparada ? 1 : 0];
    if (id < 0) {
        const auto it = e.textos.constFind(Chave(t, preparada));
        if (it != e.textos.constEnd())
            id = *it;
    }
    if (id >= 0 && erro == 0 && !resposta) {
        Junta(e, sessao, id);
        return;
    }
    e.Descarrega(sessao);
    QByteArray &p = e.pendente;
    p += "{\"ligacao\":" + QByteArray::number(sessao) + ",";
    if (id < 0) {
        const int novo = static_cast<int>(e.textos.size());
        e.textos.insert(Chave(t, preparada), novo);
        const QJsonObject texto{{QStringLiteral("sql"), Normaliza(t.servidor.trimmed())},
                                {QStringLiteral("origem"), Origem(t.origem)},
                                {QStringLiteral("preparada"), preparada}};
        const QByteArray json = QJsonDocument(texto).toJson(QJsonDocument::Compact);
        // the object's members after the number, without its braces
        p += "\"id\":" + QByteArray::number(novo) + "," + json.mid(1, json.size() - 2);
        id = novo;
        e.devolve.resize(static_cast<std::size_t>(novo) + 1);
        e.devolve[static_cast<std::size_t>(novo)] = t.servidor.contains(QLatin1String("select"), Qt::CaseInsensitive);
        MarcaAberta(e, sessao, id);
    } else {
        MarcaAberta(e, sessao, id);
        p += "\"sql\":" + QByteArray::number(id);
    }
    FimDaLinha(e, erro, resposta);
}

void FimDaLinha(EstadoCaptura &e, long erro, const EstadoTransaccao *resposta)
{
    QByteArray &p = e.pendente;
    if (erro != 0)
        p += ",\"erro\":" + QByteArray::number(static_cast<qlonglong>(erro));
    if (resposta)
        p += ",\"resposta\":[" + QByteArray::number(resposta->nivel) + "," + QByteArray::number(resposta->estado) + "]";
    p += "}\n";
    if (p.size() >= (1 << 18))
        e.Escreve();
}

// Each piece as the engine's dialect writes it, marked with the SQL Server
// dialect's writing of the same piece.
class DialectoCaptura : public Dialecto {
public:
    explicit DialectoCaptura(std::unique_ptr<Dialecto> actual) : a_(std::move(actual)) {}

    bool EhSqlite() const override { return a_->EhSqlite(); }
    QString Concatena(const QStringList &p) const override { return M(a_->Concatena(p), s_.Concatena(p)); }
    QString Top(int n) const override { return M(a_->Top(n), s_.Top(n)); }
    QString Limite(int n) const override { return M(a_->Limite(n), s_.Limite(n)); }
    QString NoLock() const override { return M(a_->NoLock(), s_.NoLock()); }
    QString IsNull(const QString &a, const QString &b) const override { return M(a_->IsNull(a, b), s_.IsNull(a, b)); }
    QString Right(const QString &t, int n) const override { return M(a_->Right(t, n), s_.Right(t, n)); }
    QString ComColacao(const QString &e) const override { return M(a_->ComColacao(e), s_.ComColacao(e)); }
    QString Identificador(const QString &n) const override { return M(a_->Identificador(n), s_.Identificador(n)); }
    QString TipoIdentidade() const override { return M(a_->TipoIdentidade(), s_.TipoIdentidade()); }
    QString TipoTexto(const QString &c, int n) const override { return M(a_->TipoTexto(c, n), s_.TipoTexto(c, n)); }
    QString TipoMoney() const override { return M(a_->TipoMoney(), s_.TipoMoney()); }
    QString TipoInteiro() const override { return M(a_->TipoInteiro(), s_.TipoInteiro()); }
    QString TipoPequeno() const override { return M(a_->TipoPequeno(), s_.TipoPequeno()); }
    QString TipoReal() const override { return M(a_->TipoReal(), s_.TipoReal()); }
    QString TipoDataHora() const override { return M(a_->TipoDataHora(), s_.TipoDataHora()); }
    QString TipoBit() const override { return M(a_->TipoBit(), s_.TipoBit()); }
    QString CriaIndice(const QString &n, const QString &t, const QStringList &c) const override
    {
        return M(a_->CriaIndice(n, t, c), s_.CriaIndice(n, t, c));
    }
    QString ConsultaChavePrimaria() const override { return M(a_->ConsultaChavePrimaria(), s_.ConsultaChavePrimaria()); }
    QString ConsultaColunaIdentidade() const override
    {
        return M(a_->ConsultaColunaIdentidade(), s_.ConsultaColunaIdentidade());
    }
    QString ConsultaTamanhosTexto() const override { return M(a_->ConsultaTamanhosTexto(), s_.ConsultaTamanhosTexto()); }
    QString ConsultaIndice() const override { return M(a_->ConsultaIndice(), s_.ConsultaIndice()); }
    QString DevolveIdentidade() const override { return M(a_->DevolveIdentidade(), s_.DevolveIdentidade()); }
    // Sent by the layer as they are, with SQL Server's text beside them.
    QString IniciaTransaccao() const override { return a_->IniciaTransaccao(); }
    QString ConfirmaTransaccao() const override { return a_->ConfirmaTransaccao(); }
    QString AnulaTransaccao() const override { return a_->AnulaTransaccao(); }
    QString Salvaguarda(const QString &n) const override { return a_->Salvaguarda(n); }
    QString LibertaSalvaguarda(const QString &n) const override { return a_->LibertaSalvaguarda(n); }
    QString RepoeSalvaguarda(const QString &n) const override { return a_->RepoeSalvaguarda(n); }
    QString ConsultaEstadoTransaccao() const override { return a_->ConsultaEstadoTransaccao(); }
    QString OpcoesSessao(int ms) const override { return a_->OpcoesSessao(ms); }
    bool ErroBloqueio(long numero) const override { return a_->ErroBloqueio(numero); }
    bool ErroSnapshotDesligado(long numero) const override { return a_->ErroSnapshotDesligado(numero); }

private:
    static QString M(const QString &actual, const QString &servidor) { return CapturaSql::Marca(actual, servidor); }

    std::unique_ptr<Dialecto> a_;
    DialectoSqlServer s_;
};

} // namespace

void ObservadorServidor::Instala(ObservadorServidor *o)
{
    if (o)
        marcou = true;
    observador = o;
}

ObservadorServidor *ObservadorServidor::Instalado()
{
    return observador.load(std::memory_order_relaxed);
}

namespace CapturaSql {

bool Activa()
{
    static const bool activa = LeActiva();
    return activa;
}

bool Observada()
{
    return Activa() || observador.load(std::memory_order_relaxed) != nullptr;
}

QString Marca(const QString &actual, const QString &servidor)
{
    if (actual == servidor || !Observada())
        return actual;
    marcou = true;
    EstadoCaptura &e = Captura();
    QMutexLocker l(&e.mutex);
    const QString chave = actual + QChar(0) + servidor;
    auto it = e.ids.constFind(chave);
    int id;
    if (it != e.ids.constEnd()) {
        id = *it;
    } else {
        id = static_cast<int>(e.pares.size());
        e.pares.emplace_back(actual, servidor);
        e.ids.insert(chave, id);
    }
    const QString n = QString::number(id);
    return QStringLiteral("/*@") + n + QStringLiteral("*/") + actual + QStringLiteral("/*@") + n + QStringLiteral(".*/");
}

QString TextoServidor(const QString &sql)
{
    if (!marcou)
        return sql;
    EstadoCaptura &e = Captura();
    return Resolve(sql, [&e](int id, const QString &) {
        QMutexLocker l(&e.mutex);
        return id >= 0 && static_cast<std::size_t>(id) < e.pares.size() ? e.pares[static_cast<std::size_t>(id)].second
                                                                          : QString();
    });
}

QString TextoActual(const QString &sql)
{
    if (!marcou)
        return sql;
    return Resolve(sql, [](int, const QString &conteudo) { return conteudo; });
}

Texto Prepara(const QString &sql, const std::source_location &origem)
{
    if (!marcou)
        return Texto{sql, Observada() ? sql : QString(), origem};
    return Texto{TextoActual(sql), Observada() ? TextoServidor(sql) : QString(), origem};
}

Texto Proprio(const QString &actual, const QString &servidor, const std::source_location &origem)
{
    return Texto{actual, Observada() ? servidor : QString(), origem};
}

std::unique_ptr<Dialecto> DialectoDaLigacao(std::unique_ptr<Dialecto> dialecto)
{
    if (!Observada())
        return dialecto;
    marcou = true;
    return std::make_unique<DialectoCaptura>(std::move(dialecto));
}

std::optional<ObservadorServidor::Recusa> Antes(const Ligacao &ligacao, int sessao, const Texto &texto,
                                                bool preparada)
{
    ObservadorServidor *o = observador.load(std::memory_order_relaxed);
    if (!o || texto.servidor.isEmpty())
        return std::nullopt;
    return o->Instrucao(ligacao, sessao, texto.servidor, preparada);
}

void Depois(int sessao, const Texto &texto, bool preparada, long erro, bool doMotor, const EstadoTransaccao *resposta)
{
    if (texto.servidor.isEmpty())
        return;
    if (erro != 0 && doMotor)
        if (ObservadorServidor *o = observador.load(std::memory_order_relaxed))
            o->Falhou(sessao);
    if (!Activa())
        return;
    EstadoCaptura &e = Captura();
    QMutexLocker l(&e.mutex);
    EscreveTexto(e, sessao, texto, preparada, erro, resposta);
}

void Regista(const Ligacao &ligacao, int sessao, const QString &sqlServidor, bool preparada,
             const std::source_location &origem)
{
    if (!Observada())
        return;
    const Texto t = Prepara(sqlServidor, origem);
    const Texto servidor{t.servidor, t.servidor, origem};
    if (const auto recusa = Antes(ligacao, sessao, servidor, preparada)) {
        Depois(sessao, servidor, preparada, recusa->erro.Numero(), false);
        throw recusa->erro;
    }
    Depois(sessao, servidor, preparada, 0);
    // Read and closed at once on SQL Server.
    ResultadosFechados(sessao);
}

std::optional<ErroBD> AntesDaChamada(int sessao, ChamadaTransaccao chamada)
{
    ObservadorServidor *o = observador.load(std::memory_order_relaxed);
    return o ? o->Chamada(sessao, chamada) : std::nullopt;
}

void DepoisDaChamada(int sessao, ChamadaTransaccao chamada, long erro)
{
    if (!Observada())
        return;
    if (erro != 0)
        if (ObservadorServidor *o = observador.load(std::memory_order_relaxed))
            o->Falhou(sessao);
    if (!Activa())
        return;
    static const char *const nomes[] = {"autocommit-off", "autocommit-on", "commit", "rollback"};
    EstadoCaptura &e = Captura();
    QMutexLocker l(&e.mutex);
    e.Descarrega(sessao);
    e.pendente += "{\"ligacao\":" + QByteArray::number(sessao) + ",\"transaccao\":\""
                  + nomes[static_cast<int>(chamada)] + "\"";
    FimDaLinha(e, erro, nullptr);
}

EstadoTransaccao Estado(int sessao, EstadoTransaccao motor)
{
    ObservadorServidor *o = observador.load(std::memory_order_relaxed);
    return o ? o->Estado(sessao, motor) : motor;
}

std::optional<ObservadorServidor::Recusa> Busca(int sessao, long lidas)
{
    ObservadorServidor *o = observador.load(std::memory_order_relaxed);
    return o ? o->Busca(sessao, lidas) : std::nullopt;
}

void FalhaNaBusca(int sessao, long erro)
{
    if (!Activa())
        return;
    EstadoCaptura &e = Captura();
    QMutexLocker l(&e.mutex);
    e.Descarrega(sessao);
    e.pendente += "{\"ligacao\":" + QByteArray::number(sessao) + ",\"busca\":"
                  + QByteArray::number(static_cast<qlonglong>(erro)) + "}\n";
    if (e.pendente.size() >= (1 << 18))
        e.Escreve();
}

std::optional<ObservadorServidor::FalhaLote> Lote(int sessao, std::size_t linhas)
{
    ObservadorServidor *o = observador.load(std::memory_order_relaxed);
    return o ? o->Lote(sessao, linhas) : std::nullopt;
}

int PaginaCodigo(const Ligacao &ligacao, int motor)
{
    ObservadorServidor *o = observador.load(std::memory_order_relaxed);
    return o ? o->PaginaCodigo(ligacao, motor) : motor;
}

void ResultadosFechados(int sessao)
{
    if (ObservadorServidor *o = observador.load(std::memory_order_relaxed))
        o->ResultadosFechados(sessao);
    if (!Activa())
        return;
    EstadoCaptura &e = Captura();
    QMutexLocker l(&e.mutex);
    if (e.abertas.remove(sessao))
        Junta(e, sessao, -1);
}

void Fim(int sessao)
{
    if (ObservadorServidor *o = observador.load(std::memory_order_relaxed))
        o->Fim(sessao);
    if (Activa()) {
        // Each session whole on disk when it ends, whatever becomes of the process.
        EstadoCaptura &e = Captura();
        QMutexLocker l(&e.mutex);
        e.abertas.remove(sessao);
        e.Descarrega(sessao);
        e.Escreve();
    }
}

} // namespace CapturaSql
