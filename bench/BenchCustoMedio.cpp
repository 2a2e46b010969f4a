// The average-cost recalculation of a generated company, against the limit:
// the same lines read in order and each one's average cost written through one
// prepared statement inside one transaction. The company with twice the lines
// of each product (two years) shows whether the cost grows with the lines or
// faster.

#include "common/Janela.h"
#include "db/Esquema.h"
#include "db/FuncoesSqlite.h"
#include "db/Ligacao.h"
#include "postconversion/ComandosPosConversao.h"
#include "support/JanelaFalsa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

namespace {

// With LinhasPorAno this gives 400 × 250 = 100,000 lines per year of the company, so the two-year
// company has 200,000.
constexpr int Produtos = 400;
constexpr int LinhasPorAno = 250; // of each product

// Created on first call and shared by every benchmark for the whole process, so a company
// generated once stays there for the later benchmarks that use it.
QTemporaryDir &Pasta()
{
    static QTemporaryDir p;
    return p;
}

// Ligacao gets this "sqlite:" prefix and folder; Ficheiro gives the path to the same folder's
// "<name>.db", which the direct SQLite code opens and copies.
QString Servidor()
{
    return QStringLiteral("sqlite:") + Pasta().path();
}

QString Ficheiro(const QString &base)
{
    return QDir(Pasta().path()).filePath(base + QStringLiteral(".db"));
}

// OK, DONE and ROW all count as success, so one check wraps open, exec and step alike; any other
// code throws with the handle's last error text.
void Verifica(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The window of the bench: nothing kept but the last caption.
class JanelaBench : public JanelaFalsa {
public:
    // Recalcula reads this caption after each recalculation to tell that it reached its end.
    void DefineEstadoFinal(const QString &t) override { estadoFinal = t; }
};

// A company whose products each have their lines over the years, the same
// kind of year after year: entries, exits, their reversals, lines without
// stock effect, some stock adjustments ("AC+"), several lines on one date.
QString GeraEmpresa(int anos)
{
    // Generated once per number of years in a process: Recalcula and Limite with the same years
    // reuse the file found here.
    const QString nome = QStringLiteral("Modelo%1").arg(anos);
    if (QFile::exists(Ficheiro(nome)))
        return nome;
    {
        // The block closes both connections before the file is opened directly below.
        Ligacao master;
        master.Abre(Servidor(), QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 120, 60);
        master.CriaBaseDados(nome);
        Ligacao l;
        l.Abre(Servidor(), nome, QStringLiteral("sa"), QString(), 120, 60);
        CriaTabelasEsquema(l);
        l.Executa(QStringLiteral("insert into ParamGeral (CasaDec, FormulaPrecoMedioCusto) values (2, 1)"));
        l.Fecha();
    }
    // The rows go in through direct SQLite with two prepared statements inside one transaction,
    // bound and reset per row.
    const QByteArray caminho = QFile::encodeName(Ficheiro(nome));
    sqlite3 *db = nullptr;
    Verifica(sqlite3_open(caminho.constData(), &db), db);
    RegistaFuncoesSqlite(db);
    Verifica(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *produto = nullptr;
    sqlite3_stmt *linha = nullptr;
    Verifica(sqlite3_prepare_v2(db, "insert into Produtos (Codigo, Descricao, PrecoMedioCusto) values (?,?,0)", -1, &produto,
                                nullptr),
             db);
    Verifica(sqlite3_prepare_v2(db,
                                "insert into MovProduto (Codigo, Data, Tipo, AfectaStk, QuantNormal, ValorIliq, "
                                "TotalDesconto, ValDespesa, CalculoFacturaDesconto, Preco, PrecoAplicado, PMCusto) "
                                "values (?,?,?,?,?,?,?,?,0,?,?,0)",
                                -1, &linha, nullptr),
             db);
    char texto[32];
    // Codes run P000000 to P000399; the description number (p × 7919) mod 400 visits every value
    // once but out of code order, e.g. p = 1 gives "Produto 000319".
    for (int p = 0; p < Produtos; ++p) {
        std::snprintf(texto, sizeof texto, "P%06d", p);
        const std::string codigo = texto;
        std::snprintf(texto, sizeof texto, "Produto %06d", (p * 7919) % Produtos);
        sqlite3_bind_text(produto, 1, codigo.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(produto, 2, texto, -1, SQLITE_TRANSIENT);
        Verifica(sqlite3_step(produto), db);
        sqlite3_reset(produto);
        for (int ano = 0; ano < anos; ++ano) {
            // Seeded by product and reset for every year, so each year of a product repeats the
            // same draws with only the year changed: two years are exactly twice the lines, of the
            // same mix.
            std::mt19937 aleatorio(static_cast<unsigned>(p + 1));
            for (int i = 0; i < LinhasPorAno; ++i) {
                const unsigned a = aleatorio();
                // dia goes from 0 (i = 0) to 334 (i = 249); in 28-day months that is month 1 to 12
                // and day 1 to 28, always a valid date. For i = 100, dia = 134, giving 2014-05-23.
                const int dia = i * 336 / LinhasPorAno;
                std::snprintf(texto, sizeof texto, "%04d-%02d-%02d", 2014 + ano, 1 + dia / 28, 1 + dia % 28);
                // Of a % 100: 0–39 E+ (0–2 typed AC+, the rest FFC), 40–84 S+, 85–89 E-, 90–94 S-,
                // 95–99 NA; everything from 40 up is typed FCL.
                const unsigned e = a % 100;
                const char *efeito = e < 40 ? "E+" : e < 85 ? "S+" : e < 90 ? "E-" : e < 95 ? "S-" : "NA";
                const char *tipo = e < 3 ? "AC+" : e < 40 ? "FFC" : "FCL";
                // Other bits of the same draw: quantity 1 to 20, price 5.00 to 14.99, a 5%
                // discount on about a third of the lines and 1.5 of expenses on about a fifth.
                const double quant = 1 + (a >> 8) % 20;
                const double preco = 5 + ((a >> 12) % 1000) / 100.0;
                sqlite3_bind_text(linha, 1, codigo.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(linha, 2, texto, -1, SQLITE_TRANSIENT);
                // The literals outlive the step, so they are bound static; texto is rewritten each
                // line and is bound transient.
                sqlite3_bind_text(linha, 3, tipo, -1, SQLITE_STATIC);
                sqlite3_bind_text(linha, 4, efeito, -1, SQLITE_STATIC);
                sqlite3_bind_double(linha, 5, quant);
                sqlite3_bind_double(linha, 6, quant * preco);
                sqlite3_bind_double(linha, 7, (a >> 20) % 3 == 0 ? quant * preco * 0.05 : 0);
                sqlite3_bind_double(linha, 8, (a >> 22) % 5 == 0 ? 1.5 : 0);
                sqlite3_bind_double(linha, 9, preco);
                sqlite3_bind_double(linha, 10, preco);
                Verifica(sqlite3_step(linha), db);
                sqlite3_reset(linha);
            }
        }
    }
    sqlite3_finalize(produto);
    sqlite3_finalize(linha);
    Verifica(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    // Folds the write-ahead log into the .db file, so that Copia, which copies only that file,
    // gets every row.
    Verifica(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    return nome;
}

// Every iteration starts from the company as generated.
void Copia(const QString &modelo, const QString &base)
{
    // Old side files are removed with the old copy, since a stale log beside the new copy would be
    // read with it, and QFile::copy refuses to overwrite an existing file.
    for (const char *sufixo : {"", "-wal", "-shm"})
        QFile::remove(Ficheiro(base) + QLatin1String(sufixo));
    if (!QFile::copy(Ficheiro(modelo), Ficheiro(base)))
        throw std::runtime_error("copy");
}

// Filled by Relator and read by main, keyed by the benchmark name without its suffixes, e.g.
// "Recalcula/formula1".
std::map<std::string, double> linhasPorSegundo;
std::map<std::string, double> segundos;

void Recalcula(benchmark::State &estado, int anos, int formula)
{
    const QString modelo = GeraEmpresa(anos);
    const QString base = QStringLiteral("Empresa");
    JanelaBench janela;
    janela.servidor = Servidor();
    janela.baseDados = base;
    DefineJanela(&janela);
    for (auto _ : estado) {
        // Copying the model and setting the formula are left out of the time; only
        // RecalculaPMCProdutos is measured.
        estado.PauseTiming();
        Copia(modelo, base);
        {
            Ligacao l;
            l.Abre(Servidor(), base, QStringLiteral("sa"), QString(), 120, 60);
            l.Executa(QStringLiteral("update ParamGeral set FormulaPrecoMedioCusto=?"), {formula});
            l.Fecha();
        }
        estado.ResumeTiming();
        RecalculaPMCProdutos();
        // mensagens is never cleared here, so a message shown in one iteration fails that
        // iteration and every later one.
        if (janela.estadoFinal != QStringLiteral("Fim de Actualização do PMC") || !janela.mensagens.empty())
            estado.SkipWithError("the recalculation did not finish");
    }
    // Unset before janela goes out of scope.
    DefineJanela(nullptr);
    // Lines per iteration, 100,000 × years; the iteration-invariant rate multiplies by the
    // iterations and divides by the measured time, giving lines per second.
    estado.counters["linhas/s"] =
        benchmark::Counter(static_cast<double>(Produtos) * LinhasPorAno * anos, benchmark::Counter::kIsIterationInvariantRate);
}

// The same lines read in order and each PMCusto written, with SQLite alone.
void Limite(benchmark::State &estado, int anos)
{
    const QString modelo = GeraEmpresa(anos);
    const QString base = QStringLiteral("Limite");
    for (auto _ : estado) {
        estado.PauseTiming();
        Copia(modelo, base);
        const QByteArray caminho = QFile::encodeName(Ficheiro(base));
        sqlite3 *db = nullptr;
        Verifica(sqlite3_open(caminho.constData(), &db), db);
        RegistaFuncoesSqlite(db);
        // Journal settings are made before the timer resumes, so the timed part is only the
        // reading and writing.
        Verifica(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db);
        Verifica(sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), db);
        estado.ResumeTiming();

        sqlite3_stmt *le = nullptr;
        sqlite3_stmt *escreve = nullptr;
        Verifica(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        // The lines in the order the recalculation needs, read once; each gets one update holding
        // the running value over running quantity of all lines read so far.
        Verifica(sqlite3_prepare_v2(db,
                                    "select NumRegisto, QuantNormal, ValorIliq from MovProduto "
                                    "order by Codigo, Data, NumRegisto",
                                    -1, &le, nullptr),
                 db);
        Verifica(sqlite3_prepare_v2(db, "update MovProduto set PMCusto=? where NumRegisto=?", -1, &escreve, nullptr), db);
        double quant = 0, valor = 0;
        while (sqlite3_step(le) == SQLITE_ROW) {
            quant += sqlite3_column_double(le, 1);
            valor += sqlite3_column_double(le, 2);
            // Until some quantity has been read the average is written as 0, never a division by
            // zero.
            sqlite3_bind_double(escreve, 1, quant > 0 ? valor / quant : 0);
            sqlite3_bind_int64(escreve, 2, sqlite3_column_int64(le, 0));
            Verifica(sqlite3_step(escreve), db);
            sqlite3_reset(escreve);
        }
        sqlite3_finalize(le);
        sqlite3_finalize(escreve);
        Verifica(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);

        // Closing the handle, and whatever SQLite does on close, stays out of the time.
        estado.PauseTiming();
        sqlite3_close(db);
        estado.ResumeTiming();
    }
    estado.counters["linhas/s"] =
        benchmark::Counter(static_cast<double>(Produtos) * LinhasPorAno * anos, benchmark::Counter::kIsIterationInvariantRate);
}

// Keeps each benchmark's rows per second and time for the closing lines.
class Relator : public benchmark::ConsoleReporter {
public:
    // Only plain iteration runs that had no error are kept, never aggregates; the console output
    // still goes through the base reporter.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            // The name without its "/iterations:3/real_time".
            const std::string nome = r.run_name.function_name;
            const auto it = r.counters.find("linhas/s");
            if (it != r.counters.end())
                linhasPorSegundo[nome] = it->second.value;
            // In the benchmarks' unit, milliseconds here; main only divides two of them, so the
            // unit cancels.
            segundos[nome] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

// One year of lines per product, then two: twice the lines of each product.
BENCHMARK_CAPTURE(Recalcula, formula1, 1, 1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// Two years: twice the lines of each product, same mix, for the scaling figure.
BENCHMARK_CAPTURE(Recalcula, formula1_dobro, 2, 1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(Recalcula, formula2, 1, 2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// The limit runs on the one-year company, to compare with formula1.
BENCHMARK_CAPTURE(Limite, base, 1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Without the temporary folder nothing can be generated.
    if (!Pasta().isValid())
        return 1;
    std::printf("Empresa gerada: %d produtos de %d linhas por ano, um ano e dois\n", Produtos, LinhasPorAno);
    Relator relator;
    benchmark::RunSpecifiedBenchmarks(&relator);
    benchmark::Shutdown();
    // Ratio: recalculation lines/s over the limit's, e.g. 50,000 against 200,000 gives 0.25.
    // Scaling: two-year time over one-year time, e.g. 400 ms and 820 ms give 2.05; 2.00 means time
    // grows with the lines.
    const std::string base = "Recalcula/formula1", dobro = "Recalcula/formula1_dobro", limite = "Limite/base";
    // Printed only when all three benchmarks ran without error.
    if (linhasPorSegundo.count(base) && linhasPorSegundo.count(limite) && segundos.count(dobro))
        std::printf("\naverage cost lines/s: %.0f\naverage cost ratio: %.2f\naverage cost scaling: %.2f\n",
                    linhasPorSegundo[base], linhasPorSegundo[base] / linhasPorSegundo[limite],
                    segundos[dobro] / segundos[base]);
    return 0;
}
