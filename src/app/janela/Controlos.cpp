#include "app/janela/Controlos.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTreeWidget>

namespace {

// A push button with some room around its caption.
class BotaoJanela : public QPushButton {
public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override { return QPushButton::sizeHint() + QSize(14, 0); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Enter, the main key's or the keypad's, clicks the button that has the
    // focus, as Space does: the desktop this window replaces did so.
    void keyPressEvent(QKeyEvent *evento) override
    {
        const bool enter = evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter;
        if (!enter || (evento->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            QPushButton::keyPressEvent(evento);
            return;
        }
        evento->accept();
        if (!evento->isAutoRepeat())
            click();
    }
};

} // namespace

QLabel *Rotulo(const QString &texto, bool quebra)
{
    auto *r = new QLabel;
    r->setTextFormat(Qt::PlainText);
    r->setText(texto);
    r->setWordWrap(quebra);
    return r;
}

QLabel *Titulo(const QString &texto)
{
    QLabel *r = Rotulo(texto);
    QFont f = FontePadrao();
    f.setBold(true);
    r->setFont(f);
    return r;
}

QFrame *Linha()
{
    auto *l = new QFrame;
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

QLineEdit *CaixaTexto(const QString &nome, const QString &texto, int maximo, bool centrado)
{
    auto *c = new QLineEdit;
    c->setObjectName(nome);
    c->setMaxLength(maximo);
    c->setText(texto);
    if (centrado)
        c->setAlignment(Qt::AlignCenter);
    return c;
}

QPushButton *Botao(const QString &nome, const QString &texto)
{
    auto *b = new BotaoJanela(texto);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

QTreeWidget *ListaRelatorio(const QString &nome, const std::vector<Coluna> &colunas)
{
    auto *l = new QTreeWidget;
    l->setObjectName(nome);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setAllColumnsShowFocus(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setColumnCount(static_cast<int>(colunas.size()));
    QStringList titulos;
    for (const Coluna &c : colunas)
        titulos << c.titulo;
    l->setHeaderLabels(titulos);
    l->header()->setStretchLastSection(false);
    l->header()->setSectionsMovable(false);
    for (int i = 0; i < static_cast<int>(colunas.size()); ++i) {
        const Coluna &c = colunas[static_cast<std::size_t>(i)];
        l->headerItem()->setTextAlignment(i, c.alinhamento | Qt::AlignVCenter);
        if (c.twips == 0)
            l->setColumnHidden(i, true);
        else
            l->setColumnWidth(i, qMax(Px(c.twips), l->header()->sectionSizeHint(i)));
    }
    return l;
}

int LarguraColunas(const QTreeWidget *l)
{
    int total = 0;
    for (int i = 0; i < l->columnCount(); ++i)
        if (!l->isColumnHidden(i))
            total += l->columnWidth(i);
    return total;
}

void LarguraParaColunas(QTreeWidget *l)
{
    const int moldura = 2 * l->frameWidth();
    const int barra = l->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, l);
    l->setMinimumWidth(LarguraColunas(l) + moldura + barra + 2);
}

void AlargaColunasAoConteudo(QTreeWidget *l)
{
    // The tree's own measure of a column's texts is reached through its base.
    const QAbstractItemView *vista = l;
    for (int i = 0; i < l->columnCount(); ++i) {
        if (l->isColumnHidden(i))
            continue;
        const int precisa = qMax(vista->sizeHintForColumn(i), l->header()->sectionSizeHint(i));
        if (precisa > l->columnWidth(i))
            l->setColumnWidth(i, precisa);
    }
}

QString ParaEcra(QString texto)
{
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto;
}
