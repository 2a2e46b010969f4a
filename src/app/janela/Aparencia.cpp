#include "app/janela/Aparencia.h"

#include <QFontMetrics>
#include <QRegularExpression>

QFont FonteDesenho(const QString &familia, qreal pontos, bool negrito)
{
    QString instalada = QStringLiteral("DejaVu Sans");
    if (familia.compare(QStringLiteral("Times New Roman"), Qt::CaseInsensitive) == 0)
        instalada = QStringLiteral("DejaVu Serif");
    else if (familia.compare(QStringLiteral("Courier New"), Qt::CaseInsensitive) == 0)
        instalada = QStringLiteral("DejaVu Sans Mono");
    QFont fonte(instalada);
    fonte.setPointSizeF(pontos);
    fonte.setBold(negrito);
    if (instalada == QStringLiteral("DejaVu Sans Mono"))
        fonte.setStyleHint(QFont::Monospace);
    return fonte;
}

QFont FontePadrao()
{
    return FonteDesenho(QStringLiteral("MS Sans Serif"), 8.25);
}

QString QuebraTexto(const QString &texto, const QFontMetrics &metricas, int largura)
{
    QString r = texto;
    qsizetype inicioLinha = 0;
    qsizetype ultimoBranco = -1;
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (r.at(i) == QLatin1Char(' ')) {
            if (metricas.horizontalAdvance(r.mid(inicioLinha, i - inicioLinha)) > largura && ultimoBranco > inicioLinha) {
                r[ultimoBranco] = QLatin1Char('\n');
                inicioLinha = ultimoBranco + 1;
            }
            ultimoBranco = i;
        }
    }
    if (metricas.horizontalAdvance(r.mid(inicioLinha)) > largura && ultimoBranco > inicioLinha)
        r[ultimoBranco] = QLatin1Char('\n');
    return r;
}

RotuloGuia::RotuloGuia(const QString &texto, QWidget *pai)
    : QLabel(pai), completo_(texto)
{
    setTextFormat(Qt::PlainText);
    setText(texto);
}

QSize RotuloGuia::minimumSizeHint() const
{
    // Room for the words and a short run of dashes.
    static const QRegularExpression traco(QStringLiteral("-{4,}"));
    QString curto = completo_;
    curto.replace(traco, QStringLiteral("----"));
    return QSize(fontMetrics().horizontalAdvance(curto) + 2 * margin() + 2, QLabel::minimumSizeHint().height());
}

QSize RotuloGuia::sizeHint() const
{
    return minimumSizeHint();
}

void RotuloGuia::resizeEvent(QResizeEvent *evento)
{
    QLabel::resizeEvent(evento);
    Ajusta();
}

void RotuloGuia::Ajusta()
{
    static const QRegularExpression traco(QStringLiteral("-{4,}"));
    const QRegularExpressionMatch m = traco.match(completo_);
    const int largura = contentsRect().width() - 2 * margin();
    QString mostrado = completo_;
    if (m.hasMatch()) {
        const QFontMetrics fm = fontMetrics();
        const QString antes = completo_.left(m.capturedStart());
        const QString depois = completo_.mid(m.capturedEnd());
        const int semTracos = fm.horizontalAdvance(antes + depois);
        const int traco = qMax(1, fm.horizontalAdvance(QLatin1Char('-')));
        qsizetype tracos = qBound(qsizetype(4), qsizetype((largura - semTracos) / traco), m.capturedLength());
        mostrado = antes + QString(tracos, QLatin1Char('-')) + depois;
        while (tracos > 4 && fm.horizontalAdvance(mostrado) > largura)
            mostrado = antes + QString(--tracos, QLatin1Char('-')) + depois;
    }
    if (text() != mostrado)
        setText(mostrado);
}
