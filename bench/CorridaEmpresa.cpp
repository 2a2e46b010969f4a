/*
 * Benchmarks one row of the converter's table list on a sample company, with each timed run in a
 * child process. PreparaEmpresa fills the process-wide Estado behind E() with the temporary root,
 * a table-list file written from a real window, and the generated sample. Modelo copies the
 * sample's dBase files, lets the caller add a shape, and runs the staging copy and the master rows
 * to leave a model folder. Mede starts this executable again with --corrida for each iteration. In
 * the child, CorridaPedida runs the one row on a fresh copy of the model and prints one line,
 * which Corre parses. PreparaEmpresa must run first, since Modelo and Corre read what it stores in
 * E().
 */
#include "CorridaEmpresa.h"

#include "EmpresaExemplo.h"
#include "GeradorExemplo.h"
#include "MedidaProcesso.h"
#include "app/Comandos.h"
#include "app/janela/FrmConversor.h"
#include "common/Janela.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/JanelaFalsa.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace corrida {

namespace {

const QString NomeBase = QStringLiteral("Orvan01");
const QString FimCopia = QStringLiteral("Fim de Conversão de DBF para SQL");
const QString FimPasso3 = QStringLiteral("Fim da Conversão das Tabelas Seleccionadas.");
constexpr int LinhasMestres = 14; // rows 1 to 14 of the table list: the master tables and the types

// The test window as the tests use it, keeping no copy of each status text
// (as the real window keeps none); every question answered Yes, and a VAT
// rate the target lacks given as 23, as a consultant would.
class JanelaCorrida : public JanelaFalsa {
public:
    JanelaCorrida() { guardaEstados = false; }

protected:
    QString MostraPedeTexto(const QString &pergunta, const QString &titulo, const QString &) override
    {
        // The question joins the recorded messages together with the number of writes open at that
        // moment, and every rate asked for is answered with the text 23.
        mensagens.push_back({pergunta, Icone::Nenhum, titulo, true, Ligacao::ContaEscritasAbertas()});
        return QStringLiteral("23");
    }
};

// The real window, its message boxes recorded and its questions answered Yes.
class JanelaMedida : public FrmConversor {
public:
    QStringList mensagens;

protected:
    // Messages and questions are appended in order, so Corrida takes the last entry as the text
    // the run ended with.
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

// texto is what the list row shows; destino is the key Corrida looks a row up by.
struct LinhaTabelas {
    QString texto, destino;
};

// The rows of the table list, one a line: text, a tab, key.
std::vector<LinhaTabelas> LeLinhasTabelas(const QString &ficheiro)
{
    QFile f(ficheiro);
    Confirma(f.open(QIODevice::ReadOnly), "cannot read the table list");
    std::vector<LinhaTabelas> r;
    // Each line splits at its first tab, so "A\tB\tC" gives texto "A" and destino "B\tC";
    // SkipEmptyParts drops the empty piece after the final newline.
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
    // A result with no row counts as zero lines converted.
    return r.Fim() ? 0 : r.Valor(0).toLongLong();
}

// Carriage returns are normalised first, then blank lines are skipped: "a\r\nb\r\n\r\n" becomes
// "a\nb\n\n", which counts 2.
long LinhasDoRelatorio(QString relatorio)
{
    relatorio.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return relatorio.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
}

// One run, in this process: the databases as the preparation left them, the
// one row of the key ticked, through the test window or the real one. Prints
// "corrida <seconds> <processor seconds> <the run's peak MB> <product lines
// converted, in all> <report lines>".
int Corrida(const QString &modelo, const QString &trabalho, const QString &ficheiroLinhas, const QString &destino, bool real)
{
    // The work folder is rebuilt from the model each time, so every run starts from the same
    // databases.
    CopiaFicheiros(modelo, trabalho);
    const std::vector<LinhaTabelas> tabelas = LeLinhasTabelas(ficheiroLinhas);
    const auto linha = std::find_if(tabelas.begin(), tabelas.end(), [&](const LinhaTabelas &l) { return l.destino == destino; });
    Confirma(linha != tabelas.end(), "no row of the table list has that key");
    // This index addresses both the real window's tree and the test window's rows; it holds
    // because PreparaEmpresa wrote the list file from a real window in its own row order.
    const int indice = static_cast<int>(linha - tabelas.begin());
    QElapsedTimer relogio;
    double cpu = 0, segundos = 0;
    QString fim;
    long relatorio = 0;
    if (real) {
        JanelaMedida j;
        j.txtDestinoServidor->setText(QStringLiteral("sqlite:") + trabalho);
        j.txtDestinoBD->setText(NomeBase);
        j.lvwTabelas->topLevelItem(indice)->setCheckState(0, Qt::Checked);
        j.tabPagina->setCurrentIndex(2);
        j.show();
        // The clock starts only after the window is exposed, so showing it is not part of the
        // measured time.
        Confirma(QTest::qWaitForWindowExposed(&j), "the window never showed");
        DefineJanela(&j);
        // The peak is reset after the copy and the window setup, so VmHWM read later reflects the
        // run alone.
        RecomecaPico();
        relogio.start();
        cpu = SegundosCpu();
        // Elapsed and processor time are read as soon as click returns, so only work done inside
        // the click is counted.
        j.cmdConverteTabela->click();
        segundos = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
        cpu = SegundosCpu() - cpu;
        DefineJanela(nullptr);
        // With no messages, value(-1) gives an empty string, which then fails the FimPasso3 check.
        fim = j.mensagens.value(j.mensagens.size() - 1);
        relatorio = LinhasDoRelatorio(j.Relatorio());
    } else {
        JanelaCorrida j;
        j.servidor = QStringLiteral("sqlite:") + trabalho;
        j.baseDados = NomeBase;
        // Every row is listed, but only the row at indice is ticked.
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
        relatorio = LinhasDoRelatorio(j.relatorio);
    }
    // A run counts only when its last message is the end of the conversion; exit code 1 makes
    // Corre in the parent throw.
    if (fim != FimPasso3) {
        std::fprintf(stderr, "the run did not end well: %s\n", qPrintable(fim));
        return 1;
    }
    const double pico = MemoriaMB("VmHWM");
    // Six space-separated fields; Corre reads fields 2 to 5 and ignores the wall-clock seconds.
    std::printf("corrida %.4f %.4f %.2f %ld %ld\n", segundos, cpu, pico, LinhasConvertidas(trabalho), relatorio);
    return 0;
}

// One per process; raiz is a temporary folder that goes away when the static is destroyed at exit.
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
    // Only .dbf files, by name and ignoring case.
    j.ficheiros = QDir(dbf).entryList({QStringLiteral("*.dbf")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (int l = 0; l < static_cast<int>(E().tabelas.size()); ++l)
        j.tabelas.push_back({E().tabelas[static_cast<std::size_t>(l)].texto, E().tabelas[static_cast<std::size_t>(l)].destino,
                             l < LinhasMestres});
    DefineJanela(&j);
    ConverteDbfParaSql();
    // The staging copy must end well before the table rows are run, since they read from it.
    Confirma(!j.mensagens.empty() && j.mensagens.back().texto == FimCopia, "the staging copy did not end well");
    ExecutaConversao();
    Confirma(j.mensagens.back().texto == FimPasso3, "rows 1 to 14 did not end well");
    DefineJanela(nullptr);
}

// One run in a process of its own; false when it passed the limit and was stopped.
bool Corre(const QString &modelo, const QString &destino, bool real, int limiteSegundos, double &cpu, double &pico,
           Medida &m)
{
    QProcess p;
    // The child's stderr passes straight through; only its stdout is captured for the result line.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--corrida"), modelo, E().raiz.filePath(QStringLiteral("trabalho")), E().ficheiroLinhas,
             destino, real ? QStringLiteral("real") : QStringLiteral("teste")});
    // On timeout the child is killed and reaped, and the limit stands in as that iteration's
    // processor time with no peak.
    if (!p.waitForFinished(limiteSegundos * 1000)) {
        p.kill();
        p.waitForFinished(-1);
        cpu = limiteSegundos;
        pico = 0;
        return false;
    }
    // A failing child makes the parent throw, which ends the benchmark.
    Confirma(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, "a run failed");
    const QStringList r = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    Confirma(r.size() == 6 && r[0] == QLatin1String("corrida"), "a run said nothing");
    // Fields 2 and 3 are processor seconds and peak MB; the counts overwrite whatever an earlier
    // iteration left in m.
    cpu = r[2].toDouble();
    pico = r[3].toDouble();
    m.convertidas = r[4].toLong();
    m.linhasRelatorio = r[5].toLong();
    return true;
}

} // namespace

void Confirma(bool certo, const char *oQue)
{
    if (!certo)
        throw std::runtime_error(oQue);
}

AcrescentaDbf::AcrescentaDbf(const QString &caminho)
{
    // Opened for reading and writing so that rows can be appended and fields widened.
    h_ = DBFOpen(QFile::encodeName(caminho).constData(), "rb+");
    Confirma(h_ != nullptr, "cannot open a dBase file of the sample");
}

AcrescentaDbf::~AcrescentaDbf()
{
    DBFClose(h_);
}

void AcrescentaDbf::Linha(const std::vector<std::pair<const char *, QString>> &valores)
{
    // The next row goes at index n, the current count, so each call to Linha adds one record.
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
            // Dates go in as raw text, yyyymmdd, without conversion.
            QByteArray data = valor.toLatin1();
            escrito = DBFWriteAttributeDirectly(h_, n, i, data.data());
        } else {
            // Any other field type takes the text re-encoded to CP850.
            escrito = DBFWriteStringAttribute(h_, n, i, exemplo::EmCp850(valor).c_str());
        }
        Confirma(escrito, "a value the sample's field cannot hold");
    }
}

void AcrescentaDbf::Alarga(const char *campo, int largura)
{
    const int i = DBFGetFieldIndex(h_, campo);
    Confirma(i >= 0, "a field the sample's file lacks");
    char titulo[64];
    int actual = 0, decimais = 0;
    Confirma(DBFGetFieldInfo(h_, i, titulo, &actual, &decimais) == FTString, "not a character field");
    // A request narrower than the field leaves it unchanged.
    if (actual < largura)
        Confirma(DBFAlterFieldDefn(h_, i, campo, 'C', largura, 0), "cannot widen the field");
}

QString Dbf(const QString &pasta, const char *ficheiro)
{
    return QDir(pasta).filePath(QString::fromLatin1(ficheiro));
}

QString Numero(double v)
{
    // Two decimals: 3.14159 gives "3.14".
    return QString::number(v, 'f', 2);
}

QString Produto(int k)
{
    // With 300 products this cycles through indices 7 to 299: k=0 gives 7, k=293 gives 7 again.
    // Multiples of 60 step back one, so k=53 gives 60, which becomes 59.
    int i = 7 + k % (ProdutosExemplo - 7);
    if (i % 60 == 0)
        --i;
    return exemplo::CodigoProduto(i);
}

std::vector<std::pair<const char *, QString>> LinhaProduto(const QString &codigo, int k, const QDate &data)
{
    return {{"CODI", codigo},
            {"NOME", QStringLiteral("Artigo ") + codigo.left(20)},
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

bool PreparaEmpresa(int produtos)
{
    if (!E().raiz.isValid())
        return false;
    E().ficheiroLinhas = E().raiz.filePath(QStringLiteral("linhas.txt"));
    {
        // The window's own table list is written out and closed before LeLinhasTabelas reads it
        // back.
        FrmConversor janela;
        QFile f(E().ficheiroLinhas);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        for (int l = 0; l < janela.NumeroLinhasTabelas(); ++l)
            f.write((janela.TextoLinhaTabelas(l) + QLatin1Char('\t') + janela.DestinoLinhaTabelas(l) + QLatin1Char('\n')).toUtf8());
    }
    E().tabelas = LeLinhasTabelas(E().ficheiroLinhas);
    E().dbfExemplo = E().raiz.filePath(QStringLiteral("exemplo/dbf"));
    E().modeloExemplo = E().raiz.filePath(QStringLiteral("exemplo/modelo"));
    EmpresaExemplo empresa;
    empresa.produtos = produtos;
    std::printf("A gerar a empresa de exemplo em %s ...\n", qPrintable(E().raiz.path()));
    std::fflush(stdout);
    empresa.Gera(E().dbfExemplo, E().modeloExemplo, NomeBase);
    return true;
}

QString PastaTemporaria()
{
    return E().raiz.path();
}

QString Modelo(const QString &nome, const std::function<void(const QString &pastaDbf)> &acrescenta)
{
    // Cached by name for the process: a second call with the same name returns the first folder
    // and never calls acrescenta.
    static std::map<QString, QString> feitos;
    if (const auto it = feitos.find(nome); it != feitos.end())
        return it->second;
    const QString pasta = E().raiz.filePath(nome);
    const QString dbf = pasta + QStringLiteral("/dbf"), modelo = pasta + QStringLiteral("/modelo");
    CopiaFicheiros(E().dbfExemplo, dbf);
    if (acrescenta)
        acrescenta(dbf);
    PreparaModelo(dbf, modelo);
    // Only the model is kept; the shaped dBase copy is removed.
    QDir(dbf).removeRecursively();
    return feitos[nome] = modelo;
}

int CorridaPedida(int argc, char **argv)
{
    // Any other command line is not a child run, so the caller goes on as the benchmark.
    if (argc != 7 || std::string(argv[1]) != "--corrida")
        return -1;
    // The real window needs QApplication for widgets; the test window needs only QCoreApplication.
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

void Mede(benchmark::State &estado, const QString &modelo, const QString &destino, bool real, int limiteSegundos,
          Medida &m)
{
    for (auto _ : estado) {
        double cpu = 0, pico = 0;
        m.cortada |= !Corre(modelo, destino, real, limiteSegundos, cpu, pico, m);
        m.cpu.push_back(cpu);
        m.pico.push_back(pico);
        // Each iteration's time is the child's processor seconds, not the parent's wall time.
        estado.SetIterationTime(cpu);
    }
    // The reported peak is the last iteration's.
    estado.counters["pico_MB"] = m.pico.back();
    estado.counters["linhas_convertidas"] = static_cast<double>(m.convertidas);
    estado.counters["linhas_relatorio"] = static_cast<double>(m.linhasRelatorio);
}

double Melhor(const std::vector<double> &v)
{
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

double Maior(const std::vector<double> &v)
{
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

double Dispersao(const std::vector<double> &v)
{
    const double melhor = Melhor(v);
    // A spread of {2.0, 2.5} gives (2.5 - 2.0) / 2.0 = 0.25; a best of zero gives 0.
    return melhor > 0 ? (Maior(v) - melhor) / melhor : 0.0;
}

} // namespace corrida
