// Rows 1 to 31 of "Passo 3" on the sample company at two sizes, one twice
// the other, headless: behind a window that keeps what the real one keeps, so
// that the conversion's own cost is measured. The staging copy is made once per
// size beforehand and is not measured (bench_staging measures it). Each run is
// a process of its own (this program started again with --corrida), so that
// the peak memory it reports is that run's alone.

#include "EmpresaExemplo.h"
#include "MedidaProcesso.h"
#include "app/Comandos.h"
#include "app/janela/FrmConversor.h"
#include "common/Janela.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/JanelaFalsa.h"
#include "support/TabelaStaging.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const QString NomeBase = QStringLiteral("Orvan01");
const QString FimCopia = QStringLiteral("Fim de Conversão de DBF para SQL");
const QString FimPasso3 = QStringLiteral("Fim da Conversão das Tabelas Seleccionadas.");

// The company at size 1; size 2 doubles every knob.
EmpresaExemplo Empresa(int vezes)
{
    EmpresaExemplo e;
    e.clientes = 500 * vezes;
    e.fornecedores = 120 * vezes;
    e.outrosCredores = 30 * vezes;
    e.produtos = 1000 * vezes;
    e.linhasFacturas = 12000 * vezes;
    return e;
}

// What a real window keeps of a run: the caption and the report, without the
// test window's record of every caption; every question answered Yes, and the
// VAT rate the target lacks given as 23, as a consultant would.
class JanelaCorrida : public JanelaFalsa {
public:
    std::vector<QString> linhas; // the report, oldest first

    JanelaCorrida() { guardaEstados = false; }
    void DefineEstadoFinal(const QString &t) override { estadoFinal = t; }
    void DefineRelatorio(const QString &t) override
    {
        relatorio = t;
        linhas.clear();
    }
    void AntepoeLinhaRelatorio(const QString &l) override { linhas.push_back(l); }
    void SeleccionaLinhaTabelas(int) override {}
    void ProcessaEventos() override {}

protected:
    QString MostraPedeTexto(const QString &pergunta, const QString &titulo, const QString &) override
    {
        mensagens.push_back({pergunta, Icone::Nenhum, titulo, true, Ligacao::ContaEscritasAbertas()});
        return QStringLiteral("23");
    }
};

void Confirma(bool certo, const char *oQue)
{
    if (!certo)
        throw std::runtime_error(oQue);
}

// The rows of the table list, one a line: text, a tab, key.
QStringList LeLinhasTabelas(const QString &ficheiro)
{
    QFile f(ficheiro);
    Confirma(f.open(QIODevice::ReadOnly), "cannot read the table list");
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// One run, in this process: the databases as the copy left them, rows 1 to 31
// ticked, the run timed. Prints "corrida <seconds> <processor seconds> <the
// run's peak MB> <report lines> <MB held before the run>".
int Corrida(const QString &modelo, const QString &trabalho, const QString &ficheiroLinhas)
{
    CopiaFicheiros(modelo, trabalho);
    JanelaCorrida j;
    j.servidor = QStringLiteral("sqlite:") + trabalho;
    j.baseDados = NomeBase;
    for (const QString &l : LeLinhasTabelas(ficheiroLinhas)) {
        const QStringList partes = l.split(QLatin1Char('\t'));
        j.tabelas.push_back({partes.value(0), partes.value(1), true});
    }
    DefineJanela(&j);
    RecomecaPico();
    const double antes = MemoriaMB("VmRSS");
    QElapsedTimer relogio;
    relogio.start();
    const double cpu = SegundosCpu();
    ExecutaConversao();
    const double segundos = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
    const double cpuCorrida = SegundosCpu() - cpu;
    DefineJanela(nullptr);
    if (j.mensagens.empty() || j.mensagens.back().texto != FimPasso3) {
        std::fprintf(stderr, "the run did not end well: %s\n",
                     j.mensagens.empty() ? "no message" : qPrintable(j.mensagens.back().texto));
        return 1;
    }
    std::printf("corrida %.4f %.4f %.2f %zu %.2f\n", segundos, cpuCorrida, MemoriaMB("VmHWM"), j.linhas.size(), antes);
    return 0;
}

struct Tamanho {
    QString dbf, modelo;
    long linhasStaging = 0;
    std::vector<double> segundos, cpu, picoMB, antesMB;
    std::size_t linhasRelatorio = 0;
};

struct Estado {
    QTemporaryDir raiz;
    QString ficheiroLinhas;
    std::map<int, Tamanho> tamanhos;
};

Estado &E()
{
    static Estado e;
    return e;
}

long ContaLinhasStaging(const QString &pasta)
{
    Ligacao l;
    l.Abre(QStringLiteral("sqlite:") + pasta, QStringLiteral("ZD_") + NomeBase, QStringLiteral("sa"), QString(), 30, 15);
    return ContaLinhasDasTabelas(l);
}

// The sample company at a size, copied into its staging database.
void Prepara(int vezes)
{
    Tamanho &t = E().tamanhos[vezes];
    t.dbf = E().raiz.filePath(QStringLiteral("dbf%1").arg(vezes));
    t.modelo = E().raiz.filePath(QStringLiteral("modelo%1").arg(vezes));
    Empresa(vezes).Gera(t.dbf, t.modelo, NomeBase);
    JanelaCorrida j;
    j.servidor = QStringLiteral("sqlite:") + t.modelo;
    j.baseDados = NomeBase;
    j.caminho = t.dbf;
    j.ficheiros = QDir(t.dbf).entryList({QStringLiteral("*.dbf")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    DefineJanela(&j);
    ConverteDbfParaSql();
    DefineJanela(nullptr);
    Confirma(!j.mensagens.empty() && j.mensagens.back().texto == FimCopia, "the staging copy did not end well");
    t.linhasStaging = ContaLinhasStaging(t.modelo);
}

void Conversao(benchmark::State &estado)
{
    const int vezes = static_cast<int>(estado.range(0));
    Tamanho &t = E().tamanhos[vezes];
    for (auto _ : estado) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--corrida"), t.modelo, E().raiz.filePath(QStringLiteral("trabalho")), E().ficheiroLinhas});
        Confirma(p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, "a run failed");
        const QStringList r = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        Confirma(r.size() == 6 && r[0] == QLatin1String("corrida"), "a run said nothing");
        t.segundos.push_back(r[1].toDouble());
        t.cpu.push_back(r[2].toDouble());
        t.picoMB.push_back(r[3].toDouble());
        t.linhasRelatorio = r[4].toULong();
        t.antesMB.push_back(r[5].toDouble());
        estado.SetIterationTime(t.segundos.back());
    }
    estado.counters["linhas_staging"] = static_cast<double>(t.linhasStaging);
    estado.counters["cpu_s"] = t.cpu.back();
    estado.counters["pico_MB"] = t.picoMB.back();
}

double Melhor(const std::vector<double> &v)
{
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

double Maior(const std::vector<double> &v)
{
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

} // namespace

// The two sizes in turns, three times: a machine whose speed drifts during
// the runs then weighs on both sizes alike, not on the size run last.
BENCHMARK(Conversao)
    ->Args({1})->Args({2})->Args({1})->Args({2})->Args({1})->Args({2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

int main(int argc, char **argv)
{
    if (argc == 5 && std::string(argv[1]) == "--corrida") {
        QCoreApplication app(argc, argv);
        try {
            return Corrida(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }

    // The table list is the window's: read once, with no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!E().raiz.isValid())
        return 1;
    {
        E().ficheiroLinhas = E().raiz.filePath(QStringLiteral("linhas.txt"));
        FrmConversor janela;
        QFile f(E().ficheiroLinhas);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        for (int l = 0; l < janela.NumeroLinhasTabelas(); ++l)
            f.write((janela.TextoLinhaTabelas(l) + QLatin1Char('\t') + janela.DestinoLinhaTabelas(l) + QLatin1Char('\n')).toUtf8());
    }
    for (int vezes : {1, 2}) {
        const EmpresaExemplo e = Empresa(vezes);
        std::printf("A gerar e copiar a empresa (%d clientes, %d produtos, %d linhas de facturas) em %s ...\n", e.clientes,
                    e.produtos, e.linhasFacturas, qPrintable(E().raiz.path()));
        std::fflush(stdout);
        Prepara(vezes);
        std::printf("Linhas de staging: %ld\n", E().tamanhos[vezes].linhasStaging);
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The best of the runs at each size: what the conversion costs when the
    // rest of the machine takes least from it. The headline figures count the
    // run's processor time (the embedded engine works in this process): on a
    // machine that others load, the clock mostly measures the wait for a processor.
    const Tamanho &base = E().tamanhos[1];
    const Tamanho &dobro = E().tamanhos[2];
    if (base.segundos.empty() || dobro.segundos.empty())
        return 0;
    const double t1 = Melhor(base.segundos), t2 = Melhor(dobro.segundos);
    const double c1 = Melhor(base.cpu), c2 = Melhor(dobro.cpu);
    const double linhas = static_cast<double>(dobro.linhasStaging) / static_cast<double>(base.linhasStaging);
    std::printf("\nConversão das linhas 1 a 31 (sem a cópia do Passo 2), melhor de %zu corridas por tamanho:\n"
                "  %ld linhas de staging: %.2f s de relógio, %.2f s de processador, pico %.1f MB (%.1f MB antes dela), %zu linhas de relatório\n"
                "  %ld linhas de staging: %.2f s de relógio, %.2f s de processador, pico %.1f MB (%.1f MB antes dela), %zu linhas de relatório\n"
                "  razão das linhas %.3f; razão dos tempos de relógio %.3f, de processador %.3f\n",
                base.segundos.size(), base.linhasStaging, t1, c1, Maior(base.picoMB), Maior(base.antesMB),
                base.linhasRelatorio, dobro.linhasStaging, t2, c2, Maior(dobro.picoMB), Maior(dobro.antesMB),
                dobro.linhasRelatorio, linhas, t2 / t1, c2 / c1);
    std::printf("  pelo relógio: %.0f linhas/s, crescimento %.2f para o dobro das linhas\n",
                static_cast<double>(base.linhasStaging) / t1, 2.0 * (t2 / t1) / linhas);
    // The time for twice the rows: the time ratio scaled by how far the
    // generator's fixed part keeps the rows from doubling exactly.
    std::printf("conversion rows/s: %.0f\n", static_cast<double>(base.linhasStaging) / c1);
    std::printf("conversion scaling: %.2f\n", 2.0 * (c2 / c1) / linhas);
    std::printf("conversion peak MB: %.1f\n", Maior(base.picoMB));
    std::printf("conversion peak MB twice the size: %.1f\n", Maior(dobro.picoMB));
    std::printf("conversion peak ratio: %.2f\n", Maior(dobro.picoMB) / Maior(base.picoMB));
    return 0;
}
