// The capture of what each session sends (CONVERSOR_CAPTURA_SQL) holds what
// the replay needs to check the paths that wait for a lock: every try of a
// statement refused for a lock, each with its error, and the failure met
// while a query's rows came; the replay of the tests' model of SQL Server
// takes them, a transaction that the failure cost included.
#include "db/CapturaSql.h"
#include "db/EsperaBloqueio.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/DialectoOdbcTeste.h"
#include "support/ModeloInstalado.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// One session's lines, as the capture wrote them: runs of texts (their
// error, 0 none), results discarded, failures at the fetch.
struct Passo {
    enum class Tipo { Corre, Descarta, Busca, Outro } tipo;
    QString sql;
    long erro = 0;
};

std::vector<Passo> PassosDaSessao(const QByteArray &captura, int sessao)
{
    std::map<int, QString> textos;
    std::vector<Passo> passos;
    for (const QByteArray &linha : captura.split('\n')) {
        if (linha.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(linha).object();
        const QJsonValue sql = o.value(QStringLiteral("sql"));
        if (sql.isString())
            textos[o.value(QStringLiteral("id")).toInt()] = sql.toString();
        if (o.value(QStringLiteral("ligacao")).toInt() != sessao)
            continue;
        const long erro = static_cast<long>(o.value(QStringLiteral("erro")).toDouble());
        if (o.contains(QStringLiteral("busca")))
            passos.push_back({Passo::Tipo::Busca, {}, static_cast<long>(o.value(QStringLiteral("busca")).toDouble())});
        else if (sql.isString())
            passos.push_back({Passo::Tipo::Corre, sql.toString(), erro});
        else if (sql.isDouble())
            passos.push_back({Passo::Tipo::Corre, textos[sql.toInt()], erro});
        else if (sql.isArray())
            for (const QJsonValue &n : sql.toArray())
                passos.push_back(n.toInt() < 0 ? Passo{Passo::Tipo::Descarta, {}, 0}
                                               : Passo{Passo::Tipo::Corre, textos[n.toInt()], 0});
        else
            passos.push_back({Passo::Tipo::Outro, {}, 0});
    }
    return passos;
}

TEST(CapturaReproduzida, TentativasEFalhasNaBusca)
{
    QTemporaryDir propria;
    ASSERT_TRUE(propria.isValid());
    // The suite's own capture when the run has one; else this process's.
    if (!qEnvironmentVariableIsSet("CONVERSOR_CAPTURA_SQL"))
        qputenv("CONVERSOR_CAPTURA_SQL", QFile::encodeName(propria.path()));
    if (!CapturaSql::Activa())
        GTEST_SKIP() << "the capture was read as off before this test set it";
    const QString ficheiroCaptura = QDir(qEnvironmentVariable("CONVERSOR_CAPTURA_SQL"))
                                        .filePath(QStringLiteral("captura-%1.jsonl").arg(QCoreApplication::applicationPid()));

    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString ficheiro = pasta.filePath(QStringLiteral("Docs.db"));
    ModeloInstalado modelo(ModeloSqlServer::Driver::Microsoft);
    Ligacao l;
    l.AbreOdbc(CadeiaComoSqlServer(ficheiro, QStringLiteral("Timeout=100;")), QString(), 10,
               std::make_unique<DialectoOdbcTeste>(), 30, {1252, false, false});
    const int sessao = l.Sessao();
    l.Executa(QStringLiteral("create table Linhas (N integer, Texto varchar(10))"));
    for (int n = 1; n <= 3; ++n)
        l.Executa(QStringLiteral("insert into Linhas (N, Texto) values (?, ?)"), {n, QStringLiteral("L%1").arg(n)});
    l.ConfirmaGrupo();

    // A write that another connection's lock refuses until the wait is said.
    sqlite3 *outra = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ficheiro).constData(), &outra), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(outra, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        struct Repoe {
            int limite;
            AvisoEsperaBloqueio aviso;
            ~Repoe()
            {
                DefineLimiteEsperaBloqueio(limite);
                DefineAvisoEsperaBloqueio(aviso);
            }
        } repoe{DefineLimiteEsperaBloqueio(8000), DefineAvisoEsperaBloqueio([outra](const EsperaBloqueio &) {
                    sqlite3_exec(outra, "commit", nullptr, nullptr, nullptr);
                })};
        EXPECT_NO_THROW(l.Executa(QStringLiteral("insert into Linhas (Texto, N) values ('espera', ?)"), {4}));
        EXPECT_NO_THROW(l.ConfirmaGrupo());
    }
    sqlite3_close(outra);

    // A read that a lock stops while its rows come, on a session whose
    // XACT_ABORT was turned on: the transaction goes with it.
    l.Executa(CapturaSql::Marca(QStringLiteral("select 1"), QStringLiteral("SET XACT_ABORT ON")));
    l.IniciaUnidade();
    l.Executa(QStringLiteral("insert into Linhas (N, Texto) values (?, ?)"), {7, QStringLiteral("unidade")});
    modelo.BloqueiaQuando(ModeloInstalado::Onde::Busca, 1, 1,
                          [](const QString &sql) { return sql.contains(QLatin1String("from Linhas where N >")); });
    try {
        Registos r;
        r.Abre(l, QStringLiteral("select N from Linhas where N > ? order by N"), Registos::Modo::Leitura, {0});
        ADD_FAILURE() << "the read went on without its transaction";
    } catch (const ErroBD &e) {
        EXPECT_EQ(e.Numero(), 1222);
    }
    EXPECT_THROW(l.Fecha(), ErroBD);
    EXPECT_EQ(modelo.Recusas().join(QLatin1Char('\n')).toStdString(), "");

    QFile f(ficheiroCaptura);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ficheiroCaptura.toStdString();
    const QByteArray captura = f.readAll();
    const std::vector<Passo> passos = PassosDaSessao(captura, sessao);

    // Every try of the write, the refused ones with their error, each asking
    // first whether the transaction stands.
    std::vector<long> tentativas;
    for (const Passo &p : passos)
        if (p.tipo == Passo::Tipo::Corre && p.sql.contains(QLatin1String("(Texto, N)")))
            tentativas.push_back(p.erro);
    ASSERT_GE(tentativas.size(), 2u);
    EXPECT_EQ(tentativas.back(), 0);
    for (std::size_t i = 0; i + 1 < tentativas.size(); ++i)
        EXPECT_EQ(tentativas[i], 1222) << "try " << i;

    // The read's failure, its result set discarded, the question of the state after it.
    const auto busca = std::find_if(passos.begin(), passos.end(), [](const Passo &p) { return p.tipo == Passo::Tipo::Busca; });
    ASSERT_NE(busca, passos.end());
    EXPECT_EQ(busca->erro, 1222);
    ASSERT_GE(passos.end() - busca, 3);
    EXPECT_EQ(busca[1].tipo, Passo::Tipo::Descarta);
    EXPECT_EQ(busca[2].sql.toStdString(), "SELECT @@TRANCOUNT, XACT_STATE()");

    // The replay, under both drivers, takes the whole file.
    QTemporaryDir sozinha;
    ASSERT_TRUE(sozinha.isValid());
    ASSERT_TRUE(QFile::copy(ficheiroCaptura, sozinha.filePath(QStringLiteral("captura.jsonl"))));
    QProcess reproduz;
    reproduz.start(QStringLiteral(CONVERSOR_REPRODUZ_TRANSACCOES), {sozinha.path()});
    ASSERT_TRUE(reproduz.waitForFinished(60000));
    const QString saida = QString::fromUtf8(reproduz.readAllStandardOutput() + reproduz.readAllStandardError());
    EXPECT_EQ(reproduz.exitCode(), 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral(" 0 refused"))) << saida.toStdString();
}

} // namespace
