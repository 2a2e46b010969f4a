// Replays, against SQL Server's transaction rules (the tests' model), every
// session the program opened while the test suite ran, as the capture wrote
// it (CONVERSOR_CAPTURA_SQL): each session's statements and transaction calls
// in order, under Microsoft's driver and under FreeTDS. A statement or call
// the rules refuse (among them one sent while the session's result set is
// still pending), or a session that ends with its transaction open, refuses
// the sequence, named by its file, session and statement.
//   reproduz-transaccoes <capture folder>
// prints "transactions: N sequences checked, M refused"; exit status 1 when M > 0.
#include "support/ModeloSqlServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace {

using namespace ModeloSqlServer;

constexpr Driver Drivers[] = {Driver::Microsoft, Driver::FreeTds};

struct Texto {
    QString sql, origem;
    bool preparada = false;
    Classe classe;
};

struct Linha {
    int ligacao = -1;
    int id = -1;              // the text's number
    std::vector<int> ids;     // or the numbers of several runs in order
    QString sql;              // its text, at its first line
    QString origem;
    bool preparada = false;
    QString transaccao;
    long erro = 0;
    std::optional<std::pair<int, int>> resposta;
    std::optional<long> busca; // the rows of the session's last run stopped with that error
};

// The number after "<chave>": in a line, if any.
std::optional<long> Numero(const QByteArray &l, const char *chave)
{
    const QByteArray procura = QByteArray("\"") + chave + "\":";
    const qsizetype i = l.indexOf(procura);
    if (i < 0)
        return std::nullopt;
    qsizetype j = i + procura.size();
    if (j >= l.size() || !(l[j] == '-' || (l[j] >= '0' && l[j] <= '9')))
        return std::nullopt;
    bool ok = false;
    qsizetype f = j + 1;
    while (f < l.size() && l[f] >= '0' && l[f] <= '9')
        ++f;
    const long n = l.mid(j, f - j).toLong(&ok);
    return ok ? std::optional<long>(n) : std::nullopt;
}

std::optional<Linha> Le(const QByteArray &l)
{
    Linha r;
    if (l.contains("\"sql\":\"")) {
        // A text's first line: read it whole.
        QJsonParseError erro{};
        const QJsonObject o = QJsonDocument::fromJson(l, &erro).object();
        if (erro.error != QJsonParseError::NoError)
            return std::nullopt;
        r.ligacao = o.value(QStringLiteral("ligacao")).toInt(-1);
        r.id = o.value(QStringLiteral("id")).toInt(-1);
        r.sql = o.value(QStringLiteral("sql")).toString();
        r.origem = o.value(QStringLiteral("origem")).toString();
        r.preparada = o.value(QStringLiteral("preparada")).toBool();
        r.erro = static_cast<long>(o.value(QStringLiteral("erro")).toDouble());
        const QJsonArray resposta = o.value(QStringLiteral("resposta")).toArray();
        if (resposta.size() == 2)
            r.resposta = std::make_pair(resposta.at(0).toInt(), resposta.at(1).toInt());
        return r.ligacao >= 0 && r.id >= 0 ? std::optional<Linha>(r) : std::nullopt;
    }
    const auto ligacao = Numero(l, "ligacao");
    if (!ligacao)
        return std::nullopt;
    r.ligacao = static_cast<int>(*ligacao);
    if (const auto id = Numero(l, "sql"))
        r.id = static_cast<int>(*id);
    const qsizetype a = l.indexOf("\"sql\":[");
    if (a >= 0) {
        const qsizetype i = a + 7;
        for (const QByteArray &n : l.mid(i, l.indexOf(']', i) - i).split(',')) {
            bool ok = false;
            r.ids.push_back(n.toInt(&ok));
            if (!ok)
                return std::nullopt;
        }
    }
    if (const auto erro = Numero(l, "erro"))
        r.erro = *erro;
    r.busca = Numero(l, "busca");
    const qsizetype t = l.indexOf("\"transaccao\":\"");
    if (t >= 0) {
        const qsizetype i = t + 14;
        r.transaccao = QString::fromLatin1(l.mid(i, l.indexOf('"', i) - i));
    }
    const qsizetype p = l.indexOf("\"resposta\":[");
    if (p >= 0) {
        const QList<QByteArray> n = l.mid(p + 12, l.indexOf(']', p) - p - 12).split(',');
        if (n.size() == 2)
            r.resposta = std::make_pair(n[0].trimmed().toInt(), n[1].trimmed().toInt());
    }
    return r.id >= 0 || !r.ids.empty() || !r.transaccao.isEmpty() || r.busca ? std::optional<Linha>(r) : std::nullopt;
}

struct Sequencia {
    std::vector<Sessao> regras{Sessao(Driver::Microsoft), Sessao(Driver::FreeTds)};
    bool aposErro = false;
    QString recusa; // the first, for the message
};

// What the rules make of one line, under one driver; the refusal's message.
std::optional<QString> Aplica(Sessao &s, const Linha &l, const Texto *t, bool aposErro)
{
    if (t) {
        const QString dito = t->sql + QStringLiteral("  [") + t->origem + QLatin1Char(']');
        if (l.resposta) {
            // The question is a statement of its own: refused while a result set is pending.
            if (s.ResultadosPendentes())
                return QStringLiteral("%1 -> %2").arg(dito, ErroOcupada(s.DriverDaSessao()).texto);
            if (l.resposta->first != s.Nivel() || l.resposta->second != s.Estado()) {
                if (!aposErro)
                    return QStringLiteral("%1: the server answered %2, %3 where the rules hold %4, %5")
                        .arg(dito)
                        .arg(l.resposta->first)
                        .arg(l.resposta->second)
                        .arg(s.Nivel())
                        .arg(s.Estado());
                s.Adopta(l.resposta->first, l.resposta->second);
            }
            return std::nullopt;
        }
        Sessao antes = s;
        if (const auto erro = s.Instrucao(t->classe, t->preparada))
            return QStringLiteral("%1 -> %2 %3").arg(dito).arg(erro->numero).arg(erro->texto);
        // A statement that failed otherwise (the engine's error, or a failure
        // the tests made the server give) left what it left: a question of the
        // state that follows says what. The rest of its batch ran, unless the
        // error ended the batch: a result set after it is pending.
        if (l.erro != 0) {
            s = antes;
            s.Falhou(t->classe, l.erro);
        }
        return std::nullopt;
    }
    const auto chamada = ChamadaDeNome(l.transaccao);
    if (!chamada)
        return QStringLiteral("unknown transaction call \"%1\"").arg(l.transaccao);
    Sessao antes = s;
    if (const auto erro = s.Executa(*chamada))
        return QStringLiteral("%1 -> %2 %3").arg(l.transaccao).arg(erro->numero).arg(erro->texto);
    if (l.erro != 0)
        s = antes;
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <capture folder>\n", argv[0]);
        return 2;
    }
    const QDir pasta(QString::fromLocal8Bit(argv[1]));
    const QStringList ficheiros = pasta.entryList({QStringLiteral("*.jsonl")}, QDir::Files, QDir::Name);
    long sequencias = 0, recusadas = 0;
    for (const QString &nome : ficheiros) {
        QFile f(pasta.filePath(nome));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "transactions: cannot read %s\n", qPrintable(f.fileName()));
            return 2;
        }
        const QByteArray dados = f.readAll();
        std::vector<Texto> textos;
        std::map<int, Sequencia> sessoes;
        std::vector<int> ordem; // sessions in order of their first line
        qsizetype inicio = 0;
        long numeroLinha = 0;
        while (inicio < dados.size()) {
            qsizetype fim = dados.indexOf('\n', inicio);
            if (fim < 0)
                fim = dados.size();
            const QByteArray linha = dados.mid(inicio, fim - inicio);
            inicio = fim + 1;
            ++numeroLinha;
            if (linha.trimmed().isEmpty())
                continue;
            const auto l = Le(linha);
            if (!l) {
                std::fprintf(stderr, "transactions: %s, line %ld: not a line of the capture\n", qPrintable(nome), numeroLinha);
                return 2;
            }
            if (l->id >= 0 && !l->sql.isNull()) {
                if (static_cast<std::size_t>(l->id) >= textos.size())
                    textos.resize(static_cast<std::size_t>(l->id) + 1);
                textos[static_cast<std::size_t>(l->id)] = Texto{l->sql, l->origem, l->preparada, Classifica(l->sql)};
            }
            auto [it, nova] = sessoes.try_emplace(l->ligacao);
            if (nova)
                ordem.push_back(l->ligacao);
            Sequencia &s = it->second;
            // One run of a text, or the transaction call, in the session's order.
            auto aplica = [&](int id, const Linha &como) {
                if (id == -1) {
                    // The result set of the run before is discarded.
                    for (Sessao &regras : s.regras)
                        regras.FechaResultados();
                    return true;
                }
                const Texto *t = nullptr;
                if (id >= 0) {
                    if (static_cast<std::size_t>(id) >= textos.size() || textos[static_cast<std::size_t>(id)].sql.isNull())
                        return false;
                    t = &textos[static_cast<std::size_t>(id)];
                }
                if (!s.recusa.isEmpty())
                    return true;
                for (std::size_t d = 0; d < std::size(Drivers); ++d) {
                    if (const auto recusa = Aplica(s.regras[d], como, t, s.aposErro)) {
                        s.recusa = QStringLiteral("%1 (%2)").arg(*recusa, QString::fromLatin1(NomeDriver(Drivers[d])));
                        break;
                    }
                }
                s.aposErro = como.erro != 0;
                return true;
            };
            bool conhecido = true;
            if (l->busca) {
                // What the failure did beyond the rows: a question of the state follows where it may matter.
                if (s.recusa.isEmpty())
                    for (Sessao &regras : s.regras)
                        regras.FalhouNaBusca(*l->busca);
                s.aposErro = true;
            } else if (l->ids.empty()) {
                conhecido = aplica(l->id, *l);
            } else {
                const Linha simples;
                for (int id : l->ids)
                    conhecido = conhecido && aplica(id, simples);
            }
            if (!conhecido) {
                std::fprintf(stderr, "transactions: %s, line %ld: a text never written\n", qPrintable(nome), numeroLinha);
                return 2;
            }
        }
        for (int ligacao : ordem) {
            Sequencia &s = sessoes.at(ligacao);
            ++sequencias;
            for (std::size_t d = 0; d < std::size(Drivers) && s.recusa.isEmpty(); ++d)
                if (const auto erro = s.regras[d].Fim())
                    s.recusa = QStringLiteral("%1 (%2)").arg(erro->texto, QString::fromLatin1(NomeDriver(Drivers[d])));
            if (s.recusa.isEmpty())
                continue;
            ++recusadas;
            std::printf("transactions: REFUSED %s, session %d: %s\n", qPrintable(nome), ligacao, qPrintable(s.recusa));
        }
    }
    std::printf("transactions: %ld sequences checked, %ld refused\n", sequencias, recusadas);
    return recusadas > 0 ? 1 : 0;
}
