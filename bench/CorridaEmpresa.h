#pragma once

// What the benchmarks of a shape added to the sample company share: the
// shape is written into the dBase files of a copy of the sample company
// (everything else unchanged), copied into staging and taken through rows 1
// to 14 beforehand; then one row of the table list is timed, headless behind
// the test window or through the real window, each run a process of its own
// (the benchmark started again with --corrida), so that its peak memory is
// that run's alone.

#include <benchmark/benchmark.h>

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <utility>
#include <vector>

#include <shapefil.h>

class QDate;

namespace corrida {

// The sample company's products, the shapes' lines drawn from them.
constexpr int ProdutosExemplo = 300;

void Confirma(bool certo, const char *oQue);

// Appends rows to a dBase file as the source system writes them: each value
// given by field name (dates as yyyymmdd, numbers as text); fields not given
// stay blank.
class AcrescentaDbf {
public:
    explicit AcrescentaDbf(const QString &caminho);
    ~AcrescentaDbf();
    AcrescentaDbf(const AcrescentaDbf &) = delete;
    AcrescentaDbf &operator=(const AcrescentaDbf &) = delete;

    void Linha(const std::vector<std::pair<const char *, QString>> &valores);
    // A character field made at least that wide, the rows kept: a company's
    // files are as wide as its longest value.
    void Alarga(const char *campo, int largura);

private:
    DBFHandle h_ = nullptr;
};

QString Dbf(const QString &pasta, const char *ficheiro);
QString Numero(double v);

// A product of the sample, as its generator draws them (none it keeps apart).
QString Produto(int k);
// The k-th product line of a shape, of that product: one unit at 2.00, VAT
// 23; its document's key fields are the caller's.
std::vector<std::pair<const char *, QString>> LinhaProduto(const QString &codigo, int k, const QDate &data);

// The sample company and the table list, made once per process; false when
// no temporary folder can be made.
bool PreparaEmpresa(int produtos);
QString PastaTemporaria();

// The databases of the sample company with a shape added by `acrescenta`
// (nothing: the sample as it is), prepared once under that name.
QString Modelo(const QString &nome, const std::function<void(const QString &pastaDbf)> &acrescenta);

// In the child process: when the arguments ask for one run, does it and
// gives its exit code; otherwise -1.
int CorridaPedida(int argc, char **argv);

struct Medida {
    std::vector<double> cpu, pico;
    long convertidas = -1;  // the product lines converted when the row was done
    long linhasRelatorio = -1; // the report's lines when the row was done
    bool cortada = false;   // a run was stopped at the limit
};

// The runs of one benchmark: the row of key `destino` on the model, each run
// a process of its own stopped at limiteSegundos, into the measure.
void Mede(benchmark::State &estado, const QString &modelo, const QString &destino, bool real, int limiteSegundos,
          Medida &m);

double Melhor(const std::vector<double> &v);
double Maior(const std::vector<double> &v);
// How far the runs' processor times spread: (worst - best) / best.
double Dispersao(const std::vector<double> &v);

} // namespace corrida
