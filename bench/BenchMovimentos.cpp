// The client documents row of the movement history on a generated company,
// through the real routines on the embedded engine, against the limit: the
// same number of MovProduto rows inserted into SQLite with one prepared
// statement inside one transaction. Run at two sizes, for the cost's growth.

#include "common/Definicoes.h"
#include "common/Janela.h"
#include "db/Dialecto.h"
#include "db/ComandoPreparado.h"
#include "db/Esquema.h"
#include "db/FuncoesSqlite.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "movements/ConverteTabelaMovimentos.h"
#include "support/JanelaFalsa.h"
#include "support/StagingMovimentos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

namespace {

// Conversao runs at this size and at twice it. Limite inserts as many rows as the conversion wrote
// at this size.
constexpr int DocumentosBase = 4000;
constexpr int Produtos = 2000;
constexpr int Clientes = 500;
const QString NomeBase = QStringLiteral("Bench");

// A temporary root holding one model folder per size and the server folder the conversion works
// in.
QTemporaryDir &Pasta()
{
    static QTemporaryDir p;
    return p;
}

// For example "modelo4000". It is generated once in main and copied into the server folder before
// every iteration.
QString PastaModelo(int documentos)
{
    return QDir(Pasta().path()).filePath(QStringLiteral("modelo%1").arg(documentos));
}

QString PastaServidor()
{
    return QDir(Pasta().path()).filePath(QStringLiteral("servidor"));
}

QString Servidor(const QString &pasta)
{
    return QStringLiteral("sqlite:") + pasta;
}

// The window, keeping only what a real one keeps.
class JanelaBench : public JanelaFalsa {
public:
    JanelaBench() { guardaEstados = false; }
    // The conversion's event yields do nothing here, so they cost only the call.
    void ProcessaEventos() override {}
};

// Makes the folder if needed, then drops and recreates the database through MASTER.
void CriaBase(const QString &pasta, const QString &nome)
{
    QDir().mkpath(pasta);
    Ligacao master;
    master.Abre(Servidor(pasta), QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 120, 60);
    if (master.ExisteBaseDados(nome))
        master.EliminaBaseDados(nome);
    master.CriaBaseDados(nome);
}

// A company of `documentos` client documents over two years: invoices (stock
// exits) of two to six lines, credit notes (stock entries) of one to three,
// sales already invoicing, receipts without lines; one line in fifty of a
// product the target lacks.
void GeraEmpresa(int documentos)
{
    const QString pasta = PastaModelo(documentos);
    CriaBase(pasta, NomeBase);
    CriaBase(pasta, QStringLiteral("ZD_") + NomeBase);

    Ligacao destino;
    destino.Abre(Servidor(pasta), NomeBase, QStringLiteral("sa"), QString(), 120, 60);
    CriaTabelasEsquema(destino);
    destino.IniciaTransaccao();
    destino.Executa(QStringLiteral("insert into ParamGeral (ZerarClientes, ZerarFornece, ZerarProduto, CasaDec, "
                                   "CasaDecPreco, AnoCalculo) values (0,0,0,2,2,'2014')"));
    {
        ComandoPreparado produto(destino, QStringLiteral("insert into Produtos (Codigo, Descricao, UltPrecoCompra, "
                                                         "UltPrecoCusto, PrecoMedioCusto) values (?,?,?,?,?)"));
        // The "S/Codigo" product goes in first, with zero prices, ahead of P00001 to P02000.
        produto.Executa({QStringLiteral("S/Codigo"), QStringLiteral("Sem código"), 0.0, 0.0, 0.0});
        // Prices follow 5 + p % 50: P00123 costs 28.
        for (int p = 1; p <= Produtos; ++p)
            produto.Executa({QStringLiteral("P%1").arg(p, 5, 10, QLatin1Char('0')), QStringLiteral("Produto %1").arg(p),
                             5.0 + p % 50, 5.0 + p % 50, 5.0 + p % 50});
        ComandoPreparado cliente(destino, QStringLiteral("insert into Clientes (Codigo, Descricao, Morada, Local, "
                                                         "CodPost, Deferencia, Contribuinte) values (?,?,?,?,?,?,?)"));
        // Four-digit codes C0001 to C0500. The tax number is "5" and eight digits: client 7 gets
        // "500000007".
        for (int c = 1; c <= Clientes; ++c)
            cliente.Executa({QStringLiteral("C%1").arg(c, 4, 10, QLatin1Char('0')), QStringLiteral("Cliente %1").arg(c),
                             QStringLiteral("Rua da Estação, %1").arg(c), QStringLiteral("Lisboa"),
                             QStringLiteral("1000-001"), QStringLiteral("Exmº. Senhor"), QStringLiteral("5%1").arg(c, 8, 10, QLatin1Char('0'))});
        // Codes 1 to 4 are sales rates 0, 6, 13 and 23; codes 5 to 8 are the same rates for
        // purchases.
        int iva = 1;
        for (const char *lado : {"V", "C"})
            for (int taxa : {0, 6, 13, 23})
                destino.Executa(QStringLiteral("insert into TabIva (Codigo, Taxa, CompraVenda) values (?,?,?)"),
                                {QString::number(iva++), taxa, QString::fromLatin1(lado)});
    }
    destino.ConfirmaTransaccao();
    InsereTipoComChave(destino, QStringLiteral("FAC"), QStringLiteral("C1FTD"), QStringLiteral("CL"), QStringLiteral("D+"), QStringLiteral("S-"));
    InsereTipoComChave(destino, QStringLiteral("NCR"), QStringLiteral("C1NCC"), QStringLiteral("CL"), QStringLiteral("C-"), QStringLiteral("E+"));
    InsereTipoComChave(destino, QStringLiteral("VDI"), QStringLiteral("C1VDD"), QStringLiteral("FC"), QStringLiteral("D+"), QStringLiteral("S-"));
    InsereTipoComChave(destino, QStringLiteral("REC"), QStringLiteral("C2RCC"), QStringLiteral("CL"), QStringLiteral("C+"));
    destino.Fecha();

    Ligacao staging;
    staging.Abre(Servidor(pasta), QStringLiteral("ZD_") + NomeBase, QStringLiteral("sa"), QString(), 120, 60);
    CriaZdCl03(staging);
    CriaZdPr03DaCopia(staging);
    // DESC is an SQL keyword, so the column name goes through the dialect's quoting.
    const Dialecto &d = staging.dialecto();
    staging.IniciaTransaccao();
    ComandoPreparado documento(staging, QStringLiteral("insert into ZDCL03 (CONVERTIDO, CODI, NUM1, NUM2, NUM3, TIPO, DATA, "
                                                       "VENC, ") + d.Identificador(QStringLiteral("DESC"))
                                            + QStringLiteral(", NCON, OBSE, MER1, MER2, MER3, MER4, IVA1, IVA2, IVA3, IVA4, "
                                                             "VALO, PAGO) values ('N',?,?,?,?,?,?,?,?,?,?,?,0,0,0,?,0,0,0,?,?)"));
    ComandoPreparado linha(staging, QStringLiteral("insert into ZDPR03 (CONVERTIDO, CLIE, FORN, NUM1, NUM2, NUM3, TIPO, "
                                                   "CODI, NOME, DATA, UNID, VEND, PUNI, VALO, QUAN, DESC1, DESC2, DESC3, "
                                                   "IVA, DESP, TPRO) values ('N',?,'',?,?,?,?,?,?,?,'UN','1',?,?,?,?,0,0,23,0,1)"));
    // The fixed seed makes each size generate the same company on every run.
    std::mt19937 aleatorio(42);
    // Each series numbers its own documents from 1: the first FT is "1", and so is the first NC.
    std::map<QString, int> numeros;
    for (int i = 0; i < documentos; ++i) {
        const unsigned a = aleatorio();
        // Of every ten documents, six are FT, two NC, one VD and one RC. FT and VD are of type
        // 'D', NC and RC of type 'C', and only RC takes NUM3 "2".
        const int genero = i % 10;
        const char *num2 = genero <= 5 ? "FT" : genero <= 7 ? "NC" : genero == 8 ? "VD" : "RC";
        const char *tipo = genero <= 5 || genero == 8 ? "D" : "C";
        const char *num3 = genero == 9 ? "2" : "1";
        const QString serie = QString::fromLatin1(num2);
        const QString num1 = QString::number(++numeros[serie]);
        // Dates spread evenly over 730 days from 2013-01-01. Document 2,000 of 4,000 falls on day
        // 365, 2014-01-01.
        const QDate dia = QDate(2013, 1, 1).addDays(static_cast<int>(static_cast<qint64>(i) * 730 / documentos));
        const QString data = dia.toString(QStringLiteral("dd/MM/yyyy"));
        const QString venc = dia.addDays(30).toString(QStringLiteral("dd/MM/yyyy"));
        const QString cliente = QStringLiteral("C%1").arg(1 + static_cast<int>(a % Clientes), 4, 10, QLatin1Char('0'));

        // Receipts have no lines, invoices two to six, and the other documents one to three.
        const int linhas = genero == 9 ? 0 : genero <= 5 ? 2 + static_cast<int>(a % 5) : 1 + static_cast<int>((a >> 4) % 3);
        double base = 0;
        for (int l = 0; l < linhas; ++l) {
            const unsigned b = aleatorio();
            // About one line in fifty uses prefix X, a product code the target's Produtos table
            // does not hold.
            const bool falta = b % 50 == 0;
            const QString produto = QStringLiteral("%1%2").arg(falta ? QStringLiteral("X") : QStringLiteral("P"))
                                        .arg(1 + static_cast<int>(b % Produtos), 5, 10, QLatin1Char('0'));
            // Quantity runs from 1 to 9 and price from 1.5 to 200.5. A quarter of the lines, on
            // average, get a first discount of 10.
            const double quan = 1 + b % 9;
            const double preco = 1.5 + (b >> 8) % 200;
            base += quan * preco;
            linha.Executa({cliente, num1, serie, QString::fromLatin1(num3), QString::fromLatin1(tipo), produto,
                           QStringLiteral("Artigo %1").arg(produto), data, preco, quan * preco, quan,
                           (b >> 3) % 4 == 0 ? 10.0 : 0.0});
        }
        // A receipt has no lines to sum, so its base is 10 + a % 1000, with no VAT.
        if (linhas == 0)
            base = 10 + a % 1000;
        const double ivaDoc = linhas == 0 ? 0 : base * 0.23;
        // About one document in three is marked paid in full at its base; the rest show 0 paid.
        documento.Executa({cliente, num1, serie, QString::fromLatin1(num3), QString::fromLatin1(tipo), data, venc,
                           QStringLiteral("Documento %1").arg(num1), QString(), QString(), base, ivaDoc,
                           base + ivaDoc, (a >> 10) % 3 == 0 ? base : 0.0});
    }
    staging.ConfirmaTransaccao();
    staging.Fecha();
}

// The model's databases copied afresh into the server folder.
void PoeModelo(int documentos)
{
    // QFile::copy will not overwrite an existing file, so the folder is removed before the two
    // database files are copied in.
    QDir servidor(PastaServidor());
    servidor.removeRecursively();
    QDir().mkpath(PastaServidor());
    for (const QString &nome : {NomeBase, QStringLiteral("ZD_") + NomeBase}) {
        const QString ficheiro = nome + QStringLiteral(".db");
        if (!QFile::copy(QDir(PastaModelo(documentos)).filePath(ficheiro), servidor.filePath(ficheiro)))
            throw std::runtime_error("copy of the model failed");
    }
}

// Returns the first column of the first row as an integer, as a count query gives.
int Conta(const QString &base, const QString &sql)
{
    Ligacao l;
    l.Abre(Servidor(PastaServidor()), base, QStringLiteral("sa"), QString(), 120, 60);
    Registos r;
    r.Abre(l, sql);
    return r.Valor(0).toInt();
}

struct Medida {
    double segundos = 0;
    int linhasProduto = 0; // staging lines converted
    int linhasMovProduto = 0;
};
// Keyed by document count. Conversao fills the row counts and Relator the seconds. Limite reads
// the base size's MovProduto count, so it relies on Conversao having run first.
std::map<int, Medida> medidas;
double limiteLinhasPorSegundo = 0;

void Conversao(benchmark::State &estado)
{
    const int documentos = static_cast<int>(estado.range(0));
    JanelaBench janela;
    janela.servidor = Servidor(PastaServidor());
    janela.baseDados = NomeBase;
    DefineJanela(&janela);
    Medida m;
    for (auto _ : estado) {
        estado.PauseTiming();
        // The model copy, the global code-size and decimal settings and the report are all reset
        // outside the timing. This makes every iteration start from the same state.
        PoeModelo(documentos);
        TamCodCliente = 0;
        TamCodProduto = 0;
        TamCodFornece = 0;
        CasasDecimais = 2;
        janela.relatorio.clear();
        estado.ResumeTiming();

        QString tabela = QStringLiteral("MovCliente");
        int16_t eliminar = 0;
        // The only timed call: the whole client-document conversion of the server folder's
        // databases.
        ConverteTabelaMovimentos(tabela, eliminar);

        estado.PauseTiming();
        // Staging lines marked 'S' were converted. Both counts are taken outside the measured
        // time.
        m.linhasProduto = Conta(QStringLiteral("ZD_") + NomeBase, QStringLiteral("select count(*) from ZDPR03 where Convertido='S'"));
        m.linhasMovProduto = Conta(NomeBase, QStringLiteral("select count(*) from MovProduto"));
        estado.ResumeTiming();
    }
    DefineJanela(nullptr);
    // Only the last iteration's counts are kept; every iteration converts the same copy, so they
    // match.
    medidas[documentos] = m;
    estado.counters["linhas/s"] = benchmark::Counter(m.linhasProduto, benchmark::Counter::kIsIterationInvariantRate);
    estado.counters["MovProduto/s"] = benchmark::Counter(m.linhasMovProduto, benchmark::Counter::kIsIterationInvariantRate);
}

void Verifica(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// As many MovProduto rows as the conversion wrote at the base size, every
// column the posting sets, into the table with its indexes.
void Limite(benchmark::State &estado)
{
    // Zero if Conversao did not run at the base size, in which case the loop inserts nothing.
    const int linhas = medidas[DocumentosBase].linhasMovProduto;
    // If the schema has no MovProduto, the definition stays empty.
    DefinicaoTabela movProduto;
    for (const DefinicaoTabela &t : LeEsquema())
        if (t.nome == QLatin1String("MovProduto"))
            movProduto = t;
    // Builds one placeholder per non-identity column: columns A and B give "insert into MovProduto
    // (A,B) values (?,?)".
    const DialectoSqlite dialecto;
    std::string insercao = "insert into MovProduto (";
    std::string marcas;
    std::vector<const DefinicaoColuna *> colunas;
    for (const DefinicaoColuna &c : movProduto.colunas) {
        if (c.tipo == DefinicaoColuna::Tipo::Identidade)
            continue;
        if (!colunas.empty()) {
            insercao += ',';
            marcas += ',';
        }
        insercao += c.nome.toStdString();
        marcas += '?';
        colunas.push_back(&c);
    }
    insercao += ") values (";
    insercao += marcas;
    insercao += ')';

    for (auto _ : estado) {
        estado.PauseTiming();
        // The database lives in the server folder, which the next Conversao iteration wipes
        // anyway.
        CriaBase(PastaServidor(), QStringLiteral("Limite"));
        const QByteArray ficheiro = QFile::encodeName(QDir(PastaServidor()).filePath(QStringLiteral("Limite.db")));
        sqlite3 *db = nullptr;
        Verifica(sqlite3_open(ficheiro.constData(), &db), db);
        RegistaFuncoesSqlite(db);
        Verifica(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db);
        Verifica(sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), db);
        // The table and all its indexes are created before timing resumes, so the inserts pay for
        // index upkeep as the conversion does.
        Verifica(sqlite3_exec(db, SqlCriaTabela(dialecto, movProduto).toUtf8().constData(), nullptr, nullptr, nullptr), db);
        for (const QString &indice : SqlCriaIndices(dialecto, movProduto))
            Verifica(sqlite3_exec(db, indice.toUtf8().constData(), nullptr, nullptr, nullptr), db);
        estado.ResumeTiming();

        sqlite3_stmt *st = nullptr;
        Verifica(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        Verifica(sqlite3_prepare_v2(db, insercao.c_str(), -1, &st, nullptr), db);
        char texto[40];
        for (int r = 0; r < linhas; ++r) {
            for (std::size_t i = 0; i < colunas.size(); ++i) {
                // SQLite parameters count from 1.
                const int p = static_cast<int>(i) + 1;
                switch (colunas[i]->tipo) {
                case DefinicaoColuna::Tipo::Texto:
                case DefinicaoColuna::Tipo::DataHora: {
                    // A letter picked by column position, then seven digits of the row: column 2,
                    // row 42 gives "C0000042".
                    const int n = std::snprintf(texto, sizeof texto, "%c%07d", 'A' + static_cast<int>(i % 26), r % 100000);
                    // Cut to the column's declared length when there is one: a length of 3 turns
                    // "C0000042" into "C00".
                    const int tamanho = colunas[i]->tamanho > 0 ? std::min(n, colunas[i]->tamanho) : n;
                    sqlite3_bind_text(st, p, texto, tamanho, SQLITE_TRANSIENT);
                    break;
                }
                default:
                    // Numbers vary with row and column: row 1,234 in column 5 gives 123.4 + 5 =
                    // 128.4.
                    sqlite3_bind_double(st, p, (r % 1000) / 10.0 + static_cast<double>(i));
                }
            }
            Verifica(sqlite3_step(st), db);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        Verifica(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);

        estado.PauseTiming();
        sqlite3_close(db);
        estado.ResumeTiming();
    }
    // Same rate form as Conversao's counters, so the two can be compared.
    estado.counters["MovProduto/s"] = benchmark::Counter(linhas, benchmark::Counter::kIsIterationInvariantRate);
}

// Keeps each run's time and rate for the closing lines.
class Relator : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            const std::string nome = r.benchmark_name();
            if (nome.rfind("Conversao/", 0) == 0) {
                // Takes the number after the first slash: "Conversao/4000/iterations:3/real_time"
                // gives 4000. std::stoi stops at the next slash.
                const int documentos = std::stoi(nome.substr(nome.find('/') + 1));
                // Total real seconds divided by the iterations gives one conversion's time.
                medidas[documentos].segundos = r.real_accumulated_time / static_cast<double>(r.iterations);
            } else if (nome.rfind("Limite", 0) == 0) {
                // Keeps the rows-per-second figure the Limite counter reports.
                limiteLinhasPorSegundo = r.counters.at("MovProduto/s").value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

// Registered before Limite, so the base size's row count exists when Limite reads it.
BENCHMARK(Conversao)->Arg(DocumentosBase)->Arg(2 * DocumentosBase)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Limite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!Pasta().isValid())
        return 1;
    // Both companies are generated once, before any benchmark runs, and so are never timed.
    for (int documentos : {DocumentosBase, 2 * DocumentosBase}) {
        std::printf("A gerar %d documentos de clientes em %s ...\n", documentos, qPrintable(PastaModelo(documentos)));
        GeraEmpresa(documentos);
    }
    Relator relator;
    benchmark::RunSpecifiedBenchmarks(&relator);
    benchmark::Shutdown();

    const Medida &base = medidas[DocumentosBase];
    const Medida &dobro = medidas[2 * DocumentosBase];
    // Prints only when both sizes and the limit were measured.
    if (base.segundos > 0 && dobro.segundos > 0 && limiteLinhasPorSegundo > 0) {
        const double movProdutoPorSegundo = base.linhasMovProduto / base.segundos;
        std::printf("\nDocumentos de clientes: %d linhas de produto (%d linhas de MovProduto) em %.2f s; "
                    "%d linhas em %.2f s ao dobro do tamanho\n",
                    base.linhasProduto, base.linhasMovProduto, base.segundos, dobro.linhasProduto, dobro.segundos);
        std::printf("movements product lines/s: %.0f\n", base.linhasProduto / base.segundos);
        std::printf("movements limit rows/s: %.0f\n", limiteLinhasPorSegundo);
        // MovProduto rows per second over the limit's: 40,000 rows in 2 s against 400,000 per
        // second gives 0.050.
        std::printf("movements ratio: %.3f\n", movProdutoPorSegundo / limiteLinhasPorSegundo);
        // A figure near 2.00 means twice the documents take twice the time.
        std::printf("movements scaling: %.2f\n", dobro.segundos / base.segundos);
    }
    return 0;
}
