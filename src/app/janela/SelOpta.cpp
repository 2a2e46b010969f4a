/*
 * Wraps one non-editable combo box that fills the widget's width. A text of "key:description;"
 * items is split into key and description arrays counted from 1, while the combo holds the
 * descriptions from row 0. Choosing by key, reading the key back and saving properties all go
 * through those arrays. Activating the combo raises SelClick, and key presses are filtered so
 * KeyPress handlers can change or drop a character.
 */
#include "app/janela/SelOpta.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QResizeEvent>

SelOpta::SelOpta(QWidget *pai)
    : QWidget(pai), combo_(new QComboBox(this))
{
    combo_->setObjectName(QStringLiteral("Combo1"));
    combo_->setEditable(false);
    combo_->move(0, 0);
    combo_->installEventFilter(this);
    connect(combo_, &QComboBox::activated, this, [this](int) { AvisaSeleccao(); });
    setFocusProxy(combo_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    AjustaTamanho();
}

void SelOpta::DefineLista(const QString &lista)
{
    lista_ = lista;
    CarregaLista(lista);
}

void SelOpta::CarregaLista(const QString &lista)
{
    // An empty list keeps the options and the selection it had.
    if (lista.isEmpty())
        return;
    // For example, "A:Alfa;B:Beta;" splits into three pieces and gives two options, while "A:Alfa"
    // with no closing ';' gives one piece and no option.
    const QStringList itens = lista.split(QLatin1Char(';'));
    numOpcoes_ = static_cast<int>(itens.size()) - 1; // what follows the last ';' is no option
    chaves_ = QStringList(numOpcoes_ + 1);
    descricoes_ = QStringList(numOpcoes_ + 1);
    combo_->clear();
    for (int n = 1; n <= numOpcoes_; ++n) {
        const QString &item = itens.at(n - 1);
        // Only the first colon splits, so "X:a:b" gives key X and description "a:b".
        const qsizetype dois = item.indexOf(QLatin1Char(':'));
        // An item without a colon is its own key and description.
        chaves_[n] = dois < 0 ? item : item.left(dois);
        descricoes_[n] = dois < 0 ? item : item.mid(dois + 1);
        combo_->addItem(descricoes_.at(n));
    }
    combo_->setCurrentIndex(numOpcoes_ > 0 ? 0 : -1);
    updateGeometry();
}

QString SelOpta::Chave() const
{
    // The combo row is one below the array index. With nothing selected, currentIndex is -1, which
    // maps to slot 0, the empty one.
    const int indice = combo_->currentIndex() + 1;
    if (indice < 0 || indice >= chaves_.size())
        return QString();
    return chaves_.at(indice);
}

void SelOpta::DefineChave(const QString &chave)
{
    encontrou_ = false;
    // Keys compare without regard to case. An unknown key clears Found and selects the first
    // option; the selection stays as it was only when there are no options.
    for (int n = 1; n <= numOpcoes_; ++n) {
        if (chaves_.at(n).compare(chave, Qt::CaseInsensitive) == 0) {
            encontrou_ = true;
            combo_->setCurrentIndex(n - 1);
            return;
        }
    }
    if (numOpcoes_ > 0)
        combo_->setCurrentIndex(0);
}

QFont SelOpta::Fonte() const
{
    return combo_->font();
}

void SelOpta::DefineFonte(const QFont &fonte)
{
    combo_->setFont(fonte);
    AjustaTamanho();
    updateGeometry();
}

void SelOpta::LePropriedades(const QVariantMap &propriedades)
{
    // A missing Lista gives an empty text, which keeps the loaded options but clears the stored
    // list text.
    DefineLista(propriedades.value(QStringLiteral("Lista"), QString()).toString());
    DefineEnabled(propriedades.value(QStringLiteral("Enabled"), true).toBool());
    DefineFonte(propriedades.value(QStringLiteral("Fonte"), combo_->font()).value<QFont>());
}

QVariantMap SelOpta::GuardaPropriedades() const
{
    QVariantMap p;
    if (!lista_.isEmpty())
        p.insert(QStringLiteral("Lista"), lista_);
    if (!Enabled())
        p.insert(QStringLiteral("Enabled"), false);
    p.insert(QStringLiteral("Fonte"), Fonte());
    return p;
}

QSize SelOpta::sizeHint() const
{
    return combo_->sizeHint();
}

QSize SelOpta::minimumSizeHint() const
{
    return QSize(combo_->minimumSizeHint().width(), combo_->sizeHint().height());
}

void SelOpta::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    AjustaTamanho();
}

// The list takes the control's width; the control is always one line high.
void SelOpta::AjustaTamanho()
{
    const int altura = combo_->sizeHint().height();
    combo_->setGeometry(0, 0, width(), altura);
    if (height() != altura)
        resize(width(), altura);
}

void SelOpta::AvisaSeleccao()
{
    emit SelClick();
}

bool SelOpta::eventFilter(QObject *objecto, QEvent *evento)
{
    // While reenviando_ is set, the substitute event from AvisaTecla passes unfiltered, so it is
    // not offered to handlers twice.
    if (objecto == combo_ && evento->type() == QEvent::KeyPress && !reenviando_ && combo_->isEnabled())
        return AvisaTecla(evento);
    return QWidget::eventFilter(objecto, evento);
}

// Raises KeyPress for a character key; true when the key must not reach the list
// as it came.
bool SelOpta::AvisaTecla(QEvent *evento)
{
    auto *tecla = static_cast<QKeyEvent *>(evento);
    const QString texto = tecla->text();
    // Only single-character key texts whose code fits a signed 16-bit value reach the handlers.
    if (texto.size() != 1 || texto.at(0).unicode() > 0x7FFF)
        return false;
    const qint16 original = static_cast<qint16>(texto.at(0).unicode());
    qint16 keyAscii = original;
    emit KeyPress(keyAscii);
    // An unchanged value lets the original event through, and 0 swallows it. Any other value goes
    // to the combo as a new key press with the same modifiers.
    if (keyAscii == original)
        return false;
    if (keyAscii == 0)
        return true;
    const QChar novo(static_cast<char16_t>(keyAscii));
    // Qt's key codes of printable ASCII are the upper-case characters.
    const int codigo = (keyAscii >= 0x20 && keyAscii < 0x7F) ? novo.toUpper().unicode() : int(Qt::Key_unknown);
    QKeyEvent substituto(QEvent::KeyPress, codigo, tecla->modifiers(), QString(novo));
    reenviando_ = true;
    QCoreApplication::sendEvent(combo_, &substituto);
    reenviando_ = false;
    return true;
}
