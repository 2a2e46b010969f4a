// "Passo 5": the procedures to run after the whole conversion, their status
// label and the fields of the product recoding.
#include "app/janela/FrmConversor.h"

#include "app/janela/Controlos.h"
#include "common/GuardaComando.h"
#include "db/EsperaBloqueio.h"
#include "postconversion/ComandosPosConversao.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the post-conversion page: six procedure rows, each with a label and a button, a row of
// fields for the product recoding, a warning, a status label and a hidden button. At the end each
// button is bound to its command.
QWidget *FrmConversor::CriaPasso5()
{
    auto *pagina = new QWidget;
    auto *v = new QVBoxLayout(pagina);
    v->setContentsMargins(10, 6, 10, 8);
    v->setSpacing(6);
    v->addWidget(Titulo(QStringLiteral("Procedimentos a executar após toda a conversão")));
    v->addWidget(Linha());

    auto *grelha = new QGridLayout;
    grelha->setHorizontalSpacing(6);
    grelha->setVerticalSpacing(6);
    // The botao member is a reference to a window member pointer. Even through a const
    // Procedimento, assigning p.botao writes the new button into that window field.
    struct Procedimento {
        QString legenda;
        QPushButton *&botao;
        QString nome, texto;
    };
    const Procedimento procedimentos[] = {
        {QStringLiteral("Verificação de campos vazios --------------------------------------------------------------------------------------------------------------------------------------------------------->"),
         cmdLimpaNulos, QStringLiteral("cmdLimpaNulos"), QStringLiteral("1ª   Execução")},
        {QStringLiteral("Recalcular Preços Médios de Custo (Actualizando os Respectivos Movimentos e Fichas de Produtos) ----------------------------------------->"),
         cmdCalcularPMC, QStringLiteral("cmdCalcularPMC"), QStringLiteral("2ª   Execução")},
        {QStringLiteral("Recalcular Preços de Custo nos Movimentos de Produtos (Actualizando os Respectivos Movimentos e Fichas de Produtos) ------->"),
         cmdCalculaPrecos, QStringLiteral("cmdCalculaPrecos"), QStringLiteral("3ª   Execução")},
        {QStringLiteral("Reordenação de Guias de Remessa  (GR+) ------------------------------------------------------------------------------------------------------------------------------------>"),
         cmdAcertaGuiasRemessa, QStringLiteral("cmdAcertaGuiasRemessa"), QStringLiteral("4ª   Execução")},
        {QStringLiteral("Recodificar os códigos dos produtos que começam por 26/27/28/29 (serão zerados de acordo com o comp. do código) ------------>"),
         cmdRecodificar26, QStringLiteral("cmdRecodificar26"), QStringLiteral("Recodificar 26/27/28/29")},
        {QStringLiteral("Retirar os primeiros digitos do código do produto conforme a respectiva definição -------------------------------------------------------------------------->"),
         cmdRetiraDigitosCodPro, QStringLiteral("cmdRetiraDigitosCodPro"), QStringLiteral("Retirar Dígitos")},
    };
    int l = 0;
    // The first pass records the widest button size hint. The second pass can only run after every
    // button exists, and gives them all that width so the column lines up.
    int larguraBotoes = 0;
    for (const Procedimento &p : procedimentos) {
        auto *legenda = new RotuloGuia(p.legenda);
        grelha->addWidget(legenda, l, 0);
        p.botao = Botao(p.nome, p.texto);
        larguraBotoes = qMax(larguraBotoes, p.botao->sizeHint().width());
        grelha->addWidget(p.botao, l, 1);
        ++l;
    }
    for (const Procedimento &p : procedimentos)
        p.botao->setFixedWidth(larguraBotoes);
    // Both recoding buttons get the same tooltip.
    const QString dicaRelatorio = QStringLiteral("Nome da tabela relatório após execução desta opção \"ProdutosRecodificados\"");
    cmdRecodificar26->setToolTip(dicaRelatorio);
    cmdRetiraDigitosCodPro->setToolTip(dicaRelatorio);
    grelha->setColumnStretch(0, 1);
    v->addLayout(grelha);

    auto *digitos = new QHBoxLayout;
    digitos->setSpacing(6);
    digitos->addStretch(1);
    QLabel *legendaDigitos = Rotulo(QStringLiteral("Digitos a retirar"));
    legendaDigitos->setToolTip(QStringLiteral("Também serve de filtro para os produtos"));
    digitos->addWidget(legendaDigitos);
    txtRetiraDigitosCodPro = CaixaTexto(QStringLiteral("txtRetiraDigitosCodPro"), QStringLiteral("26"), 15, true);
    txtRetiraDigitosCodPro->setFixedWidth(110);
    legendaDigitos->setBuddy(txtRetiraDigitosCodPro);
    digitos->addWidget(txtRetiraDigitosCodPro);
    digitos->addSpacing(12);
    chkRetiraDigitosCodPro_Zerar = new QCheckBox(QStringLiteral("Zerar o código resultante"));
    chkRetiraDigitosCodPro_Zerar->setObjectName(QStringLiteral("chkRetiraDigitosCodPro_Zerar"));
    digitos->addWidget(chkRetiraDigitosCodPro_Zerar);
    digitos->addSpacing(12);
    QLabel *legendaZeros = Rotulo(QStringLiteral("Número de zeros"));
    digitos->addWidget(legendaZeros);
    txtRetiraDigitosCodPro_Zeros = CaixaTexto(QStringLiteral("txtRetiraDigitosCodPro_Zeros"), QStringLiteral("15"), 2, true);
    txtRetiraDigitosCodPro_Zeros->setFixedWidth(40);
    legendaZeros->setBuddy(txtRetiraDigitosCodPro_Zeros);
    digitos->addWidget(txtRetiraDigitosCodPro_Zeros);
    v->addLayout(digitos);
    v->addStretch(1);
    v->addWidget(CriaAvisoSeparador(Separador::Passo5));

    lblStatusFinal = CriaEstadoSeparador(QStringLiteral("lblStatusFinal"), 3);
    v->addWidget(lblStatusFinal);

    // Sets the works' end dates; the window never shows it.
    Command1 = Botao(QStringLiteral("Command1"), QStringLiteral("Nao Usar"));
    Command1->setVisible(false);
    // The button is hidden but still sits in the digits row, and it is bound to its command below
    // like the visible ones.
    digitos->addWidget(Command1);

    // Events for the digits box go to this window's eventFilter before the box handles them.
    txtRetiraDigitosCodPro->installEventFilter(this);
    CamposDosComandos({txtRetiraDigitosCodPro, chkRetiraDigitosCodPro_Zerar, txtRetiraDigitosCodPro_Zeros});
    LigaComando(cmdLimpaNulos, PreencheCamposVazios);
    LigaComando(cmdCalcularPMC, RecalculaPMCProdutos);
    LigaComando(cmdCalculaPrecos, RecalculaPrecosCusto);
    LigaComando(cmdAcertaGuiasRemessa, ReordenaGuiasRemessa);
    LigaComando(cmdRecodificar26, RecodificaProdutos26a29);
    LigaComando(cmdRetiraDigitosCodPro, RetiraDigitosCodigoProduto);
    LigaComando(Command1, AcertaDataFimObras);
    return pagina;
}

// Strips only plain spaces, not tabs, from both ends, and calls setText only when something was
// removed. For example, "  26 " becomes "26". For "   ", inicio reaches fim at 3, so the box is
// set to "".
void FrmConversor::AparaDigitosCodPro()
{
    QString texto = txtRetiraDigitosCodPro->text();
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio) == QLatin1Char(' '))
        ++inicio;
    while (fim > inicio && texto.at(fim - 1) == QLatin1Char(' '))
        --fim;
    if (inicio > 0 || fim < texto.size())
        txtRetiraDigitosCodPro->setText(texto.mid(inicio, fim - inicio));
}

void FrmConversor::DefineEstadoFinal(const QString &texto)
{
    FimDaEspera();
    // The text is always stored, but the label changes only when no command is running. Otherwise
    // the pending flag is left set, so the label can take the text later.
    estadoFinal_ = texto;
    // While a command runs the label takes it with the loop's next pass.
    estadoFinalPendente_ = true;
    if (!ComandoEmCurso())
        MostraEstadoFinalActual();
}

void FrmConversor::MostraEstadoFinalActual()
{
    estadoFinalPendente_ = false;
    // The converted text is compared with the label's text first, so an unchanged text causes no
    // setText.
    const QString texto = ParaEcra(estadoFinal_);
    if (texto != lblStatusFinal->text())
        lblStatusFinal->setText(texto);
}

// During a wait, what the label showed before it.
QString FrmConversor::EstadoFinal() const
{
    // The saved text is returned only when all three conditions hold; otherwise the current stored
    // text is returned.
    return emEspera_ && esperaNoEstadoFinal_ && !EmEsperaBloqueio() ? estadoFinalAntesDaEspera_ : estadoFinal_;
}

void FrmConversor::MostraEstadoFinal()
{
    FimDaEspera();
    lblStatusFinal->setVisible(true);
}

bool FrmConversor::EstadoFinalVisivel() const
{
    // Uses the same condition as EstadoFinal. During such a wait it returns the visibility saved
    // before the wait.
    if (emEspera_ && esperaNoEstadoFinal_ && !EmEsperaBloqueio())
        return estadoFinalVisivelAntesDaEspera_;
    // isHidden reflects only an explicit hide of the label itself, so the result does not depend
    // on whether its page is showing, unlike isVisible.
    return !lblStatusFinal->isHidden();
}
// Painted with the next pass of the message loop, not once per line.
void FrmConversor::RepintaEstadoFinal() { lblStatusFinal->update(); }
QString FrmConversor::DigitosRetirar() const { return txtRetiraDigitosCodPro->text(); }
// Returns the check box as 1 or 0 rather than as a bool.
int FrmConversor::ZerarCodigoResultante() const { return chkRetiraDigitosCodPro_Zerar->isChecked() ? 1 : 0; }
QString FrmConversor::NumeroZeros() const { return txtRetiraDigitosCodPro_Zeros->text(); }
