// "Passo 3": the table list and its delete option, the conversion button, the
// status caption and the report of inconsistencies.
#include "app/janela/FrmConversor.h"

#include "app/janela/Controlos.h"
#include "app/janela/Progresso.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds two columns. The left one holds the table list, the delete option and the conversion
// button; the right one holds the status caption and the report. The members set here are read by
// the accessors further down.
QWidget *FrmConversor::CriaPasso3()
{
    auto *pagina = new QWidget;
    auto *h = new QHBoxLayout(pagina);
    h->setContentsMargins(10, 6, 10, 8);
    h->setSpacing(12);

    auto *esquerda = new QVBoxLayout;
    esquerda->setSpacing(4);
    esquerda->addWidget(Titulo(QStringLiteral("Tabelas a Converter")));
    // TextoLinhaTabelas reads column 0 and DestinoLinhaTabelas reads column 1. Column 2 is not
    // read in this file.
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
    CamposDosComandos({chkDeleteTabDetino});
    return pagina;
}

// Makes the row current without scrolling to it, unlike SeleccionaLinhaTabelas. A row index
// outside the list gives a null item and does nothing.
void FrmConversor::SeleccionaLinhaMarcada(int linha)
{
    if (QTreeWidgetItem *item = lvwTabelas->topLevelItem(linha))
        lvwTabelas->setCurrentItem(item);
}

// --- JanelaConversor: the table list and the report -----------------------

int FrmConversor::Eliminar() const { return chkDeleteTabDetino->isChecked() ? 1 : 0; }
int FrmConversor::NumeroLinhasTabelas() const { return lvwTabelas->topLevelItemCount(); }

QString FrmConversor::TextoLinhaTabelas(int linha) const
{
    const QTreeWidgetItem *item = lvwTabelas->topLevelItem(linha);
    // An index below zero or past the last row gives a null item, so the result is an empty
    // string.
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
    // Only a fully Checked box in column 0 counts. Qt::PartiallyChecked and a missing row both
    // give false.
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
    // The flag is true only while this method rewrites the box, so the box's change signals fire
    // while it is set.
    escrevendoRelatorio_ = true;
    txtRelatorio->setPlainText(ParaEcra(texto));
    relatorio_ = texto;
    // The new text replaces everything, including the lines that were added at the top earlier, so
    // their list is emptied.
    linhasRelatorio_.clear();
    escrevendoRelatorio_ = false;
}

// The document inserts the line and lays out its block alone, whatever the
// box holds; the whole text is put together only when it is asked for.
void FrmConversor::AntepoeLinhaRelatorio(const QString &linha)
{
    escrevendoRelatorio_ = true;
    QTextCursor cursor(txtRelatorio->document());
    // New lines go to the top, so the box shows the newest line first.
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(ParaEcra(linha) + QLatin1Char('\n'));
    // Lines are kept in arrival order, with the newest last; Relatorio walks this list backwards
    // to match the box.
    linhasRelatorio_.append(linha);
    escrevendoRelatorio_ = false;
}

QString FrmConversor::Relatorio() const
{
    // Each line takes its length plus 2 for "\r\n". Reserving the total up front avoids growing
    // the string during the loop.
    qsizetype tamanho = relatorio_.size();
    for (const QString &l : linhasRelatorio_)
        tamanho += l.size() + 2;
    QString r;
    r.reserve(tamanho);
    // For example, DefineRelatorio("X") followed by AntepoeLinhaRelatorio("a") and then "b"
    // returns "b\r\na\r\nX". The box separates the same lines with '\n' only.
    for (auto l = linhasRelatorio_.crbegin(); l != linhasRelatorio_.crend(); ++l)
        r += *l + QStringLiteral("\r\n");
    return r + relatorio_;
}
// Schedules a repaint of the report box rather than drawing it at once.
void FrmConversor::RepintaRelatorio() { txtRelatorio->viewport()->update(); }
