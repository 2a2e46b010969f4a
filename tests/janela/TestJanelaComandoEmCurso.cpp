// The window while a command runs: the fields the commands read and every
// command button disabled, the connection fields read once when the command
// began, everything given back however the command ends.
#include "AplicacaoTeste.h"

#include "EmpresaExemplo.h"
#include "common/Janela.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

const QString Base = QStringLiteral("Orvan01");

std::vector<QWidget *> BotoesDosComandos(JanelaTeste &j)
{
    return {j.cmdConverterDBF_SQL, j.cmdConverteTabela, j.cmdActTipoMov, j.cmdLimpaNulos, j.cmdCalcularPMC,
            j.cmdCalculaPrecos, j.cmdAcertaGuiasRemessa, j.cmdRecodificar26, j.cmdRetiraDigitosCodPro,
            j.cmdVerAtribCli, j.cmdVerAtribFor, j.cmdActSaldoCli, j.cmdActSaldoFor, j.cmdAtribuiIndirect,
            j.cmdAtribuiIndirectFOR};
}

std::vector<QWidget *> CamposLidos(JanelaTeste &j)
{
    return {j.txtDestinoServidor, j.txtDestinoLogin, j.txtDestinoPassword, j.txtDestinoBD, j.chkCassificaPro,
            j.txtProdutoNaoEncontrado, j.txtCaminho, j.chkDeleteTabDetino, j.txtRetiraDigitosCodPro,
            j.txtRetiraDigitosCodPro_Zeros, j.chkAcertaAtribTodos_Cli, j.chkAcertaAtribTodos_For, j.txtClienteAtrib,
            j.txtForneceAtrib};
}

// The names of the controls of the list that take input as the test finds them.
QStringList Activos(const std::vector<QWidget *> &controlos)
{
    QStringList r;
    for (QWidget *w : controlos)
        if (w->isEnabled())
            r << w->objectName();
    return r;
}

// The real window, with what the user does at each yield to the message loop.
class JanelaComUtilizador : public JanelaTeste {
public:
    std::function<void()> utilizador;
    void ProcessaEventos() override
    {
        if (utilizador)
            utilizador();
        JanelaTeste::ProcessaEventos();
    }
};

class ComandoEmCurso : public ::testing::Test {
protected:
    void SetUp() override
    {
        janela = AbreJanela<JanelaComUtilizador>();
        ASSERT_TRUE(janela);
    }
    JanelaAberta<JanelaComUtilizador> janela;
};

// However a command ends, the controls take input again and the connection
// fields read as typed; while it runs, they read as they stood at its start.
TEST_F(ComandoEmCurso, CadaSaidaDevolveAJanela)
{
    JanelaTeste &j = *janela;
    struct Caso {
        const char *nome;
        std::function<void()> fim;
        bool mensagem;
    };
    const Caso casos[] = {
        {"normal end", [] {}, false},
        {"database error", [] { throw ErroBD(ErrosBD::Generico, QStringLiteral("falha")); }, true},
        {"other exception", [] { throw std::runtime_error("falha"); }, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        j.mensagens.clear();
        j.txtDestinoServidor->setText(QStringLiteral("sqlite:/primeiro"));
        j.txtDestinoBD->setText(QStringLiteral("Primeira"));
        QStringList durante, lidosDurante;
        EXPECT_TRUE(j.ExecutaComandoJanela([&] {
            durante = Activos(BotoesDosComandos(j)) + Activos(CamposLidos(j));
            EXPECT_TRUE(j.tabPagina->isEnabled());
            j.txtDestinoServidor->setText(QStringLiteral("sqlite:/segundo"));
            j.txtDestinoBD->setText(QStringLiteral("Segunda"));
            lidosDurante << j.Servidor() << j.BaseDados();
            c.fim();
        }));
        EXPECT_EQ(durante.join(QLatin1Char(' ')).toStdString(), "");
        EXPECT_EQ(lidosDurante.join(QLatin1Char(' ')).toStdString(), "sqlite:/primeiro Primeira");
        EXPECT_EQ(j.mensagens.size(), c.mensagem ? 1u : 0u);
        const QStringList todos = Activos(BotoesDosComandos(j)) + Activos(CamposLidos(j));
        EXPECT_EQ(todos.size(), static_cast<qsizetype>(BotoesDosComandos(j).size() + CamposLidos(j).size()));
        EXPECT_EQ(j.Servidor(), QStringLiteral("sqlite:/segundo"));
        EXPECT_EQ(j.BaseDados(), QStringLiteral("Segunda"));
    }
}

// The sample company converted through the window while the user changes the
// server field to another server holding a copy of it, clicks the staging
// copy and "1ª Execução", and looks at another tab: the run ends on the
// server it began with, and nothing else ran.
TEST_F(ComandoEmCurso, CampoEditadoEBotaoClicadoNaoMudamAConversao)
{
    JanelaComUtilizador &j = *janela;
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString dbf = pasta.filePath(QStringLiteral("dbf"));
    const QString primeiro = pasta.filePath(QStringLiteral("primeiro"));
    const QString segundo = pasta.filePath(QStringLiteral("segundo"));
    EmpresaExemplo empresa;
    empresa.clientes = 40;
    empresa.fornecedores = 12;
    empresa.outrosCredores = 5;
    empresa.produtos = 30;
    empresa.Gera(dbf, primeiro, Base);

    j.tabPagina->setCurrentIndex(1);
    j.txtDestinoServidor->setText(QStringLiteral("sqlite:") + primeiro);
    j.txtDestinoBD->setText(Base);
    j.txtCaminho->setPlainText(dbf);
    QTest::mouseClick(j.cmdConverterDBF_SQL, Qt::LeftButton);
    ASSERT_FALSE(j.mensagens.empty());
    ASSERT_EQ(j.mensagens.back().texto, QStringLiteral("Fim de Conversão de DBF para SQL"));
    // The second server: the same target and staging databases, before any row.
    ASSERT_TRUE(QDir().mkpath(segundo));
    for (const QString &f : QDir(primeiro).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(primeiro).filePath(f), QDir(segundo).filePath(f)));

    const char *const tabelas[] = {"Clientes", "Fornece", "Produtos", "MovCliente", "MovFornece", "MovProduto"};
    std::map<QString, int> antes;
    Ligacao a, b;
    a.Abre(QStringLiteral("sqlite:") + primeiro, Base, QStringLiteral("sa"), QString(), 30, 15);
    b.Abre(QStringLiteral("sqlite:") + segundo, Base, QStringLiteral("sa"), QString(), 30, 15);
    for (const char *t : tabelas)
        antes[QString::fromLatin1(t)] = Conta(b, QString::fromLatin1(t));

    // Rows 1 to 17: the masters, the client documents, the supplier and
    // other-creditor documents.
    j.tabPagina->setCurrentIndex(2);
    for (int i = 0; i < 17; ++i)
        j.lvwTabelas->topLevelItem(i)->setCheckState(0, Qt::Checked);
    j.mensagens.clear();
    j.respostas = {true};
    j.respostasTexto = {QStringLiteral("23")};
    int linhaAoMudar = -1;
    QStringList activosDurante;
    j.utilizador = [&] {
        // Once, when the run has reached the suppliers (row 8).
        const int linha = j.lvwTabelas->indexOfTopLevelItem(j.lvwTabelas->currentItem());
        if (linha != 7 || linhaAoMudar >= 0)
            return;
        linhaAoMudar = linha;
        activosDurante = Activos(BotoesDosComandos(j)) + Activos(CamposLidos(j));
        j.txtDestinoServidor->setText(QStringLiteral("sqlite:") + segundo);
        QTest::mouseClick(j.cmdConverterDBF_SQL, Qt::LeftButton);
        QTest::mouseClick(j.cmdLimpaNulos, Qt::LeftButton);
        j.cmdVerAtribCli->click();
        j.tabPagina->setCurrentIndex(1);
        j.tabPagina->setCurrentIndex(2);
    };
    QTest::mouseClick(j.cmdConverteTabela, Qt::LeftButton);
    j.utilizador = nullptr;

    ASSERT_EQ(linhaAoMudar, 7) << "the run never yielded on row 8";
    EXPECT_EQ(activosDurante.join(QLatin1Char(' ')).toStdString(), "");
    QStringList vistas;
    for (const auto &m : j.mensagens)
        vistas << m.texto;
    EXPECT_EQ(vistas.join(QStringLiteral(" | ")).toStdString(),
              "Confirma a Importação ? | Indique a Taxa de Iva | Fim da Conversão das Tabelas Seleccionadas.");

    for (const char *t : tabelas) {
        const QString tabela = QString::fromLatin1(t);
        EXPECT_GT(Conta(a, tabela), antes[tabela]) << t;
        EXPECT_EQ(Conta(b, tabela), antes[tabela]) << t;
    }
    Ligacao stagingB;
    stagingB.Abre(QStringLiteral("sqlite:") + segundo, QStringLiteral("ZD_") + Base, QStringLiteral("sa"), QString(), 30, 15);
    EXPECT_EQ(Conta(stagingB, QStringLiteral("ZDCL03"), QStringLiteral("Convertido='S'")), 0);

    // The window takes input again, showing the field as the user left it; the
    // run's bar ends full.
    EXPECT_EQ(Activos(BotoesDosComandos(j)).size(), static_cast<qsizetype>(BotoesDosComandos(j).size()));
    EXPECT_EQ(Activos(CamposLidos(j)).size(), static_cast<qsizetype>(CamposLidos(j).size()));
    EXPECT_EQ(j.Servidor(), QStringLiteral("sqlite:") + segundo);
    EXPECT_EQ(j.prgBarra->value(), j.prgBarra->maximum());
    DefineJanela(nullptr);
}

// The button clicked keeps the keyboard when its command is done: disabling
// it meanwhile does not leave the focus in another field.
TEST_F(ComandoEmCurso, FocoVoltaAoBotao)
{
    JanelaTeste &j = *janela;
    j.tabPagina->setCurrentIndex(2);
    j.cmdConverteTabela->setFocus();
    ASSERT_TRUE(j.cmdConverteTabela->hasFocus());
    // Keys pressed meanwhile reach no box the user types into (the report is one).
    bool numaCaixa = true;
    EXPECT_TRUE(j.ExecutaComandoJanela([&] {
        QWidget *foco = QApplication::focusWidget();
        numaCaixa = qobject_cast<QPlainTextEdit *>(foco) || qobject_cast<QLineEdit *>(foco);
    }));
    EXPECT_FALSE(numaCaixa);
    EXPECT_TRUE(j.cmdConverteTabela->hasFocus());
}

} // namespace
