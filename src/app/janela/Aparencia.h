#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

class QFontMetrics;

// Sizes of the window's design are in twips: 15 twips to a pixel.
constexpr int Px(int twips) { return (twips + 7) / 15; }

// A font of the design, by its family name, mapped to the nearest family this
// machine has (the DejaVu families).
QFont FonteDesenho(const QString &familia, qreal pontos, bool negrito = false);
QFont FontePadrao(); // "MS Sans Serif" 8.25

// The text with a line break put in place of a blank wherever the next word
// would pass the width, for controls that cannot wrap their own caption
// (buttons, check boxes). Putting each break back as one blank gives the text again.
QString QuebraTexto(const QString &texto, const QFontMetrics &metricas, int largura);

// A caption that ends in a run of dashes leading to a button ("Texto ----->"):
// when it is wider than its room, the run is shortened so that the words and
// the arrow stay whole. Text() keeps the whole caption.
class RotuloGuia : public QLabel {
    Q_OBJECT
public:
    explicit RotuloGuia(const QString &texto, QWidget *pai = nullptr);
    QString TextoCompleto() const { return completo_; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *evento) override;

private:
    void Ajusta();
    QString completo_;
};
