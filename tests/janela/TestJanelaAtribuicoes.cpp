/*
 * Exercises allocation features through a real window opened on the target database of a test
 * server. Passo 6 lists settled documents and can reset or undo them, while the two allocation
 * tabs allocate open amounts for one client or supplier. SetUp opens the window, sets the C locale
 * as the default and seeds three movement types. Doc inserts one document, and Saldo reads its
 * balance back as text through Montante, so each test seeds rows, clicks buttons and checks both
 * the widgets and the table contents.
 */
#include "AplicacaoTeste.h"

#include "common/Janela.h"
#include "common/Montante.h"
#include "exactlyonce/TrabalhosForaConversao.h"
#include "support/ServidorTeste.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// A small company's current accounts on a test server, worked through the
// real window's "Passo 6" and allocation tabs.
class JanelaAtribuicoes : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        // Opens the window on the test server's target database; the ASSERT stops the test if it
        // could not be opened.
        j = AbreJanela(Servidor(), NomeDestino());
        ASSERT_TRUE(j);
        // The default locale is fixed so number formatting does not depend on the machine running
        // the tests. TearDown restores the system locale.
        QLocale::setDefault(QLocale::c());

        // Three movement types whose descriptions appear in the lists; the receipt's description
        // carries markup.
        for (const auto &[codigo, descricao] : {std::pair{"FAC", "Factura"}, {"REC", "Recibo <b>"}, {"NCR", "Nota de Crédito"}})
            Insere(destino, QStringLiteral("TabTipoMov"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
                   {QString::fromUtf8(codigo), QString::fromUtf8(descricao)});
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        j.reset();
        ServidorTeste::TearDown();
    }
    // Inserts one document. The year is the first four characters of the date, so "2014-03-01"
    // gives "2014". Total and balance are parsed from text by Montante.
    void Doc(const QString &tabela, const QString &codigo, const QString &tipo, const QString &numero, const QString &data,
             const QString &afecta, const char *total, const char *saldo)
    {
        Insere(destino, tabela,
               {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("Tipo"), QStringLiteral("Numero"),
                QStringLiteral("Data"), QStringLiteral("Ano"), QStringLiteral("Afecta"), QStringLiteral("TotalDoc"),
                QStringLiteral("SaldoDoc")},
               {codigo, QStringLiteral("<b>Cliente</b>"), tipo, numero, data, data.left(4), afecta,
                Montante::DeTexto(QLatin1String(total))->ParaVariant(), Montante::DeTexto(QLatin1String(saldo))->ParaVariant()});
    }
    // Balance of one document as text, for example "20" after 70 of 90 was allocated.
    QString Saldo(const QString &tabela, const QString &codigo, const QString &tipo, const QString &numero)
    {
        return Montante::DeVariant(Valor(destino, QStringLiteral("select SaldoDoc from %1 where Codigo='%2' and Tipo='%3' and Numero='%4'")
                                                      .arg(tabela, codigo, tipo, numero)))
            .ParaTexto();
    }
    // Clicks the row's centre through the viewport, so selection happens as it would with the
    // mouse.
    void Clica(QTreeWidget *lista, int linha)
    {
        const QRect r = lista->visualItemRect(lista->topLevelItem(linha));
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Texts of every message the window has recorded, in order.
    QStringList Mensagens() const
    {
        QStringList r;
        for (const auto &m : j->mensagens)
            r << m.texto;
        return r;
    }
    JanelaAberta<JanelaTeste> j;
};

// Client 1 has a receipt of 100 against invoices of 30 (January) and 90 (February). The oldest
// invoice gets 30 and the next 70, leaving 20 open. Supplier 9's receipt of 10 covers its invoice
// of 10 in a single allocation.
TEST_F(JanelaAtribuicoes, AtribuicoesPorAntiguidadeNosDoisSeparadores)
{
    Doc(QStringLiteral("MovCliente"), QStringLiteral("0000000001"), QStringLiteral("REC"), QStringLiteral("00000001"),
        QStringLiteral("2014-03-01"), QStringLiteral("C+"), "100", "100");
    Doc(QStringLiteral("MovCliente"), QStringLiteral("0000000001"), QStringLiteral("FAC"), QStringLiteral("00000001"),
        QStringLiteral("2014-01-01"), QStringLiteral("D+"), "30", "30");
    Doc(QStringLiteral("MovCliente"), QStringLiteral("0000000001"), QStringLiteral("FAC"), QStringLiteral("00000002"),
        QStringLiteral("2014-02-01"), QStringLiteral("D+"), "90", "90");
    Doc(QStringLiteral("MovFornece"), QStringLiteral("0000000009"), QStringLiteral("FAC"), QStringLiteral("00000004"),
        QStringLiteral("2014-01-01"), QStringLiteral("C+"), "10", "10");
    Doc(QStringLiteral("MovFornece"), QStringLiteral("0000000009"), QStringLiteral("REC"), QStringLiteral("00000005"),
        QStringLiteral("2014-01-02"), QStringLiteral("D+"), "10", "10");

    j->tabPagina->setCurrentIndex(6);
    QTest::keyClicks(j->txtClienteAtrib, QStringLiteral("0000000001"));
    QTest::mouseClick(j->cmdAtribuiIndirect, Qt::LeftButton);
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Processo Concluído")});
    EXPECT_EQ(j->txtRelatorioAtribui->toPlainText(),
              QStringLiteral("Documento REC - nº 00000001 - 2014   ->   FAC - nº 00000001 - 2014  Valor de                30.00\n"
                             "Documento REC - nº 00000001 - 2014   ->   FAC - nº 00000002 - 2014  Valor de                70.00\n"));
    // The stored report for clients holds one CRLF per allocation line.
    EXPECT_EQ(j->RelatorioAtribuicao(JanelaConversor::Terceiros::Clientes).count(QStringLiteral("\r\n")), 2);
    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), QStringLiteral("0000000001"), QStringLiteral("FAC"), QStringLiteral("00000002")),
              QStringLiteral("20"));

    j->tabPagina->setCurrentIndex(7);
    QTest::keyClicks(j->txtForneceAtrib, QStringLiteral("0000000009"));
    QTest::mouseClick(j->cmdAtribuiIndirectFOR, Qt::LeftButton);
    EXPECT_EQ(Conta(destino, QStringLiteral("Atribui"), QStringLiteral("CliFor='F' and Terceiro='0000000009'")), 1);
    EXPECT_EQ(j->txtRelatorioAtribuiFOR->toPlainText().count(QLatin1Char('\n')), 1);
    // Allocating for suppliers leaves the client report box as it was.
    EXPECT_EQ(j->txtRelatorioAtribui->toPlainText().count(QLatin1Char('\n')), 2);

    // Run again: nothing is left open, and the report box is emptied.
    j->tabPagina->setCurrentIndex(6);
    QTest::mouseClick(j->cmdAtribuiIndirect, Qt::LeftButton);
    EXPECT_EQ(j->txtRelatorioAtribui->toPlainText(), QString());
    // The three allocations from the first run remain: two for the client and one for the
    // supplier.
    EXPECT_EQ(Conta(destino, QStringLiteral("Atribui")), 3);
}

// The allocations a delete of Passo 3 undid, for two clients: the tab names
// them above its report while any is still to allocate again, and is clear
// once the tab has allocated for both.
TEST_F(JanelaAtribuicoes, AvisoDasAtribuicoesDesfeitas)
{
    for (const char *cliente : {"0000000001", "0000000002"}) {
        Doc(QStringLiteral("MovCliente"), QString::fromLatin1(cliente), QStringLiteral("REC"), QStringLiteral("00000001"),
            QStringLiteral("2014-03-01"), QStringLiteral("C+"), "30", "30");
        Doc(QStringLiteral("MovCliente"), QString::fromLatin1(cliente), QStringLiteral("FAC"), QStringLiteral("00000001"),
            QStringLiteral("2014-01-01"), QStringLiteral("D+"), "30", "30");
    }
    PreparaTrabalhosForaConversao(destino);
    destino.Executa(QStringLiteral("insert into TrabalhosForaConversao (Trabalho, Estado, Terceiro, PedidaPor) values "
                                   "('ATRIBUICOES_C', 'R', '0000000001', 'MOVCLIENTE'), "
                                   "('ATRIBUICOES_C', 'R', '<b>0000000002</b>', 'MOVCLIENTE')"));
    destino.ConfirmaGrupo();
    // The warning label is found by the tab's index in lblAvisoSeparador.
    QLabel *aviso = j->lblAvisoSeparador[static_cast<int>(JanelaConversor::Separador::AtribuicoesClientes)];
    ASSERT_TRUE(aviso);
    // The warning stays hidden before the tab has run.
    EXPECT_FALSE(aviso->isVisibleTo(j.get()));

    j->tabPagina->setCurrentIndex(6);
    QTest::keyClicks(j->txtClienteAtrib, QStringLiteral("0000000001"));
    QTest::mouseClick(j->cmdAtribuiIndirect, Qt::LeftButton);
    EXPECT_TRUE(aviso->isVisibleTo(j.get()));
    // The label uses plain text, so the markup in the client's name appears as written.
    EXPECT_EQ(aviso->textFormat(), Qt::PlainText);
    EXPECT_EQ(aviso->text(), QStringLiteral("Uma eliminação de registos convertidos no Passo 3 desfez atribuições feitas "
                                            "aqui; execute-as de novo para: <b>0000000002</b>."));

    // The second job is given a plain client code, so typing it matches the pending job.
    destino.Executa(QStringLiteral("update TrabalhosForaConversao set Terceiro='0000000002' where Terceiro like '<b>%'"));
    destino.ConfirmaGrupo();
    j->txtClienteAtrib->clear();
    QTest::keyClicks(j->txtClienteAtrib, QStringLiteral("0000000002"));
    QTest::mouseClick(j->cmdAtribuiIndirect, Qt::LeftButton);
    // Once both clients are allocated no job is pending, so the warning hides. Each client got one
    // allocation.
    EXPECT_FALSE(aviso->isVisibleTo(j.get()));
    EXPECT_EQ(Conta(destino, QStringLiteral("Atribui")), 2);
}

// Once a check has filled them, the lists show each date, type and document
// name whole: the columns are widened to what they hold.
TEST_F(JanelaAtribuicoes, Passo6ColunasMostramOConteudo)
{
    // A long description makes the type column wider than its default width.
    Insere(destino, QStringLiteral("TabTipoMov"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
           {QStringLiteral("VDD"), QStringLiteral("Venda a Dinheiro com descrição")});
    Doc(QStringLiteral("MovCliente"), QStringLiteral("0000000009"), QStringLiteral("VDD"), QStringLiteral("00000012"),
        QStringLiteral("2014-12-27"), QStringLiteral("D+"), "9919.95", "0");
    Doc(QStringLiteral("MovFornece"), QStringLiteral("0000000006"), QStringLiteral("NCR"), QStringLiteral("00000019"),
        QStringLiteral("2014-12-28"), QStringLiteral("C+"), "731.78", "0");
    j->tabPagina->setCurrentIndex(5);
    QTest::mouseClick(j->cmdVerAtribCli, Qt::LeftButton);
    QTest::mouseClick(j->cmdVerAtribFor, Qt::LeftButton);
    for (QTreeWidget *lista : {j->lvwAtribClientes, j->lvwAtribFornece}) {
        SCOPED_TRACE(lista->objectName().toStdString());
        ASSERT_EQ(lista->topLevelItemCount(), 1);
        const QAbstractItemView *vista = lista;
        for (int c = 0; c < lista->columnCount(); ++c) {
            if (!lista->isColumnHidden(c)) {
                // Each visible column is at least as wide as its contents need.
                EXPECT_GE(lista->columnWidth(c), vista->sizeHintForColumn(c)) << lista->headerItem()->text(c).toStdString();
            }
        }
    }
}

TEST_F(JanelaAtribuicoes, Passo6ListaRepoeEAnula)
{
    // CLI1: an invoice settled by a receipt of 60 with an allocation of 50 only,
    // and a credit note settled with no allocation at all.
    Doc(QStringLiteral("MovCliente"), QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000001"),
        QStringLiteral("2014-01-01"), QStringLiteral("D+"), "100", "40");
    Doc(QStringLiteral("MovCliente"), QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000001"),
        QStringLiteral("2014-01-05"), QStringLiteral("C+"), "60", "0");
    Doc(QStringLiteral("MovCliente"), QStringLiteral("CLI1"), QStringLiteral("NCR"), QStringLiteral("00000001"),
        QStringLiteral("2014-01-09"), QStringLiteral("C+"), "25", "0");
    Insere(destino, QStringLiteral("Atribui"),
           {QStringLiteral("CliFor"), QStringLiteral("Terceiro"), QStringLiteral("Tipo0"), QStringLiteral("Num0"), QStringLiteral("Data0"),
            QStringLiteral("Ano0"), QStringLiteral("Tipo1"), QStringLiteral("Num1"), QStringLiteral("Data1"), QStringLiteral("Ano1"),
            QStringLiteral("Avalor")},
           {QStringLiteral("C"), QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000001"), QStringLiteral("2014-01-05"),
            QStringLiteral("2014"), QStringLiteral("FAC"), QStringLiteral("00000001"), QStringLiteral("2014-01-01"), QStringLiteral("2014"), 50.0});
    // Two supplier invoices are settled with no allocation, so both show up in the list.
    Doc(QStringLiteral("MovFornece"), QStringLiteral("F1"), QStringLiteral("FAC"), QStringLiteral("00000002"),
        QStringLiteral("2014-01-01"), QStringLiteral("C+"), "70", "0");
    Doc(QStringLiteral("MovFornece"), QStringLiteral("F2"), QStringLiteral("FAC"), QStringLiteral("00000003"),
        QStringLiteral("2014-01-01"), QStringLiteral("C+"), "80", "0");

    j->tabPagina->setCurrentIndex(5);
    EXPECT_TRUE(j->cmdAcertarAtribCli->isHidden());
    QTest::mouseClick(j->cmdVerAtribCli, Qt::LeftButton);
    QTest::mouseClick(j->cmdVerAtribFor, Qt::LeftButton);
    EXPECT_TRUE(j->mensagens.empty());
    // All three client documents are listed, as are both supplier invoices.
    ASSERT_EQ(j->lvwAtribClientes->topLevelItemCount(), 3);
    ASSERT_EQ(j->lvwAtribFornece->topLevelItemCount(), 2);
    QTreeWidgetItem *nota = j->lvwAtribClientes->topLevelItem(2);
    // Column 5 holds the type's description, column 2 the document's description as plain text,
    // and column 8, right-aligned, the balance.
    EXPECT_EQ(nota->text(5), QStringLiteral("Nota de Crédito"));
    EXPECT_EQ(nota->text(2), QStringLiteral("<b>Cliente</b>"));
    EXPECT_EQ(nota->textAlignment(8) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(j->LinhaSeleccionadaAtribuicoes(JanelaConversor::Terceiros::Clientes), -1);

    // Nothing selected: nothing reset.
    QTest::mouseClick(j->cmdActSaldoCli, Qt::LeftButton);
    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), QStringLiteral("CLI1"), QStringLiteral("NCR"), QStringLiteral("00000001")), QStringLiteral("0"));

    // The credit note, settled with nothing allocated, is reset.
    Clica(j->lvwAtribClientes, 2);
    QTest::mouseClick(j->cmdActSaldoCli, Qt::LeftButton);
    // The reset brings the credit note's balance back to its total of 25, in both the table and
    // column 8, and focus returns to the list.
    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), QStringLiteral("CLI1"), QStringLiteral("NCR"), QStringLiteral("00000001")), QStringLiteral("25"));
    EXPECT_EQ(nota->text(8), QStringLiteral("25"));
    EXPECT_TRUE(j->lvwAtribClientes->hasFocus());

    // Every supplier row with "Todos".
    QTest::mouseClick(j->chkAcertaAtribTodos_For, Qt::LeftButton, {}, QPoint(6, j->chkAcertaAtribTodos_For->height() / 2));
    ASSERT_TRUE(j->chkAcertaAtribTodos_For->isChecked());
    QTest::mouseClick(j->cmdActSaldoFor, Qt::LeftButton);
    EXPECT_EQ(Saldo(QStringLiteral("MovFornece"), QStringLiteral("F1"), QStringLiteral("FAC"), QStringLiteral("00000002")), QStringLiteral("70"));
    EXPECT_EQ(Saldo(QStringLiteral("MovFornece"), QStringLiteral("F2"), QStringLiteral("FAC"), QStringLiteral("00000003")), QStringLiteral("80"));
    EXPECT_EQ(j->lvwAtribFornece->topLevelItem(1)->text(8), QStringLiteral("80"));

    // The hidden "Acertar" undoes the invoice's allocation.
    Clica(j->lvwAtribClientes, 0);
    ASSERT_EQ(j->lvwAtribClientes->topLevelItem(0)->text(4), QStringLiteral("FAC"));
    j->cmdAcertarAtribCli->click();
    EXPECT_TRUE(j->mensagens.empty());
    // Undoing the allocation deletes it. The invoice's balance goes from 40 back to 100, and the
    // receipt's from 0 to 50, the 50 that was allocated.
    EXPECT_EQ(Conta(destino, QStringLiteral("Atribui")), 0);
    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000001")), QStringLiteral("100"));
    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000001")), QStringLiteral("50"));
    EXPECT_EQ(j->lvwAtribClientes->topLevelItem(0)->text(8), QStringLiteral("100"));
    // The listed row is updated in place: column 8 shows the balance of 100 and column 9 shows 0.
    EXPECT_EQ(j->lvwAtribClientes->topLevelItem(0)->text(9), QStringLiteral("0"));

    // A new check lists only the receipt, which still lacks 10 of allocations.
    QTest::mouseClick(j->cmdVerAtribCli, Qt::LeftButton);
    ASSERT_EQ(j->lvwAtribClientes->topLevelItemCount(), 1);
    EXPECT_EQ(j->lvwAtribClientes->topLevelItem(0)->text(4), QStringLiteral("REC"));
}

} // namespace
