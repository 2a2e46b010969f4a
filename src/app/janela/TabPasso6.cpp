// "Passo 6": the check of document balances against their allocations, for
// clients above and suppliers below.
#include "app/janela/FrmConversor.h"

#include "allocations/ComandosAtribuicoes.h"
#include "app/janela/Controlos.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

QWidget *FrmConversor::CriaPasso6()
{
    auto *pagina = new QWidget;
    auto *v = new QVBoxLayout(pagina);
    v->setContentsMargins(10, 6, 10, 8);
    v->setSpacing(6);
    auto *topo = new QHBoxLayout;
    topo->addWidget(Titulo(QStringLiteral("Verificação de Atribuições")));
    topo->addStretch(1);
    // Undoes the selected client document's allocations; the window never shows it.
    cmdAcertarAtribCli = Botao(QStringLiteral("cmdAcertarAtribCli"), QStringLiteral("Acertar"));
    cmdAcertarAtribCli->setVisible(false);
    topo->addWidget(cmdAcertarAtribCli);
    v->addLayout(topo);
    v->addWidget(Linha());

    constexpr int larguraColuna = 120;
    auto bloco = [&](bool clientes) {
        auto *h = new QHBoxLayout;
        h->setSpacing(8);
        auto *coluna = new QVBoxLayout;
        coluna->setSpacing(4);
        coluna->addWidget(Titulo(clientes ? QStringLiteral("Clientes") : QStringLiteral("Fornecedores")));
        QPushButton *verificar = Botao(clientes ? QStringLiteral("cmdVerAtribCli") : QStringLiteral("cmdVerAtribFor"),
                                       QStringLiteral("Verificar"));
        coluna->addWidget(verificar);
        QPushButton *saldo = Botao(clientes ? QStringLiteral("cmdActSaldoCli") : QStringLiteral("cmdActSaldoFor"), QString());
        ComTextoQuebrado(saldo,
                         clientes ? QStringLiteral("&Z Actualizar Saldo Doc. quando Saldo=0 e Atribuido=0")
                                  : QStringLiteral("&X Actualizar Saldo Doc. quando Saldo=0 e Atribuido=0"),
                         larguraColuna - 14);
        coluna->addWidget(saldo);
        QCheckBox *todos = new QCheckBox(QStringLiteral("Todos"));
        todos->setObjectName(clientes ? QStringLiteral("chkAcertaAtribTodos_Cli") : QStringLiteral("chkAcertaAtribTodos_For"));
        coluna->addWidget(todos);
        coluna->addStretch(1);
        auto *caixaColuna = new QWidget;
        caixaColuna->setLayout(coluna);
        coluna->setContentsMargins(0, 0, 0, 0);
        caixaColuna->setFixedWidth(larguraColuna);
        h->addWidget(caixaColuna);

        std::vector<Coluna> colunas = {
            {QStringLiteral("Nº Registo"), 0, Qt::AlignLeft},
            {clientes ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"), 1150, Qt::AlignLeft},
            {QStringLiteral("Descrição"), 2000, Qt::AlignLeft},
            {QStringLiteral("Data"), 1000, Qt::AlignHCenter},
            {QStringLiteral("Tipo"), 600, Qt::AlignLeft},
            {QStringLiteral("Documento"), 1000, Qt::AlignLeft},
            {QStringLiteral("Número"), 950, Qt::AlignHCenter},
            {QStringLiteral("Total Doc."), 1200, Qt::AlignRight},
            {QStringLiteral("Saldo Doc."), 1200, Qt::AlignRight},
            {QStringLiteral("Atribuido"), 1200, Qt::AlignRight},
        };
        if (!clientes)
            colunas.push_back({QStringLiteral("Nº Fornecedor"), 1000, Qt::AlignLeft});
        QTreeWidget *lista = ListaRelatorio(clientes ? QStringLiteral("lvwAtribClientes") : QStringLiteral("lvwAtribFornece"), colunas);
        h->addWidget(lista, 1);
        v->addLayout(h, 1);
        if (clientes) {
            cmdVerAtribCli = verificar;
            cmdActSaldoCli = saldo;
            chkAcertaAtribTodos_Cli = todos;
            lvwAtribClientes = lista;
        } else {
            cmdVerAtribFor = verificar;
            cmdActSaldoFor = saldo;
            chkAcertaAtribTodos_For = todos;
            lvwAtribFornece = lista;
        }
    };
    bloco(true);
    bloco(false);
    v->addWidget(CriaAvisoSeparador(Separador::Passo6));
    lblStatusAtrib = CriaEstadoSeparador(QStringLiteral("lblStatusAtrib"));
    v->addWidget(lblStatusAtrib);
    // Both lists show every column they have.
    LarguraParaColunas(lvwAtribFornece);
    lvwAtribClientes->setMinimumWidth(lvwAtribFornece->minimumWidth());

    CamposDosComandos({chkAcertaAtribTodos_Cli, chkAcertaAtribTodos_For});
    LigaComando(cmdVerAtribCli, VerificaAtribuicoesClientes);
    LigaComando(cmdVerAtribFor, VerificaAtribuicoesFornecedores);
    LigaComando(cmdActSaldoCli, ActualizaSaldoDocClientes);
    LigaComando(cmdActSaldoFor, ActualizaSaldoDocFornecedores);
    LigaComando(cmdAcertarAtribCli, AnulaAtribuicoesDocCliente);
    return pagina;
}

// Once the command that filled them ends: widening the columns row by row
// would measure every row again for each new one.
void FrmConversor::AjustaColunasAtribuicoes()
{
    AlargaColunasAoConteudo(lvwAtribClientes);
    AlargaColunasAoConteudo(lvwAtribFornece);
}

// --- JanelaConversor: the two lists and their "Todos" boxes ----------------

QTreeWidget *FrmConversor::ListaAtribuicoes(Terceiros lado) const
{
    return lado == Terceiros::Clientes ? lvwAtribClientes : lvwAtribFornece;
}

void FrmConversor::LimpaAtribuicoes(Terceiros lado) { ListaAtribuicoes(lado)->clear(); }

void FrmConversor::AdicionaLinhaAtribuicoes(Terceiros lado, const QStringList &celulas)
{
    atribuicoesMudadas_ = true;
    QTreeWidget *lista = ListaAtribuicoes(lado);
    auto *item = new QTreeWidgetItem(lista);
    for (int c = 0; c < lista->columnCount(); ++c) {
        item->setText(c, celulas.value(c));
        item->setTextAlignment(c, Qt::Alignment(lista->headerItem()->textAlignment(c)));
    }
}

int FrmConversor::NumeroLinhasAtribuicoes(Terceiros lado) const { return ListaAtribuicoes(lado)->topLevelItemCount(); }

QString FrmConversor::TextoAtribuicoes(Terceiros lado, int linha, int coluna) const
{
    const QTreeWidgetItem *item = ListaAtribuicoes(lado)->topLevelItem(linha);
    return item ? item->text(coluna) : QString();
}

void FrmConversor::DefineTextoAtribuicoes(Terceiros lado, int linha, int coluna, const QString &texto)
{
    if (QTreeWidgetItem *item = ListaAtribuicoes(lado)->topLevelItem(linha))
        item->setText(coluna, texto);
}

int FrmConversor::LinhaSeleccionadaAtribuicoes(Terceiros lado) const
{
    QTreeWidget *lista = ListaAtribuicoes(lado);
    QTreeWidgetItem *item = lista->currentItem();
    return item && item->isSelected() ? lista->indexOfTopLevelItem(item) : -1;
}

void FrmConversor::SeleccionaLinhaAtribuicoes(Terceiros lado, int linha)
{
    QTreeWidget *lista = ListaAtribuicoes(lado);
    if (QTreeWidgetItem *item = lista->topLevelItem(linha)) {
        lista->setCurrentItem(item);
        lista->scrollToItem(item);
    }
}

void FrmConversor::FocaAtribuicoes(Terceiros lado) { ListaAtribuicoes(lado)->setFocus(); }

bool FrmConversor::TodosAtribuicoes(Terceiros lado) const
{
    return (lado == Terceiros::Clientes ? chkAcertaAtribTodos_Cli : chkAcertaAtribTodos_For)->isChecked();
}
