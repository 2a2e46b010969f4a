// The posting of a company's product lines, document by document, as the
// client-document section posts them (invoice lines with their companion
// stock rows, each document one unit, every row recorded under its line),
// against the limit: the same number of MovProduto rows inserted into SQLite
// through one prepared statement inside one transaction. Run at two sizes, so
// that the cost is seen to grow linearly with the company.

#include "common/Definicoes.h"
#include "common/Janela.h"
#include "common/Relatorio.h"
#include "db/ComandoPreparado.h"
#include "db/Esquema.h"
#include "db/FuncoesSqlite.h"
#include "db/Ligacao.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "posting/LancaMovProduto.h"
#include "support/JanelaFalsa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace {

// Each invoice gets ten staging lines, and the posting writes two MovProduto rows per line. At
// 2,000 documents that is 20,000 staging lines and 40,000 MovProduto rows, the count both
// benchmarks' counters use.
constexpr int LinhasPorDocumento = 10;
// Product codes cycle through this many values by (d * 7 + l * 13) % Produtos. The same formula
// appears in Prepara and Limite, so the two benchmarks touch the same products.
constexpr int Produtos = 2000;
// Document d belongs to client d % Clientes, so at 2,000 documents each client has four.
constexpr int Clientes = 500;
const QString Destino = QStringLiteral("Bench");
const QString Staging = QStringLiteral("ZD_Bench");

// One temporary folder, created on first use, holds every database both benchmarks open. main
// exits with 1 before running anything if it could not be made.
QTemporaryDir &Pasta()
{
    static QTemporaryDir p;
    return p;
}

// Databases under this server string live as files in the folder. Limite opens "Limite.db" there
// directly after creating the database named Limite through Ligacao.
QString Servidor()
{
    return QStringLiteral("sqlite:") + Pasta().path();
}

void Abre(Ligacao &l, const QString &base)
{
    l.Abre(Servidor(), base, QStringLiteral("sa"), QString(), 120, 60);
}

// Drops the database if it exists and creates it again through a MASTER connection, so every
// iteration starts from empty tables.
void RecriaBase(const QString &nome)
{
    Ligacao master;
    Abre(master, QStringLiteral("MASTER"));
    if (master.ExisteBaseDados(nome))
        master.EliminaBaseDados(nome);
    master.CriaBaseDados(nome);
}

// Pads the number to five digits behind the prefix: Codigo("P", 42) gives "P00042". Limite's
// "P%05d" and "C%05d" formats must produce the same codes.
QString Codigo(const char *prefixo, int n)
{
    return QString::fromLatin1(prefixo) + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
}

// The target with its products, VAT tables and the document type; the
// staging lines of `documentos` invoices.
void Prepara(int documentos)
{
    RecriaBase(Destino);
    RecriaBase(Staging);
    Ligacao destino, staging;
    Abre(destino, Destino);
    Abre(staging, Staging);
    // The target's tables must exist before the VAT rows, the document type and the products go
    // in.
    CriaTabelasEsquema(destino);
    destino.IniciaTransaccao();
    // Two VAT rows at 23: '01' for sales and '02' for purchases.
    destino.Executa(QStringLiteral("insert into TabIva (Codigo,Taxa,CompraVenda) values ('01',23,'V'),('02',23,'C')"));
    // The posting is called with type "C05" and application "FC", so this row must carry that
    // code.
    destino.Executa(QStringLiteral("insert into TabTipoMov (Codigo,UltNumero,Modulo) values ('C05','00000000','FC')"));
    {
        // The three fixed prices are repeated as constants in Limite's insert, so both write the
        // same values.
        ComandoPreparado produto(destino, QStringLiteral("insert into Produtos (Codigo,Descricao,UltPrecoCompra,UltPrecoCusto,"
                                                         "PrecoMedioCusto) values (?,'Produto',1.5,1.25,1.125)"));
        for (int p = 0; p < Produtos; ++p)
            produto.Executa({Codigo("P", p)});
    }
    destino.ConfirmaTransaccao();

    // Parses a text definition into the staging table: its name, then indented columns and index
    // lines.
    CriaTabela(staging, LeDefinicaoTabela(QStringLiteral(
                            "ZDPR03\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  CLIE varchar(10)\n  FORN varchar(10)\n"
                            "  NUM1 varchar(8)\n  NUM2 varchar(2)\n  NUM3 varchar(4)\n  TIPO varchar(1)\n  CODI varchar(16)\n"
                            "  NOME varchar(40)\n  PUNI money\n  VALO money\n  QUAN money\n  DATA varchar(10)\n"
                            "  DESC1 money\n  DESC2 money\n  DESC3 money\n  IVA money\n  DESP money\n  UNID varchar(3)\n"
                            "  VEND money\n  TPRO money\n"
                            "  index Clie_Convertido_Num3_Num2_Num1 (CLIE, CONVERTIDO, NUM3, NUM2, NUM1)\n"
                            "  index Clie_Num1_Convertido (CLIE, NUM1, CONVERTIDO)\n"
                            "  index Forn_Convertido_Num1 (FORN, CONVERTIDO, NUM1)\n"
                            "  index Num1_Num2_Num3 (NUM1, NUM2, NUM3)\n")));
    staging.IniciaTransaccao();
    // Every line starts with CONVERTIDO 'N', series 'FT', NUM3 '01', type 'C' and the date
    // '15/03/2014'. Only client, number, product, unit price and quantity vary.
    ComandoPreparado linha(staging, QStringLiteral("insert into ZDPR03 (CONVERTIDO,CLIE,FORN,NUM1,NUM2,NUM3,TIPO,CODI,NOME,"
                                                   "PUNI,VALO,QUAN,DATA,DESC1,DESC2,DESC3,IVA,DESP,UNID,VEND,TPRO) values "
                                                   "('N',?,'',?,'FT','01','C',?,'Linha de factura',?,0,?,'15/03/2014',"
                                                   "10,5,0,23,2,'UN',3,1)"));
    // Document d is numbered d + 1, and line l costs 1.25 + l for 1 + l % 4 units. For example, d
    // = 3 and l = 2 give product P00047 at 3.25 for 3 units.
    for (int d = 0; d < documentos; ++d)
        for (int l = 0; l < LinhasPorDocumento; ++l)
            linha.Executa({Codigo("C", d % Clientes), QString::number(d + 1), Codigo("P", (d * 7 + l * 13) % Produtos),
                           1.25 + l, 1.0 + (l % 4)});
    staging.ConfirmaTransaccao();
}

void Lancamento(benchmark::State &estado)
{
    // The benchmark argument is the document count, 2,000 or 4,000.
    const int documentos = static_cast<int>(estado.range(0));
    JanelaFalsa janela;
    janela.servidor = Servidor();
    janela.baseDados = Destino;
    // Captions and reports of the posting go to the test window until it is unset after the loop.
    DefineJanela(&janela);
    CasasDecimais = 2;
    for (auto _ : estado) {
        // Rebuilding both databases stays outside the measured time. Clearing the captions keeps
        // them from piling up over iterations.
        estado.PauseTiming();
        Prepara(documentos);
        janela.estados.clear();
        estado.ResumeTiming();

        // The connections are opened inside the timed part, so their cost counts toward the
        // posting.
        Ligacao destino, staging;
        Abre(destino, Destino);
        Abre(staging, Staging);
        {
            // The braces end the section before the connections are closed below.
            SeccaoConversao seccao(destino, staging, QStringLiteral("MOVCLIENTE"));
            const QString tipo = QStringLiteral("C05"), data = QStringLiteral("2014-03-15"), ano = QStringLiteral("2014");
            const QString cliFor = QStringLiteral("C"), num2 = QStringLiteral("FT"), num3 = QStringLiteral("01");
            const QString aplic = QStringLiteral("FC"), na = QStringLiteral("NA"), afectaCli = QStringLiteral("D+");
            const QString afectaStk = QStringLiteral("S-"), vazio;
            // The documents' date as the lines hold it: their lines are found by it.
            const QString dataOrigem = QStringLiteral("15/03/2014");
            for (int d = 0; d < documentos; ++d) {
                // Rebuilt exactly as in Prepara so the posting finds the document's lines: d = 0
                // gives client C00000 and number "1".
                const QString cliente = Codigo("C", d % Clientes), num1 = QString::number(d + 1);
                QString numero = num1, terceiro = cliente;
                MostraEstado(QStringLiteral("Movimentos de Clientes -> C05 // ") + numero);
                // Each document's rows are committed as one unit by Confirma once its lines are
                // posted.
                UnidadeConversao unidade(destino, &staging);
                // Gives the ZDCL03 header row d + 1 as the origin for the rows posted while this
                // object is alive.
                OrigemConversao origem(QStringLiteral("ZDCL03"), d + 1);
                LancaMovProduto(staging, destino, tipo, numero, data, ano, terceiro, cliFor, num1, num2, num3, dataOrigem,
                                cliente, aplic, afectaCli, na, afectaStk, vazio, false, false, false, 0);
                unidade.Confirma();
            }
        }
        destino.Fecha();
        staging.Fecha();
    }
    DefineJanela(nullptr);
    // The rate counter multiplies the rows of one iteration by the iteration count and divides by
    // the time. Limite uses the same count, so the two rates compare directly.
    estado.counters["linhas MovProduto/s"] = benchmark::Counter(
        2.0 * documentos * LinhasPorDocumento, benchmark::Counter::kIsIterationInvariantRate);
}

void Verifica(int rc, sqlite3 *db)
{
    // sqlite3_step reports success as SQLITE_DONE or SQLITE_ROW, so both pass. Any other code
    // throws with the handle's message.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The same number of MovProduto rows, of the same values, inserted with one
// prepared statement inside one transaction.
void Limite(benchmark::State &estado)
{
    // Same row count as Lancamento: two rows per staging line, 40,000 at 2,000 documents.
    const int linhas = 2 * static_cast<int>(estado.range(0)) * LinhasPorDocumento;
    // The constants copy what the posting writes for type C05. GetDate() is not built into SQLite,
    // so RegistaFuncoesSqlite must run on the handle before the statement is prepared.
    const char *insercao =
        "insert into MovProduto (Codigo,Descricao,Tipo,Numero,Fechado,Data,Ano,Aplic,AfectaCli,AfectaFor,AfectaStk,"
        "Caixa,Preco,QuantNormal,Sinal,ValorIliq,DescontoPer1,DescontoPer2,DescontoPer3,ValDesconto1,ValDesconto2,"
        "ValDesconto3,TotalDesconto,DescontoPerGeral,ValDescontoGeral,IvaTaxa,IvaTabela,ValorIva,DespesaPer,"
        "ValDespesa,PVPAplicado,PrecoAplicado,UPCompra,UPCusto,PMCusto,Portes,Terceiro,CliFor,Unidade,Vendedor,"
        "Localizacao,TipoGuia,NumGuia,DataGuia,ObsLinha,ProdDiversos,Cambio,ValCambio,NumOrdemGuias,QtyBase,TaxaIRS,"
        "IncidIRS,ValorIRS,SelecFecha,Identifica,CalculoFacturaDesconto,Promocao,IvaCustos_Taxa,IvaCustos_Valor,"
        "IdentificaRelacionado,Hora,Utilizador,DataSys) values (?,'Linha de factura','C05',?,'S','2014-03-15','2014',"
        "'FC','D+','NA','S-','',?,?,-1,?,10,5,0,?,?,0,?,0,0,23,'01',?,2,?,'D',?,1.5,1.25,1.125,0,?,'C','UN','3','0',"
        "'','','','','N','',1,'',0,0,0,0,1,?,0,'',0,0,'','','00',GetDate())";
    for (auto _ : estado) {
        estado.PauseTiming();
        // Ligacao creates the schema inside the block. The file is then opened directly, outside
        // that connection's use.
        RecriaBase(QStringLiteral("Limite"));
        {
            Ligacao l;
            Abre(l, QStringLiteral("Limite"));
            CriaTabelasEsquema(l);
        }
        const QByteArray ficheiro = QFile::encodeName(QDir(Pasta().path()).filePath(QStringLiteral("Limite.db")));
        sqlite3 *db = nullptr;
        Verifica(sqlite3_open(ficheiro.constData(), &db), db);
        RegistaFuncoesSqlite(db);
        // Journal and sync settings are made before timing resumes.
        Verifica(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db);
        Verifica(sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), db);
        estado.ResumeTiming();

        sqlite3_stmt *st = nullptr;
        Verifica(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        Verifica(sqlite3_prepare_v2(db, insercao, -1, &st, nullptr), db);
        // The longest text bound is the 38-character braced string. SQLITE_TRANSIENT makes SQLite
        // copy each value, so the buffer can be reused for the next bind.
        char texto[64];
        for (int r = 0; r < linhas; ++r) {
            const int d = r / (2 * LinhasPorDocumento), l = r % LinhasPorDocumento;
            std::snprintf(texto, sizeof texto, "P%05d", (d * 7 + l * 13) % Produtos);
            sqlite3_bind_text(st, 1, texto, -1, SQLITE_TRANSIENT);
            // An eight-digit number, so document 2 becomes "00000002".
            std::snprintf(texto, sizeof texto, "%08d", d + 1);
            sqlite3_bind_text(st, 2, texto, -1, SQLITE_TRANSIENT);
            const double preco = 1.25 + l, quant = 1.0 + (l % 4);
            sqlite3_bind_double(st, 3, preco);
            sqlite3_bind_double(st, 4, quant);
            // Parameters 5 to 11 each get a different share of price times quantity.
            for (int p = 5; p <= 11; ++p)
                sqlite3_bind_double(st, p, preco * quant / p);
            std::snprintf(texto, sizeof texto, "C%05d", d % Clientes);
            sqlite3_bind_text(st, 12, texto, -1, SQLITE_TRANSIENT);
            // A value unique to each row: r = 255 gives "{000000FF-0000-0000-0000-000000000255}".
            std::snprintf(texto, sizeof texto, "{%08X-0000-0000-0000-%012d}", static_cast<unsigned>(r), r);
            sqlite3_bind_text(st, 13, texto, -1, SQLITE_TRANSIENT);
            Verifica(sqlite3_step(st), db);
            // Resetting lets the same statement run again; every parameter is bound afresh each
            // row.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        Verifica(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);

        // Closing the handle stays out of the measured time.
        estado.PauseTiming();
        sqlite3_close(db);
        estado.ResumeTiming();
    }
    estado.counters["linhas MovProduto/s"] =
        benchmark::Counter(linhas, benchmark::Counter::kIsIterationInvariantRate);
}

// Keeps the seconds of each run for the closing lines.
std::map<std::string, double> segundos;

// Stores each iteration run's adjusted real time under its name, in seconds. The unit here is
// milliseconds, hence the division by 1,000. The runs are then printed as usual.
class Relator : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration)
                segundos[r.benchmark_name()] = r.GetAdjustedRealTime() / 1000.0;
        ConsoleReporter::ReportRuns(runs);
    }
};

constexpr int Documentos = 2000;

} // namespace

// Two iterations on wall-clock time at both sizes. The names this gives, such as
// "Lancamento/2000/iterations:2/real_time", are rebuilt in main.
BENCHMARK(Lancamento)->Arg(Documentos)->Arg(2 * Documentos)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(Limite)->Arg(Documentos)->Arg(2 * Documentos)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // If the temporary folder could not be made, nothing runs.
    if (!Pasta().isValid())
        return 1;
    Relator relator;
    benchmark::RunSpecifiedBenchmarks(&relator);
    benchmark::Shutdown();
    // Must match the names produced by the Iterations and UseRealTime settings on the
    // registrations, or the closing lines are never printed.
    const auto nome = [](const char *b, int n) { return std::string(b) + "/" + std::to_string(n) + "/iterations:2/real_time"; };
    const std::string um = nome("Lancamento", Documentos), dois = nome("Lancamento", 2 * Documentos);
    const std::string limite = nome("Limite", Documentos), limiteDois = nome("Limite", 2 * Documentos);
    // Prints only when all four runs were reported; a filter that skips any of them silences it.
    // The ratio is the limit's time over the posting's, for example 0.2 s over 4 s gives 0.05. The
    // scalings near 2.00 mean the cost doubles with the company.
    if (segundos.count(um) && segundos.count(dois) && segundos.count(limite) && segundos.count(limiteDois))
        std::printf("\nproduct lines ratio: %.2f\nproduct lines scaling: %.2f\nproduct lines limit scaling: %.2f\n",
                    segundos[limite] / segundos[um], segundos[dois] / segundos[um], segundos[limiteDois] / segundos[limite]);
    return 0;
}
