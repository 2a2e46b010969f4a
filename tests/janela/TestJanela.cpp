/*
 * Drives the conversion window through Qt widgets and GoogleTest with no database behind it. Each
 * test gets a fresh JanelaTeste, registered as the current window in SetUp and unregistered in
 * TearDown, so free functions the tests call, such as EscreveRelatorio, MostraEstado and
 * frmConversor, act on it. The tests cover the opening state, the tab order, field limits, the
 * table list and its match with the declared rows, the file list that follows the path box, the
 * selectors, report and status text, the progress bar, the movement-type list, messages, the
 * one-command-at-a-time guard and the wait cursor. Input comes both from setters and from
 * simulated clicks and keys, so the window's handlers run as they would for a user.
 */
#include "AplicacaoTeste.h"

#include "app/janela/ListaFicheiros.h"
#include "app/janela/SelOpta.h"
#include "common/Janela.h"
#include "common/Relatorio.h"
#include "db/ErroBD.h"
#include "exactlyonce/DependenciasLinhas.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture that builds one window per test. GaranteAplicacao comes first because Qt widgets cannot
// be created before an application object exists.
class Janela : public ::testing::Test {
protected:
    void SetUp() override
    {
        GaranteAplicacao();
        janela = std::make_unique<JanelaTeste>();
        // Registers the window so the global helpers used in the tests reach this instance.
        DefineJanela(janela.get());
    }
    void TearDown() override
    {
        // The window is unregistered before it is destroyed, so no global reference is left
        // pointing at a deleted window between tests.
        DefineJanela(nullptr);
        janela.reset();
    }
    // Owns the window under test; reset in TearDown.
    std::unique_ptr<JanelaTeste> janela;
};

// Checks the defaults the form sets before any user action, so a change to any initial value shows
// up here.
TEST_F(Janela, EstadoAoAbrir)
{
    JanelaTeste &j = *janela;
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Conversor de Base de Dados (Velarion para Orvan)"));
    EXPECT_EQ(j.pos(), QPoint(0, 0));
    EXPECT_EQ(j.tabPagina->currentIndex(), 0);
    // The version label is built from the three version macros, in the form "Ver:
    // major.minor.revision".
    EXPECT_EQ(j.lblVersao->text(), QStringLiteral("Ver: %1.%2.%3").arg(CONVERSOR_VERSAO_MAJOR).arg(CONVERSOR_VERSAO_MINOR).arg(CONVERSOR_VERSAO_REVISAO));
    EXPECT_EQ(j.Servidor(), QString());
    EXPECT_EQ(j.Login(), QStringLiteral("sa"));
    EXPECT_EQ(j.Password(), QString());
    EXPECT_EQ(j.BaseDados(), QStringLiteral("Orvan????"));
    EXPECT_TRUE(j.chkCassificaPro->isChecked());
    EXPECT_TRUE(j.txtProdutoNaoEncontrado->isEnabled());
    EXPECT_EQ(j.CodigoProdutoSubstituto(), QStringLiteral("S/Codigo"));
    EXPECT_EQ(j.Caminho(), QString());
    EXPECT_TRUE(j.Ficheiros().isEmpty());
    // Eliminar is 0 while the delete box is unticked, as EliminarSegueACaixa shows.
    EXPECT_EQ(j.Eliminar(), 0);
    // No table row starts ticked; the row index is streamed so a failure names the row.
    for (int l = 0; l < j.NumeroLinhasTabelas(); ++l)
        EXPECT_FALSE(j.LinhaTabelasMarcada(l)) << l;
    EXPECT_EQ(j.lblStatus->text(), QStringLiteral("..."));
    EXPECT_EQ(j.Relatorio(), QString());
    EXPECT_EQ(j.TipoMovimento(), QStringLiteral("..............."));
    EXPECT_EQ(j.NumeroLinhasTiposMov(), 0);
    EXPECT_EQ(j.txtRetiraDigitosCodPro->text(), QStringLiteral("26"));
    EXPECT_FALSE(j.chkRetiraDigitosCodPro_Zerar->isChecked());
    EXPECT_EQ(j.txtRetiraDigitosCodPro_Zeros->text(), QStringLiteral("15"));
    // The final status label exists but stays hidden until a run sets it.
    EXPECT_TRUE(j.lblStatusFinal->isHidden());
    EXPECT_FALSE(j.chkAcertaAtribTodos_Cli->isChecked());
    EXPECT_FALSE(j.chkAcertaAtribTodos_For->isChecked());
    EXPECT_TRUE(j.txtRelatorioAtribui->isReadOnly());
    EXPECT_TRUE(j.txtRelatorioAtribuiFOR->isReadOnly());
    // Nothing has run: no message was shown.
    EXPECT_TRUE(j.mensagens.empty());
}

// Tab captions are read in index order, so a moved or renamed tab fails here. Other tests rely on
// these indexes: 2 is Passo 3, 4 is Passo 5, 5 is Passo 6, and 6 and 7 are the client and supplier
// allocation tabs.
TEST_F(Janela, OitoSeparadoresPorOrdem)
{
    const QStringList esperados = {
        QStringLiteral("Passo 1"), QStringLiteral("Passo 2"), QStringLiteral("Passo 3"), QStringLiteral("Passo 4"),
        QStringLiteral("Passo 5"), QStringLiteral("Passo 6"), QStringLiteral("Atribuições Indirectas (Clientes)"),
        QStringLiteral("Atribuições Indirectas (Fornecedores)"),
    };
    QStringList vistos;
    for (int i = 0; i < janela->tabPagina->count(); ++i)
        vistos << janela->tabPagina->tabText(i);
    EXPECT_EQ(vistos, esperados);
}

// Each box must cut typed input at its own maximum length.
TEST_F(Janela, LimitesDasCaixasDeTexto)
{
    JanelaTeste &j = *janela;
    // The server field takes a folder as long as the system allows (JanelaCopia.ServidorComCaminhoLongo).
    const std::pair<QLineEdit *, int> casos[] = {
        {j.txtDestinoLogin, 50}, {j.txtDestinoPassword, 50}, {j.txtDestinoBD, 50},
        {j.txtProdutoNaoEncontrado, 15}, {j.txtRetiraDigitosCodPro, 15}, {j.txtRetiraDigitosCodPro_Zeros, 2},
        {j.txtClienteAtrib, 10}, {j.txtForneceAtrib, 10},
    };
    // Focus and clear come before typing so the key events reach this box and old text does not
    // count towards the limit.
    for (const auto &[caixa, maximo] : casos) {
        caixa->setFocus();
        caixa->clear();
        // Five characters beyond the limit are typed, for example 55 into the login box, and
        // exactly 50 must remain.
        QTest::keyClicks(caixa, QString(maximo + 5, QLatin1Char('7')));
        EXPECT_EQ(caixa->text().size(), maximo) << caixa->objectName().toStdString();
    }
}

// Password returns the real text while the box displays one asterisk per character, so the seven
// letters of "segredo" show as seven asterisks.
TEST_F(Janela, PasswordMostraSoAsteriscos)
{
    janela->show();
    QTest::keyClicks(janela->txtDestinoPassword, QStringLiteral("segredo"));
    EXPECT_EQ(janela->Password(), QStringLiteral("segredo"));
    EXPECT_EQ(janela->txtDestinoPassword->displayText(), QStringLiteral("*******"));
}

// One expected table row: its visible text, the key returned by DestinoLinhaTabelas, and the text
// in column 2.
struct LinhaEsperada {
    const char *texto, *destino, *origem;
};

// Pins all 31 rows of the table list, in order, with their texts, keys and source column.
TEST_F(Janela, ListaDeTabelasComOsTextosEChaves)
{
    const LinhaEsperada esperadas[] = {
        {"Tabela de Formas de Pagamento", "PagaComo", "ZdTb05"},
        {"Tabela de Descontos (Tabelados)", "TabDescontosTabelados", "ZdTb06"},
        {"Tabela de Vendedores", "TabVendedor", "ZdVd01"},
        {"Tabela de Bancos/Contas", "Bancos", "ZdBc01"},
        {"Tabela de Caixa", "Caixas", "ZdCx01"},
        {"Tabela de Famílias de Clientes", "TabFamCli", "ZdTb02"},
        {"Fichas de Clientes", "Clientes", "ZdCl01"},
        {"Fichas de Fornecedores", "Fornece", "ZdFr01"},
        {"Fichas de Fornecedores (Outros Credores) ", "ForneceOC", "ZdOc01"},
        {"Tabela de Grupos de Produtos", "TabGrupoPro", "ZdTb10"},
        {"Tabela de Famílias de Produtos", "TabFamPro", "ZdTb11"},
        {"Fichas de Produtos", "Produtos", "ZdPr01"},
        {"Tabela de Unidades (de acordo com as Fichas de Produtos", "TabUnidades", "Produtos"},
        {"Tabela de Tipos de Movimento", "TabTipoMov", "Vários"},
        {"Movimentos de Clientes/Produtos", "MovCliente", ""},
        {"Movimentos de Fornecedores/Produtos", "MovFornece", ""},
        {"Movimentos de Outros Credores ", "MovFornece_OC", ""},
        {"Movimentos de Bancos e Pré-Datados", "MovBanco", ""},
        {"Movimentos de Caixa", "MovCaixa", ""},
        {"Movimentos de Produtos - Directos", "MovProduto", ""},
        {"Movimentos - Atribuições de Clientes", "MovCliente_Atribui", ""},
        {"Movimentos - Atribuições de Fornecedores", "MovFornece_Atribui", ""},
        {"Movimentos - Atribuições de Outros Crédores", "MovForneceOC_Atribui", ""},
        {"Movimentos - Guias de Remessa", "MovProduto_Guias", ""},
        {"Movimentos de Produtos não Convertidos (Inconsist.)", "MovProduto_Inconsistencia", ""},
        {"Saldos Iniciais de Clientes", "ZdCl02", ""},
        {"Saldos Iniciais de Fornecedores", "ZdFr02", ""},
        {"Saldos Iniciais de Fornecedores (Outros Credores)", "ZdOc02", ""},
        {"Saldos Iniciais de Produtos", "ZdPr02", ""},
        {"Saldos Iniciais de Caixa", "ZdCx02", ""},
        {"Saldos Iniciais de Bancos", "ZdBc02", ""},
    };
    JanelaTeste &j = *janela;
    // ASSERT rather than EXPECT, because the loop below indexes esperadas up to 30 and must not
    // run if the count differs.
    ASSERT_EQ(j.NumeroLinhasTabelas(), 31);
    for (int l = 0; l < 31; ++l) {
        const LinhaEsperada &e = esperadas[l];
        // Failures report 1-based row numbers to match how a user counts the list.
        EXPECT_EQ(j.TextoLinhaTabelas(l), QString::fromUtf8(e.texto)) << "row " << l + 1;
        EXPECT_EQ(j.DestinoLinhaTabelas(l), QString::fromUtf8(e.destino)) << "row " << l + 1;
        EXPECT_EQ(j.lvwTabelas->topLevelItem(l)->text(2), QString::fromUtf8(e.origem)) << "row " << l + 1;
        // Every row must carry a check box; a row without one could not be chosen for conversion.
        EXPECT_NE(j.lvwTabelas->topLevelItem(l)->flags() & Qt::ItemIsUserCheckable, 0) << "row " << l + 1;
    }
    // The declaration of who writes and reads what names the rows in the same order.
    const QStringList declaradas = LinhasDeclaradas();
    // LinhasDeclaradas must name the same 31 rows in the same order as the window. Row 0's key
    // "PagaComo" must appear there as "PAGACOMO".
    ASSERT_EQ(declaradas.size(), 31);
    for (int l = 0; l < 31; ++l)
        EXPECT_EQ(declaradas.at(l), j.DestinoLinhaTabelas(l).toUpper()) << "row " << l + 1;
    // Only "Tabelas" is seen.
    EXPECT_EQ(j.lvwTabelas->headerItem()->text(0), QStringLiteral("Tabelas"));
    // Only the text column is visible. The key column and source column stay hidden while still
    // holding data.
    EXPECT_FALSE(j.lvwTabelas->isColumnHidden(0));
    EXPECT_TRUE(j.lvwTabelas->isColumnHidden(1));
    EXPECT_TRUE(j.lvwTabelas->isColumnHidden(2));
}

// Any change to a row's check state, whether ticking or unticking, makes that row current and
// selected.
TEST_F(Janela, MarcarUmaLinhaSeleccionaA)
{
    JanelaTeste &j = *janela;
    j.lvwTabelas->topLevelItem(6)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(j.lvwTabelas->indexOfTopLevelItem(j.lvwTabelas->currentItem()), 6);
    EXPECT_TRUE(j.lvwTabelas->topLevelItem(6)->isSelected());
    EXPECT_TRUE(j.LinhaTabelasMarcada(6));
    j.lvwTabelas->topLevelItem(2)->setCheckState(0, Qt::Checked);
    // Row 2 was just ticked, but unticking row 6 moves the current row back to 6. This is what
    // distinguishes "last changed" from "last ticked".
    j.lvwTabelas->topLevelItem(6)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(j.lvwTabelas->indexOfTopLevelItem(j.lvwTabelas->currentItem()), 6);
    EXPECT_FALSE(j.LinhaTabelasMarcada(6));
    EXPECT_TRUE(j.LinhaTabelasMarcada(2));

    // Selecting by index reaches the last row, 30.
    j.SeleccionaLinhaTabelas(30);
    EXPECT_TRUE(j.lvwTabelas->topLevelItem(30)->isSelected());
}

// Eliminar reports the delete box as 1 when ticked and 0 when unticked, following each change
// immediately.
TEST_F(Janela, EliminarSegueACaixa)
{
    janela->chkDeleteTabDetino->setChecked(true);
    EXPECT_EQ(janela->Eliminar(), 1);
    janela->chkDeleteTabDetino->setChecked(false);
    EXPECT_EQ(janela->Eliminar(), 0);
}

// The substitute-product box is enabled only while the checkbox is ticked.
TEST_F(Janela, ProdutoSubstitutoSegueACaixaDeVerificacao)
{
    JanelaTeste &j = *janela;
    j.show();
    // The click lands 8 pixels from the left, at mid height, so it hits the indicator rather than
    // relying on the label area.
    QTest::mouseClick(j.chkCassificaPro, Qt::LeftButton, {}, QPoint(8, j.chkCassificaPro->height() / 2));
    EXPECT_FALSE(j.chkCassificaPro->isChecked());
    EXPECT_FALSE(j.txtProdutoNaoEncontrado->isEnabled());
    // Once unticked, the substitute code reads as empty.
    EXPECT_EQ(j.CodigoProdutoSubstituto(), QString());

    j.chkCassificaPro->setChecked(true);
    EXPECT_TRUE(j.txtProdutoNaoEncontrado->isEnabled());
    EXPECT_EQ(j.CodigoProdutoSubstituto(), QString()); // ticked again: enabled but empty

    // Typing into the re-enabled box is what brings a code back.
    QTest::keyClicks(j.txtProdutoNaoEncontrado, QStringLiteral("DIV"));
    EXPECT_EQ(j.CodigoProdutoSubstituto(), QStringLiteral("DIV"));
}

// The file list shows only regular, visible files ending in .dbf, in any letter case, sorted
// without regard to case. Across the two folders it never shows a stale list.
TEST_F(Janela, ListaDeFicheirosDaPasta)
{
    QTemporaryDir a, b;
    ASSERT_TRUE(a.isValid() && b.isValid());
    auto cria = [](const QTemporaryDir &d, const QString &nome) {
        QFile f(d.filePath(nome));
        // ASSERT_TRUE inside the lambda returns only from the lambda. The test carries on after a
        // failed create, but the failure is still recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    for (const QString &n : {QStringLiteral("ZDTB10.DBF"), QStringLiteral("zdcl01.dbf"), QStringLiteral("ZdPr03.Dbf"),
                             QStringLiteral("OUTRO.dbf"), QStringLiteral("notas.txt"), QStringLiteral("ZdCl01.dbf.bak"),
                             QStringLiteral(".escondido.dbf")})
        cria(a, n);
    // A folder named like a DBF file must not be listed.
    ASSERT_TRUE(QDir(a.path()).mkdir(QStringLiteral("pasta.dbf"))); // a folder is no file
    cria(b, QStringLiteral("ZdFr01.dbf"));

    JanelaTeste &j = *janela;
    // Only these four pass the filter. notas.txt, the .bak file, the hidden file and the folder
    // are left out, and the order ignores case.
    const QStringList deA = {QStringLiteral("OUTRO.dbf"), QStringLiteral("zdcl01.dbf"), QStringLiteral("ZdPr03.Dbf"),
                             QStringLiteral("ZDTB10.DBF")};
    j.txtCaminho->setPlainText(a.path());
    EXPECT_EQ(j.Caminho(), a.path());
    EXPECT_EQ(j.Ficheiros(), deA);

    // A folder that does not exist: the list stays on the folder it had and
    // shows no DBF file.
    j.txtCaminho->setPlainText(a.filePath(QStringLiteral("nao-existe")));
    EXPECT_TRUE(j.Ficheiros().isEmpty());
    EXPECT_EQ(j.flsFicheiros->Pasta(), a.path());
    // For a missing folder the list keeps its last folder but switches to a pattern that matches
    // none of the files created here.
    EXPECT_EQ(j.flsFicheiros->Padrao(), QStringLiteral("*.XXX"));

    // Corrected: the files are listed again.
    j.txtCaminho->setPlainText(a.path());
    EXPECT_EQ(j.Ficheiros(), deA);
    // The real pattern comes back as soon as the path names an existing folder again.
    EXPECT_EQ(j.flsFicheiros->Padrao(), QStringLiteral("*.dbf"));

    j.txtCaminho->setPlainText(b.path());
    EXPECT_EQ(j.Ficheiros(), QStringList{QStringLiteral("ZdFr01.dbf")});

    // Typing the path letter by letter ends on the folder typed.
    j.txtCaminho->clear();
    EXPECT_TRUE(j.Ficheiros().isEmpty());
    j.txtCaminho->setFocus();
    // Each keystroke changes the path, so the list passes through partial paths before it settles
    // on the full folder.
    QTest::keyClicks(j.txtCaminho, a.path());
    EXPECT_EQ(j.Ficheiros(), deA);

    // SeleccionaFicheiro moves the list's current row to the given index.
    j.SeleccionaFicheiro(2);
    EXPECT_EQ(j.flsFicheiros->currentRow(), 2);
}

// Text put in the digits box and the text expected after focus leaves it.
struct CasoApara {
    const char *antes, *depois;
};

// Leaving the digits box trims its text.
TEST_F(Janela, DigitosAparadosAoSairDaCaixa)
{
    JanelaTeste &j = *janela;
    j.show();
    // Qt delivers focus events only inside the active window, so the test waits for activation
    // before moving focus.
    j.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&j));
    // Index 4 shows the tab that holds both boxes, so each can take focus.
    j.tabPagina->setCurrentIndex(4);
    // Only spaces are trimmed, and only at the ends. " 26 " becomes "26", "  2 6  " keeps its
    // inner space as "2 6", all spaces become empty, and a leading tab is kept.
    const CasoApara casos[] = {{" 26 ", "26"}, {"26", "26"}, {"  2 6  ", "2 6"}, {"   ", ""}, {"\t26", "\t26"}};
    for (const CasoApara &c : casos) {
        j.txtRetiraDigitosCodPro->setText(QString::fromUtf8(c.antes));
        j.txtRetiraDigitosCodPro->setFocus();
        // processEvents delivers the focus change before the next step, so the focus-out handler
        // runs before the text is read.
        QApplication::processEvents();
        j.txtRetiraDigitosCodPro_Zeros->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(j.txtRetiraDigitosCodPro->text(), QString::fromUtf8(c.depois)) << c.antes;
    }
}

// Each selector is filled when the window opens, starts on its first key, and can be set by key.
TEST_F(Janela, SeleccionadoresCarregadosAoAbrir)
{
    struct Caso {
        JanelaConversor::Seleccionador s;
        QStringList chaves;
    };
    // The client, supplier and bank selectors share this key list.
    const QStringList contas = {"NA", "D+", "D-", "C+", "C-", "S+", "S-"};
    const Caso casos[] = {
        {JanelaConversor::Seleccionador::Modulo, {"CL", "FO", "ST", "BA", "CA", "FC", "FF"}},
        {JanelaConversor::Seleccionador::AfectaIva, {"0", "1"}},
        {JanelaConversor::Seleccionador::AfectaCli, contas},
        {JanelaConversor::Seleccionador::AfectaFor, contas},
        {JanelaConversor::Seleccionador::AfectaStk, {"NA", "E+", "E-", "S+", "S-"}},
        {JanelaConversor::Seleccionador::AfectaBan, contas},
        {JanelaConversor::Seleccionador::AfectaCaixa, {"NA", "R+", "R-", "P+", "P-"}},
    };
    JanelaTeste &j = *janela;
    for (const Caso &c : casos) {
        SelOpta *s = j.Selector(c.s);
        // The first entry is left out of the comparison; the keys after it must match the list
        // exactly.
        EXPECT_EQ(s->Chaves().mid(1), c.chaves) << s->objectName().toStdString();
        EXPECT_EQ(j.Chave(c.s), c.chaves.first()) << s->objectName().toStdString();
        // Set by key, in any case, through the window.
        j.DefineChave(c.s, c.chaves.last().toLower());
        EXPECT_EQ(j.Chave(c.s), c.chaves.last()) << s->objectName().toStdString();
        // An unknown key falls back to the first listed key, for example "CL" for Modulo.
        j.DefineChave(c.s, QStringLiteral("??"));
        EXPECT_EQ(j.Chave(c.s), c.chaves.first()) << s->objectName().toStdString();
    }
    // Descriptions pair each key with its text. The first entry is again skipped.
    EXPECT_EQ(j.oselAfectaStk->Descricoes().mid(1),
              (QStringList{"Não Afecta", "E+ Entrada (+)", "E- Entrada (-)", "S+ Saída (+)", "S- Saída (-)"}));
    EXPECT_EQ(j.oselModulo->Descricoes().last(), QStringLiteral("F.Fornecedores"));
}

// New report lines go on top, each ending in CRLF. Relatorio returns the CRLF form while the box
// shows plain newlines, and markup is kept as literal text.
TEST_F(Janela, RelatorioGuardaOTextoExacto)
{
    JanelaTeste &j = *janela;
    EscreveRelatorio(QStringLiteral("A"));
    EscreveRelatorio(QStringLiteral("B <b>negrito</b>"));
    // "B" was written second, so it comes first: "B ...\r\nA\r\n".
    EXPECT_EQ(j.Relatorio(), QStringLiteral("B <b>negrito</b>\r\nA\r\n"));
    EXPECT_EQ(j.txtRelatorio->toPlainText(), QStringLiteral("B <b>negrito</b>\nA\n"));

    // A text that is not a line on top replaces the whole box.
    j.DefineRelatorio(QStringLiteral("X\r\nY"));
    EXPECT_EQ(j.Relatorio(), QStringLiteral("X\r\nY"));
    EXPECT_EQ(j.txtRelatorio->toPlainText(), QStringLiteral("X\nY"));
    // An empty text clears both the box and what Relatorio returns.
    j.DefineRelatorio(QString());
    EXPECT_EQ(j.txtRelatorio->toPlainText(), QString());
    EXPECT_EQ(j.Relatorio(), QString());
}

// Text the user types into the report box is kept when later lines are written above it.
TEST_F(Janela, OQueOUtilizadorEscreveNoRelatorioFicaNele)
{
    JanelaTeste &j = *janela;
    j.show();
    EscreveRelatorio(QStringLiteral("A"));
    j.txtRelatorio->setFocus();
    j.txtRelatorio->moveCursor(QTextCursor::End);
    QTest::keyClicks(j.txtRelatorio, QStringLiteral("nota"));
    // The note follows the "A" line, joined with CRLF in the Relatorio form.
    EXPECT_EQ(j.Relatorio(), QStringLiteral("A\r\nnota"));
    EscreveRelatorio(QStringLiteral("B"));
    // "B" goes on top and the typed note stays below "A".
    EXPECT_EQ(j.Relatorio(), QStringLiteral("B\r\nA\r\nnota"));
    EXPECT_EQ(j.txtRelatorio->toPlainText(), QStringLiteral("B\nA\nnota"));
}

// Status and movement-type labels show markup as literal text.
TEST_F(Janela, EstadoMostradoComoTextoSimples)
{
    JanelaTeste &j = *janela;
    MostraEstado(QStringLiteral("CLIENTES -> <b>001</b>"));
    // MostraEstado stores the text after a leading CRLF; the label shows the same with only a
    // newline, and the tags are not rendered.
    EXPECT_EQ(j.Estado(), QStringLiteral("\r\nCLIENTES -> <b>001</b>"));
    EXPECT_EQ(j.lblStatus->text(), QStringLiteral("\nCLIENTES -> <b>001</b>"));
    EXPECT_EQ(j.lblStatus->textFormat(), Qt::PlainText);
    j.DefineTipoMovimento(QStringLiteral("C01 - <i>Factura</i>"));
    EXPECT_EQ(j.TipoMovimento(), QStringLiteral("C01 - <i>Factura</i>"));
    EXPECT_EQ(j.lblTipoMovimento->textFormat(), Qt::PlainText);
}

// The progress bar keeps counting past its maximum, and a maximum of 0 is handled specially.
TEST_F(Janela, BarraDeProgresso)
{
    JanelaTeste &j = *janela;
    j.DefineMaximoBarra(3);
    j.DefineValorBarra(0);
    j.AvancaBarra();
    j.AvancaBarra();
    // Maximum 3, two advances: both the count and the widget read 2.
    EXPECT_EQ(j.ValorBarra(), 2);
    EXPECT_EQ(j.prgBarra->value(), 2);
    EXPECT_EQ(j.MaximoBarra(), 3);
    // Past the maximum the count goes on and the bar shows full.
    j.AvancaBarra();
    j.AvancaBarra();
    // Four advances on a maximum of 3 give a count of 4, while the widget is held at its maximum.
    EXPECT_EQ(j.ValorBarra(), 4);
    EXPECT_EQ(j.prgBarra->value(), j.prgBarra->maximum());
    // A maximum of 0 (nothing to do) does not make the bar show as busy.
    j.DefineMaximoBarra(0);
    j.DefineValorBarra(0);
    EXPECT_EQ(j.MaximoBarra(), 0);
    // A QProgressBar whose minimum equals its maximum draws as busy. The widget's range therefore
    // stays wider than zero even when MaximoBarra is 0.
    EXPECT_GT(j.prgBarra->maximum(), j.prgBarra->minimum());
}

// Rows are added as lists of column texts, read and changed by row and column, selected by click,
// and cleared.
TEST_F(Janela, ListaDeTiposDeMovimento)
{
    JanelaTeste &j = *janela;
    const QStringList c01 = {"C01", "Factura", "CL", "1", "D+", "NA", "NA", "NA", "NA", "12", "0"};
    const QStringList z01 = {"Z01", "Factura", "ST", "0", "NA", "NA", "S+", "NA", "NA", "0", "30"};
    // AdicionaLinhaTiposMov returns the new row's index: 0 for the first row, then 1.
    EXPECT_EQ(j.AdicionaLinhaTiposMov(c01), 0);
    EXPECT_EQ(j.AdicionaLinhaTiposMov(z01), 1);
    EXPECT_EQ(j.NumeroLinhasTiposMov(), 2);
    // Column 6 of the Z01 row is "S+" and column 10 is "30", counting from the code in column 0.
    EXPECT_EQ(j.TextoTiposMov(1, 6), QStringLiteral("S+"));
    EXPECT_EQ(j.TextoTiposMov(1, 10), QStringLiteral("30"));
    // Adding rows selects none, so the selection reads -1.
    EXPECT_EQ(j.LinhaSeleccionadaTiposMov(), -1);
    j.DefineTextoTiposMov(0, 2, QStringLiteral("FC"));
    EXPECT_EQ(j.TextoTiposMov(0, 2), QStringLiteral("FC"));
    // The last column is right-aligned.
    EXPECT_EQ(j.lvwTiposMov->topLevelItem(0)->textAlignment(10) & Qt::AlignRight, Qt::AlignRight);

    j.show();
    const QRect r = j.lvwTiposMov->visualItemRect(j.lvwTiposMov->topLevelItem(1));
    // The click goes to the viewport at the row's centre, so it selects the row the way a user
    // would.
    QTest::mouseClick(j.lvwTiposMov->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(j.LinhaSeleccionadaTiposMov(), 1);

    // Clearing removes every row and leaves no selection.
    j.LimpaTiposMov();
    EXPECT_EQ(j.NumeroLinhasTiposMov(), 0);
    EXPECT_EQ(j.LinhaSeleccionadaTiposMov(), -1);
}

// Focus entering the list makes its first row current without selecting it:
// that fills nothing, so what the operator set in the selectors stays. A row
// chosen with the arrow keys is selected, and fills them.
TEST_F(Janela, FocoNaListaDeTiposNaoPreencheOsSeleccionadores)
{
    using Sel = JanelaConversor::Seleccionador;
    JanelaTeste &j = *janela;
    // Two rows whose columns 0, 1, 2 and 6 differ, so filling from either row is visible.
    j.AdicionaLinhaTiposMov({"C01", "Factura", "CL", "1", "D+", "NA", "NA", "NA", "NA", "12", "0"});
    j.AdicionaLinhaTiposMov({"Z01", "Saida", "ST", "0", "NA", "NA", "S+", "NA", "NA", "0", "30"});
    j.show();
    // These values stand in for what the operator set by hand; focus alone must leave them.
    j.DefineTipoMovimento(QStringLiteral("Escolhido"));
    j.DefineChave(Sel::Modulo, QStringLiteral("FF"));
    j.DefineChave(Sel::AfectaStk, QStringLiteral("E-"));

    // The FocusIn event is sent directly, so only the list's own focus handling runs.
    QFocusEvent foco(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(j.lvwTiposMov, &foco);
    ASSERT_EQ(j.lvwTiposMov->currentItem(), j.lvwTiposMov->topLevelItem(0));
    EXPECT_EQ(j.LinhaSeleccionadaTiposMov(), -1);
    EXPECT_EQ(j.TipoMovimento(), QStringLiteral("Escolhido"));
    EXPECT_EQ(j.Chave(Sel::Modulo), QStringLiteral("FF"));
    EXPECT_EQ(j.Chave(Sel::AfectaStk), QStringLiteral("E-"));

    struct Caso {
        Qt::Key tecla;
        int linha;
        const char *tipo, *modulo, *afectaStk;
    };
    const Caso casos[] = {
        {Qt::Key_Down, 1, "Z01 - Saida", "ST", "S+"},
        {Qt::Key_Up, 0, "C01 - Factura", "CL", "NA"},
    };
    for (const Caso &c : casos) {
        QTest::keyClick(j.lvwTiposMov, c.tecla);
        EXPECT_EQ(j.LinhaSeleccionadaTiposMov(), c.linha);
        EXPECT_EQ(j.TipoMovimento(), QString::fromUtf8(c.tipo));
        EXPECT_EQ(j.Chave(Sel::Modulo), QString::fromUtf8(c.modulo));
        EXPECT_EQ(j.Chave(Sel::AfectaStk), QString::fromUtf8(c.afectaStk));
    }
}

// JanelaTeste records each message instead of showing it, with text, title and icon. The title is
// the program's fixed title, not text passed by the caller.
TEST_F(Janela, MensagensComOTituloDoPrograma)
{
    JanelaTeste &j = *janela;
    frmConversor().Mensagem(QStringLiteral("Fim"), JanelaConversor::Icone::Informacao);
    ASSERT_EQ(j.mensagens.size(), 1u);
    EXPECT_EQ(j.mensagens[0].titulo, QStringLiteral("Pontrel"));
    EXPECT_EQ(j.mensagens[0].icone, JanelaConversor::Icone::Informacao);
}

// While one command runs, a second call is refused with false and its body is not run. The outer
// call still returns true.
TEST_F(Janela, UmComandoNaoCorreDentroDeOutro)
{
    JanelaTeste &j = *janela;
    bool interiorCorreu = false;
    bool aceite = true;
    EXPECT_TRUE(j.ExecutaComandoJanela([&] {
        aceite = j.ExecutaComandoJanela([&] { interiorCorreu = true; });
    }));
    EXPECT_FALSE(aceite);
    EXPECT_FALSE(interiorCorreu);
    // Once the first has ended, the next runs.
    EXPECT_TRUE(j.ExecutaComandoJanela([&] { interiorCorreu = true; }));
    EXPECT_TRUE(interiorCorreu);
}

// An error thrown inside a command is caught by ExecutaComandoJanela and shown as an error
// message. The call still returns true, the wait cursor set inside is cleared, and the guard is
// freed.
TEST_F(Janela, ErroQueEscapaAUmComandoEMostrado)
{
    JanelaTeste &j = *janela;
    EXPECT_TRUE(j.ExecutaComandoJanela([&] {
        j.CursorEspera(true);
        throw ErroBD(-2147217900, QStringLiteral("Invalid object name 'X'."));
    }));
    ASSERT_EQ(j.mensagens.size(), 1u);
    // The message is the error's number, a newline, then its text.
    EXPECT_EQ(j.mensagens[0].texto, QStringLiteral("-2147217900\nInvalid object name 'X'."));
    EXPECT_EQ(j.mensagens[0].icone, JanelaConversor::Icone::Erro);
    EXPECT_EQ(j.mensagens[0].titulo, QStringLiteral("Pontrel"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the pointer is normal again
    // The guard is free again.
    bool correu = false;
    EXPECT_TRUE(j.ExecutaComandoJanela([&] { correu = true; }));
    EXPECT_TRUE(correu);
}

// Two calls with true and a single call with false leave no override cursor.
TEST_F(Janela, CursorDeEspera)
{
    JanelaTeste &j = *janela;
    j.CursorEspera(true);
    j.CursorEspera(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    j.CursorEspera(false); // one reset is enough, as often as it was set
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
