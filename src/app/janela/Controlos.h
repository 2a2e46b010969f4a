#pragma once

#include "app/janela/Aparencia.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QString>

#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QTreeWidget;

// The pieces every tab of the window is built from.

// A label that shows its text as typed (never as rich text).
QLabel *Rotulo(const QString &texto, bool quebra = false);
// A section heading: the window's font in bold.
QLabel *Titulo(const QString &texto);
// A horizontal line across a tab, under its heading.
QFrame *Linha();
QLineEdit *CaixaTexto(const QString &nome, const QString &texto, int maximo, bool centrado = false);
QPushButton *Botao(const QString &nome, const QString &texto);

// A button or check box whose caption needs more than one line at its width.
template <typename T>
T *ComTextoQuebrado(T *controlo, const QString &texto, int larguraTexto)
{
    controlo->setText(QuebraTexto(texto, QFontMetrics(controlo->font()), larguraTexto));
    return controlo;
}

struct Coluna {
    QString titulo;
    int twips; // 0: not seen
    Qt::Alignment alinhamento;
};

// A report-style list: one row per item, the columns of the design, never
// narrower than their captions.
QTreeWidget *ListaRelatorio(const QString &nome, const std::vector<Coluna> &colunas);
int LarguraColunas(const QTreeWidget *l);
// Room a list needs to show all its columns side by side.
void LarguraParaColunas(QTreeWidget *l);
// Each column widened, where it is narrower, to show its caption and its
// texts whole; none is made narrower than it is.
void AlargaColunasAoConteudo(QTreeWidget *l);

// A text of the routines (lines ended by "\r\n") as the screen shows it.
QString ParaEcra(QString texto);
