// The staging copy of one large dBase file, against the limit: the same file
// read with shapelib and inserted into SQLite with one prepared statement
// inside one transaction.

#include "app/ConverteDbfParaSql.h"
#include "common/Janela.h"
#include "db/Dialecto.h"
#include "db/Esquema.h"
#include "db/FuncoesSqlite.h"
#include "db/Ligacao.h"
#include "dbase/AbreDbf.h"
#include "dbase/FicheiroDbf.h"
#include "support/JanelaFalsa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <shapefil.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

namespace {

// Rows written by GeraFicheiro and also the row count behind every rows-per-second counter. The
// figure holds only because the generated file has no deleted records.
constexpr int Linhas = 200000;
const QString NomeBase = QStringLiteral("Bench");
const QString NomeFicheiro = QStringLiteral("ZdBe01.dbf");

// Two folders: one holds the generated dBase file, and one serves as the SQLite server directory
// where each database is a file.
struct Pasta {
    QTemporaryDir fontes;
    QTemporaryDir servidor;
};

Pasta &Pastas()
{
    // A function-local static, so both temporary folders are created on the first call and removed
    // when the program exits. main checks that both are valid before anything uses them.
    static Pasta p;
    return p;
}

QString CaminhoFicheiro()
{
    return QDir(Pastas().fontes.path()).filePath(NomeFicheiro);
}

// 20 fields of the common types, text with Portuguese letters in Windows-1252.
void GeraFicheiro()
{
    const QByteArray caminho = QFile::encodeName(CaminhoFicheiro());
    DBFHandle h = DBFCreate(caminho.constData());
    if (!h)
        throw std::runtime_error("DBFCreate");
    struct Campo {
        const char *nome;
        char tipo;
        int tamanho, decimais;
    };
    const Campo campos[] = {
        {"CODI", 'C', 10, 0},  {"NOME", 'C', 40, 0},  {"MORADA", 'C', 50, 0}, {"LOCAL", 'C', 30, 0},
        {"CPOSTAL", 'C', 8, 0}, {"TELEFONE", 'C', 15, 0}, {"CONTRIB", 'C', 12, 0}, {"OBS", 'C', 60, 0},
        {"TIPO", 'C', 2, 0},   {"ZONA", 'C', 3, 0},   {"DATA", 'D', 8, 0},    {"DATAVENC", 'D', 8, 0},
        {"DATAPAG", 'D', 8, 0}, {"VALOR", 'N', 14, 2}, {"IVA", 'N', 14, 2},   {"QTD", 'N', 12, 3},
        {"PRECO", 'N', 14, 4}, {"NUMDOC", 'N', 8, 0}, {"DESCONTO", 'F', 6, 2}, {"PAGO", 'L', 1, 0},
    };
    // The order of this array sets the field indexes. The loop below writes fields by number (0 to
    // 19), so adding or moving a field here means renumbering there.
    for (const Campo &c : campos)
        DBFAddNativeFieldType(h, c.nome, c.tipo, c.tamanho, c.decimais);
    const char *nomes[] = {"Jo\xe3o Concei\xe7\xe3o", "Maria dos A\xe7ores", "Ant\xf3nio Gon\xe7\x61lves", "Jos\xe9 Fa\xedsca"};
    const char *locais[] = {"Lisboa", "Ponta Delgada", "\xc9vora", "Set\xfa\x62\x61l"};
    std::mt19937 aleatorio(42);
    char texto[64];
    for (int r = 0; r < Linhas; ++r) {
        // One random draw per row, with different bits and remainders of it choosing each value.
        // For example, a = 1234567 gives nomes[3] (a % 4), locais[0] ((a >> 3) % 4 = 154320 % 4)
        // and street number 67. The fixed seed makes every run build the same file.
        const unsigned a = aleatorio();
        std::snprintf(texto, sizeof texto, "C%07d", r);
        DBFWriteStringAttribute(h, r, 0, texto);
        DBFWriteStringAttribute(h, r, 1, nomes[a % 4]);
        std::snprintf(texto, sizeof texto, "Rua da Esta\xe7\xe3o, %u", a % 500);
        DBFWriteStringAttribute(h, r, 2, texto);
        DBFWriteStringAttribute(h, r, 3, locais[(a >> 3) % 4]);
        // 1000 + a % 9000 always has four digits, so the value is always eight characters, the
        // width of CPOSTAL.
        std::snprintf(texto, sizeof texto, "%04u-%03u", 1000 + a % 9000, a % 1000);
        DBFWriteStringAttribute(h, r, 4, texto);
        std::snprintf(texto, sizeof texto, "2%08u", a % 100000000);
        DBFWriteStringAttribute(h, r, 5, texto);
        std::snprintf(texto, sizeof texto, "5%08u", a % 100000000);
        DBFWriteStringAttribute(h, r, 6, texto);
        // One row in three leaves OBS null, so null text passes through the copy.
        if (a % 3 == 0)
            DBFWriteNULLAttribute(h, r, 7);
        else
            DBFWriteStringAttribute(h, r, 7, "Observa\xe7\xf5\x65s do documento");
        DBFWriteStringAttribute(h, r, 8, a % 2 ? "FT" : "NC");
        DBFWriteStringAttribute(h, r, 9, "A");
        // Fields 10 to 12 are dates. DATAPAG (field 12) is left null in one row in five.
        for (int d = 10; d <= 12; ++d) {
            if (d == 12 && a % 5 == 0) {
                DBFWriteNULLAttribute(h, r, d);
                continue;
            }
            // Builds YYYYMMDD, written raw as the field's eight characters. Each column shifts a
            // by its own index, so the three years differ. The day stops at 28, so every month
            // gives a valid date.
            std::snprintf(texto, sizeof texto, "20%02u%02u%02u", 10 + (a >> d) % 10, 1 + (a >> 4) % 12, 1 + (a >> 8) % 28);
            DBFWriteAttributeDirectly(h, r, d, texto);
        }
        DBFWriteDoubleAttribute(h, r, 13, (a % 1000000) / 100.0);
        DBFWriteDoubleAttribute(h, r, 14, (a % 100000) / 100.0);
        DBFWriteDoubleAttribute(h, r, 15, (a % 10000) / 1000.0);
        DBFWriteDoubleAttribute(h, r, 16, (a % 10000000) / 10000.0);
        DBFWriteIntegerAttribute(h, r, 17, r + 1);
        DBFWriteDoubleAttribute(h, r, 18, (a % 5000) / 100.0);
        DBFWriteLogicalAttribute(h, r, 19, a % 2 ? 'T' : 'F');
    }
    DBFClose(h);
}

QString Servidor()
{
    // Limite expects the database named here to be the file <name>.db inside this folder.
    return QStringLiteral("sqlite:") + Pastas().servidor.path();
}

void RecriaBase(const QString &nome)
{
    // Drops and recreates the database, so each iteration starts from an empty one.
    Ligacao master;
    master.Abre(Servidor(), QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 120, 60);
    if (master.ExisteBaseDados(nome))
        master.EliminaBaseDados(nome);
    master.CriaBaseDados(nome);
}

// Filled by Relator and read by main. Zero means the benchmark did not run, and main then prints
// no summary.
double linhasPorSegundoCopia = 0;
double linhasPorSegundoLimite = 0;
double linhasPorSegundoLimiteLeitor = 0;

void Copia(benchmark::State &estado)
{
    // Settings handed to the conversion through DefineJanela. They are cleared after the loop, so
    // nothing keeps pointing at this local.
    JanelaFalsa janela;
    janela.servidor = Servidor();
    janela.baseDados = NomeBase;
    janela.caminho = Pastas().fontes.path();
    DefineJanela(&janela);
    for (auto _ : estado) {
        // Recreating the ZD_-prefixed database is kept out of the timing, so only the copy is
        // measured.
        estado.PauseTiming();
        RecriaBase(QStringLiteral("ZD_") + NomeBase);
        estado.ResumeTiming();
        QString nome = NomeFicheiro;
        CopiaFicheiroDbfParaSql(nome);
    }
    DefineJanela(nullptr);
    // An iteration-invariant rate multiplies Linhas by the iterations and divides by elapsed time.
    // For example, 3 iterations in 6 s give 200000 × 3 / 6 = 100000 rows/s.
    estado.counters["linhas/s"] = benchmark::Counter(Linhas, benchmark::Counter::kIsIterationInvariantRate);
}

// SQLITE_DONE and SQLITE_ROW count as success, so step results can use the same check.
void Verifica(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The same rows, read with shapelib alone and inserted through one prepared
// statement in one transaction, into a table of the same definition. With
// shapelib's own file access (a seek per record), or with the reader's.
void Limite(benchmark::State &estado, bool leituraDoLeitor)
{
    // The table is built from the file's own fields through the same staging definition, so both
    // benchmarks fill a table of the same shape.
    const QString base = QStringLiteral("Limite");
    std::vector<CampoDbf> campos;
    {
        FicheiroDbf f;
        f.Abre(CaminhoFicheiro());
        campos = f.Campos();
    }
    const DialectoSqlite dialecto;
    const QByteArray criaTabela = SqlCriaTabela(dialecto, DefinicaoTabelaStaging(QStringLiteral("ZDBE01"), campos)).toUtf8();
    // CONVERTIDO gets the literal 'N' and each field gets one placeholder. With fields CODI and
    // NOME this yields: insert into ZDBE01 (CONVERTIDO,"CODI","NOME") values ('N',?,?).
    std::string insercao = "insert into ZDBE01 (CONVERTIDO";
    std::string marcas = "'N'";
    for (const CampoDbf &c : campos) {
        insercao += ",\"" + c.nome.toStdString() + "\"";
        marcas += ",?";
    }
    insercao += ") values (" + marcas + ")";

    for (auto _ : estado) {
        estado.PauseTiming();
        // Everything up to ResumeTiming is setup: a fresh database, the registered functions, WAL
        // with NORMAL sync, and the empty table.
        RecriaBase(base);
        const QByteArray ficheiroBase = QFile::encodeName(QDir(Pastas().servidor.path()).filePath(base + QStringLiteral(".db")));
        sqlite3 *db = nullptr;
        Verifica(sqlite3_open(ficheiroBase.constData(), &db), db);
        RegistaFuncoesSqlite(db);
        Verifica(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db);
        Verifica(sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), db);
        Verifica(sqlite3_exec(db, criaTabela.constData(), nullptr, nullptr, nullptr), db);
        estado.ResumeTiming();

        const QByteArray caminho = QFile::encodeName(CaminhoFicheiro());
        // Both paths yield a DBFHandle, so the insert loop is identical and only the file access
        // differs.
        DBFHandle h = leituraDoLeitor ? AbreDbf(CaminhoFicheiro()) : DBFOpen(caminho.constData(), "rb");
        sqlite3_stmt *st = nullptr;
        // A single transaction around all rows, committed only after the last step.
        Verifica(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        Verifica(sqlite3_prepare_v2(db, insercao.c_str(), -1, &st, nullptr), db);
        const int n = DBFGetRecordCount(h);
        // A reusable template: only the digit positions are overwritten, and the slashes stay.
        char data[11] = "dd/mm/yyyy";
        for (int r = 0; r < n; ++r) {
            if (DBFIsRecordDeleted(h, r))
                continue;
            for (int i = 0; i < static_cast<int>(campos.size()); ++i) {
                // Placeholders are 1-based, and CONVERTIDO is a literal rather than a placeholder,
                // so field i binds to i + 1.
                const int p = i + 1;
                switch (campos[static_cast<std::size_t>(i)].tipo) {
                case 'N':
                case 'F':
                    sqlite3_bind_double(st, p, DBFReadDoubleAttribute(h, r, i));
                    break;
                case 'D': {
                    const char *s = DBFReadStringAttribute(h, r, i);
                    // A null date is bound as empty text, not as SQL NULL.
                    if (DBFIsAttributeNULL(h, r, i)) {
                        sqlite3_bind_text(st, p, "", 0, SQLITE_STATIC);
                    } else {
                        // Reorders YYYYMMDD into dd/mm/yyyy. For example, "20150307" becomes
                        // "07/03/2015".
                        std::memcpy(data, s + 6, 2);
                        std::memcpy(data + 3, s + 4, 2);
                        std::memcpy(data + 6, s, 4);
                        // SQLITE_TRANSIENT makes SQLite copy the text, because the buffer is
                        // rewritten for the next row.
                        sqlite3_bind_text(st, p, data, 10, SQLITE_TRANSIENT);
                    }
                    break;
                }
                case 'L': {
                    const char *s = DBFReadLogicalAttribute(h, r, i);
                    // Only the logical's first character is bound.
                    sqlite3_bind_text(st, p, s, 1, SQLITE_TRANSIENT);
                    break;
                }
                default:
                    // shapelib's returned string is valid only until its next read, so SQLite must
                    // copy it.
                    sqlite3_bind_text(st, p, DBFReadStringAttribute(h, r, i), -1, SQLITE_TRANSIENT);
                }
            }
            Verifica(sqlite3_step(st), db);
            // Reset lets the same prepared statement run again. Every placeholder is rebound each
            // row, so no old binding carries over.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        Verifica(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        DBFClose(h);

        // Closing the connection is kept out of the timing.
        estado.PauseTiming();
        sqlite3_close(db);
        estado.ResumeTiming();
    }
    estado.counters["linhas/s"] = benchmark::Counter(Linhas, benchmark::Counter::kIsIterationInvariantRate);
}

// Keeps the rows per second of each benchmark for the closing line.
class Relator : public benchmark::ConsoleReporter {
public:
    // Only per-iteration runs are considered, not aggregates. rfind(prefix, 0) == 0 tests whether
    // the name starts with the prefix, so suffixes such as the iteration count do not matter.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            const auto it = r.counters.find("linhas/s");
            if (it == r.counters.end())
                continue;
            if (r.benchmark_name().rfind("Copia", 0) == 0)
                linhasPorSegundoCopia = it->second.value;
            else if (r.benchmark_name().rfind("Limite/shapelib", 0) == 0)
                linhasPorSegundoLimite = it->second.value;
            else if (r.benchmark_name().rfind("Limite/leitor", 0) == 0)
                linhasPorSegundoLimiteLeitor = it->second.value;
        }
        // Forwards to the console reporter, so the usual table is still printed.
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

// Three iterations each, timed by the wall clock.
BENCHMARK(Copia)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(Limite, shapelib, false)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(Limite, leitor, true)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    // Created first, before Pastas() makes the temporary folders.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // If either folder could not be created, the program exits with 1 before generating anything.
    if (!Pastas().fontes.isValid() || !Pastas().servidor.isValid())
        return 1;
    std::printf("A gerar %d linhas em %s ...\n", Linhas, qPrintable(CaminhoFicheiro()));
    // The file is generated once and shared by all three benchmarks, outside any timing.
    GeraFicheiro();
    Relator relator;
    benchmark::RunSpecifiedBenchmarks(&relator);
    benchmark::Shutdown();
    // The summary is printed only when all three rates were recorded. Each ratio divides the
    // copy's rate by a limit's rate.
    if (linhasPorSegundoCopia > 0 && linhasPorSegundoLimite > 0 && linhasPorSegundoLimiteLeitor > 0)
        std::printf("\nCópia para staging: %.0f linhas/s\n"
                    "Limite (shapelib + SQLite, uma instrução preparada, uma transacção): %.0f linhas/s  razão %.2f\n"
                    "Limite com a leitura de ficheiro do leitor (sem seek por registo): %.0f linhas/s  razão %.2f\n",
                    linhasPorSegundoCopia, linhasPorSegundoLimite, linhasPorSegundoCopia / linhasPorSegundoLimite,
                    linhasPorSegundoLimiteLeitor, linhasPorSegundoCopia / linhasPorSegundoLimiteLeitor);
    // The headline figure, against the stricter (faster) of the two limits.
    if (linhasPorSegundoCopia > 0 && linhasPorSegundoLimite > 0 && linhasPorSegundoLimiteLeitor > 0)
        std::printf("staging ratio: %.2f\n",
                    linhasPorSegundoCopia / std::max(linhasPorSegundoLimite, linhasPorSegundoLimiteLeitor));
    return 0;
}
