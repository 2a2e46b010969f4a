#include "AplicacaoTeste.h"

#include "common/Janela.h"
#include "common/Montante.h"
#include "support/ServidorTeste.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// A small company's current accounts on a test server, worked through the
// real window's allocation tabs.
class JanelaAtribuicoes : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        GaranteAplicacao();
        j = std::make_unique<JanelaTeste>();
        j->txtDestinoServidor->setText(Servidor());
        j->txtDestinoBD->setText(NomeDestino());
        DefineJanela(j.get());
        j->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(j.get()));
        QLocale::setDefault(QLocale::c());

        for (const auto &[codigo, descricao] : {std::pair{"FAC", "Factura"}, {"REC", "Recibo <b>"}, {"NCR", "Nota de Crédito"}})
            Insere(destino, QStringLiteral("TabTipoMov"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
                   {QString::fromUtf8(codigo), QString::fromUtf8(descricao)});
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        DefineJanela(nullptr);
        j.reset();
        ServidorTeste::TearDown();
    }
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
    QString Saldo(const QString &tabela, const QString &codigo, const QString &tipo, const QString &numero)
    {
        return Montante::DeVariant(Valor(destino, QStringLiteral("select SaldoDoc from %1 where Codigo='%2' and Tipo='%3' and Numero='%4'")
                                                      .arg(tabela, codigo, tipo, numero)))
            .ParaTexto();
    }
    void Clica(QTreeWidget *lista, int linha)
    {
        const QRect r = lista->visualItemRect(lista->topLevelItem(linha));
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, r.center());
    }
    QStringList Mensagens() const
    {
        QStringList r;
        for (const auto &m : j->mensagens)
            r << m.texto;
        return r;
    }
    std::unique_ptr<JanelaTeste> j;
};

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
    EXPECT_EQ(j->RelatorioAtribuicao(JanelaConversor::Terceiros::Clientes).count(QStringLiteral("\r\n")), 2);
    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), QStringLiteral("0000000001"), QStringLiteral("FAC"), QStringLiteral("00000002")),
              QStringLiteral("20"));

    j->tabPagina->setCurrentIndex(7);
    QTest::keyClicks(j->txtForneceAtrib, QStringLiteral("0000000009"));
    QTest::mouseClick(j->cmdAtribuiIndirectFOR, Qt::LeftButton);
    EXPECT_EQ(Conta(destino, QStringLiteral("Atribui"), QStringLiteral("CliFor='F' and Terceiro='0000000009'")), 1);
    EXPECT_EQ(j->txtRelatorioAtribuiFOR->toPlainText().count(QLatin1Char('\n')), 1);
    EXPECT_EQ(j->txtRelatorioAtribui->toPlainText().count(QLatin1Char('\n')), 2);

    // Run again: nothing is left open, and the report box is emptied.
    j->tabPagina->setCurrentIndex(6);
    QTest::mouseClick(j->cmdAtribuiIndirect, Qt::LeftButton);
    EXPECT_EQ(j->txtRelatorioAtribui->toPlainText(), QString());
    EXPECT_EQ(Conta(destino, QStringLiteral("Atribui")), 3);
}

} // namespace
