// "Passo 4": the movement types in use, the one chosen in its label and in the
// seven option selectors, and the button that reclassifies it.
#include "app/janela/FrmConversor.h"

#include "app/Comandos.h"
#include "app/janela/Controlos.h"
#include "app/janela/SelOpta.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds the page with the movement-type list, a bold label for the chosen type, seven captioned
// selectors, the reclassify button and a status label. Every widget the accessors use is kept in a
// member here.
QWidget *FrmConversor::CriaPasso4()
{
    auto *pagina = new QWidget;
    auto *v = new QVBoxLayout(pagina);
    v->setContentsMargins(10, 6, 10, 8);
    v->setSpacing(4);
    v->addWidget(Titulo(QStringLiteral("Reclassificação dos Tipos de Movimento")));

    const Qt::Alignment centro = Qt::AlignHCenter;
    const Qt::Alignment direita = Qt::AlignRight;
    // Eleven columns. AdicionaLinhaTiposMov copies each header's alignment to the cells of every
    // new row, so the alignments chosen here also govern the rows.
    lvwTiposMov = ListaRelatorio(QStringLiteral("lvwTiposMov"), {
        {QStringLiteral("Codigo"), 1000, Qt::AlignLeft},
        {QStringLiteral("Descrição"), 3600, Qt::AlignLeft},
        {QStringLiteral("Módulo"), 700, centro},
        {QStringLiteral("Af. IVA"), 700, centro},
        {QStringLiteral("Af. Clientes"), 700, centro},
        {QStringLiteral("Af. Fornecedores"), 700, centro},
        {QStringLiteral("Af. Stocks"), 700, centro},
        {QStringLiteral("Af. Bancos"), 700, centro},
        {QStringLiteral("Af. Caixa"), 700, centro},
        {QStringLiteral("Nº Mov. Terc."), 1000, direita},
        {QStringLiteral("Nº Mov. Prod."), 1000, direita},
    });
    LarguraParaColunas(lvwTiposMov);
    v->addWidget(lvwTiposMov, 1);

    lblTipoMovimento = Rotulo(QStringLiteral("..............."));
    lblTipoMovimento->setObjectName(QStringLiteral("lblTipoMovimento"));
    // A bold copy of the default font, so that only this label changes.
    QFont negrito = FontePadrao();
    negrito.setBold(true);
    lblTipoMovimento->setFont(negrito);
    v->addWidget(lblTipoMovimento);

    auto *linha = new QHBoxLayout;
    linha->setSpacing(4);
    // The lambda takes the member pointer by reference and writes the new selector straight into
    // it. Each call adds a caption-over-selector column to the same row, in call order.
    auto selector = [&](SelOpta *&s, const QString &nome, const QString &legenda, int twips) {
        s = new SelOpta;
        s->setObjectName(nome);
        s->LePropriedades({{QStringLiteral("Fonte"), FontePadrao()}});
        s->setMinimumWidth(Px(twips));
        auto *coluna = new QVBoxLayout;
        coluna->setSpacing(2);
        QLabel *r = Rotulo(legenda);
        r->setAlignment(Qt::AlignHCenter);
        coluna->addWidget(r);
        coluna->addWidget(s);
        linha->addLayout(coluna);
    };
    // The screen order starts with VAT and then Módulo, which is not the order of the
    // Seleccionador cases in Selector.
    selector(oselAfectaIva, QStringLiteral("oselAfectaIva"), QStringLiteral("Afecta IVA"), 975);
    selector(oselModulo, QStringLiteral("oselModulo"), QStringLiteral("Módulo"), 1455);
    selector(oselAfectaCli, QStringLiteral("oselAfectaCli"), QStringLiteral("Af. Clientes"), 1455);
    selector(oselAfectaFor, QStringLiteral("oselAfectaFor"), QStringLiteral("Af. Fornecedores"), 1455);
    selector(oselAfectaStk, QStringLiteral("oselAfectaStk"), QStringLiteral("Af. Stocks"), 1455);
    selector(oselAfectaBan, QStringLiteral("oselAfectaBan"), QStringLiteral("Af. Bancos"), 1455);
    selector(oselAfectaCaixa, QStringLiteral("oselAfectaCaixa"), QStringLiteral("Af. Caixa"), 1455);
    // The stretch pushes the button to the right end of the row.
    linha->addStretch(1);
    cmdActTipoMov = Botao(QStringLiteral("cmdActTipoMov"), QString());
    ComTextoQuebrado(cmdActTipoMov, QStringLiteral("Actualizar Tipo Movimento"), 100);
    linha->addWidget(cmdActTipoMov, 0, Qt::AlignBottom);
    v->addLayout(linha);
    lblStatusTiposMov = CriaEstadoSeparador(QStringLiteral("lblStatusTiposMov"));
    v->addWidget(lblStatusTiposMov);
    CamposDosComandos({oselModulo, oselAfectaIva, oselAfectaCli, oselAfectaFor, oselAfectaStk, oselAfectaBan,
                       oselAfectaCaixa});
    return pagina;
}

void FrmConversor::MostraLinhaTiposMov(QTreeWidgetItem *item)
{
    // The index is -1 when the item is null or not top-level, and in that case nothing runs. The
    // lambda captures the index by value.
    const int linha = lvwTiposMov->indexOfTopLevelItem(item);
    if (linha >= 0)
        ExecutaComandoJanela([linha] { MostraTipoMovimento(linha); });
}

// --- JanelaConversor: the movement types, the label and the selectors ----

void FrmConversor::LimpaTiposMov()
{
    // The flag is raised only while the list is cleared, so the list's signals emitted during the
    // clear fire while it is set.
    preenchendo_ = true;
    lvwTiposMov->clear();
    preenchendo_ = false;
}

int FrmConversor::AdicionaLinhaTiposMov(const QStringList &colunas)
{
    preenchendo_ = true;
    // An item built with the tree as its parent is added at the end, so the index returned is the
    // last row.
    auto *item = new QTreeWidgetItem(lvwTiposMov);
    for (int c = 0; c < lvwTiposMov->columnCount(); ++c) {
        // QStringList::value gives an empty string past the end, and entries beyond the column
        // count are ignored. With 3 strings and 11 columns, the last 8 cells are empty.
        item->setText(c, colunas.value(c));
        // The header stores the alignment as an int, so it is converted back to Qt::Alignment.
        item->setTextAlignment(c, Qt::Alignment(lvwTiposMov->headerItem()->textAlignment(c)));
    }
    preenchendo_ = false;
    return lvwTiposMov->indexOfTopLevelItem(item);
}

int FrmConversor::NumeroLinhasTiposMov() const { return lvwTiposMov->topLevelItemCount(); }

QString FrmConversor::TextoTiposMov(int linha, int coluna) const
{
    const QTreeWidgetItem *item = lvwTiposMov->topLevelItem(linha);
    return item ? item->text(coluna) : QString();
}

void FrmConversor::DefineTextoTiposMov(int linha, int coluna, const QString &texto)
{
    // A row outside the list is ignored. A column outside the range is left to
    // QTreeWidgetItem::setText.
    if (QTreeWidgetItem *item = lvwTiposMov->topLevelItem(linha))
        item->setText(coluna, texto);
}

int FrmConversor::LinhaSeleccionadaTiposMov() const
{
    QTreeWidgetItem *item = lvwTiposMov->currentItem();
    // Gives -1 when there is no current item, or when the current item has lost its selection
    // while it stays current.
    return item && item->isSelected() ? lvwTiposMov->indexOfTopLevelItem(item) : -1;
}

void FrmConversor::FocaTiposMov() { lvwTiposMov->setFocus(); }
// The raw text is kept for TipoMovimento, while the label shows the ParaEcra form.
void FrmConversor::DefineTipoMovimento(const QString &texto)
{
    tipoMovimento_ = texto;
    lblTipoMovimento->setText(ParaEcra(texto));
}

QString FrmConversor::TipoMovimento() const { return tipoMovimento_; }

SelOpta *FrmConversor::Selector(Seleccionador s) const
{
    switch (s) {
    case Seleccionador::Modulo: return oselModulo;
    case Seleccionador::AfectaIva: return oselAfectaIva;
    case Seleccionador::AfectaCli: return oselAfectaCli;
    case Seleccionador::AfectaFor: return oselAfectaFor;
    case Seleccionador::AfectaStk: return oselAfectaStk;
    case Seleccionador::AfectaBan: return oselAfectaBan;
    case Seleccionador::AfectaCaixa: return oselAfectaCaixa;
    }
    // Reached only for a value outside the named cases; it falls back to the Módulo selector.
    return oselModulo;
}

// Reads and writes go through Selector, so an unknown value acts on the Módulo selector.
QString FrmConversor::Chave(Seleccionador s) const { return Selector(s)->Chave(); }
void FrmConversor::DefineChave(Seleccionador s, const QString &chave) { Selector(s)->DefineChave(chave); }
