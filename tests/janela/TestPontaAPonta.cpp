#include "AplicacaoTeste.h"

#include "EmpresaExemplo.h"
#include "common/Janela.h"
#include "db/Ligacao.h"
#include "db/Registos.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A consultant's road through the window: the sample company's files copied
// into the staging database, the fourteen master rows and the client documents
// converted, "Passo 4" shown.
TEST(PontaAPonta, EmpresaExemploConvertidaPelaJanela)
{
    GaranteAplicacao();
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString dbf = pasta.filePath(QStringLiteral("dbf"));
    const QString servidor = pasta.filePath(QStringLiteral("servidor"));
    EmpresaExemplo().Gera(dbf, servidor, QStringLiteral("Orvan01"));

    JanelaTeste j;
    DefineJanela(&j);
    j.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));

    // "Passo 2"
    j.tabPagina->setCurrentIndex(1);
    QTest::keyClicks(j.txtDestinoServidor, QStringLiteral("sqlite:") + servidor);
    j.txtDestinoBD->selectAll();
    QTest::keyClicks(j.txtDestinoBD, QStringLiteral("Orvan01"));
    j.txtCaminho->setPlainText(dbf);
    QTest::mouseClick(j.cmdConverterDBF_SQL, Qt::LeftButton);
    ASSERT_FALSE(j.mensagens.empty());
    ASSERT_EQ(j.mensagens.back().texto, QStringLiteral("Fim de Conversão de DBF para SQL"));
    j.mensagens.clear();

    // "Passo 3": rows 1 to 17, answering Yes, and 23 for the VAT rate of a
    // supplier's line that the target's VAT table lacks (22 %)
    j.tabPagina->setCurrentIndex(2);
    for (int i = 0; i < 17; ++i)
        j.lvwTabelas->topLevelItem(i)->setCheckState(0, Qt::Checked);
    j.respostas = {true};
    j.respostasTexto = {QStringLiteral("23")};
    QTest::mouseClick(j.cmdConverteTabela, Qt::LeftButton);
    QStringList vistas;
    for (const auto &m : j.mensagens)
        vistas << m.texto;
    EXPECT_EQ(vistas, (QStringList{QStringLiteral("Confirma a Importação ?"), QStringLiteral("Indique a Taxa de Iva"),
                                   QStringLiteral("Fim da Conversão das Tabelas Seleccionadas.")}))
        << vistas.join(QStringLiteral(" | ")).toStdString();
    GuardaImagem(j, QStringLiteral("ponta-a-ponta-passo3.png"));

    Ligacao destino;
    destino.Abre(QStringLiteral("sqlite:") + servidor, QStringLiteral("Orvan01"), QStringLiteral("sa"), QString(), 30, 15);

    // What the generator wrote, less the deleted rows, the blank product code
    // and the repeated codes.
    struct Contagem {
        const char *tabela;
        int linhas;
    };
    const Contagem contagens[] = {
        {"PagaComo", 4},             // 1, 2, 3 and 0 (from 10; 20 collides); 4 deleted
        {"TabDescontosTabelados", 2},
        {"TabVendedor", 3},          // 1, 01 (101; 201 collides), 7
        {"Bancos", 3},               // 01 (101 and 201), 7, 12
        {"ContaBan", 4},
        {"Caixas", 2},               // 01 (101 collides), 2
        {"TabFamCli", 4},            // 1, 2, 3 and 003 (from 1003)
        {"Clientes", 293},           // 300, 6 deleted, one repeated
        {"Fornece", 91},             // 77 suppliers and 14 other creditors
        {"TabGrupoPro", 3},
        {"TabFamPro", 4},            // blank Coda skipped
        {"Produtos", 293},           // 300, 5 deleted, one blank, one repeated
    };
    for (const auto &c : contagens)
        EXPECT_EQ(Conta(destino, QString::fromLatin1(c.tabela)), c.linhas) << c.tabela;

    // A few rows against the source.
    EXPECT_EQ(Conta(destino, QStringLiteral("Clientes"), QStringLiteral("Codigo = '0000O´NEIL'")), 1);
    // client 8's code fills the width: it stays as it is
    EXPECT_EQ(Conta(destino, QStringLiteral("Clientes"), QStringLiteral("Codigo = '1234567890'")), 1);
    EXPECT_EQ(Valor(destino, QStringLiteral("select Descricao from Clientes where Codigo = '0000000009'")).toString(),
              QStringLiteral("Tasca <b>do</b> Zé"));
    EXPECT_EQ(Conta(destino, QStringLiteral("Fornece"), QStringLiteral("Codigo = '0000000OC2' and Grupo = '002'")), 1);
    EXPECT_EQ(Conta(destino, QStringLiteral("Produtos"), QStringLiteral("Codigo = 'P´0003'")), 1);
    EXPECT_EQ(Valor(destino, QStringLiteral("select Descricao from TabFamPro where Codigo = '001'")).toString(),
              QStringLiteral("Argamassas"));
    // names decoded from DOS code page 850
    EXPECT_GT(Conta(destino, QStringLiteral("Clientes"), QStringLiteral("Descricao like '%ç%' or Descricao like '%ã%'")), 0);
    EXPECT_GT(Conta(destino, QStringLiteral("TabUnidades")), 0);
    // the movement types of the six movement files, keyed for the movement converters
    EXPECT_EQ(Valor(destino, QStringLiteral("select Codigo from TabTipoMov where Observa = 'C1FTD'")).toString(),
              QStringLiteral("C01"));
    EXPECT_EQ(Valor(destino, QStringLiteral("select Modulo from TabTipoMov where Observa = 'C1FTD'")).toString(),
              QStringLiteral("FC"));
    EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov"), QStringLiteral("Observa = 'BDPD'")), 1);

    const QString relatorio = j.Relatorio();
    for (const char *linha : {"Cliente Repetido -> 0000000003", "Fornecedor Repetido -> 0000000002",
                              "Fornecedor OC Repetido -> 0000000OC1", "Produto REPETIDO -> P0001",
                              "Produto sem Taxa de IVA  -> ", "Produtos -> Taxa de IVA não Encontrada 22 Produto -> "})
        EXPECT_TRUE(relatorio.contains(QString::fromUtf8(linha))) << linha;

    // The client documents, each once, the lines of those with lines (and
    // each line's stock-only companion: every kind of the sample is
    // invoicing). Left: the repeated invoice, the kind without a type, and
    // the three rows the section never reads (no total, no date, no client).
    Ligacao staging;
    staging.Abre(QStringLiteral("sqlite:") + servidor, QStringLiteral("ZD_Orvan01"), QStringLiteral("sa"), QString(), 30, 15);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), Conta(staging, QStringLiteral("ZDCL03"), QStringLiteral("Convertido='S'")))
        << j.Relatorio().toStdString();
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDCL03"), QStringLiteral("Convertido='N'")), 5);
    EXPECT_GT(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='C01' and Aplic='FC'")), 100);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 2 * Conta(staging, QStringLiteral("ZDPR03"), QStringLiteral("Convertido='S'")));
    for (const char *linha : {"Mov. Cliente REPETIDO -> Factura/00000001/2012-01-", "Tipo de Movimento não Encontrado-> CADD nº 00000001",
                              "Cliente não Encontrado-> 0000099999"})
        EXPECT_TRUE(relatorio.contains(QString::fromUtf8(linha))) << linha;

    // The supplier and other-creditor documents, each once, numbered in its
    // type's series with the source number kept; the supplier invoices' lines
    // under them. Left: the supplier invoice without a date (reported) and the
    // one of no value (never read).
    EXPECT_EQ(Conta(destino, QStringLiteral("MovFornece")),
              Conta(staging, QStringLiteral("ZDFR03"), QStringLiteral("Convertido='S'")) + Conta(staging, QStringLiteral("ZDOC03"), QStringLiteral("Convertido='S'")));
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDFR03"), QStringLiteral("Convertido='N'")), 2);
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDOC03"), QStringLiteral("Convertido='N'")), 0);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovFornece"), QStringLiteral("Tipo='F01' and Numero='00000001' and NumeroFor='12001'")), 1);
    EXPECT_GT(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='F01' and Aplic='FF'")), 50);
    EXPECT_TRUE(relatorio.contains(QStringLiteral("Fornecedor não Encontrado-> 0000000999")));

    // "Passo 4" lists the types now in use: the five client kinds' and what
    // their lines use.
    j.tabPagina->setCurrentIndex(3);
    QCoreApplication::processEvents();
    ASSERT_GE(j.NumeroLinhasTiposMov(), 5);
    QStringList tipos;
    for (int i = 0; i < j.NumeroLinhasTiposMov(); ++i)
        tipos << j.TextoTiposMov(i, 0) + QLatin1Char(' ') + j.TextoTiposMov(i, 1);
    EXPECT_TRUE(tipos.contains(QStringLiteral("C01 Factura (FT)"))) << tipos.join(QStringLiteral(", ")).toStdString();
    GuardaImagem(j, QStringLiteral("ponta-a-ponta-passo4.png"));
    EXPECT_EQ(j.mensagens.size(), 3u) << j.mensagens.back().texto.toStdString();
    DefineJanela(nullptr);
}

// The six "Saldos Iniciais" rows through the window on a small company, in
// the run that converts the master rows; then again with the delete option,
// which puts each opening document back once.
TEST(PontaAPonta, SaldosIniciaisPelaJanela)
{
    GaranteAplicacao();
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString dbf = pasta.filePath(QStringLiteral("dbf"));
    const QString servidor = pasta.filePath(QStringLiteral("servidor"));
    EmpresaExemplo empresa;
    empresa.clientes = 40;
    empresa.fornecedores = 12;
    empresa.outrosCredores = 5;
    empresa.produtos = 30;
    empresa.Gera(dbf, servidor, QStringLiteral("Orvan01"));

    JanelaTeste j;
    DefineJanela(&j);
    j.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));

    j.tabPagina->setCurrentIndex(1);
    QTest::keyClicks(j.txtDestinoServidor, QStringLiteral("sqlite:") + servidor);
    j.txtDestinoBD->selectAll();
    QTest::keyClicks(j.txtDestinoBD, QStringLiteral("Orvan01"));
    j.txtCaminho->setPlainText(dbf);
    QTest::mouseClick(j.cmdConverterDBF_SQL, Qt::LeftButton);
    ASSERT_FALSE(j.mensagens.empty());
    ASSERT_EQ(j.mensagens.back().texto, QStringLiteral("Fim de Conversão de DBF para SQL"));

    j.tabPagina->setCurrentIndex(2);
    ASSERT_EQ(j.lvwTabelas->topLevelItemCount(), 31);
    for (int i = 25; i < 31; ++i)
        ASSERT_TRUE(j.lvwTabelas->topLevelItem(i)->text(0).startsWith(QStringLiteral("Saldos Iniciais")));
    auto converte = [&j](const std::vector<int> &linhas) {
        for (int i = 0; i < 31; ++i)
            j.lvwTabelas->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        for (int i : linhas)
            j.lvwTabelas->topLevelItem(i)->setCheckState(0, Qt::Checked);
        j.mensagens.clear();
        j.respostas = {true};
        QTest::mouseClick(j.cmdConverteTabela, Qt::LeftButton);
        ASSERT_EQ(j.mensagens.size(), 2u) << j.mensagens.back().texto.toStdString();
        EXPECT_EQ(j.mensagens[1].texto, QStringLiteral("Fim da Conversão das Tabelas Seleccionadas."));
    };
    std::vector<int> linhas;
    for (int i = 0; i < 14; ++i)
        linhas.push_back(i);
    for (int i = 25; i < 31; ++i)
        linhas.push_back(i);
    converte(linhas);
    GuardaImagem(j, QStringLiteral("ponta-a-ponta-saldos.png"));

    Ligacao destino;
    destino.Abre(QStringLiteral("sqlite:") + servidor, QStringLiteral("Orvan01"), QStringLiteral("sa"), QString(), 30, 15);
    auto linhasDe = [&destino](const QString &sql) {
        QStringList r;
        Registos q;
        q.Abre(destino, sql);
        for (; !q.Fim(); q.MoveSeguinte()) {
            QStringList c;
            for (int i = 0; i < q.NumeroCampos(); ++i)
                c << q.Valor(i).toString();
            r << c.join(QLatin1Char(' '));
        }
        return r;
    };
    const QString caixas = QStringLiteral("select Caixa, Tipo, Numero, ValorTotal from MovCaixa order by NumRegisto");
    const QString bancos = QStringLiteral("select Banco, Conta, Tipo, Numero, ValorTotal from MovBanco order by NumRegisto");
    const QString repetidos = QStringLiteral("select Codigo from MovCliente where ObservaExt='Saldo Inicial' "
                                             "group by Codigo having count(*) > 1");

    // A few documents the sample company fixes.
    EXPECT_EQ(linhasDe(QStringLiteral("select Tipo, TotalDoc, Data, Ano from MovCliente where Codigo='0000000009'")),
              QStringList{QStringLiteral("SCC 150.25 2014-01-01 2014")});
    EXPECT_EQ(linhasDe(QStringLiteral("select Tipo, TotalDoc from MovFornece where Codigo='0000000003'")),
              QStringList{QStringLiteral("SFD 80")});
    EXPECT_EQ(linhasDe(QStringLiteral("select Tipo, TotalDoc from MovFornece where Codigo='0000000OC2'")),
              QStringList{QStringLiteral("SFC 15")});
    const QStringList p10 = linhasDe(QStringLiteral("select Tipo, QuantNormal from MovProduto where Codigo='P0010' order by NumRegisto"));
    EXPECT_EQ(p10, (QStringList{QStringLiteral("SPR 10"), QStringLiteral("SPR 5")}));
    EXPECT_EQ(linhasDe(caixas), (QStringList{QStringLiteral("01 SXD 00000001 350.4"), QStringLiteral("01 SXC 00000001 20"),
                                             QStringLiteral("2 SXD 00000002 75")}));
    EXPECT_EQ(linhasDe(bancos), (QStringList{QStringLiteral("01 101 SBD 00000001 1500"), QStringLiteral("01 201 SBC 00000001 250.75"),
                                             QStringLiteral("12 O'12 SBD 00000002 42")}));
    EXPECT_TRUE(linhasDe(repetidos).isEmpty());
    const int clientes = Conta(destino, QStringLiteral("MovCliente"), QStringLiteral("ObservaExt='Saldo Inicial'"));
    // Suppliers and other creditors without the numbers, which the second run renews.
    const QString documentosFornece = QStringLiteral("select Codigo, Tipo, TotalDoc from MovFornece "
                                                     "where ObservaExt='Saldo Inicial' order by Codigo, Tipo, TotalDoc");
    const QString linhasProdutos = QStringLiteral("select Codigo, QuantNormal, Preco from MovProduto order by NumRegisto");
    const QStringList fornece = linhasDe(documentosFornece);
    const QStringList stock = linhasDe(linhasProdutos);
    const int fornecedores = static_cast<int>(fornece.size());
    const int produtos = static_cast<int>(stock.size());
    EXPECT_GT(clientes, 10);
    EXPECT_GT(fornecedores, 8);
    EXPECT_GT(produtos, 15);
    // only positive stock opens, under the opening type
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("QuantNormal <= 0 or Tipo <> 'SPR'")), 0);
    // The product of blank code was never converted: its balance is said not
    // posted. Nothing else is missing.
    auto naoLancados = [&j] {
        QStringList r;
        for (const QString &l : j.Relatorio().split(QStringLiteral("\r\n")))
            if (l.contains(QStringLiteral("não Lançado")) || l.contains(QStringLiteral("não Encontrado-> ")))
                r << l;
        return r;
    };
    const QStringList faltas = naoLancados();
    EXPECT_FALSE(faltas.isEmpty());
    const QRegularExpression esperada(QStringLiteral("^Saldo Inicial não Lançado-> Produto  inexistente"));
    for (const QString &l : faltas)
        EXPECT_TRUE(esperada.match(l).hasMatch()) << l.toStdString();

    // The six rows again, with the delete option: each opening once, under the same numbers.
    j.chkDeleteTabDetino->setChecked(true);
    converte({25, 26, 27, 28, 29, 30});
    EXPECT_TRUE(linhasDe(repetidos).isEmpty());
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente"), QStringLiteral("ObservaExt='Saldo Inicial'")), clientes);
    EXPECT_EQ(linhasDe(documentosFornece), fornece);
    EXPECT_EQ(linhasDe(linhasProdutos), stock);
    EXPECT_EQ(linhasDe(caixas), (QStringList{QStringLiteral("01 SXD 00000001 350.4"), QStringLiteral("01 SXC 00000001 20"),
                                             QStringLiteral("2 SXD 00000002 75")}));
    EXPECT_EQ(linhasDe(bancos), (QStringList{QStringLiteral("01 101 SBD 00000001 1500"), QStringLiteral("01 201 SBC 00000001 250.75"),
                                             QStringLiteral("12 O'12 SBD 00000002 42")}));
    DefineJanela(nullptr);
}

} // namespace
