#include "db/CapturaSql.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <unistd.h>

#include <vector>

namespace {

struct Estado {
    QMutex mutex;
    QString pasta;
    QHash<QString, int> ids;                     // embedded text + '\0' + SQL Server text
    std::vector<std::pair<QString, QString>> pares;
    QSet<QString> escritos;
    QFile ficheiro;
};

Estado &Captura()
{
    static Estado e;
    return e;
}

bool LeActiva()
{
    const QString pasta = qEnvironmentVariable("CONVERSOR_CAPTURA_SQL");
    if (pasta.isEmpty())
        return false;
    Captura().pasta = pasta;
    return QDir().mkpath(pasta);
}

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

void Escreve(const QString &sqlServidor, const std::source_location &origem)
{
    Estado &e = Captura();
    const QString sql = Normaliza(sqlServidor.trimmed());
    const QString onde = Origem(origem);
    QMutexLocker l(&e.mutex);
    if (e.escritos.contains(sql + QLatin1Char('\n') + onde.section(QLatin1Char(':'), 0, 0)))
        return;
    e.escritos.insert(sql + QLatin1Char('\n') + onde.section(QLatin1Char(':'), 0, 0));
    if (!e.ficheiro.isOpen()) {
        e.ficheiro.setFileName(QDir(e.pasta).filePath(QStringLiteral("captura-%1.jsonl").arg(::getpid())));
        if (!e.ficheiro.open(QIODevice::Append | QIODevice::WriteOnly))
            return;
    }
    const QJsonObject linha{{QStringLiteral("sql"), sql}, {QStringLiteral("origem"), onde}};
    e.ficheiro.write(QJsonDocument(linha).toJson(QJsonDocument::Compact) + '\n');
    e.ficheiro.flush();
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
    // Sent by the layer as they are, never through a captured statement.
    QString Salvaguarda(const QString &n) const override { return a_->Salvaguarda(n); }
    QString LibertaSalvaguarda(const QString &n) const override { return a_->LibertaSalvaguarda(n); }
    QString RepoeSalvaguarda(const QString &n) const override { return a_->RepoeSalvaguarda(n); }

private:
    static QString M(const QString &actual, const QString &servidor) { return CapturaSql::Marca(actual, servidor); }

    std::unique_ptr<Dialecto> a_;
    DialectoSqlServer s_;
};

} // namespace

namespace CapturaSql {

bool Activa()
{
    static const bool activa = LeActiva();
    return activa;
}

QString Marca(const QString &actual, const QString &servidor)
{
    if (!Activa() || actual == servidor)
        return actual;
    Estado &e = Captura();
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
    if (!Activa())
        return sql;
    Estado &e = Captura();
    return Resolve(sql, [&e](int id, const QString &) {
        QMutexLocker l(&e.mutex);
        return id >= 0 && static_cast<std::size_t>(id) < e.pares.size() ? e.pares[static_cast<std::size_t>(id)].second
                                                                          : QString();
    });
}

QString TextoActual(const QString &sql)
{
    if (!Activa())
        return sql;
    return Resolve(sql, [](int, const QString &conteudo) { return conteudo; });
}

QString Trata(const QString &sql, const std::source_location &origem)
{
    if (!Activa())
        return sql;
    Escreve(TextoServidor(sql), origem);
    return TextoActual(sql);
}

void Regista(const QString &sqlServidor, const std::source_location &origem)
{
    if (Activa())
        Escreve(TextoServidor(sqlServidor), origem);
}

std::unique_ptr<Dialecto> DialectoDaLigacao(std::unique_ptr<Dialecto> dialecto)
{
    if (!Activa())
        return dialecto;
    return std::make_unique<DialectoCaptura>(std::move(dialecto));
}

} // namespace CapturaSql
