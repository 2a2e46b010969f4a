#include "app/janela/FrmConversor.h"

#include "app/Comandos.h"
#include "app/janela/Aparencia.h"
#include "app/janela/Controlos.h"
#include "app/janela/ListaFicheiros.h"
#include "app/janela/Progresso.h"
#include "app/janela/SelOpta.h"
#include "common/GuardaComando.h"
#include "db/ErroBD.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// Width and height of the window, its tab control and its progress bar in the design.
constexpr int LarguraJanela = Px(12420);
constexpr int AlturaJanela = Px(6840);
constexpr int AlturaBarra = Px(195);

const QColor Vermelho(255, 0, 0);
const QColor AzulClaro(128, 128, 255);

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

QWidget *FrmConversor::CriaPasso1()
{
    auto *pagina = new QWidget;
    auto *v = new QVBoxLayout(pagina);
    v->setContentsMargins(10, 6, 10, 8);
    v->setSpacing(4);

    auto *topo = new QHBoxLayout;
    topo->addWidget(Titulo(QStringLiteral("NOTAS IMPORTANTES")), 0, Qt::AlignBottom);
    topo->addStretch(1);
    lblVersao = Rotulo(QStringLiteral("Ver: 2014.0"));
    lblVersao->setObjectName(QStringLiteral("lblVersao"));
    lblVersao->setFont(FonteDesenho(QStringLiteral("Times New Roman"), 21.75, true));
    lblVersao->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette pv = lblVersao->palette();
    pv.setColor(QPalette::WindowText, Vermelho);
    lblVersao->setPalette(pv);
    topo->addWidget(lblVersao);
    v->addLayout(topo);
    v->addWidget(Linha());

    const QString notas[] = {
        QStringLiteral("Este utilitário irá converter a base de dados DBF em SQL."),
        QStringLiteral("Deve efectuar uma cópia dos ficheiros DBF para uma nova localização temporária, copiando apenas os ficheiros com prefixo ZD*.dbf."),
        QStringLiteral("Crie primeiro a empresa no Tessarim e defina as configurações na opção \"Parâmetros Gerais\". Atenção ao Ano da criação da empresa, pois este deverá ser o ano inicial que irá suportar toda a sua informação que vai ser convertida."),
        QStringLiteral("Durante toda a sua execução, deve sempre efectuar um acompanhamento permanente, porque pode ser necessário responder a algo que este aplicativo necessite."),
        QStringLiteral("A ordem da conversão das tabelas no Passo 3, deve ser exactamente a proposta. Embora, possa converter uma tabela de cada vez."),
        QStringLiteral("Após a cada execução de \"Tabelas a Converter\"  no Passo 3, faça cópias do relatório de inconsistências para ficar em arquivo para posterior análise."),
        QStringLiteral("Vão ser criados Tipos de Movimento de acordo com os respectivos movimentos existentes. Todos os Movimentos têm os prefixos seguintes:"),
        QStringLiteral("Clientes são C??, Fornecedores são F??, Outros Crédores são O??,Produtos são P??, Caixa são X??, Bancos são B?? e nas Obras São SOB e DOB."),
        QStringLiteral("Existe uma particularidade nos movimentos de Facturação, uma vez que existem movimentos na C/C com uma data e no histórico de produtos datas diferentes, este conversor vai criar mais Tipos de Movimento com afectação apenas em stocks para suportar o inventário. Assim, todos os Tipos de Facturação, devem ficar com afectação em Stocks \"Não Afecta\"."),
        QStringLiteral("No Passo 4, são definidas as afectações para cada Tipo de Movimento. Nesta fase, é necessário ser conhecedor dos respectivos movimentos e suas afectações."),
        QStringLiteral("Finalmento no Passo 5, deverá executar cada uma das tarefas apresentadas."),
    };
    for (const QString &n : notas)
        v->addWidget(Rotulo(n, true));
    v->addStretch(1);

    QLabel *aviso = Rotulo(QStringLiteral("Nas definições Regionais do Windows, deve estar definido o ponto (.) como separador das decimais e a virgula (,) nos agrupamentos."), true);
    aviso->setFont(FonteDesenho(QStringLiteral("MS Sans Serif"), 9.75, true));
    QPalette pa = aviso->palette();
    pa.setColor(QPalette::WindowText, Vermelho);
    aviso->setPalette(pa);
    v->addWidget(aviso);
    return pagina;
}

QWidget *FrmConversor::CriaPasso2()
{
    auto *pagina = new QWidget;
    auto *v = new QVBoxLayout(pagina);
    v->setContentsMargins(10, 6, 10, 8);
    v->setSpacing(6);
    v->addWidget(Titulo(QStringLiteral("Identificação do Sevidor de SQL, Localização dos Ficheiros DBF e conversão de DBF para SQL.")));
    v->addWidget(Linha());

    auto *colunas = new QHBoxLayout;
    colunas->setSpacing(16);

    // Left: the connection fields and the substitute product.
    constexpr int larguraEsquerda = 400;
    auto *esquerda = new QVBoxLayout;
    auto *campos = new QGridLayout;
    campos->setHorizontalSpacing(8);
    txtDestinoServidor = CaixaTexto(QStringLiteral("txtDestinoServidor"), QString(), 50);
    txtDestinoLogin = CaixaTexto(QStringLiteral("txtDestinoLogin"), QStringLiteral("sa"), 50);
    txtDestinoPassword = CaixaTexto(QStringLiteral("txtDestinoPassword"), QString(), 50);
    txtDestinoPassword->setEchoMode(QLineEdit::Password);
    txtDestinoPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    txtDestinoBD = CaixaTexto(QStringLiteral("txtDestinoBD"), QStringLiteral("Orvan????"), 50);
    const std::pair<QString, QLineEdit *> linhas[] = {
        {QStringLiteral("Servidor SQL"), txtDestinoServidor},
        {QStringLiteral("Login"), txtDestinoLogin},
        {QStringLiteral("Password"), txtDestinoPassword},
        {QStringLiteral("Base de Dados"), txtDestinoBD},
    };
    int l = 0;
    for (const auto &[legenda, caixa] : linhas) {
        QLabel *r = Rotulo(legenda);
        r->setBuddy(caixa);
        campos->addWidget(r, l, 0);
        campos->addWidget(caixa, l, 1);
        ++l;
    }
    campos->setColumnStretch(1, 1);
    esquerda->addLayout(campos);
    esquerda->addSpacing(8);

    fraProdutos = new QGroupBox(QStringLiteral("Produtos Diversos / Não Encontrados"));
    fraProdutos->setObjectName(QStringLiteral("fraProdutos"));
    fraProdutos->setFixedWidth(larguraEsquerda);
    auto *quadro = new QVBoxLayout(fraProdutos);
    chkCassificaPro = new QCheckBox;
    chkCassificaPro->setObjectName(QStringLiteral("chkCassificaPro"));
    ComTextoQuebrado(chkCassificaPro,
                     QStringLiteral("Classificar os Produdos não Encontrados nos movimentos com o seguinte Código:  (Terá primeiro que criar o respectivo Produto)."),
                     larguraEsquerda - 60);
    chkCassificaPro->setChecked(true);
    quadro->addWidget(chkCassificaPro);
    txtProdutoNaoEncontrado = CaixaTexto(QStringLiteral("txtProdutoNaoEncontrado"), QStringLiteral("S/Codigo"), 15, true);
    txtProdutoNaoEncontrado->setFixedWidth(160);
    quadro->addWidget(txtProdutoNaoEncontrado, 0, Qt::AlignHCenter);
    quadro->addWidget(Rotulo(QStringLiteral("Nota: Caso este código fique vazio, não será proposto qualquer código, e terá que criar todos os produtos não encontrados."), true));
    esquerda->addWidget(fraProdutos);
    esquerda->addStretch(1);
    colunas->addLayout(esquerda);

    // Right: the source folder and its files.
    auto *direita = new QGridLayout;
    direita->setHorizontalSpacing(8);
    direita->setVerticalSpacing(6);
    txtCaminho = new QPlainTextEdit;
    txtCaminho->setObjectName(QStringLiteral("txtCaminho"));
    txtCaminho->setTabChangesFocus(true);
    txtCaminho->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    txtCaminho->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        const QFontMetrics fm(txtCaminho->font());
        const int margens = 2 * static_cast<int>(txtCaminho->document()->documentMargin()) + 2 * txtCaminho->frameWidth();
        txtCaminho->setFixedHeight(2 * fm.lineSpacing() + margens + 2);
    }
    QLabel *legendaCaminho = Rotulo(QStringLiteral("Directório dos Ficheiros DBF"));
    direita->addWidget(legendaCaminho, 0, 0, Qt::AlignTop);
    direita->addWidget(txtCaminho, 0, 1);

    auto *legendaLista = new QVBoxLayout;
    legendaLista->addWidget(Rotulo(QStringLiteral("Lista dos Ficheiros DBF")));
    // Broken at blanks only, so that no "--->" is cut from its file.
    QLabel *obrigatorios = Rotulo(QuebraTexto(QStringLiteral("Ficheiros obrigatórios: --->ZdTb10; --->ZdTb11; --->ZdPr03;"),
                                              QFontMetrics(FontePadrao()), legendaCaminho->sizeHint().width()));
    QPalette po = obrigatorios->palette();
    po.setColor(QPalette::WindowText, AzulClaro);
    obrigatorios->setPalette(po);
    legendaLista->addWidget(obrigatorios);
    legendaLista->addStretch(1);
    direita->addLayout(legendaLista, 1, 0);
    flsFicheiros = new ListaFicheiros;
    flsFicheiros->setObjectName(QStringLiteral("flsFicheiros"));
    flsFicheiros->DefinePadrao(QStringLiteral("*.dbf"));
    direita->addWidget(flsFicheiros, 1, 1);
    cmdConverterDBF_SQL = Botao(QStringLiteral("cmdConverterDBF_SQL"), QStringLiteral("Converter de DBF para SQL"));
    direita->addWidget(cmdConverterDBF_SQL, 2, 1);
    direita->setColumnStretch(1, 1);
    direita->setRowStretch(1, 1);
    colunas->addLayout(direita, 1);

    v->addLayout(colunas, 1);
    return pagina;
}

QWidget *FrmConversor::CriaPasso3()
{
    auto *pagina = new QWidget;
    auto *h = new QHBoxLayout(pagina);
    h->setContentsMargins(10, 6, 10, 8);
    h->setSpacing(12);

    auto *esquerda = new QVBoxLayout;
    esquerda->setSpacing(4);
    esquerda->addWidget(Titulo(QStringLiteral("Tabelas a Converter")));
    lvwTabelas = ListaRelatorio(QStringLiteral("lvwTabelas"), {
        {QStringLiteral("Tabelas"), 4000, Qt::AlignLeft},
        {QStringLiteral("Destino"), 0, Qt::AlignLeft},
        {QStringLiteral("Origem"), 0, Qt::AlignLeft},
    });
    esquerda->addWidget(lvwTabelas, 1);
    chkDeleteTabDetino = new QCheckBox(QStringLiteral("Eliminar os registos existentes na tabela destino"));
    chkDeleteTabDetino->setObjectName(QStringLiteral("chkDeleteTabDetino"));
    esquerda->addWidget(chkDeleteTabDetino);
    cmdConverteTabela = Botao(QStringLiteral("cmdConverteTabela"), QStringLiteral("Converter Tabelas Seleccionadas"));
    esquerda->addWidget(cmdConverteTabela);
    h->addLayout(esquerda);

    auto *direita = new QVBoxLayout;
    direita->setSpacing(4);
    direita->addWidget(Titulo(QStringLiteral("Conversão de Registos")));
    lblStatus = Rotulo(QStringLiteral("..."), true);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setFrameShape(QFrame::Box);
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A new caption with every row: it sits in a box whose size does not
    // follow the text, so that only the label repaints.
    auto *caixaEstado = new CaixaIsolada(lblStatus);
    caixaEstado->setMinimumWidth(Px(7455));
    caixaEstado->setFixedHeight(Px(1695));
    direita->addWidget(caixaEstado);
    direita->addSpacing(4);
    direita->addWidget(Titulo(QStringLiteral("Relatório de Inconsistências")));
    txtRelatorio = new QPlainTextEdit;
    txtRelatorio->setObjectName(QStringLiteral("txtRelatorio"));
    txtRelatorio->setFont(FonteDesenho(QStringLiteral("Courier New"), 8.25));
    txtRelatorio->setMinimumSize(Px(7455), Px(3375));
    // Every report line would otherwise stay in the undo history.
    txtRelatorio->setUndoRedoEnabled(false);
    direita->addWidget(txtRelatorio, 1);
    h->addLayout(direita, 1);
    return pagina;
}

QWidget *FrmConversor::CriaPasso4()
{
    auto *pagina = new QWidget;
    auto *v = new QVBoxLayout(pagina);
    v->setContentsMargins(10, 6, 10, 8);
    v->setSpacing(4);
    v->addWidget(Titulo(QStringLiteral("Reclassificação dos Tipos de Movimento")));

    const Qt::Alignment centro = Qt::AlignHCenter;
    const Qt::Alignment direita = Qt::AlignRight;
    lvwTiposMov = ListaRelatorio(QStringLiteral("lvwTiposMov"), {
        {QStringLiteral("Codigo"), 1000, Qt::AlignLeft},
        {QStringLiteral("Descrição"), 3600, Qt::AlignLeft},
        {QStringLiteral("Módulo"), 700, centro},
        {QStringLiteral("Af. IVA"), 700, centro},
        {QStringLiteral("Af. Clientes"), 700, centro},
        {QStringLiteral("Af. Fornecedores"), 700, centro},
        {QStringLiteral("Af. Stocks"), 700, centro},
        {QStringLiteral("Af. Bancos"), 700, centro},
        {QStringLiteral("Af. Caixa"), 700, centro},
        {QStringLiteral("Nº Mov. Terc."), 1000, direita},
        {QStringLiteral("Nº Mov. Prod."), 1000, direita},
    });
    LarguraParaColunas(lvwTiposMov);
    v->addWidget(lvwTiposMov, 1);

    lblTipoMovimento = Rotulo(QStringLiteral("..............."));
    lblTipoMovimento->setObjectName(QStringLiteral("lblTipoMovimento"));
    QFont negrito = FontePadrao();
    negrito.setBold(true);
    lblTipoMovimento->setFont(negrito);
    v->addWidget(lblTipoMovimento);

    auto *linha = new QHBoxLayout;
    linha->setSpacing(4);
    auto selector = [&](SelOpta *&s, const QString &nome, const QString &legenda, int twips) {
        s = new SelOpta;
        s->setObjectName(nome);
        s->LePropriedades({{QStringLiteral("Fonte"), FontePadrao()}});
        s->setMinimumWidth(Px(twips));
        auto *coluna = new QVBoxLayout;
        coluna->setSpacing(2);
        QLabel *r = Rotulo(legenda);
        r->setAlignment(Qt::AlignHCenter);
        coluna->addWidget(r);
        coluna->addWidget(s);
        linha->addLayout(coluna);
    };
    selector(oselAfectaIva, QStringLiteral("oselAfectaIva"), QStringLiteral("Afecta IVA"), 975);
    selector(oselModulo, QStringLiteral("oselModulo"), QStringLiteral("Módulo"), 1455);
    selector(oselAfectaCli, QStringLiteral("oselAfectaCli"), QStringLiteral("Af. Clientes"), 1455);
    selector(oselAfectaFor, QStringLiteral("oselAfectaFor"), QStringLiteral("Af. Fornecedores"), 1455);
    selector(oselAfectaStk, QStringLiteral("oselAfectaStk"), QStringLiteral("Af. Stocks"), 1455);
    selector(oselAfectaBan, QStringLiteral("oselAfectaBan"), QStringLiteral("Af. Bancos"), 1455);
    selector(oselAfectaCaixa, QStringLiteral("oselAfectaCaixa"), QStringLiteral("Af. Caixa"), 1455);
    linha->addStretch(1);
    cmdActTipoMov = Botao(QStringLiteral("cmdActTipoMov"), QString());
    ComTextoQuebrado(cmdActTipoMov, QStringLiteral("Actualizar Tipo Movimento"), 100);
    linha->addWidget(cmdActTipoMov, 0, Qt::AlignBottom);
    v->addLayout(linha);
    return pagina;
}

void FrmConversor::LigaComando(QPushButton *botao, void (*comando)())
{
    connect(botao, &QPushButton::clicked, this, [this, comando] { ExecutaComandoJanela(comando); });
}

void FrmConversor::MostraLinhaTiposMov(QTreeWidgetItem *item)
{
    const int linha = lvwTiposMov->indexOfTopLevelItem(item);
    if (linha >= 0)
        ExecutaComandoJanela([linha] { MostraTipoMovimento(linha); });
}

bool FrmConversor::ExecutaComandoJanela(const std::function<void()> &comando)
{
    // What the command left on the bar and the caption shows when it ends.
    struct Fim {
        FrmConversor *janela;
        ~Fim() { janela->MostraPendentes(); }
    };
    return ExecutaComando([this, &comando] {
        Fim fim{this};
        try {
            comando();
        } catch (const ErroBD &e) {
            CursorEspera(false);
            Mensagem(QString::number(e.Numero()) + QLatin1Char('\n') + e.Descricao(), Icone::Erro);
        } catch (const std::exception &e) {
            CursorEspera(false);
            Mensagem(QString::fromLocal8Bit(e.what()), Icone::Erro);
        }
    });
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

void FrmConversor::SeleccionaLinhaMarcada(int linha)
{
    if (QTreeWidgetItem *item = lvwTabelas->topLevelItem(linha))
        lvwTabelas->setCurrentItem(item);
}

void FrmConversor::ActivaProdutoNaoEncontrado()
{
    if (chkCassificaPro->isChecked()) {
        txtProdutoNaoEncontrado->setEnabled(true);
    } else {
        txtProdutoNaoEncontrado->setEnabled(false);
        txtProdutoNaoEncontrado->clear();
    }
}

void FrmConversor::ActualizaListaFicheiros()
{
    // A folder that is not found leaves the list on the folder it showed, with
    // a pattern that lists no DBF file.
    if (flsFicheiros->DefinePasta(txtCaminho->toPlainText()))
        flsFicheiros->DefinePadrao(QStringLiteral("*.dbf"));
    else
        flsFicheiros->DefinePadrao(QStringLiteral("*.XXX"));
    flsFicheiros->Actualiza();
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

// --- JanelaConversor ---------------------------------------------------------

QString FrmConversor::Servidor() const { return txtDestinoServidor->text(); }
QString FrmConversor::BaseDados() const { return txtDestinoBD->text(); }
QString FrmConversor::Login() const { return txtDestinoLogin->text(); }
QString FrmConversor::Password() const { return txtDestinoPassword->text(); }
QString FrmConversor::CodigoProdutoSubstituto() const { return txtProdutoNaoEncontrado->text(); }
QString FrmConversor::Caminho() const { return txtCaminho->toPlainText(); }
QStringList FrmConversor::Ficheiros() const { return flsFicheiros->Nomes(); }

void FrmConversor::SeleccionaFicheiro(int indice)
{
    if (QListWidgetItem *item = flsFicheiros->item(indice)) {
        flsFicheiros->setCurrentItem(item);
        flsFicheiros->scrollToItem(item);
    }
}

int FrmConversor::Eliminar() const { return chkDeleteTabDetino->isChecked() ? 1 : 0; }
int FrmConversor::NumeroLinhasTabelas() const { return lvwTabelas->topLevelItemCount(); }

QString FrmConversor::TextoLinhaTabelas(int linha) const
{
    const QTreeWidgetItem *item = lvwTabelas->topLevelItem(linha);
    return item ? item->text(0) : QString();
}

QString FrmConversor::DestinoLinhaTabelas(int linha) const
{
    const QTreeWidgetItem *item = lvwTabelas->topLevelItem(linha);
    return item ? item->text(1) : QString();
}

bool FrmConversor::LinhaTabelasMarcada(int linha) const
{
    const QTreeWidgetItem *item = lvwTabelas->topLevelItem(linha);
    return item && item->checkState(0) == Qt::Checked;
}

void FrmConversor::SeleccionaLinhaTabelas(int linha)
{
    if (QTreeWidgetItem *item = lvwTabelas->topLevelItem(linha)) {
        lvwTabelas->setCurrentItem(item);
        lvwTabelas->scrollToItem(item);
    }
}

void FrmConversor::DefineRelatorio(const QString &texto)
{
    escrevendoRelatorio_ = true;
    txtRelatorio->setPlainText(ParaEcra(texto));
    relatorio_ = texto;
    linhasRelatorio_.clear();
    escrevendoRelatorio_ = false;
}

// The document inserts the line and lays out its block alone, whatever the
// box holds; the whole text is put together only when it is asked for.
void FrmConversor::AntepoeLinhaRelatorio(const QString &linha)
{
    escrevendoRelatorio_ = true;
    QTextCursor cursor(txtRelatorio->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(ParaEcra(linha) + QLatin1Char('\n'));
    linhasRelatorio_.append(linha);
    escrevendoRelatorio_ = false;
}

QString FrmConversor::Relatorio() const
{
    qsizetype tamanho = relatorio_.size();
    for (const QString &l : linhasRelatorio_)
        tamanho += l.size() + 2;
    QString r;
    r.reserve(tamanho);
    for (auto l = linhasRelatorio_.crbegin(); l != linhasRelatorio_.crend(); ++l)
        r += *l + QStringLiteral("\r\n");
    return r + relatorio_;
}

void FrmConversor::RepintaRelatorio() { txtRelatorio->viewport()->update(); }

void FrmConversor::LimpaTiposMov()
{
    preenchendo_ = true;
    lvwTiposMov->clear();
    preenchendo_ = false;
}

int FrmConversor::AdicionaLinhaTiposMov(const QStringList &colunas)
{
    preenchendo_ = true;
    auto *item = new QTreeWidgetItem(lvwTiposMov);
    for (int c = 0; c < lvwTiposMov->columnCount(); ++c) {
        item->setText(c, colunas.value(c));
        item->setTextAlignment(c, Qt::Alignment(lvwTiposMov->headerItem()->textAlignment(c)));
    }
    preenchendo_ = false;
    return lvwTiposMov->indexOfTopLevelItem(item);
}

int FrmConversor::NumeroLinhasTiposMov() const { return lvwTiposMov->topLevelItemCount(); }

QString FrmConversor::TextoTiposMov(int linha, int coluna) const
{
    const QTreeWidgetItem *item = lvwTiposMov->topLevelItem(linha);
    return item ? item->text(coluna) : QString();
}

void FrmConversor::DefineTextoTiposMov(int linha, int coluna, const QString &texto)
{
    if (QTreeWidgetItem *item = lvwTiposMov->topLevelItem(linha))
        item->setText(coluna, texto);
}

int FrmConversor::LinhaSeleccionadaTiposMov() const
{
    QTreeWidgetItem *item = lvwTiposMov->currentItem();
    return item && item->isSelected() ? lvwTiposMov->indexOfTopLevelItem(item) : -1;
}

void FrmConversor::FocaTiposMov() { lvwTiposMov->setFocus(); }
void FrmConversor::DefineTipoMovimento(const QString &texto)
{
    tipoMovimento_ = texto;
    lblTipoMovimento->setText(ParaEcra(texto));
}

QString FrmConversor::TipoMovimento() const { return tipoMovimento_; }

SelOpta *FrmConversor::Selector(Seleccionador s) const
{
    switch (s) {
    case Seleccionador::Modulo: return oselModulo;
    case Seleccionador::AfectaIva: return oselAfectaIva;
    case Seleccionador::AfectaCli: return oselAfectaCli;
    case Seleccionador::AfectaFor: return oselAfectaFor;
    case Seleccionador::AfectaStk: return oselAfectaStk;
    case Seleccionador::AfectaBan: return oselAfectaBan;
    case Seleccionador::AfectaCaixa: return oselAfectaCaixa;
    }
    return oselModulo;
}

QString FrmConversor::Chave(Seleccionador s) const { return Selector(s)->Chave(); }
void FrmConversor::DefineChave(Seleccionador s, const QString &chave) { Selector(s)->DefineChave(chave); }

namespace {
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
    // The box stands over the bar and the caption as the command left them.
    MostraPendentes();
    QMessageBox caixa(IconeQt(icone), titulo, QString(), QMessageBox::Ok, this);
    caixa.setTextFormat(Qt::PlainText);
    caixa.setText(texto);
    caixa.exec();
}

bool FrmConversor::MostraPergunta(const QString &texto, Icone icone, const QString &titulo)
{
    MostraPendentes();
    QMessageBox caixa(IconeQt(icone), titulo, QString(), QMessageBox::Yes | QMessageBox::No, this);
    caixa.setTextFormat(Qt::PlainText);
    caixa.setText(texto);
    // The buttons in the users' language: no Qt translations are installed.
    caixa.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    caixa.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    caixa.setDefaultButton(QMessageBox::Yes);
    caixa.setEscapeButton(QMessageBox::No);
    return caixa.exec() == QMessageBox::Yes;
}

QString FrmConversor::MostraPedeTexto(const QString &pergunta, const QString &titulo, const QString &defeito)
{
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
    if (caixa.exec() != QDialog::Accepted)
        return QString();
    return caixa.textValue();
}
