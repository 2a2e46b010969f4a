// The real window's boxes as the user meets them: one at a time (the box
// that says a command runs gives way to the command's own and closes when it
// ends), the VAT-rate box wide enough for its title, a staging copy that did
// not end said first and alone, and the errors of a connection in one
// sentence naming the database and the row.
#include "AplicacaoTeste.h"
#include "JanelaComCaixas.h"

#include "EmpresaExemplo.h"
#include "common/Janela.h"
#include "common/Relatorio.h"
#include "db/Ligacao.h"
#include "exactlyonce/CopiaStaging.h"
#include "support/EscritorDbf.h"
#include "support/ServidorTeste.h"
#include "support/StagingMovimentos.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <functional>
#include <initializer_list>

namespace {

using Icone = JanelaConversor::Icone;

using JanelaCaixas = JanelaComCaixas;

const QString AvisoFecho = QStringLiteral("Está a decorrer um comando. A janela não pode ser fechada antes de ele terminar.");

// The sample company's rows 1 to 17 through the window, closed by the user
// while row 15 runs: the box that says a command runs gives way to the
// VAT-rate question, which stands alone, wide enough for its title, and the
// end message stands alone too; a command that ends without a message (the
// average costs of "Passo 5") closes that box itself.
TEST(JanelaCaixas, UmaCaixaDeCadaVez)
{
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
    JanelaAberta<JanelaCaixas> janela = AbreJanela<JanelaCaixas>(QStringLiteral("sqlite:") + servidor, QStringLiteral("Orvan01"));
    ASSERT_TRUE(janela);
    JanelaCaixas &j = *janela;
    j.tabPagina->setCurrentIndex(1);
    j.txtCaminho->setPlainText(dbf);
    QTest::mouseClick(j.cmdConverterDBF_SQL, Qt::LeftButton);
    ASSERT_EQ(j.Textos(), QStringList{QStringLiteral("Fim de Conversão de DBF para SQL")});

    // The user closes the window once, on row 15; what stands on the screen
    // at the next yields is kept.
    auto fechaNaLinha = [&j](int linha, QStringList &vistos) {
        j.aoCeder = [&j, linha, &vistos, fechou = false]() mutable {
            const int actual = j.lvwTabelas->indexOfTopLevelItem(j.lvwTabelas->currentItem());
            if (!fechou && (linha < 0 || actual == linha)) {
                fechou = true;
                EXPECT_FALSE(j.close());
            }
            for (QWidget *w : JanelaCaixas::CaixasVisiveis())
                if (!vistos.contains(JanelaCaixas::TextoCaixa(w)))
                    vistos << JanelaCaixas::TextoCaixa(w);
        };
    };
    j.tabPagina->setCurrentIndex(2);
    for (int i = 0; i < 17; ++i)
        j.lvwTabelas->topLevelItem(i)->setCheckState(0, Qt::Checked);
    j.caixas.clear();
    j.respostas = {true};
    j.respostasTexto = {QStringLiteral("23")};
    QStringList vistos;
    fechaNaLinha(14, vistos);
    QTest::mouseClick(j.cmdConverteTabela, Qt::LeftButton);
    j.aoCeder = nullptr;

    EXPECT_EQ(vistos, QStringList{AvisoFecho});
    ASSERT_EQ(j.Textos(), (QStringList{QStringLiteral("Confirma a Importação ?"), QStringLiteral("Indique a Taxa de Iva"),
                                       QStringLiteral("Fim da Conversão das Tabelas Seleccionadas.")}));
    for (const JanelaCaixas::Caixa &c : j.caixas)
        EXPECT_EQ(c.outras, QStringList()) << c.texto.toStdString();
    EXPECT_TRUE(JanelaCaixas::CaixasVisiveis().isEmpty());

    // The VAT-rate box shows its title whole, beside the title bar's icon and
    // buttons (the window manager's font: the program's, bold), and its text whole.
    const JanelaCaixas::Caixa &iva = j.caixas[1];
    EXPECT_EQ(iva.titulo, QStringLiteral("Iva Inexistente. Taxa 22"));
    QFont negrito = QApplication::font();
    negrito.setBold(true);
    EXPECT_GE(iva.largura, QFontMetrics(negrito).horizontalAdvance(iva.titulo) + 120) << iva.largura;
    EXPECT_TRUE(iva.rotuloInteiro);

    // A command without an end message closes the box when it ends.
    j.tabPagina->setCurrentIndex(4);
    j.caixas.clear();
    vistos.clear();
    fechaNaLinha(-1, vistos);
    QTest::mouseClick(j.cmdCalcularPMC, Qt::LeftButton);
    j.aoCeder = nullptr;
    EXPECT_EQ(j.lblStatusFinal->text(), QStringLiteral("Fim de Actualização do PMC"));
    EXPECT_EQ(vistos, QStringList{AvisoFecho});
    EXPECT_TRUE(j.caixas.empty());
    EXPECT_TRUE(JanelaCaixas::CaixasVisiveis().isEmpty());
    EXPECT_TRUE(j.close());
}

class CaixasDaJanela : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        j = AbreJanela<JanelaCaixas>(Servidor(), NomeDestino());
        ASSERT_TRUE(j);
    }
    void TearDown() override
    {
        j.reset();
        ServidorTeste::TearDown();
    }

    // "Converter Tabelas Seleccionadas" with those rows (0-based) alone
    // ticked, the question answered Yes.
    void Converte(std::initializer_list<int> linhas)
    {
        j->tabPagina->setCurrentIndex(2);
        for (int i = 0; i < j->lvwTabelas->topLevelItemCount(); ++i)
            j->lvwTabelas->topLevelItem(i)->setCheckState(
                0, std::find(linhas.begin(), linhas.end(), i) != linhas.end() ? Qt::Checked : Qt::Unchecked);
        j->respostas = {true};
        QTest::mouseClick(j->cmdConverteTabela, Qt::LeftButton);
    }

    QString Ficheiro(const QString &base) const
    {
        return QDir::toNativeSeparators(QDir(pasta.path()).filePath(base + QStringLiteral(".db")));
    }

    JanelaAberta<JanelaCaixas> j;
};

// A staging copy that did not end: the one box says so, before anything of
// the run (the question included), not a row's own message (the substitute
// product missing) first, naming every row ticked; nothing is converted, and
// the report says the same on top of what it held.
TEST_F(CaixasDaJanela, CopiaQueNaoTerminouDitaPrimeiroESo)
{
    CriaStaging();
    RegistaNovaCopia(staging);
    staging.Fecha();
    ASSERT_EQ(Conta(destino, QStringLiteral("Produtos"), QStringLiteral("Codigo='S/Codigo'")), 0);
    j->DefineRelatorio(QStringLiteral("antes"));
    Converte({2, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25});

    ASSERT_EQ(j->caixas.size(), 1u) << j->Textos().join(QLatin1Char('\n')).toStdString();
    const QString texto = TextoCopiaIncompleta(NomeStaging())
                          + QStringLiteral("\nAs linhas \"Tabela de Vendedores\", \"Movimentos de Clientes/Produtos\", "
                                           "\"Movimentos de Fornecedores/Produtos\", \"Movimentos de Outros Credores\", "
                                           "\"Movimentos de Bancos e Pré-Datados\", \"Movimentos de Caixa\", "
                                           "\"Movimentos de Produtos - Directos\", \"Movimentos - Atribuições de Clientes\", "
                                           "\"Movimentos - Atribuições de Fornecedores\", "
                                           "\"Movimentos - Atribuições de Outros Crédores\", \"Movimentos - Guias de Remessa\", "
                                           "\"Movimentos de Produtos não Convertidos (Inconsist.)\" e "
                                           "\"Saldos Iniciais de Clientes\" não foram convertidas.");
    EXPECT_EQ(j->caixas[0].texto.toStdString(), texto.toStdString());
    EXPECT_EQ(j->caixas[0].icone, Icone::Exclamacao);
    EXPECT_EQ(j->Relatorio().toStdString(),
              (QStringLiteral("Execução Terminada com Erro-> ") + NumaLinha(texto) + QStringLiteral("\r\nantes")).toStdString());
    EXPECT_EQ(Conta(destino, QStringLiteral("TabVendedor")), 0);
}

// A database that does not exist, or does not open, through each command
// that meets it first: one sentence naming it (and the row that was running),
// then the number and text for the technician; no SQL Server text on the
// embedded engine.
TEST_F(CaixasDaJanela, FalhaDeLigacaoNumaFrase)
{
    const QString falha = QStringLiteral("Falnha na Ligação à Base de Dados (") + Servidor() + QStringLiteral("): ");
    {
        QFile estragada(QDir(pasta.path()).filePath(QStringLiteral("Orvan03.db")));
        ASSERT_TRUE(estragada.open(QIODevice::WriteOnly));
        estragada.write(QByteArray(4096, 'x'));
    }
    struct Caso {
        const char *nome;
        QString base;
        std::function<void()> executa;
        QString frase; // the first paragraph of the first error box
        QString tecnico; // how the second begins
    };
    const Caso casos[] = {
        {"the copy, its target absent", QStringLiteral("Orvan02"), [this] {
             j->tabPagina->setCurrentIndex(1);
             j->txtCaminho->setPlainText(pasta.path());
             QTest::mouseClick(j->cmdConverterDBF_SQL, Qt::LeftButton);
         }, falha + QStringLiteral("a base de dados \"Orvan02\" não existe neste servidor; nada foi alterado."),
         QStringLiteral("Erro 4060: O ficheiro \"") + Ficheiro(QStringLiteral("Orvan02")) + QStringLiteral("\" não existe.")},
        {"a run, its target absent", QStringLiteral("Orvan02"), [this] { Converte({2}); },
         falha + QStringLiteral("a base de dados \"Orvan02\" não existe neste servidor; a linha \"Tabela de Vendedores\" "
                                "não foi convertida."),
         QStringLiteral("Erro 4060: O ficheiro \"") + Ficheiro(QStringLiteral("Orvan02")) + QStringLiteral("\" não existe.")},
        {"a row, its staging database absent", NomeDestino(), [this] { Converte({2}); },
         falha + QStringLiteral("a base de dados \"ZD_Orvan01\" não existe neste servidor; a linha \"Tabela de Vendedores\" "
                                "não foi convertida."),
         QStringLiteral("Erro 4060: O ficheiro \"") + Ficheiro(NomeStaging()) + QStringLiteral("\" não existe.")},
        {"a run, its target not a database", QStringLiteral("Orvan03"), [this] { Converte({2}); },
         falha + QStringLiteral("não foi possível abrir a base de dados \"Orvan03\"; a linha \"Tabela de Vendedores\" não "
                                "foi convertida."),
         QStringLiteral("Erro 26: ")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        j->txtDestinoBD->setText(c.base);
        j->caixas.clear();
        c.executa();
        const auto erro = std::find_if(j->caixas.begin(), j->caixas.end(),
                                       [](const JanelaCaixas::Caixa &x) { return x.icone == Icone::Erro; });
        ASSERT_NE(erro, j->caixas.end()) << j->Textos().join(QLatin1Char('\n')).toStdString();
        const QStringList partes = erro->texto.split(QStringLiteral("\n\n"));
        ASSERT_EQ(partes.size(), 2) << erro->texto.toStdString();
        EXPECT_EQ(partes[0].toStdString(), c.frase.toStdString());
        EXPECT_TRUE(partes[1].startsWith(c.tecnico)) << partes[1].toStdString();
        for (const char *alheio : {"login", "Cannot open"})
            EXPECT_FALSE(erro->texto.contains(QString::fromLatin1(alheio), Qt::CaseInsensitive)) << alheio;
        EXPECT_TRUE(JanelaCaixas::CaixasVisiveis().isEmpty());
    }
}

} // namespace

namespace {

// Closed while a command runs that asks nothing more (a run after its
// confirmation, or after the question of a VAT rate; the staging copy, which
// asks nothing): the box that says a command runs stands until the end
// message takes its place, and the end message stands alone.
TEST_F(CaixasDaJanela, FechadaDuranteOComandoAMensagemDoFimFicaSo)
{
    for (const char *nome : {"ZdTb10.dbf", "ZdTb11.dbf"})
        EscreveDbf(QDir(pasta.path()).filePath(QString::fromLatin1(nome)), {{"CODI", 'C', 10}}, {{QStringLiteral("1")}});
    EscreveDbf(QDir(pasta.path()).filePath(QStringLiteral("ZdPr03.dbf")),
               {{"CLIE", 'C', 10}, {"NUM1", 'C', 2}, {"NUM2", 'C', 2}, {"NUM3", 'C', 2}},
               {{QStringLiteral("C1"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}});
    CriaStaging();
    const QString perguntaIva = QStringLiteral("Indique a Taxa de Iva");
    struct Caso {
        const char *nome;
        std::function<void()> executa;
        QString fecharDepoisDe; // the box after which the user closes the window; empty: at once
        QString fim;
    };
    const Caso casos[] = {
        {"a run, after its confirmation", [this] {
             CriaTabelaStaging(QStringLiteral("ZdVd01\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(10)\n"
                                              "  Nome varchar(40)\n"));
             for (int i = 1; i <= 3; ++i)
                 Insere(staging, QStringLiteral("ZdVd01"), {QStringLiteral("CONVERTIDO"), QStringLiteral("Codi"), QStringLiteral("Nome")},
                        {QStringLiteral("N"), QStringLiteral("0%1").arg(i), QStringLiteral("Vendedor %1").arg(i)});
             staging.ConfirmaGrupo();
             Converte({2});
         }, QString(), QStringLiteral("Fim da Conversão das Tabelas Seleccionadas.")},
        {"a run, after the question of a VAT rate", [this] {
             // Supplier invoices, the first at a rate the target's table lacks.
             CriaZdFr03(staging);
             CriaZdPr03DaCopia(staging);
             for (int i = 1; i <= 4; ++i) {
                 DocumentoFornecedorOrigem d;
                 d.num1 = QString::number(i);
                 d.data = QStringLiteral("0%1/03/2005").arg(i);
                 d.iva = {i == 1 ? QStringLiteral("22") : QStringLiteral("23"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
                 InsereDocumentoFornecedor(staging, QStringLiteral("ZDFR03"), d);
             }
             staging.ConfirmaGrupo();
             Insere(destino, QStringLiteral("Produtos"), {QStringLiteral("Codigo")}, {QStringLiteral("S/Codigo")});
             Insere(destino, QStringLiteral("Fornece"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
                    {QStringLiteral("F1"), QStringLiteral("Fornecedor")});
             Insere(destino, QStringLiteral("TabIva"), {QStringLiteral("Codigo"), QStringLiteral("Taxa"), QStringLiteral("CompraVenda")},
                    {QStringLiteral("02"), 23, QStringLiteral("C")});
             InsereTipoComChave(destino, QStringLiteral("VFA"), QStringLiteral("FFCC"), QStringLiteral("FO"), QStringLiteral("NA"),
                                QStringLiteral("E+"));
             destino.Executa(QStringLiteral("update TabTipoMov set AfectaFor='C+' where Codigo='VFA'"));
             destino.ConfirmaGrupo();
             j->respostasTexto = {QStringLiteral("23")};
             Converte({15});
         }, perguntaIva, QStringLiteral("Fim da Conversão das Tabelas Seleccionadas.")},
        {"the staging copy", [this] {
             staging.Fecha();
             j->tabPagina->setCurrentIndex(1);
             j->txtCaminho->setPlainText(pasta.path());
             QTest::mouseClick(j->cmdConverterDBF_SQL, Qt::LeftButton);
         }, QString(), QStringLiteral("Fim de Conversão de DBF para SQL")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        j->caixas.clear();
        QStringList vistos;
        int semAviso = 0; // yields after the close with no box standing
        j->aoCeder = [this, &c, &vistos, &semAviso, fechou = false]() mutable {
            if (!fechou && (c.fecharDepoisDe.isEmpty() || j->Textos().contains(c.fecharDepoisDe))) {
                fechou = true;
                EXPECT_FALSE(j->close());
                QCoreApplication::processEvents();
            }
            if (fechou && JanelaCaixas::CaixasVisiveis().isEmpty())
                ++semAviso;
            for (QWidget *w : JanelaCaixas::CaixasVisiveis())
                if (!vistos.contains(JanelaCaixas::TextoCaixa(w)))
                    vistos << JanelaCaixas::TextoCaixa(w);
        };
        c.executa();
        j->aoCeder = nullptr;

        EXPECT_EQ(vistos, QStringList{AvisoFecho});
        EXPECT_EQ(semAviso, 0);
        ASSERT_FALSE(j->caixas.empty());
        if (!c.fecharDepoisDe.isEmpty()) {
            EXPECT_TRUE(j->Textos().contains(c.fecharDepoisDe));
        }
        EXPECT_EQ(j->caixas.back().texto.toStdString(), c.fim.toStdString());
        EXPECT_EQ(j->caixas.back().outras, QStringList());
        EXPECT_TRUE(JanelaCaixas::CaixasVisiveis().isEmpty());
    }
    EXPECT_TRUE(j->close());
}

} // namespace
