// The two "Atribuições Indirectas" tabs: one party's open documents allocated
// by age, clients on one tab and suppliers on the other.
#include "app/janela/FrmConversor.h"

#include "allocations/ComandosAtribuicoes.h"
#include "app/janela/Controlos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

// Builds one of the two allocation pages; the flag picks every caption, object name, warning
// separator and command, and decides which set of member fields receives the code box, button,
// report box and status label. The layout is the same for both sides.
QWidget *FrmConversor::CriaAtribuicoes(bool clientes)
{
    auto *pagina = new QWidget;
    auto *v = new QVBoxLayout(pagina);
    v->setContentsMargins(10, 8, 10, 8);
    v->setSpacing(6);
    auto *linha = new QHBoxLayout;
    linha->setSpacing(8);
    QLabel *legenda = Rotulo(clientes ? QStringLiteral("Cliente --------------------->") : QStringLiteral("Fornecedor ---------------->"));
    linha->addWidget(legenda);
    QLineEdit *codigo = CaixaTexto(clientes ? QStringLiteral("txtClienteAtrib") : QStringLiteral("txtForneceAtrib"), QString(), 10);
    codigo->setFixedWidth(110);
    legenda->setBuddy(codigo);
    linha->addWidget(codigo);
    QPushButton *botao = Botao(clientes ? QStringLiteral("cmdAtribuiIndirect") : QStringLiteral("cmdAtribuiIndirectFOR"),
                               QStringLiteral("Efectuar Atribuições por antiguidade"));
    linha->addWidget(botao);
    linha->addStretch(1);
    v->addLayout(linha);
    v->addWidget(CriaAvisoSeparador(clientes ? Separador::AtribuicoesClientes : Separador::AtribuicoesFornecedores));
    v->addSpacing(4);
    v->addWidget(Rotulo(clientes ? QStringLiteral("Relatório de documentos atribuidos para o cliente seleccionado")
                                 : QStringLiteral("Relatório de documentos atribuidos para o Fornecedor seleccionado")));
    auto *relatorio = new QPlainTextEdit;
    relatorio->setObjectName(clientes ? QStringLiteral("txtRelatorioAtribui") : QStringLiteral("txtRelatorioAtribuiFOR"));
    relatorio->setReadOnly(true);
    // With the scroll bar always shown, the text width stays the same when the report first grows
    // past the visible height, so lines are not wrapped again at that point.
    relatorio->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    relatorio->setFont(FonteDesenho(QStringLiteral("Courier New"), 8.25));
    // Every report line would otherwise stay in the undo history.
    relatorio->setUndoRedoEnabled(false);
    v->addWidget(relatorio, 1);
    QLabel *estado = CriaEstadoSeparador(clientes ? QStringLiteral("lblStatusAtribui") : QStringLiteral("lblStatusAtribuiFOR"));
    v->addWidget(estado);
    (clientes ? lblStatusAtribui : lblStatusAtribuiFOR) = estado;
    // The accessors below read these fields, so a side's page must be built before its report or
    // code is read or written.
    if (clientes) {
        txtClienteAtrib = codigo;
        cmdAtribuiIndirect = botao;
        txtRelatorioAtribui = relatorio;
    } else {
        txtForneceAtrib = codigo;
        cmdAtribuiIndirectFOR = botao;
        txtRelatorioAtribuiFOR = relatorio;
    }
    CamposDosComandos({codigo});
    LigaComando(botao, clientes ? AtribuiPorAntiguidadeClientes : AtribuiPorAntiguidadeFornecedores);
    return pagina;
}

// --- JanelaConversor: the code boxes and the report boxes ------------------

QPlainTextEdit *FrmConversor::RelatorioAtribuicaoEcra(Terceiros lado) const
{
    // Any value other than Terceiros::Clientes gives the supplier box.
    return lado == Terceiros::Clientes ? txtRelatorioAtribui : txtRelatorioAtribuiFOR;
}

QString FrmConversor::CodigoAtribuicao(Terceiros lado) const
{
    // Reads the box's current text each time; the pointer is dereferenced with no check.
    return (lado == Terceiros::Clientes ? txtClienteAtrib : txtForneceAtrib)->text();
}

void FrmConversor::LimpaRelatorioAtribuicao(Terceiros lado)
{
    // Index 0 holds the clients' text and 1 the suppliers'. The stored copy keeps the text as
    // given, while the box shows it through ParaEcra, so both are cleared together to stay in
    // step.
    relatorioAtribuicao_[lado == Terceiros::Clientes ? 0 : 1].clear();
    RelatorioAtribuicaoEcra(lado)->clear();
}

void FrmConversor::AcrescentaRelatorioAtribuicao(Terceiros lado, const QString &texto)
{
    // The stored copy gets the raw text, so RelatorioAtribuicao returns what callers passed, not
    // what the box displays.
    relatorioAtribuicao_[lado == Terceiros::Clientes ? 0 : 1] += texto;
    QPlainTextEdit *caixa = RelatorioAtribuicaoEcra(lado);
    // Only the new text is laid out; the box follows the last line.
    QTextCursor cursor(caixa->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ParaEcra(texto));
    // The scroll bar is moved only after the insert, so its maximum already counts the new text.
    caixa->verticalScrollBar()->setValue(caixa->verticalScrollBar()->maximum());
    caixa->viewport()->update();
}

QString FrmConversor::RelatorioAtribuicao(Terceiros lado) const
{
    // For example, after LimpaRelatorioAtribuicao, then appending "A" and then "B" for the same
    // side, this returns "AB".
    return relatorioAtribuicao_[lado == Terceiros::Clientes ? 0 : 1];
}
