// One key of many lines in the sample company: one client invoice, one
// supplier invoice, one delivery note and one direct movement of N lines, one
// direct number reused in each of four years, and documents of one client
// with a blank number (2,000 at N lines), each at N and 4N lines. Each shape is
// added to the dBase files of a copy of the sample company (everything else
// unchanged), copied into staging and taken through rows 1 to 14 beforehand;
// then the shape's row alone is timed, headless behind the test window and
// through the real window, each run a process of its own (this program started
// again with --corrida), so that its peak memory is that run's alone. The
// sample company without a shape is run too, and its time taken from the
// shape's. The real window needs a display: scripts/bench runs this under Xvfb.

#include "CorridaEmpresa.h"
#include "GeradorExemplo.h"

#include <QApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>
#include <stdexcept>
#include <string>
#include <vector>

using namespace corrida;

namespace {

// N, at least 5,000 (CONVERSOR_BENCH_LINHAS may raise it); the shapes run at N and 4N.
int LinhasBase()
{
    return std::max(5000, qEnvironmentVariableIntValue("CONVERSOR_BENCH_LINHAS"));
}

// A run that takes longer is stopped and counted at this time: the figures
// are then at least what they say.
int LimiteSegundos()
{
    const int s = qEnvironmentVariableIntValue("CONVERSOR_BENCH_LIMITE");
    return s > 0 ? s : 180;
}

// Each run three times, the best kept: a small shape's own cost at N is a
// few hundredths of a second, which a loaded machine's noise would decide.
constexpr int Tentativas = 3;

struct Forma {
    const char *nome;
    const char *destino; // the key of the table-list row that converts it
};
const Forma Formas[] = {
    {"factura de cliente", "MovCliente"},
    {"factura de fornecedor", "MovFornece"},
    {"guia de remessa", "MovProduto_Guias"},
    {"movimento directo", "MovProduto"},
    {"numero directo em quatro anos", "MovProduto"},
    {"documentos sem numero de um cliente", "MovCliente"},
};
constexpr int NumeroFormas = static_cast<int>(std::size(Formas));

// --- The shapes, added to the sample company's dBase files ------------------

// The header amounts of a document of that many lines.
std::vector<std::pair<const char *, QString>> Totais(int linhas)
{
    const double base = 2.0 * linhas, iva = base * 0.23;
    return {{"MER1", Numero(base)}, {"IVA1", Numero(iva)}, {"VALO", Numero(base + iva)}, {"PAGO", QStringLiteral("0")}};
}

template <typename T> void Junta(T &a, const T &b)
{
    a.insert(a.end(), b.begin(), b.end());
}

// The shape at that many lines, into the dBase files of the folder.
void AcrescentaForma(const QString &pasta, int forma, int linhas)
{
    const QDate data(2014, 12, 15);
    AcrescentaDbf zdPr03(Dbf(pasta, "ZdPr03.dbf"));
    auto linhasDoDocumento = [&](const std::vector<std::pair<const char *, QString>> &chave, int n, const QDate &dia, int desde) {
        for (int k = 0; k < n; ++k) {
            auto l = LinhaProduto(Produto(desde + k), desde + k, dia);
            Junta(l, chave);
            zdPr03.Linha(l);
        }
    };
    const QString numero = QStringLiteral("900001");
    switch (forma) {
    case 0: { // a client invoice
        AcrescentaDbf zdCl03(Dbf(pasta, "ZdCl03.dbf"));
        std::vector<std::pair<const char *, QString>> c{
            {"CODI", QStringLiteral("10")}, {"NUM1", numero}, {"NUM2", QStringLiteral("FT")}, {"NUM3", QStringLiteral("1")},
            {"TIPO", QStringLiteral("D")}, {"DOCP", QStringLiteral("SIM")}, {"DESC", QStringLiteral("Factura")},
            {"DATA", exemplo::DataDbf(data)}, {"VENC", exemplo::DataDbf(data.addDays(30))}};
        Junta(c, Totais(linhas));
        zdCl03.Linha(c);
        linhasDoDocumento({{"CLIE", QStringLiteral("10")}, {"NUM1", numero}, {"NUM2", QStringLiteral("FT")},
                           {"NUM3", QStringLiteral("1")}, {"TIPO", QStringLiteral("D")}},
                          linhas, data, 0);
        break;
    }
    case 1: { // a supplier invoice: its lines carry the header's Num2 in Num3
        AcrescentaDbf zdFr03(Dbf(pasta, "ZdFr03.dbf"));
        std::vector<std::pair<const char *, QString>> c{
            {"CODI", QStringLiteral("10")}, {"NUM1", numero}, {"NUM2", QStringLiteral("FT")}, {"TIPO", QStringLiteral("C")},
            {"DESC", QStringLiteral("Factura de Fornecedor")}, {"DATA", exemplo::DataDbf(data)},
            {"VENC", exemplo::DataDbf(data.addDays(60))}};
        Junta(c, Totais(linhas));
        zdFr03.Linha(c);
        linhasDoDocumento({{"FORN", QStringLiteral("10")}, {"NUM1", numero}, {"NUM3", QStringLiteral("FT")},
                           {"TIPO", QStringLiteral("C")}},
                          linhas, data, 0);
        break;
    }
    case 2: { // a delivery note
        AcrescentaDbf zdPr10(Dbf(pasta, "ZdPr10.dbf"));
        zdPr10.Linha({{"CODI", QStringLiteral("10")}, {"NUM1", numero}, {"NUM2", QStringLiteral("GR")},
                      {"NUM3", QStringLiteral("9005")}, {"DATA", exemplo::DataDbf(data)},
                      {"DESC", QStringLiteral("Guia de Remessa nº ") + numero}, {"VALO", Numero(2.46 * linhas)}});
        linhasDoDocumento({{"CLIE", QStringLiteral("10")}, {"NUM1", numero}, {"NUM2", QStringLiteral("GR")},
                           {"NUM3", QStringLiteral("9005")}, {"TIPO", QStringLiteral("D")}},
                          linhas, data, 0);
        break;
    }
    case 3: // a direct movement: a transfer in
        linhasDoDocumento({{"NUM1", numero}, {"NUM2", QStringLiteral("TF")}, {"NUM3", QStringLiteral("1")},
                           {"TIPO", QStringLiteral("D")}},
                          linhas, data, 0);
        break;
    case 4: // a year-end stock count numbered 1 in each of four years
        for (int ano = 0; ano < 4; ++ano)
            linhasDoDocumento({{"NUM1", QStringLiteral("1")}, {"NUM2", QStringLiteral("RT")}, {"NUM3", QStringLiteral("1")},
                               {"TIPO", QStringLiteral("D")}},
                              linhas / 4 + (ano < linhas % 4 ? 1 : 0), QDate(2011 + ano, 12, 31), ano * (linhas / 4));
        break;
    case 5: { // invoices of one client with a blank number: 2,000 at N lines, the lines dealt out among them
        AcrescentaDbf zdCl03(Dbf(pasta, "ZdCl03.dbf"));
        const int documentos = static_cast<int>(2000LL * linhas / LinhasBase());
        for (int d = 0; d < documentos; ++d) {
            const int n = linhas / documentos + (d < linhas % documentos ? 1 : 0);
            const QDate dia = QDate(2014, 1, 2).addDays(d % 360);
            std::vector<std::pair<const char *, QString>> c{
                {"CODI", QStringLiteral("11")}, {"NUM1", QString()}, {"NUM2", QStringLiteral("FT")},
                {"NUM3", QStringLiteral("1")}, {"TIPO", QStringLiteral("D")}, {"DOCP", QStringLiteral("SIM")},
                {"DESC", QStringLiteral("Factura")}, {"DATA", exemplo::DataDbf(dia)},
                {"VENC", exemplo::DataDbf(dia.addDays(30))}};
            Junta(c, Totais(n));
            zdCl03.Linha(c);
            linhasDoDocumento({{"CLIE", QStringLiteral("11")}, {"NUM1", QString()}, {"NUM2", QStringLiteral("FT")},
                               {"NUM3", QStringLiteral("1")}, {"TIPO", QStringLiteral("D")}},
                              n, dia, d);
        }
        break;
    }
    default:
        throw std::logic_error("no such shape");
    }
}

// --- The runs -------------------------------------------------------------------

// The model of the shape at that many lines (forma -1: the sample as it is), made once.
QString Modelo(int forma, int linhas)
{
    if (forma < 0)
        return corrida::Modelo(QStringLiteral("exemplo-sem-forma"), {});
    return corrida::Modelo(QStringLiteral("forma%1-%2").arg(forma + 1).arg(linhas),
                           [&](const QString &dbf) { AcrescentaForma(dbf, forma, linhas); });
}

// By (shape, lines, real window); shape -1 is the sample as it is, by its row's key.
std::map<std::tuple<int, int, bool>, Medida> medidas;
std::map<std::pair<QString, bool>, Medida> bases;

void MedeForma(benchmark::State &estado, int forma, int linhas, bool real)
{
    Mede(estado, Modelo(forma, linhas), QString::fromLatin1(Formas[forma].destino), real, LimiteSegundos(),
         medidas[{forma, linhas, real}]);
}

void MedeExemplo(benchmark::State &estado, const QString &destino, bool real)
{
    Mede(estado, Modelo(-1, 0), destino, real, LimiteSegundos(), bases[{destino, real}]);
}

} // namespace

int main(int argc, char **argv)
{
    if (const int codigo = CorridaPedida(argc, argv); codigo >= 0)
        return codigo;

    // Without a display the real window runs offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!PreparaEmpresa(ProdutosExemplo))
        return 1;

    const int n = LinhasBase();
    QStringList destinos;
    for (const Forma &f : Formas)
        if (!destinos.contains(QString::fromLatin1(f.destino)))
            destinos << QString::fromLatin1(f.destino);
    for (bool real : {false, true}) {
        const char *janela = real ? "real" : "teste";
        for (const QString &d : std::as_const(destinos))
            benchmark::RegisterBenchmark(("Exemplo/" + d.toStdString() + "/" + janela).c_str(), MedeExemplo, d, real)
                ->Unit(benchmark::kMillisecond)->Iterations(Tentativas)->UseManualTime();
        for (int forma = 0; forma < NumeroFormas; ++forma)
            for (int linhas : {n, 4 * n})
                benchmark::RegisterBenchmark((std::string(Formas[forma].nome) + "/" + std::to_string(linhas) + "/" + janela).c_str(),
                                             MedeForma, forma, linhas, real)
                    ->Unit(benchmark::kMillisecond)->Iterations(Tentativas)->UseManualTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The best of the runs: what a shape costs when the rest of the machine
    // takes least from it, in processor time (the embedded engine works in
    // the run's process), less the same row's time on the sample as it is.
    double piorEscala = 0, piorPico = 0;
    bool cortada = false;
    std::printf("\nUma chave de muitas linhas na empresa de exemplo (%d e %d linhas), melhor tempo de processador:\n", n, 4 * n);
    for (bool real : {false, true}) {
        for (int forma = 0; forma < NumeroFormas; ++forma) {
            const auto a = medidas.find({forma, n, real}), b = medidas.find({forma, 4 * n, real});
            const auto base = bases.find({QString::fromLatin1(Formas[forma].destino), real});
            if (a == medidas.end() || b == medidas.end() || a->second.cpu.empty() || b->second.cpu.empty())
                continue;
            const double t0 = base == bases.end() ? 0.0 : Melhor(base->second.cpu);
            const double t1 = Melhor(a->second.cpu), t4 = Melhor(b->second.cpu);
            const double escala = (t4 - t0) / std::max(1e-3, t1 - t0);
            const double pico = Maior(b->second.pico);
            const bool corte = a->second.cortada || b->second.cortada;
            // What the row converted of the shape's lines: a shape that converts nothing would measure nothing.
            const auto daForma = [&](const Medida &m) {
                return m.convertidas < 0 || base == bases.end() || base->second.convertidas < 0
                           ? QStringLiteral("?")
                           : QString::number(m.convertidas - base->second.convertidas);
            };
            std::printf("  %-36s %s: %d linhas %.2f s, %d linhas %.2f s%s (sem a forma %.2f s), razão %.2f; pico a %d linhas"
                        " %.1f MB; linhas da forma convertidas %s e %s\n",
                        Formas[forma].nome, real ? "janela real " : "janela teste", n, t1, 4 * n, t4,
                        corte ? " (parada no limite)" : "", t0, escala, 4 * n, pico, qPrintable(daForma(a->second)),
                        qPrintable(daForma(b->second)));
            piorEscala = std::max(piorEscala, escala);
            piorPico = std::max(piorPico, pico);
            cortada |= corte;
        }
    }
    if (piorEscala <= 0)
        return 0;
    if (cortada)
        std::printf("  Corridas paradas aos %d s: a razão é pelo menos a indicada e o pico é o das corridas que acabaram.\n",
                    LimiteSegundos());
    std::printf("big document scaling: %.2f\n", piorEscala);
    std::printf("big document peak MB: %.1f\n", piorPico);
    return 0;
}
