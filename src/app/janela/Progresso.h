#pragma once

#include <QProgressBar>
#include <QWidget>

// A box that its one control fills. A control whose text changes with every
// row (the status caption) sits in one, so that a new text repaints that
// control and lays out nothing around it.
class CaixaIsolada : public QWidget {
public:
    explicit CaixaIsolada(QWidget *conteudo, QWidget *pai = nullptr);

protected:
    void resizeEvent(QResizeEvent *evento) override;

private:
    QWidget *conteudo_;
};

// The progress bar, painted plainly: the style's own bar (a gradient with
// stripes over it) costs more to paint than several rows of a conversion.
class BarraProgresso : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    // The length in pixels of the bar drawn for a value.
    int Comprimento(int valor) const;

protected:
    void paintEvent(QPaintEvent *evento) override;
};
