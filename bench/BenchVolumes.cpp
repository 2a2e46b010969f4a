// A real company's volumes in the direct product movements, added to the
// sample company: one direct number given again in each of four years with
// one line in fifty whose product code is longer than MovProduto's column
// (each such line tried and named once, whatever its document's size), the
// same without them, at N and 4N lines; and one-line direct documents, each
// line its own number in one year, at M and 10M lines (memory must not grow
// with them). Built and run as bench_documento_grande runs its shapes
// (CorridaEmpresa.h), headless, each run a process of its own; the sample
// company without a shape is run too, and its time taken from the shape's.

#include "CorridaEmpresa.h"
#include "GeradorExemplo.h"

#include <QApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

using namespace corrida;

namespace {

const QString Destino = QStringLiteral("MovProduto");

// N for the four-year number (CONVERSOR_BENCH_LINHAS_RECUSADAS), M for the
// one-line documents (CONVERSOR_BENCH_DOCUMENTOS).
int LinhasNumero()
{
    const int n = qEnvironmentVariableIntValue("CONVERSOR_BENCH_LINHAS_RECUSADAS");
    return n > 0 ? n : 8000;
}

int LinhasDocumentos()
{
    const int n = qEnvironmentVariableIntValue("CONVERSOR_BENCH_DOCUMENTOS");
    return n > 0 ? n : 100000;
}

// A run that takes longer is stopped and counted at this time.
int LimiteSegundos()
{
    const int s = qEnvironmentVariableIntValue("CONVERSOR_BENCH_LIMITE");
    return s > 0 ? s : 1800;
}

// Each run three times, the best kept; the spread is said.
constexpr int Tentativas = 3;

// One line in fifty carries it: longer than MovProduto.Codigo, it cannot be posted.
const QString CodigoLongo = QStringLiteral("CODIGO-MAIOR-QUE-A-COLUNA-01");

enum class Forma { NumeroComRecusadas, NumeroSemRecusadas, DocumentosDeUmaLinha };

struct DadosForma {
    const char *nome;
    Forma forma;
};
const DadosForma Formas[] = {
    {"numero directo em quatro anos, 2% recusadas", Forma::NumeroComRecusadas},
    {"numero directo em quatro anos, sem recusadas", Forma::NumeroSemRecusadas},
    {"documentos directos de uma linha", Forma::DocumentosDeUmaLinha},
};

void AcrescentaForma(const QString &pasta, Forma forma, int linhas)
{
    AcrescentaDbf zdPr03(Dbf(pasta, "ZdPr03.dbf"));
    if (forma == Forma::NumeroComRecusadas)
        zdPr03.Alarga("CODI", static_cast<int>(CodigoLongo.size()));
    for (int k = 0; k < linhas; ++k) {
        const bool umaLinha = forma == Forma::DocumentosDeUmaLinha;
        // A stock count of number 1 through each of four years; or each line a
        // transfer of its own number through one year.
        const QDate data = umaLinha ? QDate(2014, 1, 2).addDays(k % 360)
                                    : QDate(2011 + k % 4, 1, 2).addDays((k / 4) % 360);
        const QString codigo = forma == Forma::NumeroComRecusadas && k % 50 == 49 ? CodigoLongo : Produto(k);
        auto l = LinhaProduto(codigo, k, data);
        l.insert(l.begin(), {{"NUM1", umaLinha ? QString::number(100000 + k) : QStringLiteral("1")},
                             {"NUM2", umaLinha ? QStringLiteral("TF") : QStringLiteral("RT")},
                             {"NUM3", QStringLiteral("1")},
                             {"TIPO", QStringLiteral("D")}});
        zdPr03.Linha(l);
    }
}

QString Modelo(int forma, int linhas)
{
    if (forma < 0)
        return corrida::Modelo(QStringLiteral("exemplo-sem-forma"), {});
    return corrida::Modelo(QStringLiteral("volume%1-%2").arg(forma + 1).arg(linhas), [&](const QString &dbf) {
        AcrescentaForma(dbf, Formas[forma].forma, linhas);
    });
}

// By (shape, lines); the sample as it is apart.
std::map<std::pair<int, int>, Medida> medidas;
Medida base;

void MedeForma(benchmark::State &estado, int forma, int linhas)
{
    Mede(estado, Modelo(forma, linhas), Destino, false, LimiteSegundos(), medidas[{forma, linhas}]);
}

void MedeExemplo(benchmark::State &estado)
{
    Mede(estado, Modelo(-1, 0), Destino, false, LimiteSegundos(), base);
}

int Tamanho(int forma, bool maior)
{
    if (Formas[forma].forma == Forma::DocumentosDeUmaLinha)
        return LinhasDocumentos() * (maior ? 10 : 1);
    return LinhasNumero() * (maior ? 4 : 1);
}

} // namespace

int main(int argc, char **argv)
{
    if (const int codigo = CorridaPedida(argc, argv); codigo >= 0)
        return codigo;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!PreparaEmpresa(ProdutosExemplo))
        return 1;

    benchmark::RegisterBenchmark("Exemplo/MovProduto/teste", MedeExemplo)
        ->Unit(benchmark::kMillisecond)->Iterations(Tentativas)->UseManualTime();
    for (int forma = 0; forma < static_cast<int>(std::size(Formas)); ++forma)
        for (bool maior : {false, true}) {
            const int linhas = Tamanho(forma, maior);
            benchmark::RegisterBenchmark((std::string(Formas[forma].nome) + "/" + std::to_string(linhas) + "/teste").c_str(),
                                         MedeForma, forma, linhas)
                ->Unit(benchmark::kMillisecond)->Iterations(Tentativas)->UseManualTime();
        }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The best of the runs, in processor time, less the row's time on the
    // sample as it is; each with how far its runs spread and what the row left
    // (the product lines it converted and the report's lines, the sample's own
    // taken out).
    const double t0 = Melhor(base.cpu);
    std::printf("\nMovimentos directos de volume real na empresa de exemplo, melhor tempo de processador"
                " (sem a forma %.2f s, dispersão %.0f%%):\n",
                t0, 100 * Dispersao(base.cpu));
    std::map<Forma, std::pair<double, double>> figuras; // scaling, peak at the larger size
    bool cortada = false;
    for (int forma = 0; forma < static_cast<int>(std::size(Formas)); ++forma) {
        const auto a = medidas.find({forma, Tamanho(forma, false)}), b = medidas.find({forma, Tamanho(forma, true)});
        if (a == medidas.end() || b == medidas.end() || a->second.cpu.empty() || b->second.cpu.empty())
            continue;
        const double t1 = Melhor(a->second.cpu), t2 = Melhor(b->second.cpu);
        const double escala = (t2 - t0) / std::max(1e-3, t1 - t0);
        const bool corte = a->second.cortada || b->second.cortada;
        auto daForma = [](long valor, long doExemplo) {
            return valor < 0 || doExemplo < 0 ? QStringLiteral("?") : QString::number(valor - doExemplo);
        };
        for (const auto *m : {&a->second, &b->second})
            std::printf("  %-46s %8d linhas: %.2f s (dispersão %.0f%%), pico %.1f MB, linhas convertidas %s,"
                        " linhas do relatório %s\n",
                        Formas[forma].nome, m == &a->second ? Tamanho(forma, false) : Tamanho(forma, true), Melhor(m->cpu),
                        100 * Dispersao(m->cpu), Maior(m->pico), qPrintable(daForma(m->convertidas, base.convertidas)),
                        qPrintable(daForma(m->linhasRelatorio, base.linhasRelatorio)));
        std::printf("  %-46s razão %.2f%s\n", Formas[forma].nome, escala, corte ? " (parada no limite)" : "");
        figuras[Formas[forma].forma] = {escala, Maior(b->second.pico)};
        cortada |= corte;
    }
    if (cortada)
        std::printf("  Corridas paradas aos %d s: a razão é pelo menos a indicada e o pico é o das corridas que acabaram.\n",
                    LimiteSegundos());
    if (const auto f = figuras.find(Forma::NumeroComRecusadas); f != figuras.end())
        std::printf("failing lines scaling: %.2f\n", f->second.first);
    if (const auto f = figuras.find(Forma::DocumentosDeUmaLinha); f != figuras.end()) {
        std::printf("many documents scaling: %.2f\n", f->second.first);
        std::printf("many documents peak MB: %.1f\n", f->second.second);
    }
    return 0;
}
