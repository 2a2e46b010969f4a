/*
 * Drives the "Passo 5" procedures through the real window against the fixture's test server. Each
 * test seeds the destination (and once the staging database) through the ServidorTeste helpers,
 * presses a button on the tab selected in SetUp, then reads back what the procedure wrote and the
 * messages the test window recorded. The window is opened after the base SetUp and reset in
 * TearDown before the base TearDown runs.
 */
#include "AplicacaoTeste.h"

#include "common/Janela.h"
#include "common/Montante.h"
#include "support/ServidorTeste.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// The procedures of "Passo 5" run through the real window's buttons.
class JanelaPasso5 : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        j = AbreJanela(Servidor(), NomeDestino());
        ASSERT_TRUE(j);
        // Index 4 (0-based) is the "Passo 5" tab, whose buttons every test here presses.
        j->tabPagina->setCurrentIndex(4);
    }
    void TearDown() override
    {
        // The window is released first, so it is gone before the base class tears its side down.
        j.reset();
        ServidorTeste::TearDown();
    }
    // The first value the query yields on the destination, as text; a null comes back as an empty
    // string, which the end-date checks below rely on.
    QString Texto(const QString &sql) { return Valor(destino, sql).toString(); }
    JanelaAberta<JanelaTeste> j;
};

TEST_F(JanelaPasso5, PrecoMedioMostraOFimNaLegendaDoSeparador)
{
    // The description carries HTML tags, while the label is later checked to be in plain-text
    // format.
    Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("PrecoMedioCusto")},
           {QStringLiteral("A"), QStringLiteral("<b>Parafuso</b>"), 0});
    Insere(destino, QStringLiteral("MovProduto"),
           {QStringLiteral("Codigo"), QStringLiteral("Data"), QStringLiteral("AfectaStk"), QStringLiteral("QuantNormal"),
            QStringLiteral("ValorIliq"), QStringLiteral("TotalDesconto"), QStringLiteral("ValDespesa"), QStringLiteral("PMCusto")},
           {QStringLiteral("A"), QStringLiteral("2014-01-01"), QStringLiteral("E+"), 4, 30, 0, 0, 0});
    destino.Executa(QStringLiteral("update ParamGeral set FormulaPrecoMedioCusto=1"));
    destino.ConfirmaGrupo();
    // The label starts hidden; only the procedure's end shows it.
    EXPECT_TRUE(j->lblStatusFinal->isHidden());

    QTest::mouseClick(j->cmdCalcularPMC, Qt::LeftButton);

    EXPECT_TRUE(j->mensagens.empty()) << (j->mensagens.empty() ? std::string() : j->mensagens[0].texto.toStdString());
    EXPECT_FALSE(j->lblStatusFinal->isHidden());
    EXPECT_EQ(j->lblStatusFinal->text(), QStringLiteral("Fim de Actualização do PMC"));
    EXPECT_EQ(j->lblStatusFinal->textFormat(), Qt::PlainText);
    // One entry of 4 units for 30 gives a cost price of 30 / 4 = 7.5 under formula 1.
    EXPECT_EQ(Montante::DeVariant(Valor(destino, QStringLiteral("select PrecoMedioCusto from Produtos"))).ParaTexto(),
              QStringLiteral("7.5"));
}

TEST_F(JanelaPasso5, BotaoEscondidoAcertaOsFinsDasObras)
{
    // The button is hidden on the tab, so it is pressed with click() rather than with a mouse
    // event.
    EXPECT_TRUE(j->Command1->isHidden());
    EXPECT_EQ(j->Command1->text(), QStringLiteral("Nao Usar"));
    CriaStaging();
    // The staging table spec is the table's name, then one indented line per column with its type.
    CriaTabelaStaging(QStringLiteral("ZdPr11\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Num1 money\n"
                                     "  Codi varchar(10)\n  Data varchar(10)\n  Status money\n"));
    Insere(staging, QStringLiteral("ZdPr11"), {QStringLiteral("CONVERTIDO"), QStringLiteral("Num1"), QStringLiteral("Codi"),
                                               QStringLiteral("Data"), QStringLiteral("Status")},
           {QStringLiteral("S"), 7, QStringLiteral("C1"), QStringLiteral("01/02/2014"), 1});
    // Two works of the same client, both started 2014-02-01 with an empty end date; after the
    // click only 008 is expected to get that date as its end, and no message is shown.
    for (const char *obra : {"007", "008"})
        Insere(destino, QStringLiteral("Obras"), {QStringLiteral("NumObra"), QStringLiteral("Cliente"), QStringLiteral("dataInicio"), QStringLiteral("datafim")},
               {QString::fromLatin1(obra), QStringLiteral("00000C1"), QStringLiteral("2014-02-01"), QStringLiteral("")});

    j->Command1->click();

    EXPECT_EQ(Texto(QStringLiteral("select datafim from Obras where NumObra='007'")), QString());
    EXPECT_EQ(Texto(QStringLiteral("select datafim from Obras where NumObra='008'")), QStringLiteral("2014-02-01"));
    EXPECT_TRUE(j->mensagens.empty());
}

TEST_F(JanelaPasso5, RetirarDigitosLeOsCamposDoSeparador)
{
    Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
           {QStringLiteral("99AB"), QStringLiteral("Produto")});
    // Strip the leading "99" and zero-fill with 4 zeros: "99AB" becomes "00AB".
    j->txtRetiraDigitosCodPro->setText(QStringLiteral("99"));
    j->chkRetiraDigitosCodPro_Zerar->setChecked(true);
    j->txtRetiraDigitosCodPro_Zeros->setText(QStringLiteral("4"));
    j->respostas = {true};

    QTest::mouseClick(j->cmdRetiraDigitosCodPro, Qt::LeftButton);

    EXPECT_EQ(Texto(QStringLiteral("select Codigo from Produtos")), QStringLiteral("00AB"));
    // Three messages: the confirmation, which `respostas` answers Yes, then one not checked here,
    // then the success text.
    ASSERT_EQ(j->mensagens.size(), 3u);
    EXPECT_EQ(j->mensagens[0].texto, QStringLiteral("Confirma o Processamento?"));
    EXPECT_EQ(j->mensagens[2].texto, QStringLiteral("Todos os produtos foram alterados com sucesso."));
}

} // namespace
