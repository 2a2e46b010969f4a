// The sample company converted, then its files copied again into the staging
// database, through the real window: what "Passo 3" says of the rows that
// read the earlier copy's data.
#include "AplicacaoTeste.h"

#include "EmpresaExemplo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QString Base = QStringLiteral("Orvan01");
const QString FimConversao = QStringLiteral("Fim da Conversão das Tabelas Seleccionadas.");

// Rows of the table list (0-based): 15 to 31 are the history and the openings.
constexpr int PrimeiraHistorico = 14, UltimaHistorico = 30;
constexpr int LinhaClientes = 14, LinhaFornecedores = 15, LinhaProdutos = 19, LinhaGuias = 23, LinhaInconsistencia = 24;

// The test window, whose message boxes are also shown for real while
// `mostra` is on: each measured as it stands on the screen, then answered.
class JanelaMedida : public JanelaTeste {
public:
    struct Medida {
        QSize tamanho;  // the box's, its frame aside
        QRect botao;    // its button, in the box's coordinates
        bool botaoVisivel = false;
        QPixmap imagem;
    };
    bool mostra = false;
    std::vector<Medida> medidas;

protected:
    void MostraMensagem(const QString &texto, Icone icone, const QString &titulo) override
    {
        JanelaTeste::MostraMensagem(texto, icone, titulo);
        if (!mostra)
            return;
        auto *espera = new QTimer(this);
        espera->setInterval(1);
        connect(espera, &QTimer::timeout, this, [this, espera] {
            auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!caixa || !caixa->isVisible())
                return;
            QAbstractButton *ok = caixa->button(QMessageBox::Ok);
            medidas.push_back({caixa->size(), QRect(ok->mapTo(caixa, QPoint(0, 0)), ok->size()), ok->isVisible(),
                               caixa->grab()});
            espera->deleteLater();
            ok->click();
        });
        espera->start();
        FrmConversor::MostraMensagem(texto, icone, titulo);
    }
};

class JanelaNovaCopia : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        const QString dbf = pasta.filePath(QStringLiteral("dbf"));
        const QString servidor = pasta.filePath(QStringLiteral("servidor"));
        EmpresaExemplo().Gera(dbf, servidor, Base);
        j = AbreJanela<JanelaMedida>(QStringLiteral("sqlite:") + servidor, Base);
        ASSERT_TRUE(j);
        j->txtCaminho->setPlainText(dbf);
        ASSERT_NO_FATAL_FAILURE(Copia());
        std::vector<int> todas;
        for (int i = 0; i < j->lvwTabelas->topLevelItemCount(); ++i)
            todas.push_back(i);
        ASSERT_EQ(Converte(todas, false), FimConversao);
        ASSERT_NO_FATAL_FAILURE(Copia());
    }

    // "Converter de DBF para SQL" clicked on "Passo 2".
    void Copia()
    {
        j->tabPagina->setCurrentIndex(1);
        j->mensagens.clear();
        j->respostas = {true};
        QTest::mouseClick(j->cmdConverterDBF_SQL, Qt::LeftButton);
        ASSERT_FALSE(j->mensagens.empty());
        ASSERT_EQ(j->mensagens.back().texto, QStringLiteral("Fim de Conversão de DBF para SQL"));
    }

    // "Passo 3" with those rows ticked and the delete option as given: the
    // closing message; what the run wrote to the report box in `relatorio`.
    QString Converte(const std::vector<int> &linhas, bool eliminar, QString *relatorio = nullptr)
    {
        j->tabPagina->setCurrentIndex(2);
        for (int i = 0; i < j->lvwTabelas->topLevelItemCount(); ++i)
            j->lvwTabelas->topLevelItem(i)->setCheckState(
                0, std::find(linhas.begin(), linhas.end(), i) != linhas.end() ? Qt::Checked : Qt::Unchecked);
        j->chkDeleteTabDetino->setChecked(eliminar);
        j->mensagens.clear();
        j->respostas = {true};
        // The one VAT rate the target's table lacks (a supplier's 22 %).
        j->respostasTexto = {QStringLiteral("23")};
        const QString antes = j->Relatorio();
        QTest::mouseClick(j->cmdConverteTabela, Qt::LeftButton);
        if (relatorio) {
            const QString depois = j->Relatorio();
            *relatorio = depois.startsWith(antes) ? depois.mid(antes.size()) : depois;
        }
        return j->mensagens.empty() ? QString() : j->mensagens.back().texto;
    }

    // A row as the list shows it.
    QString Nome(int linha) const { return j->lvwTabelas->topLevelItem(linha)->text(0).trimmed(); }

    QTemporaryDir pasta;
    JanelaAberta<JanelaMedida> j;
};

// Rows 15 to 31 without the delete option: every one refused, in one box
// that a 1024x768 screen holds whole, its button in view, the option named
// once, and each motive in the words for the rows it names. Row 25 alone
// with the delete option before the rows before it that read the same
// staging table: refused, the option named once and the rows to run first
// each on a line of its own, as the list shows them. Then rows 15 to 31
// together with it: the report asks to run again none of the rows the run
// itself ran afterwards.
TEST_F(JanelaNovaCopia, RecusaEPedidosDoRelatorio)
{
    std::vector<int> historico;
    for (int i = PrimeiraHistorico; i <= UltimaHistorico; ++i)
        historico.push_back(i);
    const struct {
        const char *nome;
        std::vector<int> linhas;
        bool eliminar;
        std::function<void(const QString &fim, const QString &relatorio)> verifica;
    } casos[] = {
        {"rows 15 to 31 without the delete option", historico, false,
         [this](const QString &fim, const QString &) {
             ASSERT_EQ(j->medidas.size(), 1u);
             const JanelaMedida::Medida &m = j->medidas.front();
             ASSERT_TRUE(QDir().mkpath(PastaEcras()));
             m.imagem.save(QDir(PastaEcras()).filePath(QStringLiteral("caixa-nova-copia-sem-eliminar.png")));
             // The screen's 768 pixels hold the box and a title bar above it.
             EXPECT_LE(m.tamanho.height() + 40, 768) << m.tamanho.height();
             EXPECT_LE(m.tamanho.width(), 1024) << m.tamanho.width();
             EXPECT_TRUE(m.botaoVisivel);
             EXPECT_TRUE(QRect(QPoint(0, 0), m.tamanho).contains(m.botao)) << m.botao.y();
             EXPECT_EQ(fim.count(QStringLiteral("Eliminar os registos existentes na tabela destino")), 1) << fim.toStdString();
             // A motive under several rows speaks of them all.
             for (const QString &parte : fim.split(QStringLiteral("\n\n"))) {
                 if (!parte.startsWith(QStringLiteral("Linhas não convertidas:")))
                     continue;
                 for (const char *um : {"desta linha", "execute-a ", "que a antecedem", "Depois esta linha"})
                     EXPECT_FALSE(parte.contains(QString::fromUtf8(um))) << um << " | " << parte.toStdString();
             }
             EXPECT_TRUE(fim.contains(QStringLiteral("destas linhas: execute-as de novo"))) << fim.toStdString();
             for (int i = PrimeiraHistorico; i <= UltimaHistorico; ++i)
                 EXPECT_TRUE(fim.contains(QStringLiteral("\n  ") + Nome(i) + QLatin1Char('\n'))) << Nome(i).toStdString();
         }},
        {"row 25 alone", {LinhaInconsistencia}, true,
         [this](const QString &fim, const QString &) {
             // The option is named whole once, in what the message says first.
             const QString esperado = QStringLiteral("Execute primeiro, com essa opção, estas linhas:\n  ")
                                      + Nome(LinhaClientes) + QStringLiteral("\n  ") + Nome(LinhaFornecedores)
                                      + QStringLiteral("\n  ") + Nome(LinhaProdutos) + QStringLiteral("\n  ") + Nome(LinhaGuias)
                                      // Row 25 too ran on the earlier copy.
                                      + QStringLiteral("\nDepois esta linha, também com essa opção.");
             EXPECT_TRUE(fim.contains(esperado)) << fim.toStdString();
             EXPECT_EQ(fim.count(QStringLiteral("Eliminar os registos existentes na tabela destino")), 1) << fim.toStdString();
             EXPECT_TRUE(fim.contains(QStringLiteral("Linha não convertida:\n  ") + Nome(LinhaInconsistencia) + QLatin1Char('\n')))
                 << fim.toStdString();
         }},
        {"rows 15 to 31", historico, true,
         [this](const QString &fim, const QString &relatorio) {
             EXPECT_FALSE(fim.contains(QStringLiteral("não convertida"))) << fim.toStdString();
             EXPECT_FALSE(fim.contains(QStringLiteral("Converta de novo"))) << fim.toStdString();
             for (const QString &l : relatorio.split(QLatin1Char('\n')))
                 for (int i = PrimeiraHistorico; i <= UltimaHistorico; ++i)
                     EXPECT_FALSE(l.startsWith(QStringLiteral("Converter de Novo-> ") + Nome(i) + QLatin1Char(':')))
                         << l.toStdString();
         }},
    };
    for (const auto &c : casos) {
        std::printf("case: after a new copy, %s\n", c.nome);
        SCOPED_TRACE(c.nome);
        QString relatorio;
        j->mostra = !c.eliminar;
        const QString fim = Converte(c.linhas, c.eliminar, &relatorio);
        j->mostra = false;
        // A run whose every row refused does not open as one that converted them.
        ASSERT_TRUE(fim.startsWith(FimConversao) || fim.contains(QStringLiteral(" não convertida")))
            << fim.toStdString();
        c.verifica(fim, relatorio);
    }
}

} // namespace
