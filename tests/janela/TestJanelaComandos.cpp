/*
 * Drives the conversion window, opened on a test server's target database, through its tabs, lists
 * and buttons, and checks what it shows and what it writes to that database. The fixture opens the
 * window once the server is set up. TipoComMovimentos seeds movement types with a chosen number of
 * client movements, and Clica picks a row of the movement-type list with the mouse. Tab index 3 is
 * "Passo 4" and index 2 is the table list. Answers to the window's questions are queued in
 * respostas, and the messages it showed are read back from mensagens.
 */
#include "AplicacaoTeste.h"

#include "app/janela/SelOpta.h"
#include "common/Janela.h"
#include "posting/CriaTipoMovimento.h"
#include "support/ServidorTeste.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

using Sel = JanelaConversor::Seleccionador;

// The real window on a test server: the commands reached through its tabs,
// lists and buttons.
class JanelaComServidor : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        j = AbreJanela(Servidor(), NomeDestino());
        ASSERT_TRUE(j);
    }
    void TearDown() override
    {
        // The window is released first, while the server it was opened on still stands.
        j.reset();
        ServidorTeste::TearDown();
    }
    void TipoComMovimentos(const QString &codigo, const QString &descricao, int movimentos)
    {
        // The type gets module CL and client effect D+, and it is committed before its movements
        // are inserted. With zero movements the type exists but stays out of the list, as the
        // first test shows.
        CriaTipoMovimento(destino, QString(), codigo, descricao, QStringLiteral("CL"), QStringLiteral("NA"),
                          QStringLiteral("D+"), QStringLiteral("NA"), QStringLiteral("NA"), QStringLiteral("NA"), 0);
        destino.ConfirmaGrupo();
        for (int i = 0; i < movimentos; ++i)
            Insere(destino, QStringLiteral("MovCliente"), {QStringLiteral("Tipo"), QStringLiteral("Modulo"), QStringLiteral("Afecta")},
                   {codigo, QStringLiteral("CL"), QStringLiteral("D+")});
    }
    void Clica(int linha)
    {
        const QRect r = j->lvwTiposMov->visualItemRect(j->lvwTiposMov->topLevelItem(linha));
        // Item views take mouse input on their viewport, so the click goes there, at the centre of
        // the row's rectangle, as a user's would.
        QTest::mouseClick(j->lvwTiposMov->viewport(), Qt::LeftButton, {}, r.center());
    }
    JanelaAberta<JanelaTeste> j;
};

TEST_F(JanelaComServidor, Passo4ListaOsTiposEMostraOClicado)
{
    TipoComMovimentos(QStringLiteral("C01"), QStringLiteral("Factura"), 2);
    TipoComMovimentos(QStringLiteral("C02"), QStringLiteral("Recibo <b>"), 1);
    TipoComMovimentos(QStringLiteral("C03"), QStringLiteral("Sem uso"), 0);

    j->tabPagina->setCurrentIndex(3);
    // C03 has no movements, so only C01 and C02 are listed; column 9 holds each type's movement
    // count.
    ASSERT_EQ(j->NumeroLinhasTiposMov(), 2);
    EXPECT_EQ(j->TextoTiposMov(0, 0), QStringLiteral("C01"));
    EXPECT_EQ(j->TextoTiposMov(0, 9), QStringLiteral("2"));

    Clica(1);
    // The label joins code and description with " - " and keeps "<b>" exactly as stored.
    EXPECT_EQ(j->TipoMovimento(), QStringLiteral("C02 - Recibo <b>"));
    EXPECT_EQ(j->lblTipoMovimento->text(), QStringLiteral("C02 - Recibo <b>"));
    EXPECT_EQ(j->Chave(Sel::Modulo), QStringLiteral("CL"));
    EXPECT_EQ(j->Chave(Sel::AfectaCli), QStringLiteral("D+"));

    // A row reached with the keyboard is shown as a clicked one.
    j->lvwTiposMov->setFocus();
    QTest::keyClick(j->lvwTiposMov, Qt::Key_Up);
    EXPECT_EQ(j->TipoMovimento(), QStringLiteral("C01 - Factura"));
    EXPECT_EQ(j->LinhaSeleccionadaTiposMov(), 0);

    // The operator changes an effect and updates the type.
    j->DefineChave(Sel::AfectaCli, QStringLiteral("C+"));
    QTest::mouseClick(j->cmdActTipoMov, Qt::LeftButton);
    // The streamed text is only built when the expectation fails, so front() is read only when
    // there is a message.
    EXPECT_TRUE(j->mensagens.empty()) << j->mensagens.front().texto.toStdString();
    EXPECT_EQ(Valor(destino, QStringLiteral("select AfectaCli from TabTipoMov where Codigo='C01'")).toString(), QStringLiteral("C+"));
    // Both movements of C01 take the new effect, not only the type's own row.
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente"), QStringLiteral("Tipo='C01' and Afecta='C+'")), 2);
    EXPECT_EQ(j->TextoTiposMov(0, 4), QStringLiteral("C+"));
}

TEST_F(JanelaComServidor, Passo4RecarregaCadaVezQueEMostrado)
{
    TipoComMovimentos(QStringLiteral("C01"), QStringLiteral("Factura"), 1);
    j->tabPagina->setCurrentIndex(3);
    EXPECT_EQ(j->TextoTiposMov(0, 9), QStringLiteral("1"));
    TipoComMovimentos(QStringLiteral("C05"), QStringLiteral("Nota de Crédito"), 1);
    Insere(destino, QStringLiteral("MovCliente"), {QStringLiteral("Tipo")}, {QStringLiteral("C01")});
    j->tabPagina->setCurrentIndex(2);
    // Leaving the tab and showing it again reloads the list: C05 appears, and C01 counts its
    // second movement.
    j->tabPagina->setCurrentIndex(3);
    ASSERT_EQ(j->NumeroLinhasTiposMov(), 2);
    EXPECT_EQ(j->TextoTiposMov(0, 9), QStringLiteral("2"));
}

TEST_F(JanelaComServidor, SeparadorMudadoDuranteUmComandoNaoCarregaNada)
{
    TipoComMovimentos(QStringLiteral("C01"), QStringLiteral("Factura"), 1);
    // The user shows "Passo 4" while another command yields to the window.
    j->ExecutaComandoJanela([&] { j->tabPagina->setCurrentIndex(3); });
    // Shown while another command ran, the tab stays empty. It loads the next time it is shown
    // with no command running.
    EXPECT_EQ(j->NumeroLinhasTiposMov(), 0);
    j->tabPagina->setCurrentIndex(0);
    j->tabPagina->setCurrentIndex(3);
    EXPECT_EQ(j->NumeroLinhasTiposMov(), 1);
}

TEST_F(JanelaComServidor, ConverterSemLinhasMarcadasPercorreALista)
{
    j->tabPagina->setCurrentIndex(2);
    j->DefineRelatorio(QStringLiteral("antigo\r\n"));
    // This answers Yes to "Confirma a Importação ?". With no row ticked, the run still walks the
    // whole list, converts nothing and clears the report.
    j->respostas = {true};
    QTest::mouseClick(j->cmdConverteTabela, Qt::LeftButton);
    ASSERT_EQ(j->mensagens.size(), 2u);
    EXPECT_EQ(j->mensagens[0].texto, QStringLiteral("Confirma a Importação ?"));
    EXPECT_EQ(j->mensagens[1].texto, QStringLiteral("Fim da Conversão das Tabelas Seleccionadas."));
    EXPECT_EQ(j->mensagens[1].icone, JanelaConversor::Icone::Informacao);
    EXPECT_EQ(j->mensagens[1].titulo, QStringLiteral("Pontrel"));
    EXPECT_EQ(j->Relatorio(), QString());
    // The run went down to the last row.
    EXPECT_EQ(j->lvwTabelas->indexOfTopLevelItem(j->lvwTabelas->currentItem()), 30);
}

// A command clears the label it writes when it starts: what an earlier
// command, or another database, left there is not shown as its own.
TEST_F(JanelaComServidor, ComandoLimpaOSeuRotuloAoComecar)
{
    TipoComMovimentos(QStringLiteral("C01"), QStringLiteral("Factura"), 1);
    struct Caso {
        const char *nome;
        std::function<void()> antes, comando;
        std::function<QString()> rotulo;
        QString esperado;
    };
    const Caso casos[] = {
        {"Passo 3: a run that converts nothing",
         [&] {
             j->DefineEstado(QStringLiteral("\r\nCLIENTES -> 0000000001"));
             j->respostas = {true};
         },
         [&] { QTest::mouseClick(j->cmdConverteTabela, Qt::LeftButton); }, [&] { return j->lblStatus->text(); }, QString()},
        {"Passo 5: average costs refused",
         [&] {
             j->MostraEstadoFinal();
             j->DefineEstadoFinal(QStringLiteral("Fim de Actualização do PMC"));
             destino.Executa(QStringLiteral("update ParamGeral set FormulaPrecoMedioCusto=7"));
             destino.ConfirmaGrupo();
         },
         [&] { QTest::mouseClick(j->cmdCalcularPMC, Qt::LeftButton); }, [&] { return j->lblStatusFinal->text(); }, QString()},
        {"Passo 4: the list loaded again without the type shown",
         [&] {
             j->tabPagina->setCurrentIndex(3);
             // C01, seeded above with one movement, is clicked so the label shows it. Once its
             // movements are deleted, the list reloaded on return no longer has it, and the label
             // falls back to the dots.
             Clica(0);
             destino.Executa(QStringLiteral("delete from MovCliente"));
             destino.ConfirmaGrupo();
             j->tabPagina->setCurrentIndex(2);
         },
         [&] { j->tabPagina->setCurrentIndex(3); }, [&] { return j->lblTipoMovimento->text(); },
         QStringLiteral("...............")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.antes();
        // The label must first differ from the expected value, so a pass means the command itself
        // cleared it. The cases share one window and database and run in this order.
        ASSERT_NE(c.rotulo().toStdString(), c.esperado.toStdString());
        c.comando();
        EXPECT_EQ(c.rotulo().toStdString(), c.esperado.toStdString());
    }
}

TEST_F(JanelaComServidor, ConverterSemServidorAvisa)
{
    // A server field of blanks only counts as not given: one error box, and no question is asked.
    j->txtDestinoServidor->setText(QStringLiteral("   "));
    QTest::mouseClick(j->cmdConverteTabela, Qt::LeftButton);
    ASSERT_EQ(j->mensagens.size(), 1u);
    EXPECT_EQ(j->mensagens[0].texto, QStringLiteral("Não definiu os Dados de SQL"));
    EXPECT_EQ(j->mensagens[0].icone, JanelaConversor::Icone::Erro);
}

} // namespace
