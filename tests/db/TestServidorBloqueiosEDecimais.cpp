// What the SQL Server path does where the server and the embedded engine part
// ways, driven through SQLite's ODBC driver: a lock another connection holds
// (the driver's busy time-out plays the server's lock time-out), the options
// every session is given as it opens, an error named by its own number among
// SQL Server's diagnostic records (through the tests' driver that answers as
// SQL Server does), and exact decimals.
#include "common/MensagemErro.h"
#include "db/ComandoPreparado.h"
#include "db/EsperaBloqueio.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "db/ValorBD.h"
#include "support/DialectoOdbcTeste.h"
#include "support/ObservadorAberto.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The same wait as the embedded engine's: the statement waits while the text
// of the wait shows, and goes on when the lock is let go, or fails after the
// connection's time-out with the message of a locked database. Through the
// driver that answers as SQL Server does, the write's lock time-out comes as
// 1222 followed by 3621 "The statement has been terminated.", and is 1222.
TEST(BloqueioOdbc, EsperaComoNoMotorEmbebido)
{
    struct Caso {
        const char *nome;
        bool comoSqlServer; // the records 1222 then 3621, else SQLite's busy
        int limite;         // ms the statement waits at most
        bool liberta;       // the other connection lets go once the wait is said
    };
    const Caso casos[] = {
        {"let go meanwhile", false, 8000, true},
        {"never let go", false, 1300, false},
        {"SQL Server's records, let go meanwhile", true, 8000, true},
        {"SQL Server's records, never let go", true, 1300, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir pasta;
        ASSERT_TRUE(pasta.isValid());
        const QString ficheiro = pasta.filePath(QStringLiteral("bloqueio.db"));
        sqlite3 *outra = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(ficheiro).constData(), &outra), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(outra, "create table Linhas (Codigo varchar(10))", nullptr, nullptr, nullptr), SQLITE_OK);

        Ligacao l;
        l.AbreOdbc(c.comoSqlServer ? CadeiaComoSqlServer(ficheiro, QStringLiteral("Timeout=100;"))
                                   : QStringLiteral("DRIVER={SQLite3};Database=") + ficheiro + QStringLiteral(";Timeout=100;"),
                   QString(), 10, std::make_unique<DialectoOdbcTeste>(), 30);
        ASSERT_EQ(sqlite3_exec(outra, "begin immediate; insert into Linhas values ('outra')", nullptr, nullptr, nullptr),
                  SQLITE_OK);

        struct Repoe {
            int limite;
            AvisoEsperaBloqueio aviso;
            ~Repoe()
            {
                DefineLimiteEsperaBloqueio(limite);
                DefineAvisoEsperaBloqueio(aviso);
            }
        };
        std::vector<EsperaBloqueio> avisos;
        bool livre = false;
        Repoe repoe{DefineLimiteEsperaBloqueio(c.limite), DefineAvisoEsperaBloqueio([&](const EsperaBloqueio &e) {
                        avisos.push_back(e);
                        if (c.liberta && !livre)
                            livre = sqlite3_exec(outra, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
                    })};

        QElapsedTimer relogio;
        relogio.start();
        std::optional<ErroBD> erro;
        try {
            l.Executa(QStringLiteral("insert into Linhas (Codigo) values (?)"), {QStringLiteral("A")});
            l.ConfirmaGrupo();
        } catch (const ErroBD &e) {
            erro = e;
        }
        const qint64 decorridos = relogio.elapsed();

        ASSERT_FALSE(avisos.empty()) << (erro ? erro->Descricao().toStdString() : std::string());
        EXPECT_EQ(avisos.front().baseDados, ficheiro);
        EXPECT_TRUE(avisos.front().ficheiro.isEmpty());
        EXPECT_GE(avisos.front().decorridos, 1000);
        EXPECT_EQ(avisos.front().limite, c.limite);
        if (c.liberta) {
            EXPECT_FALSE(erro) << erro->Descricao().toStdString();
            sqlite3_stmt *q = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(outra, "select count(*) from Linhas where Codigo = 'A'", -1, &q, nullptr),
                      SQLITE_OK);
            ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
            EXPECT_EQ(sqlite3_column_int(q, 0), 1); // written once, however many tries
            sqlite3_finalize(q);
        } else {
            ASSERT_TRUE(erro);
            EXPECT_EQ(erro->TipoErro(), ErroBD::Tipo::Bloqueio) << erro->Descricao().toStdString();
            if (c.comoSqlServer) {
                EXPECT_EQ(erro->Numero(), 1222);
                EXPECT_FALSE(erro->Descricao().contains(QStringLiteral("terminated"))) << erro->what();
            }
            // Said to the user as a lock of that database, as on the embedded engine.
            EXPECT_EQ(erro->BaseDados(), ficheiro);
            EXPECT_TRUE(CausaErro(*erro).contains(QStringLiteral("está bloqueada"))) << erro->Descricao().toStdString();
            EXPECT_GE(decorridos, c.limite);
            EXPECT_LT(decorridos, c.limite + 2000);
            sqlite3_exec(outra, "rollback", nullptr, nullptr, nullptr);
        }
        l.Fecha();
        sqlite3_close(outra);
    }
}

// An error SQL Server follows with 3621 "The statement has been terminated."
// (a key written twice, 2627) is named by its own number and text, whichever
// way the statement goes; it ends the statement alone, and the group of
// writes goes on.
TEST(ErroOdbc, NomeadoPeloSeuNumero)
{
    struct Caso {
        const char *nome;
        std::function<void(Ligacao &)> escreve;
        int linhas; // in the table afterwards
    };
    const Caso casos[] = {
        {"prepared, with values",
         [](Ligacao &l) { l.Executa(QStringLiteral("insert into Docs (Codigo) values (?)"), {QStringLiteral("A")}); }, 1},
        {"a batch without values", [](Ligacao &l) { l.Executa(QStringLiteral("insert into Docs (Codigo) values ('A')")); },
         1},
        {"a parameter array, the row before it written",
         [](Ligacao &l) {
             ComandoPreparado lote(l, QStringLiteral("insert into Docs (Codigo) values (?)"));
             lote.AdicionaLinha({QStringLiteral("B")});
             lote.AdicionaLinha({QStringLiteral("A")});
             lote.EnviaLinhas();
         },
         2},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir pasta;
        ASSERT_TRUE(pasta.isValid());
        Ligacao l;
        l.AbreOdbc(CadeiaComoSqlServer(pasta.filePath(QStringLiteral("Docs.db"))), QString(), 10,
                   std::make_unique<DialectoOdbcTeste>(), 30);
        l.Executa(QStringLiteral("create table Docs (Codigo varchar(10) primary key)"));
        l.Executa(QStringLiteral("insert into Docs (Codigo) values (?)"), {QStringLiteral("A")});
        std::optional<ErroBD> erro;
        try {
            c.escreve(l);
        } catch (const ErroBD &e) {
            erro = e;
        }
        ASSERT_TRUE(erro);
        EXPECT_EQ(erro->Numero(), 2627);
        EXPECT_TRUE(erro->Descricao().startsWith(
            QStringLiteral("[Microsoft][ODBC Driver 17 for SQL Server][SQL Server]Violation of PRIMARY KEY constraint 'PK_Docs'.")))
            << erro->what();
        EXPECT_FALSE(erro->Descricao().contains(QStringLiteral("terminated"))) << erro->what();
        EXPECT_NO_THROW(l.ConfirmaGrupo());
        Registos r;
        r.Abre(l, QStringLiteral("select count(*) from Docs"));
        EXPECT_EQ(r.Valor(0).toInt(), c.linhas);
        r.Fecha();
        EXPECT_NO_THROW(l.Fecha());
    }
}

// Sees what each session receives, and lets everything through.
class Sessoes : public ObservadorAberto {
public:
    struct Instrucao_ {
        QString sql;
        bool preparada;
    };
    std::map<int, std::vector<Instrucao_>> vistas;

    std::optional<Recusa> Instrucao(const Ligacao &, int sessao, const QString &sql, bool preparada) override
    {
        vistas[sessao].push_back({sql, preparada});
        return std::nullopt;
    }
};

// Every session of the layer, the reader's too, is given its lock time-out
// and XACT_ABORT off as it opens, in a batch of its own, before anything else
// reaches it: a statement refused for a lock is sent again inside the
// transaction, which no error may then have rolled back.
TEST(BloqueioOdbc, CadaSessaoComecaPeloTempoDeBloqueio)
{
    const QString esperado = QStringLiteral("SET LOCK_TIMEOUT %1; SET XACT_ABORT OFF").arg(TempoBloqueioServidor);
    for (const bool odbc : {false, true}) {
        SCOPED_TRACE(odbc ? "ODBC" : "embedded");
        QTemporaryDir pasta;
        ASSERT_TRUE(pasta.isValid());
        const QString ficheiro = pasta.filePath(QStringLiteral("Base.db"));
        {
            sqlite3 *db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(ficheiro).constData(), &db), SQLITE_OK);
            sqlite3_exec(db, "pragma journal_mode=wal; create table Linhas (Codigo varchar(10))", nullptr, nullptr,
                         nullptr);
            sqlite3_close(db);
        }
        Sessoes sessoes;
        Ligacao l;
        if (odbc)
            l.AbreOdbc(QStringLiteral("DRIVER={SQLite3};Database=") + ficheiro + QStringLiteral(";JournalMode=WAL;"),
                       QString(), 10, std::make_unique<DialectoOdbcTeste>(), 30, {1252, true, false});
        else
            l.Abre(QStringLiteral("sqlite:") + pasta.path(), QStringLiteral("Base"), QStringLiteral("sa"), QString(),
                   30, 15);
        ASSERT_TRUE(l.LeituraSeparada());
        l.Executa(QStringLiteral("insert into Linhas (Codigo) values (?)"), {QStringLiteral("A")});
        l.ConfirmaGrupo();
        Registos r;
        r.Abre(l, QStringLiteral("select Codigo from Linhas"));
        EXPECT_FALSE(r.Fim());
        r.Fecha();
        ASSERT_GE(sessoes.vistas.size(), 2u); // the writing connection and the reader
        for (const auto &[sessao, vistas] : sessoes.vistas) {
            ASSERT_FALSE(vistas.empty());
            EXPECT_EQ(vistas.front().sql, esperado) << "session " << sessao;
            EXPECT_FALSE(vistas.front().preparada) << "session " << sessao;
        }
        l.Fecha();
    }
}

// Every value of the money range reaches the engine as the exact decimal it
// is, one by one and in parameter arrays, and a look-up by it finds its row:
// the text column keeps what the driver was given.
TEST(DecimalOdbc, CadaValorDoIntervaloChegaExacto)
{
    const struct {
        int64_t unidades;
        const char *texto;
    } valores[] = {
        {INT64_MAX, "922337203685477.5807"},
        {INT64_MIN, "-922337203685477.5808"},
        {1234567890123456LL, "123456789012.3456"},
        {1, "0.0001"},
        {-5000, "-0.5000"},
        {0, "0.0000"},
    };
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString ficheiro = pasta.filePath(QStringLiteral("decimais.db"));
    Ligacao l;
    l.AbreOdbc(QStringLiteral("DRIVER={SQLite3};Database=") + ficheiro, QString(), 10,
               std::make_unique<DialectoOdbcTeste>(), 30);
    l.Executa(QStringLiteral("create table Valores (Via varchar(10), Texto varchar(30))"));
    for (const auto &v : valores)
        l.Executa(QStringLiteral("insert into Valores (Via, Texto) values ('um', ?)"), {DecimalBD::Variant(v.unidades)});
    {
        ComandoPreparado lote(l, QStringLiteral("insert into Valores (Via, Texto) values ('lote', ?)"));
        for (const auto &v : valores)
            lote.AdicionaLinha({DecimalBD::Variant(v.unidades)});
        lote.EnviaLinhas();
    }
    l.ConfirmaGrupo();
    for (const char *via : {"um", "lote"}) {
        SCOPED_TRACE(via);
        Registos r;
        r.Abre(l, QStringLiteral("select Texto from Valores where Via = ? order by rowid"), Registos::Modo::Leitura,
               {QString::fromLatin1(via)});
        for (const auto &v : valores) {
            ASSERT_FALSE(r.Fim());
            EXPECT_EQ(r.Valor(0).toString().toStdString(), v.texto);
            r.MoveSeguinte();
        }
        EXPECT_TRUE(r.Fim());
    }
    for (const auto &v : valores) {
        const auto linhas = l.Preparado(QStringLiteral("select count(*) from Valores where Texto = ?"))
                                .Consulta({DecimalBD::Variant(v.unidades)});
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_EQ(linhas[0][0].toInt(), 2) << v.texto;
    }
}

// The units of a decimal as the layer gives it: a double where one holds it, else exact.
std::optional<int64_t> UnidadesDe(const QVariant &v)
{
    if (const DecimalBD *d = DecimalBD::De(v))
        return d->unidades;
    if (v.typeId() == QMetaType::Double)
        return static_cast<int64_t>(std::llround(v.toDouble() * 10000.0));
    return std::nullopt;
}

// The two ways a driver hands a decimal's text out: in parts, as SQLite's
// does (and as the ODBC reference defines for variable-length types), or in
// one piece cut to the caller's buffer with no warning, as FreeTDS gives a
// fixed-length value.
struct ModoDriver {
    const char *nome;
    const char *opcoes;
};
const ModoDriver ModosDriver[] = {
    {"in parts", ""},
    {"in one piece, as FreeTDS", "DecimalNumaPeca=1;"},
};

// A connection through the tests' driver handing decimals out that way, to a
// database of the folder with a table Valores; its "money text" column SQLite
// keeps every digit of, as SQL Server keeps money.
void AbreComValores(Ligacao &l, const QTemporaryDir &pasta, const ModoDriver &driver)
{
    l.AbreOdbc(CadeiaComoSqlServer(pasta.filePath(QStringLiteral("valores.db")), QString::fromLatin1(driver.opcoes)),
               QString(), 10, std::make_unique<DialectoOdbcTeste>(), 30, {1252, true, false});
    l.Executa(QStringLiteral("create table Valores (N integer, Valor money text)"));
}

// Money read back from SQL Server (its drivers describe it as decimal(19,4))
// is exact at 4 decimals over the whole range, whichever way it is read: a
// record set streamed from its reader, one read in full, a look-up; and
// whichever way the driver hands it out (the negative end of the range is
// one character longer than its column's size and two). A value a double
// holds comes as that double, as before; one it does not, as an exact decimal.
TEST(DecimalOdbc, DinheiroLidoExactoEmTodoOIntervalo)
{
    const struct {
        int64_t unidades;
        bool duplo; // a double holds it
    } valores[] = {
        {INT64_MAX, false}, {INT64_MIN, false}, {-1000000000000000001LL, false}, {3211115430096691LL, false},
        {-3211115430096691LL, false}, {1234567890120000LL, true}, {125000, true}, {1, true}, {-5000, true}, {0, true},
    };
    for (const ModoDriver &driver : ModosDriver) {
        SCOPED_TRACE(driver.nome);
        QTemporaryDir pasta;
        ASSERT_TRUE(pasta.isValid());
        Ligacao l;
        AbreComValores(l, pasta, driver);
        int n = 0;
        for (const auto &v : valores)
            l.Executa(QStringLiteral("insert into Valores (N, Valor) values (?, ?)"), {n++, DecimalBD::Variant(v.unidades)});
        l.ConfirmaGrupo();
        const QString sql = QStringLiteral("select Valor from Valores where N >= ? order by N");
        std::map<std::string, std::vector<QVariant>> lidos;
        for (const Registos::Modo modo : {Registos::Modo::Leitura, Registos::Modo::LeituraCompleta}) {
            Registos r;
            r.Abre(l, sql, modo, {0});
            auto &destino = lidos[modo == Registos::Modo::Leitura ? "streamed" : "read in full"];
            for (; !r.Fim(); r.MoveSeguinte())
                destino.push_back(r.Valor(0));
        }
        for (const auto &linha : l.Preparado(sql).Consulta({0}))
            lidos["a look-up"].push_back(linha[0]);
        for (const auto &[como, lidas] : lidos) {
            SCOPED_TRACE(como);
            ASSERT_EQ(lidas.size(), std::size(valores));
            for (std::size_t i = 0; i < lidas.size(); ++i) {
                EXPECT_EQ(UnidadesDe(lidas[i]), valores[i].unidades) << lidas[i].toString().toStdString();
                EXPECT_EQ(lidas[i].typeId() == QMetaType::Double, valores[i].duplo) << valores[i].unidades;
            }
        }
    }
}

// A decimal column's text is read exact in exponent form too; one no exact
// decimal holds is an error naming its column, whichever way it is read and
// however the driver hands it out: past the range an overflow naming the
// value, longer than any decimal of the server a value the driver cut. The
// columns around it read as ever, and nothing of a failed read stays pending.
TEST(DecimalOdbc, LidoExactoOuErroQueNomeiaAColuna)
{
    const struct {
        const char *nome;
        QString texto;
        std::optional<int64_t> unidades;
        bool excesso = false; // the program's overflow, else a value cut
    } casos[] = {
        {"exponent", QStringLiteral("1E+2"), 1000000},
        {"negative exponent", QStringLiteral("-1.5e-3"), -15},
        {"exponent, its decimals past the point", QStringLiteral("1.23450E+3"), 12345000},
        {"the negative end", QStringLiteral("-922337203685477.5808"), INT64_MIN},
        {"a decimal(19,4) past the range", QStringLiteral("999999999999999.9999"), std::nullopt, true},
        {"longer than any decimal", QStringLiteral("1") + QString(70, QLatin1Char('0')), std::nullopt},
    };
    for (const ModoDriver &driver : ModosDriver) {
        SCOPED_TRACE(driver.nome);
        QTemporaryDir pasta;
        ASSERT_TRUE(pasta.isValid());
        Ligacao l;
        AbreComValores(l, pasta, driver);
        for (const auto &c : casos) {
            SCOPED_TRACE(c.nome);
            l.Executa(QStringLiteral("delete from Valores"));
            l.Executa(QStringLiteral("insert into Valores (N, Valor) values (7, ?)"), {c.texto});
            l.ConfirmaGrupo();
            const QString sql = QStringLiteral("select N, Valor, Valor as Outro, N as Depois from Valores where N > ?");
            std::map<std::string, std::function<std::vector<QVariant>()>> vias = {
                {"streamed",
                 [&] {
                     Registos r;
                     r.Abre(l, sql, Registos::Modo::Leitura, {0});
                     return std::vector<QVariant>{r.Valor(0), r.Valor(1), r.Valor(2), r.Valor(3)};
                 }},
                {"read in full",
                 [&] {
                     Registos r;
                     r.Abre(l, sql, Registos::Modo::LeituraCompleta, {0});
                     return std::vector<QVariant>{r.Valor(0), r.Valor(1), r.Valor(2), r.Valor(3)};
                 }},
                {"a look-up", [&] { return l.Preparado(sql).Consulta({0}).at(0); }},
            };
            for (const auto &[como, le] : vias) {
                SCOPED_TRACE(como);
                std::optional<ErroBD> erro;
                std::vector<QVariant> linha;
                try {
                    linha = le();
                } catch (const ErroBD &e) {
                    erro = e;
                }
                if (c.unidades) {
                    ASSERT_FALSE(erro) << erro->Descricao().toStdString();
                    ASSERT_EQ(linha.size(), 4u);
                    EXPECT_EQ(linha[0].toInt(), 7);
                    EXPECT_EQ(UnidadesDe(linha[1]), c.unidades);
                    EXPECT_EQ(UnidadesDe(linha[2]), c.unidades);
                    EXPECT_EQ(linha[3].toInt(), 7);
                } else {
                    ASSERT_TRUE(erro);
                    const std::string texto = erro->Descricao().toStdString();
                    EXPECT_EQ(erro->EhExcesso(), c.excesso) << texto;
                    EXPECT_NE(texto.find("\"Valor\""), std::string::npos) << texto;
                    if (c.excesso) {
                        EXPECT_NE(texto.find(c.texto.toStdString()), std::string::npos) << texto;
                    }
                }
                const auto contagem = l.Preparado(QStringLiteral("select count(*) from Valores")).Consulta({});
                ASSERT_EQ(contagem.size(), 1u);
                EXPECT_EQ(contagem[0][0].toInt(), 1);
            }
        }
        EXPECT_NO_THROW(l.Fecha());
    }
}

// A decimal's text as the drivers write it (Microsoft's without the zero
// before the point, some in exponent form), to its exact units; digits past
// the fourth decimal rounded half away from zero. What no decimal of the
// range holds is nothing, said as past the range where it is a number: read
// from a decimal column it is no value, never a double in its place.
TEST(DecimalOdbc, TextoDoDriver)
{
    const struct {
        const char *texto;
        std::optional<int64_t> unidades;
        bool excede = false;
    } casos[] = {
        {"321111543009.6691", 3211115430096691LL},
        {".5000", 5000},
        {"-.5000", -5000},
        {"12", 120000},
        {" +3.1 ", 31000},
        {"1.23455", 12346}, // past the fourth decimal, half away from zero
        {"-1.23455", -12346},
        {"1.23454", 12345},
        {"0.00005", 1},
        {"1.500000", 15000},
        {"-922337203685477.5808", INT64_MIN},
        {"922337203685477.5807", INT64_MAX},
        {"-100000000000000.0001", -1000000000000000001LL},
        {"1E+2", 1000000},
        {"1E2", 1000000},
        {"-1.5e-3", -15},
        {"1.23450E+3", 12345000},
        {"-9.223372036854775808E+14", INT64_MIN},
        {"5E-5", 1},   // the first digit left out is a 5
        {"-5e-5", -1},
        {"5E-6", 0},   // ... a 0
        {"0E+99999999", 0},
        {"922337203685477.5808", std::nullopt, true},
        {"-922337203685477.58085", std::nullopt, true}, // rounded past the end
        {"999999999999999.9999", std::nullopt, true},    // a decimal(19,4) of the server past the range
        {"1E+15", std::nullopt, true},
        {"1e+99999999", std::nullopt, true},
        {"12345678901234567890123", std::nullopt, true},
        {"", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1E", std::nullopt},
        {"E+2", std::nullopt},
        {"1E+2.5", std::nullopt},
        {"1,5", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        bool excede = !c.excede;
        const auto d = DecimalBD::DeTexto(QString::fromLatin1(c.texto), &excede);
        EXPECT_EQ(d ? std::optional<int64_t>(d->unidades) : std::nullopt, c.unidades);
        EXPECT_EQ(excede, c.excede);
        const std::optional<QVariant> v =
            ValorDaBD(QVariant(QString::fromLatin1(c.texto)), LeituraColuna::Decimal, excede);
        ASSERT_EQ(v.has_value(), c.unidades.has_value());
        EXPECT_EQ(excede, c.excede);
        if (v) {
            EXPECT_EQ(UnidadesDe(*v), c.unidades);
        }
    }
}

// On the embedded engine, which holds money as a REAL, an exact decimal goes
// as its double and reads back at 4 decimals; as a variant it converts to
// double and to its text.
TEST(DecimalOdbc, NoMotorEmbebidoComoReal)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(pasta.filePath(QStringLiteral("Base.db"))).constData(), &db),
                  SQLITE_OK);
        sqlite3_exec(db, "create table Valores (NumRegisto integer primary key autoincrement, Valor REAL)", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    }
    Ligacao l;
    l.Abre(QStringLiteral("sqlite:") + pasta.path(), QStringLiteral("Base"), QStringLiteral("sa"), QString(), 30, 15);
    const QVariant v = DecimalBD::Variant(125000);
    EXPECT_DOUBLE_EQ(v.toDouble(), 12.5);
    EXPECT_EQ(v.toString(), QStringLiteral("12.5000"));
    l.Executa(QStringLiteral("insert into Valores (Valor) values (?)"), {v});
    {
        Registos u;
        u.Abre(l, QStringLiteral("select * from Valores where NumRegisto = 0"), Registos::Modo::Actualizacao);
        u.AdicionaNovo();
        u.DefineValor(QStringLiteral("Valor"), DecimalBD::Variant(-1)); // through Qt's binding
        u.Actualiza();
    }
    l.ConfirmaGrupo();
    Registos r;
    r.Abre(l, QStringLiteral("select Valor from Valores order by Valor"));
    ASSERT_FALSE(r.Fim());
    EXPECT_DOUBLE_EQ(r.Valor(0).toDouble(), -0.0001);
    r.MoveSeguinte();
    ASSERT_FALSE(r.Fim());
    EXPECT_DOUBLE_EQ(r.Valor(0).toDouble(), 12.5);
}

} // namespace
