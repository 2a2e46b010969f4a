// The window's frame: its tabs and the progress bar under them, the handlers
// connected at start, the running of a command, and the message boxes. Each
// tab is built, with its part of the seam, in a file of its own (TabPasso*.cpp,
// TabAtribuicoes.cpp); the bar and the captions in Progresso.cpp; the tabs'
// notices in AvisosSeparadores.cpp.
#include "app/janela/FrmConversor.h"

#include "app/Comandos.h"
#include "app/janela/Aparencia.h"
#include "app/janela/CaixaMensagem.h"
#include "app/janela/Controlos.h"
#include "app/janela/Progresso.h"
#include "app/janela/SelOpta.h"
#include "common/GuardaComando.h"
#include "common/MensagemErro.h"
#include "db/ErroBD.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace {

// Width and height of the window, its tab control and its progress bar in the design.
constexpr int LarguraJanela = Px(12420);
constexpr int AlturaJanela = Px(6840);
constexpr int AlturaBarra = Px(195);

QIcon IconeJanela()
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    // Two cylinders and an arrow: one database into another.
    auto cilindro = [&](int x, const QColor &cor) {
        pintor.setPen(QPen(cor.darker(160), 1));
        pintor.setBrush(cor);
        pintor.drawRect(x, 10, 11, 16);
        pintor.drawEllipse(x, 22, 11, 6);
        pintor.drawEllipse(x, 7, 11, 6);
    };
    cilindro(1, QColor(200, 200, 80));
    cilindro(20, QColor(80, 140, 220));
    pintor.setPen(QPen(Qt::darkRed, 2));
    pintor.drawLine(12, 18, 19, 18);
    pintor.drawLine(16, 15, 19, 18);
    pintor.drawLine(16, 21, 19, 18);
    return QIcon(p);
}

} // namespace

FrmConversor::FrmConversor(QWidget *pai)
    : QWidget(pai)
{
    setObjectName(QStringLiteral("frmConversor"));
    setWindowTitle(QStringLiteral("Conversor de Base de Dados (Velarion para Orvan)"));
    setWindowIcon(IconeJanela());
    // Message boxes and input boxes take the window's font too.
    QApplication::setFont(FontePadrao());
    setFont(FontePadrao());

    tabPagina = new QTabWidget;
    tabPagina->setObjectName(QStringLiteral("tabPagina"));
    tabPagina->setUsesScrollButtons(false);
    tabPagina->setElideMode(Qt::ElideNone);
    tabPagina->addTab(CriaPasso1(), QStringLiteral("Passo 1"));
    tabPagina->addTab(CriaPasso2(), QStringLiteral("Passo 2"));
    tabPagina->addTab(CriaPasso3(), QStringLiteral("Passo 3"));
    tabPagina->addTab(CriaPasso4(), QStringLiteral("Passo 4"));
    tabPagina->addTab(CriaPasso5(), QStringLiteral("Passo 5"));
    tabPagina->addTab(CriaPasso6(), QStringLiteral("Passo 6"));
    tabPagina->addTab(CriaAtribuicoes(true), QStringLiteral("Atribuições Indirectas (Clientes)"));
    tabPagina->addTab(CriaAtribuicoes(false), QStringLiteral("Atribuições Indirectas (Fornecedores)"));

    prgBarra = new BarraProgresso;
    prgBarra->setObjectName(QStringLiteral("prgBarra"));
    prgBarra->setTextVisible(false);
    prgBarra->setRange(0, maximoBarra_);
    prgBarra->setValue(0);
    prgBarra->setFixedHeight(AlturaBarra);

    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(1, 1, 1, 1);
    principal->setSpacing(1);
    principal->addWidget(tabPagina, 1);
    principal->addWidget(prgBarra);

    PreparaFormulario();

    // The handlers are connected once the start-up texts are in place.
    connect(tabPagina, &QTabWidget::currentChanged, this, [this](int indice) {
        // Showing "Passo 4" reloads its list of movement types.
        if (indice == 3)
            ExecutaComandoJanela(CarregaTiposMovimento);
    });
    connect(lvwTabelas, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int coluna) {
        if (!preenchendo_ && coluna == 0)
            SeleccionaLinhaMarcada(lvwTabelas->indexOfTopLevelItem(item));
    });
    connect(lvwTiposMov, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) { MostraLinhaTiposMov(item); });
    // A row chosen with the keyboard counts as clicked. Focus entering the list
    // makes a row current without selecting it: that one fills nothing.
    connect(lvwTiposMov, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item, QTreeWidgetItem *) {
        if (!preenchendo_ && item && item->isSelected())
            MostraLinhaTiposMov(item);
    });
    connect(chkCassificaPro, &QCheckBox::toggled, this, [this](bool) { ActivaProdutoNaoEncontrado(); });
    connect(txtCaminho, &QPlainTextEdit::textChanged, this, [this] { ActualizaListaFicheiros(); });
    connect(txtRelatorio, &QPlainTextEdit::textChanged, this, [this] {
        // What the user types into the report is part of it.
        if (!escrevendoRelatorio_) {
            relatorio_ = txtRelatorio->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            linhasRelatorio_.clear();
        }
    });
    lblStatus->installEventFilter(this);
    LigaLeituraAvisos();

    LigaComando(cmdConverterDBF_SQL, ConverteDbfParaSql);
    LigaComando(cmdConverteTabela, ExecutaConversao);
    LigaComando(cmdActTipoMov, ActualizaTipoMovimento);

    // The design's size, or more where this machine's fonts need it.
    const QSize preciso = sizeHint().expandedTo(minimumSizeHint());
    resize(qMax(LarguraJanela, preciso.width()), qMax(AlturaJanela, preciso.height()));
}

FrmConversor::~FrmConversor()
{
    cursorPedido_ = false;
    AplicaCursor();
}

void FrmConversor::LigaComando(QPushButton *botao, void (*comando)())
{
    bloqueadosEmComando_.push_back(botao);
    connect(botao, &QPushButton::clicked, this, [this, botao, comando] { ExecutaComandoJanela(comando, botao); });
}

void FrmConversor::CamposDosComandos(std::initializer_list<QWidget *> campos)
{
    bloqueadosEmComando_.insert(bloqueadosEmComando_.end(), campos);
}

bool FrmConversor::ExecutaComandoJanela(const std::function<void()> &comando, QWidget *origem)
{
    // The window is given back on every way out of the command.
    struct Fim {
        FrmConversor *janela;
        bool concluido = false;
        ~Fim() { janela->TerminaComando(concluido); }
    };
    return ExecutaComando([this, &comando, origem] {
        Fim fim{this};
        IniciaComando(origem);
        try {
            comando();
            fim.concluido = true;
        } catch (const ErroBD &e) {
            CursorEspera(false);
            MensagemFinal(TextoErroFinal(e), Icone::Erro);
        } catch (const std::exception &e) {
            CursorEspera(false);
            MensagemFinal(QString::fromLocal8Bit(e.what()), Icone::Erro);
        }
    });
}

void FrmConversor::IniciaComando(QWidget *origem)
{
    paginaComando_ = tabPagina->currentIndex();
    for (int i = 0; origem && i < tabPagina->count(); ++i)
        if (tabPagina->widget(i)->isAncestorOf(origem))
            paginaComando_ = i;
    estadoUsado_ = false;
    // Read once: a field edited meanwhile cannot send the rest of the command
    // to another server or database.
    ligacaoComando_ = DadosLigacao{txtDestinoServidor->text(), txtDestinoBD->text(), txtDestinoLogin->text(),
                                   txtDestinoPassword->text()};
    barraUsada_ = false;
    atribuicoesMudadas_ = false;
    // A disabled control would pass its focus on to the next one, perhaps a
    // box the user types into: the window holds it meanwhile.
    focoAntesDoComando_ = nullptr;
    QWidget *foco = focusWidget();
    for (QWidget *w : bloqueadosEmComando_)
        if (foco && (w == foco || w->isAncestorOf(foco)))
            focoAntesDoComando_ = foco;
    if (focoAntesDoComando_)
        setFocus();
    for (QWidget *w : bloqueadosEmComando_)
        w->setEnabled(false);
}

void FrmConversor::TerminaComando(bool concluido)
{
    ligacaoComando_.reset();
    // What the box said holds no more.
    FechaAvisoFecho();
    for (QWidget *w : bloqueadosEmComando_)
        w->setEnabled(true);
    // The focus goes back where it was, unless the command has put it on a
    // control of its own meanwhile.
    if (focoAntesDoComando_ && focusWidget() == this && focoAntesDoComando_->isVisible())
        focoAntesDoComando_->setFocus();
    if (atribuicoesMudadas_)
        AjustaColunasAtribuicoes();
    // The bar stops one row short of its maximum (rows + 1): a command that
    // ran to its end shows it full.
    if (concluido && barraUsada_)
        barraCompleta_ = true;
    // What the command left on the bar and the caption shows when it ends.
    FimDaEspera();
    MostraPendentes();
    paginaComando_ = -1;
}

void FrmConversor::PreparaFormulario()
{
    move(0, 0);
    tabPagina->setCurrentIndex(0);
    lblVersao->setText(QStringLiteral("Ver: %1.%2.%3")
                           .arg(CONVERSOR_VERSAO_MAJOR)
                           .arg(CONVERSOR_VERSAO_MINOR)
                           .arg(CONVERSOR_VERSAO_REVISAO));

    struct LinhaTabela {
        const char16_t *texto, *destino, *origem;
    };
    static const LinhaTabela tabelas[] = {
        {u"Tabela de Formas de Pagamento", u"PagaComo", u"ZdTb05"},
        {u"Tabela de Descontos (Tabelados)", u"TabDescontosTabelados", u"ZdTb06"},
        {u"Tabela de Vendedores", u"TabVendedor", u"ZdVd01"},
        {u"Tabela de Bancos/Contas", u"Bancos", u"ZdBc01"},
        {u"Tabela de Caixa", u"Caixas", u"ZdCx01"},
        {u"Tabela de Famílias de Clientes", u"TabFamCli", u"ZdTb02"},
        {u"Fichas de Clientes", u"Clientes", u"ZdCl01"},
        {u"Fichas de Fornecedores", u"Fornece", u"ZdFr01"},
        {u"Fichas de Fornecedores (Outros Credores) ", u"ForneceOC", u"ZdOc01"},
        {u"Tabela de Grupos de Produtos", u"TabGrupoPro", u"ZdTb10"},
        {u"Tabela de Famílias de Produtos", u"TabFamPro", u"ZdTb11"},
        {u"Fichas de Produtos", u"Produtos", u"ZdPr01"},
        {u"Tabela de Unidades (de acordo com as Fichas de Produtos", u"TabUnidades", u"Produtos"},
        {u"Tabela de Tipos de Movimento", u"TabTipoMov", u"Vários"},
        {u"Movimentos de Clientes/Produtos", u"MovCliente", u""},
        {u"Movimentos de Fornecedores/Produtos", u"MovFornece", u""},
        {u"Movimentos de Outros Credores ", u"MovFornece_OC", u""},
        {u"Movimentos de Bancos e Pré-Datados", u"MovBanco", u""},
        {u"Movimentos de Caixa", u"MovCaixa", u""},
        {u"Movimentos de Produtos - Directos", u"MovProduto", u""},
        {u"Movimentos - Atribuições de Clientes", u"MovCliente_Atribui", u""},
        {u"Movimentos - Atribuições de Fornecedores", u"MovFornece_Atribui", u""},
        {u"Movimentos - Atribuições de Outros Crédores", u"MovForneceOC_Atribui", u""},
        {u"Movimentos - Guias de Remessa", u"MovProduto_Guias", u""},
        {u"Movimentos de Produtos não Convertidos (Inconsist.)", u"MovProduto_Inconsistencia", u""},
        {u"Saldos Iniciais de Clientes", u"ZdCl02", u""},
        {u"Saldos Iniciais de Fornecedores", u"ZdFr02", u""},
        {u"Saldos Iniciais de Fornecedores (Outros Credores)", u"ZdOc02", u""},
        {u"Saldos Iniciais de Produtos", u"ZdPr02", u""},
        {u"Saldos Iniciais de Caixa", u"ZdCx02", u""},
        {u"Saldos Iniciais de Bancos", u"ZdBc02", u""},
    };
    preenchendo_ = true;
    lvwTabelas->clear();
    for (const LinhaTabela &t : tabelas) {
        auto *item = new QTreeWidgetItem(lvwTabelas);
        item->setText(0, QString::fromUtf16(t.texto));
        item->setText(1, QString::fromUtf16(t.destino));
        item->setText(2, QString::fromUtf16(t.origem));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    preenchendo_ = false;
    // The column shows its longest text whole.
    const int larguraDesenho = Px(4000);
    lvwTabelas->resizeColumnToContents(0);
    lvwTabelas->setColumnWidth(0, qMax(larguraDesenho, lvwTabelas->columnWidth(0) + 4));
    LarguraParaColunas(lvwTabelas);

    const QString afectaContas = QStringLiteral("NA:Não Afecta;D+:D+ Débito (+);D-:D- Débito (-);C+:C+ Crédito (+);C-:C- Crédito (-);S+:S+ Simultâneo (+);S-:S- Simultâneo (-);");
    oselModulo->DefineLista(QStringLiteral("CL:Clientes;FO:Fornecedores;ST:Stocks;BA:Bancos;CA:Caixa;FC:F.Clientes;FF:F.Fornecedores;"));
    oselAfectaIva->DefineLista(QStringLiteral("0:Não;1:Sim;"));
    oselAfectaCli->DefineLista(afectaContas);
    oselAfectaFor->DefineLista(afectaContas);
    oselAfectaStk->DefineLista(QStringLiteral("NA:Não Afecta;E+:E+ Entrada (+);E-:E- Entrada (-);S+:S+ Saída (+);S-:S- Saída (-);"));
    oselAfectaBan->DefineLista(afectaContas);
    oselAfectaCaixa->DefineLista(QStringLiteral("NA:Não Afecta;R+:R+ Recebimentos (+);R-:R- Recebimentos (-);P+:P+ Pagamentos (+);P-:P- Pagamentos (-);"));
}

bool FrmConversor::eventFilter(QObject *objecto, QEvent *evento)
{
    if (objecto == txtRetiraDigitosCodPro && evento->type() == QEvent::FocusOut)
        AparaDigitosCodPro();
    // A larger box shows more of a long caption.
    if (objecto == lblStatus && evento->type() == QEvent::Resize && estadoCortado_)
        MostraEstadoActual();
    return QWidget::eventFilter(objecto, evento);
}

void FrmConversor::closeEvent(QCloseEvent *evento)
{
    if (!ComandoEmCurso()) {
        QWidget::closeEvent(evento);
        return;
    }
    evento->ignore();
    // Not modal: the command goes on while the box stands, and one box
    // answers every click on the close button.
    if (!avisoFecho_) {
        avisoFecho_ = new QMessageBox(QMessageBox::Warning, TituloPrograma(),
                                      QStringLiteral("Está a decorrer um comando. A janela não pode ser fechada "
                                                     "antes de ele terminar."),
                                      QMessageBox::Ok, this);
        avisoFecho_->setTextFormat(Qt::PlainText);
        avisoFecho_->setWindowModality(Qt::NonModal);
        avisoFecho_->setAttribute(Qt::WA_DeleteOnClose);
    }
    avisoFecho_->show();
    avisoFecho_->raise();
    avisoFecho_->activateWindow();
}

void FrmConversor::FechaAvisoFecho()
{
    // Closed, the box deletes itself with the loop's next pass: a later
    // command that shows one makes its own, not this one on its way out.
    if (avisoFecho_)
        std::exchange(avisoFecho_, nullptr)->close();
}

namespace {

// The width a top-level box needs for its whole title: the title bar's font
// is the window manager's, most often bold at the program's size, and its icon
// and three buttons take room beside it.
int LarguraTitulo(const QString &titulo)
{
    QFont negrito = QApplication::font();
    negrito.setBold(true);
    return QFontMetrics(negrito).horizontalAdvance(titulo) + 160;
}

QMessageBox::Icon IconeQt(JanelaConversor::Icone icone)
{
    switch (icone) {
    case JanelaConversor::Icone::Informacao: return QMessageBox::Information;
    case JanelaConversor::Icone::Exclamacao: return QMessageBox::Warning;
    case JanelaConversor::Icone::Erro: return QMessageBox::Critical;
    case JanelaConversor::Icone::Pergunta: return QMessageBox::Question;
    case JanelaConversor::Icone::Nenhum: break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void FrmConversor::MostraMensagem(const QString &texto, Icone icone, const QString &titulo)
{
    // The box stands over the bar and the caption as the command left them,
    // alone: it takes the place of the one that says a command runs.
    FechaAvisoFecho();
    FimDaEspera();
    MostraPendentes();
    QMessageBox caixa(IconeQt(icone), titulo, QString(), QMessageBox::Ok, this);
    DefineTextoCaixa(caixa, texto);
    caixa.exec();
}

bool FrmConversor::MostraPergunta(const QString &texto, Icone icone, const QString &titulo)
{
    FechaAvisoFecho();
    FimDaEspera();
    MostraPendentes();
    QMessageBox caixa(IconeQt(icone), titulo, QString(), QMessageBox::Yes | QMessageBox::No, this);
    DefineTextoCaixa(caixa, texto);
    // The buttons in the users' language: no Qt translations are installed.
    caixa.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    caixa.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    caixa.setDefaultButton(QMessageBox::Yes);
    caixa.setEscapeButton(QMessageBox::No);
    return caixa.exec() == QMessageBox::Yes;
}

QString FrmConversor::MostraPedeTexto(const QString &pergunta, const QString &titulo, const QString &defeito)
{
    FechaAvisoFecho();
    FimDaEspera();
    MostraPendentes();
    QInputDialog caixa(this);
    caixa.setWindowTitle(titulo);
    caixa.setInputMode(QInputDialog::TextInput);
    caixa.setLabelText(pergunta);
    caixa.setTextValue(defeito);
    caixa.setOkButtonText(QStringLiteral("OK"));
    caixa.setCancelButtonText(QStringLiteral("Cancelar"));
    // The question may carry data: shown as typed.
    for (QLabel *r : caixa.findChildren<QLabel *>())
        r->setTextFormat(Qt::PlainText);
    // Wide enough for its title whole, beside the title bar's icon and
    // buttons: the box's layout sizes it to its contents, the text field among them.
    for (QLineEdit *campo : caixa.findChildren<QLineEdit *>())
        campo->setMinimumWidth(LarguraTitulo(titulo));
    if (caixa.exec() != QDialog::Accepted)
        return QString();
    return caixa.textValue();
}