#include "app/janela/CaixaMensagem.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QtMath>
#include <QStyle>

namespace {

// The smallest screen the program is made for.
constexpr int LarguraEcra = 1024;
constexpr int AlturaEcra = 768;
// What the window manager puts around a box: its title bar and borders.
constexpr int MolduraLargura = 16;
constexpr int MolduraAltura = 40;
// The width of a long text's lines: the width a message box wraps them to.
constexpr int LarguraTexto = 500;

// The largest box, its frame aside.
QSize TamanhoMaximo(const QWidget &caixa)
{
    const QWidget *pai = caixa.parentWidget();
    const QScreen *ecra = pai ? pai->screen() : QGuiApplication::primaryScreen();
    QSize disponivel(LarguraEcra, AlturaEcra);
    if (ecra)
        disponivel = disponivel.boundedTo(ecra->availableGeometry().size());
    return disponivel - QSize(MolduraLargura, MolduraAltura);
}

int Espaco(const QGridLayout &grelha, const QWidget &caixa)
{
    const int e = grelha.verticalSpacing();
    return e >= 0 ? e : caixa.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
}

} // namespace

void DefineTextoCaixa(QMessageBox &caixa, const QString &texto)
{
    caixa.setTextFormat(Qt::PlainText);
    caixa.setText(texto);
    auto *rotulo = caixa.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grelha = qobject_cast<QGridLayout *>(caixa.layout());
    auto *botoes = caixa.findChild<QDialogButtonBox *>();
    const int indice = rotulo && grelha ? grelha->indexOf(rotulo) : -1;
    if (indice < 0 || !botoes)
        return;

    const QSize maximo = TamanhoMaximo(caixa);
    const int largura = qMin(LarguraTexto, maximo.width() / 2);
    const int altura = QFontMetrics(rotulo->font())
                           .boundingRect(QRect(0, 0, largura, 1 << 24), Qt::TextWordWrap | Qt::TextExpandTabs, texto)
                           .height();
    // The rest of the box: its margins, the space between rows, the buttons.
    const QMargins margens = grelha->contentsMargins();
    const int resto = margens.top() + margens.bottom() + 2 * Espaco(*grelha, caixa) + botoes->sizeHint().height();
    if (altura + resto <= maximo.height())
        return;

    // Read-only plain text: selectable, wrapped anywhere a word is longer
    // than a line (a file's path), scrolled by the wheel and the bar.
    auto *area = new QPlainTextEdit;
    area->setObjectName(QStringLiteral("areaTextoCaixa"));
    area->setReadOnly(true);
    area->setPlainText(texto);
    area->setFont(rotulo->font());
    area->setFrameShape(QFrame::NoFrame);
    area->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The box's own colours, as its label has; the buttons keep the keyboard.
    area->viewport()->setAutoFillBackground(false);
    area->setFocusPolicy(Qt::ClickFocus);
    const int margem = qCeil(2 * area->document()->documentMargin());
    area->setFixedSize(largura + margem + area->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                       maximo.height() - resto);
    int linha = 0, coluna = 0, linhas = 0, colunas = 0;
    grelha->getItemPosition(indice, &linha, &coluna, &linhas, &colunas);
    // The box's own label stays, hidden, holding the text (QMessageBox::text()).
    rotulo->hide();
    grelha->addWidget(area, linha, coluna, linhas, colunas);
}
