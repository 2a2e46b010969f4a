#include "AplicacaoTeste.h"

#include "common/Janela.h"
#include "common/Relatorio.h"
#include "common/TextoEstado.h"
#include "support/JanelaFalsa.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTabWidget>
#include <QProgressBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

class Progresso : public ::testing::Test {
protected:
    void SetUp() override
    {
        janela = AbreJanela();
        ASSERT_TRUE(janela);
    }
    JanelaAberta<JanelaTeste> janela;
};

QString Linhas(int n)
{
    QString r = QStringLiteral("\r\nMOVPRODUTO -> FT 1");
    for (int i = 0; i < n; ++i)
        r += QStringLiteral("\r\nP%1").arg(i, 5, 10, QLatin1Char('0'));
    return r;
}

QImage Imagem(QWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The label as it would look with the whole caption laid out.
QImage ComTextoInteiro(const QLabel &rotulo, const QString &texto)
{
    QLabel inteiro;
    inteiro.setFont(rotulo.font());
    inteiro.setPalette(rotulo.palette());
    inteiro.setAutoFillBackground(rotulo.autoFillBackground());
    inteiro.setFrameShape(rotulo.frameShape());
    inteiro.setAlignment(rotulo.alignment());
    inteiro.setWordWrap(rotulo.wordWrap());
    inteiro.setTextFormat(Qt::PlainText);
    inteiro.setFixedSize(rotulo.size());
    inteiro.setText(texto);
    return Imagem(inteiro);
}

struct CasoEstado {
    const char *nome;
    QString texto;
};

// Whatever the caption holds, the window keeps it whole, and the label lays
// out only its start: as much as the box shows.
TEST_F(Progresso, EstadoLongoMostraOInicio)
{
    JanelaTeste &j = *janela;
    j.tabPagina->setCurrentIndex(2);
    QCoreApplication::processEvents();
    const CasoEstado casos[] = {
        {"many lines", Linhas(50000)},
        {"one long line", QString(300000, QLatin1Char('x'))},
        {"long text of words", QString(3000, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("Conceição "))},
        {"bare carriage returns", QStringLiteral("A\rB\rC")},
        {"short", QStringLiteral("\r\nCLIENTES -> 001")},
    };
    for (const CasoEstado &c : casos) {
        j.DefineEstado(c.texto);
        EXPECT_EQ(j.Estado(), c.texto) << c.nome;
        QString ecra = c.texto;
        ecra.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QString mostrado = j.lblStatus->text();
        EXPECT_TRUE(ecra.startsWith(mostrado)) << c.nome;
        EXPECT_LE(mostrado.count(QLatin1Char('\n')), 20) << c.nome;
        EXPECT_LE(mostrado.size(), 20000) << c.nome;
        EXPECT_EQ(Imagem(*j.lblStatus), ComTextoInteiro(*j.lblStatus, ecra)) << c.nome;
    }
    EXPECT_EQ(j.lblStatus->text(), QStringLiteral("\nCLIENTES -> 001"));
}

// The caption with the last codes the product-line posting added to it, as
// both windows keep it: the text set and, below it, at most the last few.
QString Ultimos(int linhas)
{
    QString r = QStringLiteral("\r\nMOVPRODUTO -> FT 1");
    for (int i = qMax(0, linhas - TextoEstado::Acrescentos); i < linhas; ++i)
        r += QStringLiteral("\r\nP%1").arg(i, 7, 10, QLatin1Char('0'));
    return r;
}

// The product-line posting adds a code per line to the caption while it
// yields: the window keeps only the last few, the label shows them moving with
// the loop's passes, and the test window keeps the same caption.
TEST_F(Progresso, EstadoGuardaOsUltimosCodigosDuranteUmComando)
{
    JanelaTeste &j = *janela;
    j.tabPagina->setCurrentIndex(2);
    QCoreApplication::processEvents();
    JanelaFalsa falsa;
    QStringList mostrados; // the label at the loop's passes, while it shows the command's caption
    QTimer amostra;
    amostra.setInterval(0);
    QObject::connect(&amostra, &QTimer::timeout, [&] {
        const QString t = j.lblStatus->text();
        if (t.startsWith(QStringLiteral("\nMOVPRODUTO -> FT 1\n")) && (mostrados.isEmpty() || mostrados.last() != t))
            mostrados << t;
    });
    int linhas = 0;
    EXPECT_TRUE(j.ExecutaComandoJanela([&] {
        amostra.start();
        MostraEstado(QStringLiteral("MOVPRODUTO -> FT 1"));
        falsa.DefineEstado(j.Estado());
        // Lines until the label has shown the caption at four passes.
        for (; mostrados.size() < 4 && linhas < 50000000; ++linhas) {
            const QString codigo = QStringLiteral("\r\nP%1").arg(linhas, 7, 10, QLatin1Char('0'));
            j.AcrescentaEstado(codigo);
            falsa.AcrescentaEstado(codigo);
            j.ProcessaEventos();
        }
        amostra.stop();
    }));
    EXPECT_EQ(j.Estado(), Ultimos(linhas));
    EXPECT_EQ(falsa.Estado(), Ultimos(linhas));
    EXPECT_EQ(falsa.acrescentosEstado, linhas);
    EXPECT_EQ(falsa.estados, QStringList{Ultimos(0)});
    ASSERT_EQ(mostrados.size(), 4);
    EXPECT_EQ(QSet<QString>(mostrados.begin(), mostrados.end()).size(), 4);
    for (const QString &t : std::as_const(mostrados))
        EXPECT_LE(t.count(QLatin1Char('\n')), 1 + TextoEstado::Acrescentos) << t.toStdString();
    // The label shows the caption's start: what it has room for of it.
    EXPECT_TRUE(Ultimos(linhas).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).startsWith(j.lblStatus->text()));
    EXPECT_TRUE(j.lblStatus->text().startsWith(QStringLiteral("\nMOVPRODUTO -> FT 1\nP")
                                               + QStringLiteral("%1").arg(linhas - TextoEstado::Acrescentos, 7, 10, QLatin1Char('0'))));

    // A caption set again starts with no codes below it.
    MostraEstado(QStringLiteral("MOVPRODUTO -> FT 2"));
    falsa.DefineEstado(QStringLiteral("\r\nMOVPRODUTO -> FT 2"));
    j.AcrescentaEstado(QStringLiteral("\r\nP1"));
    falsa.AcrescentaEstado(QStringLiteral("\r\nP1"));
    EXPECT_EQ(j.Estado(), QStringLiteral("\r\nMOVPRODUTO -> FT 2\r\nP1"));
    EXPECT_EQ(falsa.Estado(), j.Estado());
    EXPECT_EQ(j.lblStatus->text(), QStringLiteral("\nMOVPRODUTO -> FT 2\nP1"));
}

// The caption of "Passo 5" changes once per product line: the label shows
// the last one when the command ends, and at once outside a command.
TEST_F(Progresso, EstadoFinalNoFimDoComando)
{
    JanelaTeste &j = *janela;
    EXPECT_TRUE(j.ExecutaComandoJanela([&] {
        j.MostraEstadoFinal();
        for (int i = 0; i < 5000; ++i) {
            j.DefineEstadoFinal(QStringLiteral("P%1 // Produto\r\nLinha %2").arg(i).arg(i * 2));
            j.RepintaEstadoFinal();
            j.ProcessaEventos();
        }
    }));
    EXPECT_EQ(j.EstadoFinal(), QStringLiteral("P4999 // Produto\r\nLinha 9998"));
    EXPECT_EQ(j.lblStatusFinal->text(), QStringLiteral("P4999 // Produto\nLinha 9998"));
    j.DefineEstadoFinal(QStringLiteral("Fim\r\n"));
    EXPECT_EQ(j.lblStatusFinal->text(), QStringLiteral("Fim\n"));
}

// Inside a command the bar follows the rows with the loop's passes; when the
// command is done it shows full (a command's maximum is its rows + 1), while
// the seam keeps the value the command left.
TEST_F(Progresso, BarraNoFimDoComando)
{
    JanelaTeste &j = *janela;
    struct Caso {
        int maximo, passos, mostrado;
    };
    const Caso casos[] = {{100000, 70001, 100000}, {3, 5, 3}, {0, 2, 1}};
    for (const Caso &c : casos) {
        EXPECT_TRUE(j.ExecutaComandoJanela([&] {
            j.DefineValorBarra(0);
            j.DefineMaximoBarra(c.maximo);
            for (int i = 0; i < c.passos; ++i) {
                j.AvancaBarra();
                j.ProcessaEventos();
                ASSERT_EQ(j.ValorBarra(), i + 1);
            }
        }));
        EXPECT_EQ(j.ValorBarra(), c.passos) << c.maximo;
        EXPECT_EQ(j.prgBarra->value(), c.mostrado) << c.maximo;
    }
}

// A command that yields row after row still lets the window handle what the
// user does: the loop gets its turn within a few tens of milliseconds.
TEST_F(Progresso, JanelaRespondeDuranteUmComando)
{
    JanelaTeste &j = *janela;
    for (int vez = 0; vez < 3; ++vez) {
        bool atendido = false;
        QElapsedTimer limite;
        EXPECT_TRUE(j.ExecutaComandoJanela([&] {
            QTimer::singleShot(0, &j, [&] { atendido = true; });
            limite.start();
            while (!atendido && !limite.hasExpired(10000)) {
                j.AvancaBarra();
                j.ProcessaEventos();
            }
        }));
        EXPECT_TRUE(atendido) << vez;
    }
}

// The hourglass that a command puts back for every file stays on, and goes
// when the command ends.
TEST_F(Progresso, CursorDeEsperaAteAoFimDoComando)
{
    JanelaTeste &j = *janela;
    EXPECT_TRUE(j.ExecutaComandoJanela([&] {
        for (int ficheiro = 0; ficheiro < 3; ++ficheiro) {
            j.CursorEspera(true);
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            j.ProcessaEventos();
            j.CursorEspera(false);
        }
    }));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
