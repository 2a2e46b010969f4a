// A run of "Passo 3" that ends before its first row converts, through the
// real window opened afresh (as after a restart): one box, in the user's
// words, naming the database and every row ticked, over a full bar; the
// report's file ends with the same words, and the report's box shows that
// line on top.
#include "JanelaComCaixas.h"

#include "common/FicheiroRelatorio.h"
#include "common/Janela.h"
#include "common/Relatorio.h"
#include "db/Ligacao.h"
#include "exactlyonce/CopiaStaging.h"
#include "support/ServidorTeste.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using Icone = JanelaConversor::Icone;

// The question asked before an import, expected first among the boxes in cases that ask it.
const QString Pergunta = QStringLiteral("Confirma a Importação ?");

// Runs the conversion button of Passo 3 on a real server and records every box the window shows.
class AntesDasLinhas : public ServidorTeste {
protected:
    // The test's window is closed first, then the global window is pointed back at janela before
    // the base TearDown runs.
    void TearDown() override
    {
        j.reset();
        DefineJanela(&janela);
        ServidorTeste::TearDown();
    }

    // Path of the database file in the test folder, with native separators so it matches the text
    // shown in the boxes.
    QString Ficheiro(const QString &base) const
    {
        return QDir::toNativeSeparators(QDir(pasta.path()).filePath(base + QStringLiteral(".db")));
    }

    // The last line of the report's file of that target database.
    static QString UltimaLinhaFicheiro(const QString &servidor, const QString &base)
    {
        // Returns an empty string when the report file cannot be opened.
        QFile f(CaminhoFicheiroRelatorio(servidor, base));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        // Empty parts are skipped, so a trailing newline does not leave an empty last line.
        const QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return linhas.isEmpty() ? QString() : linhas.last();
    }

    // The window under test; each case opens a new one.
    JanelaAberta<JanelaComCaixas> j;
};

TEST_F(AntesDasLinhas, UmaCaixaSobreABarraCheiaEOFicheiroDizOMesmo)
{
    // Opening text shared by every connection failure, with the server name inside the
    // parentheses.
    const QString falha = QStringLiteral("Falnha na Ligação à Base de Dados (") + Servidor() + QStringLiteral("): ");
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        QString base;           // the target database field
        std::vector<int> linhas; // the rows ticked (0-based)
        bool pergunta;          // the run asks its question before it ends
        QString texto;          // the box
        Icone icone;
    };
    // Wording used for three rows at once, naming each row in list order.
    const QString tres = QStringLiteral("as linhas \"Tabela de Formas de Pagamento\", \"Movimentos de Clientes/Produtos\" e "
                                        "\"Saldos Iniciais de Clientes\" não foram convertidas");
    // Rows 0, 14 and 25 are the three rows named in tres.
    const std::vector<int> linhasTres{0, 14, 25};
    // Leaves an unfinished copy behind: the staging database is created, a new copy is registered
    // in it, and it is closed without finishing.
    const auto copiaPorAcabar = [this] {
        CriaStaging();
        RegistaNovaCopia(staging);
        staging.Fecha();
    };
    // Each case gives the state to prepare, the target database, the ticked rows, whether the
    // question comes first, and the final box with its icon.
    const Caso casos[] = {
        {"a master row, the staging database absent", [] {}, NomeDestino(), {0}, true,
         falha + QStringLiteral("a base de dados \"ZD_Orvan01\" não existe neste servidor; a linha \"Tabela de Formas de "
                                "Pagamento\" não foi convertida.\n\nErro 4060: O ficheiro \"")
             + Ficheiro(NomeStaging()) + QStringLiteral("\" não existe."),
         Icone::Erro},
        {"a history row, the staging database absent", [] {}, NomeDestino(), {14}, true,
         falha + QStringLiteral("a base de dados \"ZD_Orvan01\" não existe neste servidor; a linha \"Movimentos de "
                                "Clientes/Produtos\" não foi convertida.\n\nErro 4060: O ficheiro \"")
             + Ficheiro(NomeStaging()) + QStringLiteral("\" não existe."),
         Icone::Erro},
        {"three rows, the staging database absent", [] {}, NomeDestino(), linhasTres, true,
         falha + QStringLiteral("a base de dados \"ZD_Orvan01\" não existe neste servidor; ") + tres
             + QStringLiteral(".\n\nErro 4060: O ficheiro \"") + Ficheiro(NomeStaging()) + QStringLiteral("\" não existe."),
         Icone::Erro},
        {"the target absent", [] {}, QStringLiteral("Orvan02"), {6}, false,
         falha + QStringLiteral("a base de dados \"Orvan02\" não existe neste servidor; a linha \"Fichas de Clientes\" não "
                                "foi convertida.\n\nErro 4060: O ficheiro \"")
             + Ficheiro(QStringLiteral("Orvan02")) + QStringLiteral("\" não existe."),
         Icone::Erro},
        {"three rows, the target absent", [] {}, QStringLiteral("Orvan02"), linhasTres, false,
         falha + QStringLiteral("a base de dados \"Orvan02\" não existe neste servidor; ") + tres
             + QStringLiteral(".\n\nErro 4060: O ficheiro \"") + Ficheiro(QStringLiteral("Orvan02")) + QStringLiteral("\" não existe."),
         Icone::Erro},
        {"an unfinished copy", copiaPorAcabar, NomeDestino(), {2}, false,
         TextoCopiaIncompleta(NomeStaging()) + QStringLiteral("\nA linha \"Tabela de Vendedores\" não foi convertida."),
         Icone::Exclamacao},
        {"three rows, an unfinished copy", copiaPorAcabar, NomeDestino(), linhasTres, false,
         TextoCopiaIncompleta(NomeStaging()) + QStringLiteral("\nA") + tres.mid(1) + QLatin1Char('.'), Icone::Exclamacao},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The state is prepared before the window opens, so the window finds it as it would after
        // a restart.
        c.prepara();
        j = AbreJanela<JanelaComCaixas>(Servidor(), c.base);
        ASSERT_TRUE(j);
        // Index 2 is the Passo 3 tab.
        j->tabPagina->setCurrentIndex(2);
        // Exactly the case's rows are ticked; every other row is unticked.
        for (int i = 0; i < j->lvwTabelas->topLevelItemCount(); ++i)
            j->lvwTabelas->topLevelItem(i)->setCheckState(
                0, std::find(c.linhas.begin(), c.linhas.end(), i) != c.linhas.end() ? Qt::Checked : Qt::Unchecked);
        // One prepared answer, yes, for the question a case may ask.
        j->respostas = {true};
        QTest::mouseClick(j->cmdConverteTabela, Qt::LeftButton);

        QStringList esperadas;
        if (c.pergunta)
            esperadas << Pergunta;
        esperadas << c.texto;
        // Joining the texts compares them as one string, so a failure shows the full sequence of
        // boxes.
        ASSERT_EQ(j->Textos().join(QStringLiteral(" | ")).toStdString(), esperadas.join(QStringLiteral(" | ")).toStdString());
        const JanelaComCaixas::Caixa &fim = j->caixas.back();
        EXPECT_EQ(fim.icone, c.icone);
        EXPECT_TRUE(fim.outras.isEmpty());
        // The final box appears over a bar that has a real range and is full.
        EXPECT_GT(fim.maximo, 0);
        EXPECT_EQ(fim.valor, fim.maximo);
        const QString linha = UltimaLinhaFicheiro(Servidor(), c.base);
        EXPECT_TRUE(linha.startsWith(QStringLiteral("Execução Terminada com Erro-> "))) << linha.toStdString();
        // NumaLinha flattens the box text to the single line the report file holds.
        EXPECT_TRUE(linha.endsWith(NumaLinha(c.texto))) << linha.toStdString() << " | " << NumaLinha(c.texto).toStdString();
        // The report's box says it too, in the same words, on top.
        EXPECT_EQ(j->txtRelatorio->toPlainText().section(QLatin1Char('\n'), 0, 0).toStdString(), linha.toStdString());
        ASSERT_TRUE(QDir().mkpath(PastaEcras()));
        // The box's picture is saved under the case's index, taken from its position in casos.
        fim.imagem.save(QDir(PastaEcras()).filePath(QStringLiteral("caixa-antes-das-linhas-%1.png").arg(&c - casos)));
        // The window is closed before the next case prepares its state.
        j.reset();
    }
}

// No server given: the command's end message, alone, over a full bar.
TEST_F(AntesDasLinhas, SemServidorAMensagemDoFimDoComando)
{
    j = AbreJanela<JanelaComCaixas>(Servidor(), NomeDestino());
    ASSERT_TRUE(j);
    // A server made only of spaces counts as no server.
    j->txtDestinoServidor->setText(QStringLiteral("   "));
    j->tabPagina->setCurrentIndex(2);
    for (int i = 0; i < j->lvwTabelas->topLevelItemCount(); ++i)
        j->lvwTabelas->topLevelItem(i)->setCheckState(0, i == 2 ? Qt::Checked : Qt::Unchecked);
    QTest::mouseClick(j->cmdConverteTabela, Qt::LeftButton);

    // The only box is the command's end message; no question comes first.
    ASSERT_EQ(j->Textos(), QStringList{QStringLiteral("Não definiu os Dados de SQL")});
    const JanelaComCaixas::Caixa &fim = j->caixas.back();
    EXPECT_EQ(fim.icone, Icone::Erro);
    EXPECT_TRUE(fim.outras.isEmpty());
    EXPECT_GT(fim.maximo, 0);
    EXPECT_EQ(fim.valor, fim.maximo);
}

} // namespace
