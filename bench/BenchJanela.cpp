// What the window costs a conversion: the staging copy ("Converter de DBF para
// SQL") and rows 1 to 14 of "Passo 3" of a generated company, each run behind
// the test window and through the real window in the same run; a row's yield;
// the status caption that takes one code per posted product line; and the
// report of inconsistencies at two lengths. The real window needs a display:
// scripts/bench runs this under Xvfb on the xcb platform.

#include "EmpresaExemplo.h"
#include "app/Comandos.h"
#include "app/janela/FrmConversor.h"
#include "common/Janela.h"
#include "common/Relatorio.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/JanelaFalsa.h"
#include "support/TabelaStaging.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// About a small company's size: 600 clients, 1,500 products, ~62,000 staging rows.
constexpr int Clientes = 600;
constexpr int Produtos = 1500;
constexpr int LinhasFacturas = 46800;
constexpr int LinhasConvertidas = 14;
const QString NomeBase = QStringLiteral("Orvan01");
const QString FimCopia = QStringLiteral("Fim de Conversão de DBF para SQL");
const QString FimPasso3 = QStringLiteral("Fim da Conversão das Tabelas Seleccionadas.");

struct Pastas {
    QTemporaryDir raiz;
    QString dbf() const { return raiz.filePath(QStringLiteral("dbf")); }
    QString modelo() const { return raiz.filePath(QStringLiteral("modelo")); }
    QString servidor() const { return raiz.filePath(QStringLiteral("servidor")); }
};

Pastas &P()
{
    static Pastas p;
    return p;
}

// The real window, its message boxes recorded and its questions answered Yes.
class JanelaMedida : public FrmConversor {
public:
    QStringList mensagens;

protected:
    void MostraMensagem(const QString &texto, Icone, const QString &) override { mensagens << texto; }
    bool MostraPergunta(const QString &texto, Icone, const QString &) override
    {
        mensagens << texto;
        return true;
    }
    QString MostraPedeTexto(const QString &pergunta, const QString &, const QString &) override
    {
        mensagens << pergunta;
        return QString();
    }
};

JanelaMedida *janelaReal = nullptr;

void Confirma(bool certo, const char *oQue)
{
    if (!certo)
        throw std::runtime_error(oQue);
}

double Segundos(const QElapsedTimer &relogio)
{
    return static_cast<double>(relogio.nsecsElapsed()) / 1e9;
}

// The processor time of this thread: what the command itself cost, less what
// the rest of a busy machine took from it.
double SegundosCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double cpuUltimo = 0;

// The target database as generated, before any command ran.
void RepoeServidor()
{
    QDir(P().servidor()).removeRecursively();
    QDir().mkpath(P().servidor());
    const QDir modelo(P().modelo());
    for (const QString &f : modelo.entryList(QDir::Files))
        Confirma(QFile::copy(modelo.filePath(f), QDir(P().servidor()).filePath(f)), "cannot copy the target database");
}

// The test window with what the real one holds: fields, files, table list and
// rows 1 to 14 ticked.
void PreparaJanelaFalsa(JanelaFalsa &j)
{
    j.servidor = QStringLiteral("sqlite:") + P().servidor();
    j.baseDados = NomeBase;
    j.caminho = P().dbf();
    j.ficheiros = janelaReal->Ficheiros();
    for (int l = 0; l < janelaReal->NumeroLinhasTabelas(); ++l)
        j.tabelas.push_back({janelaReal->TextoLinhaTabelas(l), janelaReal->DestinoLinhaTabelas(l), l < LinhasConvertidas});
}

// One command behind the test window.
double PelaJanelaFalsa(void (*comando)(), const QString &fim)
{
    JanelaFalsa j;
    PreparaJanelaFalsa(j);
    DefineJanela(&j);
    QElapsedTimer relogio;
    relogio.start();
    const double cpu = SegundosCpu();
    comando();
    const double s = Segundos(relogio);
    cpuUltimo = SegundosCpu() - cpu;
    DefineJanela(nullptr);
    Confirma(!j.mensagens.empty() && j.mensagens.back().texto == fim, "a command behind the test window did not end well");
    return s;
}

// One command through the real window, as the user starts it: its tab shown,
// its button clicked.
double PelaJanelaReal(int separador, QPushButton *botao, const QString &fim)
{
    JanelaMedida &j = *janelaReal;
    j.tabPagina->setCurrentIndex(separador);
    QCoreApplication::processEvents();
    j.mensagens.clear();
    DefineJanela(&j);
    QElapsedTimer relogio;
    relogio.start();
    const double cpu = SegundosCpu();
    botao->click();
    const double s = Segundos(relogio);
    cpuUltimo = SegundosCpu() - cpu;
    DefineJanela(nullptr);
    Confirma(!j.mensagens.isEmpty() && j.mensagens.back() == fim, "a command through the real window did not end well");
    return s;
}

double Copia(bool real)
{
    RepoeServidor();
    return real ? PelaJanelaReal(1, janelaReal->cmdConverterDBF_SQL, FimCopia) : PelaJanelaFalsa(ConverteDbfParaSql, FimCopia);
}

double Passo3(bool real)
{
    RepoeServidor();
    PelaJanelaFalsa(ConverteDbfParaSql, FimCopia);
    return real ? PelaJanelaReal(2, janelaReal->cmdConverteTabela, FimPasso3) : PelaJanelaFalsa(ExecutaConversao, FimPasso3);
}

struct Tempos {
    std::vector<double> teste, real, cpuTeste, cpuReal;
};
std::map<std::string, Tempos> tempos;
int vez = 0;

// Each run puts the command through both windows, in turns, so that whatever
// else the machine does weighs on both alike. Its time is the real window's.
void Compara(benchmark::State &estado, double (*comando)(bool), const std::string &nome)
{
    for (auto _ : estado) {
        const bool realPrimeiro = vez++ % 2 == 1;
        const double primeiro = comando(realPrimeiro);
        const double cpuPrimeiro = cpuUltimo;
        const double segundo = comando(!realPrimeiro);
        const double real = realPrimeiro ? primeiro : segundo;
        const double teste = realPrimeiro ? segundo : primeiro;
        Tempos &t = tempos[nome];
        t.teste.push_back(teste);
        t.real.push_back(real);
        t.cpuTeste.push_back(realPrimeiro ? cpuUltimo : cpuPrimeiro);
        t.cpuReal.push_back(realPrimeiro ? cpuPrimeiro : cpuUltimo);
        estado.SetIterationTime(real);
        estado.counters["teste_ms"] = teste * 1e3;
        estado.counters["razao"] = real / teste;
        estado.counters["cpu_teste_ms"] = t.cpuTeste.back() * 1e3;
        estado.counters["cpu_real_ms"] = t.cpuReal.back() * 1e3;
    }
}

// The caption that the product-line posting adds one code to per line,
// through the real window: a thousand lines at its start, and a thousand more
// after many (the window keeps the last few codes only).
constexpr int LinhasEstado = 200000;
constexpr int Amostra = 1000;
double linhaInicio = 0, linhaFim = 0;

void EstadoCrescente(benchmark::State &estado)
{
    JanelaMedida &j = *janelaReal;
    j.tabPagina->setCurrentIndex(2);
    QCoreApplication::processEvents();
    DefineJanela(&j);
    for (auto _ : estado) {
        double inicio = 0, fim = 0;
        j.ExecutaComandoJanela([&] {
            MostraEstado(QStringLiteral("MOVPRODUTO -> FT 1"));
            QElapsedTimer relogio;
            relogio.start();
            for (int l = 0; l < LinhasEstado; ++l) {
                if (l == Amostra)
                    inicio = Segundos(relogio);
                else if (l == LinhasEstado - Amostra)
                    relogio.restart();
                j.AcrescentaEstado(QStringLiteral("\r\nP%1").arg(l % Produtos, 4, 10, QLatin1Char('0')));
                j.ProcessaEventos();
            }
            fim = Segundos(relogio);
        });
        Confirma(j.Estado().endsWith(QStringLiteral("\r\nP%1").arg((LinhasEstado - 1) % Produtos, 4, 10, QLatin1Char('0'))),
                 "the caption lost its last code");
        linhaInicio = inicio / Amostra;
        linhaFim = fim / Amostra;
        estado.SetIterationTime(inicio + fim);
    }
    DefineJanela(nullptr);
    estado.counters["us_linha_inicio"] = linhaInicio * 1e6;
    estado.counters["us_linha_fim"] = linhaFim * 1e6;
}

// A row's yield with the bar advanced by one, as the copy does per row.
constexpr int Cedencias = 2000000;
double cedenciaReal = 0, cedenciaTeste = 0;

double Cede(JanelaConversor &j)
{
    QElapsedTimer relogio;
    relogio.start();
    j.DefineValorBarra(0);
    j.DefineMaximoBarra(Cedencias + 1);
    for (int i = 0; i < Cedencias; ++i) {
        j.AvancaBarra();
        j.ProcessaEventos();
    }
    return Segundos(relogio) / Cedencias;
}

void Cedencia(benchmark::State &estado)
{
    JanelaMedida &j = *janelaReal;
    j.tabPagina->setCurrentIndex(1);
    QCoreApplication::processEvents();
    for (auto _ : estado) {
        JanelaFalsa falsa;
        cedenciaTeste = Cede(falsa);
        DefineJanela(&j);
        j.ExecutaComandoJanela([&] { cedenciaReal = Cede(j); });
        DefineJanela(nullptr);
        estado.SetIterationTime(cedenciaReal * Cedencias);
    }
    estado.counters["ns_real"] = cedenciaReal * 1e9;
    estado.counters["ns_teste"] = cedenciaTeste * 1e9;
}

// The report of inconsistencies, through EscreveRelatorio and the real
// window's box, inside a command as a conversion writes it: 5,000 lines, then
// 10,000. A line's cost must not grow with the lines above it.
constexpr int LinhasRelatorio = 5000;
double relatorioBase = 0, relatorioDobro = 0;

double EscreveLinhasRelatorio(JanelaMedida &j, int linhas)
{
    double s = 0;
    j.ExecutaComandoJanela([&] {
        j.DefineRelatorio(QString());
        QElapsedTimer relogio;
        relogio.start();
        for (int l = 0; l < linhas; ++l)
            EscreveRelatorio(QStringLiteral("Produto não Encontrado-> X%1 Doc: FT %2")
                                 .arg(l % Produtos, 5, 10, QLatin1Char('0'))
                                 .arg(l, 8, 10, QLatin1Char('0')));
        s = Segundos(relogio);
    });
    Confirma(j.txtRelatorio->document()->blockCount() > linhas, "the report box lost lines");
    return s;
}

void RelatorioCrescente(benchmark::State &estado)
{
    JanelaMedida &j = *janelaReal;
    j.tabPagina->setCurrentIndex(2);
    QCoreApplication::processEvents();
    DefineJanela(&j);
    for (auto _ : estado) {
        const double base = EscreveLinhasRelatorio(j, LinhasRelatorio);
        const double dobro = EscreveLinhasRelatorio(j, 2 * LinhasRelatorio);
        // The best of the repetitions: what the lines cost when the rest of the machine takes least.
        relatorioBase = relatorioBase > 0 ? std::min(relatorioBase, base) : base;
        relatorioDobro = relatorioDobro > 0 ? std::min(relatorioDobro, dobro) : dobro;
        estado.SetIterationTime(base + dobro);
        estado.counters["ms_base"] = base * 1e3;
        estado.counters["ms_dobro"] = dobro * 1e3;
    }
    j.DefineRelatorio(QString());
    DefineJanela(nullptr);
}

long ContaLinhasStaging()
{
    Ligacao l;
    l.Abre(QStringLiteral("sqlite:") + P().servidor(), QStringLiteral("ZD_") + NomeBase, QStringLiteral("sa"), QString(), 30, 15);
    return ContaLinhasDasTabelas(l);
}

} // namespace

BENCHMARK_CAPTURE(Compara, Copia, Copia, std::string("copia"))->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(Compara, Passo3, Passo3, std::string("passo3"))->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(Cedencia)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1)->UseManualTime();
BENCHMARK(EstadoCrescente)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1)->UseManualTime();
BENCHMARK(RelatorioCrescente)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Seven runs of each command unless told otherwise.
    std::vector<char *> args(argv, argv + argc);
    std::string repeticoes = "--benchmark_repetitions=7";
    if (std::none_of(args.begin(), args.end(), [](const char *a) { return std::string(a).rfind("--benchmark_repetitions", 0) == 0; }))
        args.push_back(repeticoes.data());
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (!P().raiz.isValid())
        return 1;

    std::printf("A gerar a empresa (%d clientes, %d produtos, %d linhas de facturas) em %s ...\n", Clientes, Produtos,
                LinhasFacturas, qPrintable(P().raiz.path()));
    EmpresaExemplo empresa;
    empresa.clientes = Clientes;
    empresa.produtos = Produtos;
    empresa.linhasFacturas = LinhasFacturas;
    empresa.Gera(P().dbf(), P().modelo(), NomeBase);

    JanelaMedida janela;
    janelaReal = &janela;
    janela.txtDestinoServidor->setText(QStringLiteral("sqlite:") + P().servidor());
    janela.txtDestinoBD->setText(NomeBase);
    janela.txtCaminho->setPlainText(P().dbf());
    for (int l = 0; l < LinhasConvertidas; ++l)
        janela.lvwTabelas->topLevelItem(l)->setCheckState(0, Qt::Checked);
    janela.show();
    if (!QTest::qWaitForWindowExposed(&janela))
        return 1;

    RepoeServidor();
    PelaJanelaFalsa(ConverteDbfParaSql, FimCopia);
    std::printf("Linhas de staging: %ld; plataforma: %s\n", ContaLinhasStaging(), qPrintable(QGuiApplication::platformName()));

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    janelaReal = nullptr;

    // Each pair of runs met the same load on the machine: their ratio, the
    // median of the pairs, is what the window costs. The best times are shown too.
    const auto melhor = [](const std::vector<double> &v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); };
    const auto mediana = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    const auto razoes = [](const std::vector<double> &real, const std::vector<double> &teste) {
        std::vector<double> r;
        for (std::size_t i = 0; i < real.size() && i < teste.size(); ++i)
            r.push_back(real[i] / teste[i]);
        return r;
    };
    const std::pair<const char *, const char *> comandos[] = {
        {"copia", "Cópia para staging"},
        {"passo3", "Passo 3, linhas 1 a 14"},
    };
    double pior = 0;
    std::printf("\n");
    for (const auto &[chave, texto] : comandos) {
        const Tempos &t = tempos[chave];
        if (t.real.empty())
            continue;
        const double razao = mediana(razoes(t.real, t.teste));
        std::printf("%s: razão %.2f (mediana de %zu pares; melhores tempos: janela de teste %.0f ms, janela real %.0f ms;"
                    " tempo de processador deste fio, razão %.2f)\n",
                    texto, razao, t.real.size(), melhor(t.teste) * 1e3, melhor(t.real) * 1e3,
                    mediana(razoes(t.cpuReal, t.cpuTeste)));
        pior = std::max(pior, razao);
    }
    if (cedenciaReal > 0)
        std::printf("Uma cedência por linha com a barra a avançar: %.0f ns na janela real, %.0f ns na de teste\n",
                    cedenciaReal * 1e9, cedenciaTeste * 1e9);
    if (linhaInicio > 0)
        std::printf("Estado com um código por linha (%d linhas): %.2f us por linha no início, %.2f us no fim\n",
                    LinhasEstado, linhaInicio * 1e6, linhaFim * 1e6);
    if (relatorioBase > 0)
        std::printf("Relatório pela janela real: %d linhas em %.1f ms, %d linhas em %.1f ms\n", LinhasRelatorio,
                    relatorioBase * 1e3, 2 * LinhasRelatorio, relatorioDobro * 1e3);
    if (pior > 0)
        std::printf("window overhead: %.2f\n", pior);
    if (relatorioBase > 0)
        std::printf("report scaling: %.2f\n", relatorioDobro / relatorioBase);
    return 0;
}
