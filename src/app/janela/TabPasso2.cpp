// "Passo 2": the connection fields, the substitute product code, the source
// folder and its files, and the copy into the staging database.
#include "app/janela/FrmConversor.h"

#include "app/janela/Controlos.h"
#include "app/janela/ListaFicheiros.h"

#include <QCheckBox>
#include <QColor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor AzulClaro(128, 128, 255);

// The server field takes "sqlite:" and a folder as long as the system allows
// one (PATH_MAX); a SQL Server instance name is far shorter.
constexpr int MaximoServidor = 7 + 4096;

// The folder as typed, less the blanks and line breaks around it: Return in
// the two-line box adds a line break that is not part of the path.
QString PastaDoCampo(const QPlainTextEdit *campo)
{
    return campo->toPlainText().trimmed();
}

} // namespace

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
    txtDestinoServidor = CaixaTexto(QStringLiteral("txtDestinoServidor"), QString(), MaximoServidor);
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
    lblStatusDBF = CriaEstadoSeparador(QStringLiteral("lblStatusDBF"));
    v->addWidget(lblStatusDBF);
    CamposDosComandos({txtDestinoServidor, txtDestinoLogin, txtDestinoPassword, txtDestinoBD, fraProdutos, txtCaminho});
    return pagina;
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
    if (flsFicheiros->DefinePasta(PastaDoCampo(txtCaminho)))
        flsFicheiros->DefinePadrao(QStringLiteral("*.dbf"));
    else
        flsFicheiros->DefinePadrao(QStringLiteral("*.XXX"));
    flsFicheiros->Actualiza();
}

// --- JanelaConversor: the connection fields and the file list ------------

// While a command runs, the connection fields as they stood when it began.
QString FrmConversor::Servidor() const { return ligacaoComando_ ? ligacaoComando_->servidor : txtDestinoServidor->text(); }
QString FrmConversor::BaseDados() const { return ligacaoComando_ ? ligacaoComando_->baseDados : txtDestinoBD->text(); }
QString FrmConversor::Login() const { return ligacaoComando_ ? ligacaoComando_->login : txtDestinoLogin->text(); }
QString FrmConversor::Password() const { return ligacaoComando_ ? ligacaoComando_->password : txtDestinoPassword->text(); }
QString FrmConversor::CodigoProdutoSubstituto() const { return txtProdutoNaoEncontrado->text(); }
QString FrmConversor::Caminho() const { return PastaDoCampo(txtCaminho); }
QStringList FrmConversor::Ficheiros() const { return flsFicheiros->Nomes(); }

void FrmConversor::SeleccionaFicheiro(int indice)
{
    if (QListWidgetItem *item = flsFicheiros->item(indice)) {
        flsFicheiros->setCurrentItem(item);
        flsFicheiros->scrollToItem(item);
    }
}
