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

#include "EmpresaExemplo.h"
#include "MedidaProcesso.h"
#include "GeradorExemplo.h"
#include "app/Comandos.h"
#include "app/janela/FrmConversor.h"
#include "common/Janela.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/JanelaFalsa.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <shapefil.h>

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
constexpr int LinhasMestres = 14; // rows 1 to 14 of the table list: the master tables and the types
constexpr int ProdutosExemplo = 300;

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

void Confirma(bool certo, const char *oQue)
{
    if (!certo)
        throw std::runtime_error(oQue);
}

// --- The shapes, added to the sample company's dBase files ------------------

// Appends rows to a dBase file as the source system writes them: each value
// given by field name (dates as yyyymmdd, numbers as text); fields not given
// stay blank.
class AcrescentaDbf {
public:
    explicit AcrescentaDbf(const QString &caminho)
    {
        h_ = DBFOpen(QFile::encodeName(caminho).constData(), "rb+");
        Confirma(h_ != nullptr, "cannot open a dBase file of the sample");
    }
    ~AcrescentaDbf() { DBFClose(h_); }
    AcrescentaDbf(const AcrescentaDbf &) = delete;
    AcrescentaDbf &operator=(const AcrescentaDbf &) = delete;

    void Linha(const std::vector<std::pair<const char *, QString>> &valores)
    {
        const int n = DBFGetRecordCount(h_);
        for (const auto &[nome, valor] : valores) {
            const int i = DBFGetFieldIndex(h_, nome);
            Confirma(i >= 0, "a field the sample's file lacks");
            char titulo[64];
            int largura = 0, decimais = 0;
            const DBFFieldType tipo = DBFGetFieldInfo(h_, i, titulo, &largura, &decimais);
            bool escrito = false;
            if (tipo == FTDouble || tipo == FTInteger) {
                escrito = DBFWriteDoubleAttribute(h_, n, i, valor.toDouble());
            } else if (tipo == FTDate) {
                QByteArray data = valor.toLatin1();
                escrito = DBFWriteAttributeDirectly(h_, n, i, data.data());
            } else {
                escrito = DBFWriteStringAttribute(h_, n, i, exemplo::EmCp850(valor).c_str());
            }
            Confirma(escrito, "a value the sample's field cannot hold");
        }
    }

private:
    DBFHandle h_ = nullptr;
};

QString Dbf(const QString &pasta, const char *ficheiro)
{
    return QDir(pasta).filePath(QString::fromLatin1(ficheiro));
}

QString Numero(double v)
{
    return QString::number(v, 'f', 2);
}

// A product of the sample, as its generator draws them (none it keeps apart).
QString Produto(int k)
{
    int i = 7 + k % (ProdutosExemplo - 7);
    if (i % 60 == 0)
        --i;
    return exemplo::CodigoProduto(i);
}

// A line of a document: one unit at 2.00, VAT 23.
std::vector<std::pair<const char *, QString>> Linha(int k, const QDate &data)
{
    const QString codigo = Produto(k);
    return {{"CODI", codigo},
            {"NOME", QStringLiteral("Artigo ") + codigo},
            {"DESC", QStringLiteral("Linha %1").arg(k + 1)},
            {"DATA", exemplo::DataDbf(data)},
            {"QUAN", QStringLiteral("1")},
            {"PUNI", QStringLiteral("2")},
            {"VALO", QStringLiteral("2")},
            {"IVA", QStringLiteral("23")},
            {"UNID", QStringLiteral("un")},
            {"VEND", QStringLiteral("1")},
            {"TPRO", QStringLiteral("1")}};
}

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
            auto l = Linha(desde + k, dia);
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

// --- The windows --------------------------------------------------------------

// The test window as the tests use it; every question answered Yes, and a VAT
// rate the target lacks given as 23, as a consultant would.
class JanelaCorrida : public JanelaFalsa {
protected:
    QString MostraPedeTexto(const QString &pergunta, const QString &titulo, const QString &) override
    {
        mensagens.push_back({pergunta, Icone::Nenhum, titulo, true, Ligacao::ContaEscritasAbertas()});
        return QStringLiteral("23");
    }
};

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
        return QStringLiteral("23");
    }
};

struct LinhaTabelas {
    QString texto, destino;
};

// The rows of the table list, one a line: text, a tab, key.
std::vector<LinhaTabelas> LeLinhasTabelas(const QString &ficheiro)
{
    QFile f(ficheiro);
    Confirma(f.open(QIODevice::ReadOnly), "cannot read the table list");
    std::vector<LinhaTabelas> r;
    for (const QString &l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        r.push_back({l.section(QLatin1Char('\t'), 0, 0), l.section(QLatin1Char('\t'), 1)});
    return r;
}

// The product lines of the staging database that a run has converted.
long LinhasConvertidas(const QString &pasta)
{
    Ligacao l;
    l.Abre(QStringLiteral("sqlite:") + pasta, QStringLiteral("ZD_") + NomeBase, QStringLiteral("sa"), QString(), 30, 15);
    Registos r;
    r.Abre(l, QStringLiteral("select count(*) from ZDPR03 where Convertido='S'"));
    return r.Fim() ? 0 : r.Valor(0).toLongLong();
}

// One run, in this process: the databases as the preparation left them, the
// one row of the key ticked, through the test window or the real one. Prints
// "corrida <seconds> <processor seconds> <the run's peak MB> <product lines
// converted, in all>".
int Corrida(const QString &modelo, const QString &trabalho, const QString &ficheiroLinhas, const QString &destino, bool real)
{
    CopiaFicheiros(modelo, trabalho);
    const std::vector<LinhaTabelas> tabelas = LeLinhasTabelas(ficheiroLinhas);
    const auto linha = std::find_if(tabelas.begin(), tabelas.end(), [&](const LinhaTabelas &l) { return l.destino == destino; });
    Confirma(linha != tabelas.end(), "no row of the table list has that key");
    const int indice = static_cast<int>(linha - tabelas.begin());
    QElapsedTimer relogio;
    double cpu = 0, segundos = 0;
    QString fim;
    if (real) {
        JanelaMedida j;
        j.txtDestinoServidor->setText(QStringLiteral("sqlite:") + trabalho);
        j.txtDestinoBD->setText(NomeBase);
        j.lvwTabelas->topLevelItem(indice)->setCheckState(0, Qt::Checked);
        j.tabPagina->setCurrentIndex(2);
        j.show();
        Confirma(QTest::qWaitForWindowExposed(&j), "the window never showed");
        DefineJanela(&j);
        RecomecaPico();
        relogio.start();
        cpu = SegundosCpu();
        j.cmdConverteTabela->click();
        segundos = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
        cpu = SegundosCpu() - cpu;
        DefineJanela(nullptr);
        fim = j.mensagens.value(j.mensagens.size() - 1);
    } else {
        JanelaCorrida j;
        j.servidor = QStringLiteral("sqlite:") + trabalho;
        j.baseDados = NomeBase;
        for (int l = 0; l < static_cast<int>(tabelas.size()); ++l)
            j.tabelas.push_back({tabelas[static_cast<std::size_t>(l)].texto, tabelas[static_cast<std::size_t>(l)].destino, l == indice});
        DefineJanela(&j);
        RecomecaPico();
        relogio.start();
        cpu = SegundosCpu();
        ExecutaConversao();
        segundos = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
        cpu = SegundosCpu() - cpu;
        DefineJanela(nullptr);
        fim = j.mensagens.empty() ? QString() : j.mensagens.back().texto;
    }
    if (fim != FimPasso3) {
        std::fprintf(stderr, "the run did not end well: %s\n", qPrintable(fim));
        return 1;
    }
    const double pico = MemoriaMB("VmHWM");
    std::printf("corrida %.4f %.4f %.2f %ld\n", segundos, cpu, pico, LinhasConvertidas(trabalho));
    return 0;
}

// --- The preparation and the runs ---------------------------------------------

struct Estado {
    QTemporaryDir raiz;
    QString ficheiroLinhas, dbfExemplo, modeloExemplo;
    std::vector<LinhaTabelas> tabelas;
};

Estado &E()
{
    static Estado e;
    return e;
}

// A company's databases taken through the staging copy and rows 1 to 14,
// behind the test window, into the folder modelo.
void PreparaModelo(const QString &dbf, const QString &modelo)
{
    CopiaFicheiros(E().modeloExemplo, modelo);
    JanelaCorrida j;
    j.servidor = QStringLiteral("sqlite:") + modelo;
    j.baseDados = NomeBase;
    j.caminho = dbf;
    j.ficheiros = QDir(dbf).entryList({QStringLiteral("*.dbf")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (int l = 0; l < static_cast<int>(E().tabelas.size()); ++l)
        j.tabelas.push_back({E().tabelas[static_cast<std::size_t>(l)].texto, E().tabelas[static_cast<std::size_t>(l)].destino,
                             l < LinhasMestres});
    DefineJanela(&j);
    ConverteDbfParaSql();
    Confirma(!j.mensagens.empty() && j.mensagens.back().texto == FimCopia, "the staging copy did not end well");
    ExecutaConversao();
    Confirma(j.mensagens.back().texto == FimPasso3, "rows 1 to 14 did not end well");
    DefineJanela(nullptr);
}

// The model of the shape at that many lines (forma -1: the sample as it is), made once.
QString Modelo(int forma, int linhas)
{
    static std::map<std::pair<int, int>, QString> feitos;
    const auto chave = std::make_pair(forma, linhas);
    if (const auto it = feitos.find(chave); it != feitos.end())
        return it->second;
    const QString pasta = E().raiz.filePath(QStringLiteral("forma%1-%2").arg(forma + 1).arg(linhas));
    const QString dbf = pasta + QStringLiteral("/dbf"), modelo = pasta + QStringLiteral("/modelo");
    CopiaFicheiros(E().dbfExemplo, dbf);
    if (forma >= 0)
        AcrescentaForma(dbf, forma, linhas);
    PreparaModelo(dbf, modelo);
    QDir(dbf).removeRecursively();
    return feitos[chave] = modelo;
}

struct Medida {
    std::vector<double> cpu, pico;
    long convertidas = -1; // the product lines converted when the row was done
    bool cortada = false; // a run was stopped at the limit
};
// By (shape, lines, real window); shape -1 is the sample as it is, by its row's key.
std::map<std::tuple<int, int, bool>, Medida> medidas;
std::map<std::pair<QString, bool>, Medida> bases;

// One run in a process of its own; false when it passed the limit and was stopped.
bool Corre(const QString &modelo, const QString &destino, bool real, double &cpu, double &pico, long &convertidas)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--corrida"), modelo, E().raiz.filePath(QStringLiteral("trabalho")), E().ficheiroLinhas,
             destino, real ? QStringLiteral("real") : QStringLiteral("teste")});
    if (!p.waitForFinished(LimiteSegundos() * 1000)) {
        p.kill();
        p.waitForFinished(-1);
        cpu = LimiteSegundos();
        pico = 0;
        return false;
    }
    Confirma(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, "a run failed");
    const QStringList r = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    Confirma(r.size() == 5 && r[0] == QLatin1String("corrida"), "a run said nothing");
    cpu = r[2].toDouble();
    pico = r[3].toDouble();
    convertidas = r[4].toLong();
    return true;
}

// The runs of one benchmark, of the model given, into its measure.
void Mede(benchmark::State &estado, const QString &modelo, const QString &destino, bool real, Medida &m)
{
    for (auto _ : estado) {
        double cpu = 0, pico = 0;
        m.cortada |= !Corre(modelo, destino, real, cpu, pico, m.convertidas);
        m.cpu.push_back(cpu);
        m.pico.push_back(pico);
        estado.SetIterationTime(cpu);
    }
    estado.counters["pico_MB"] = m.pico.back();
    estado.counters["linhas_convertidas"] = static_cast<double>(m.convertidas);
}

void MedeForma(benchmark::State &estado, int forma, int linhas, bool real)
{
    Mede(estado, Modelo(forma, linhas), QString::fromLatin1(Formas[forma].destino), real, medidas[{forma, linhas, real}]);
}

void MedeExemplo(benchmark::State &estado, const QString &destino, bool real)
{
    Mede(estado, Modelo(-1, 0), destino, real, bases[{destino, real}]);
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

int main(int argc, char **argv)
{
    if (argc == 7 && std::string(argv[1]) == "--corrida") {
        const bool real = std::string(argv[6]) == "real";
        try {
            if (real) {
                QApplication app(argc, argv);
                return Corrida(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                               QString::fromLocal8Bit(argv[5]), true);
            }
            QCoreApplication app(argc, argv);
            return Corrida(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                           QString::fromLocal8Bit(argv[5]), false);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }

    // Without a display the real window runs offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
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
    E().tabelas = LeLinhasTabelas(E().ficheiroLinhas);
    E().dbfExemplo = E().raiz.filePath(QStringLiteral("exemplo/dbf"));
    E().modeloExemplo = E().raiz.filePath(QStringLiteral("exemplo/modelo"));
    EmpresaExemplo empresa;
    empresa.produtos = ProdutosExemplo;
    std::printf("A gerar a empresa de exemplo em %s ...\n", qPrintable(E().raiz.path()));
    std::fflush(stdout);
    empresa.Gera(E().dbfExemplo, E().modeloExemplo, NomeBase);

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
