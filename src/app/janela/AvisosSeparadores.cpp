// The framed notices of "Passo 5", "Passo 6" and the allocation tabs: what a
// delete of Passo 3 undid of their work, kept in the target until done again.
// A command that settles one updates them as it ends; besides, they are read
// from the target the connection fields name when the window opens with them
// filled and whenever they come to name another, so that a tab never shows
// another database's work, nor hides its own until some command has run.
#include "app/janela/FrmConversor.h"

#include "app/janela/Controlos.h"
#include "common/AcessoDados.h"
#include "common/GuardaComando.h"
#include "common/Janela.h"
#include "db/EsperaBloqueio.h"
#include "db/Ligacao.h"
#include "exactlyonce/TrabalhosForaConversao.h"

#include <QColor>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>

#include <exception>
#include <vector>

namespace {

// A read that must not hold the window: a server that does not answer, a
// table another connection holds, give up soon.
constexpr int TempoLeitura = 5;

} // namespace

QLabel *FrmConversor::CriaAvisoSeparador(Separador separador)
{
    QLabel *aviso = Rotulo(QString(), true);
    aviso->setObjectName(QStringLiteral("lblAvisoSeparador%1").arg(static_cast<int>(separador)));
    aviso->setFrameShape(QFrame::Box);
    QPalette cores = aviso->palette();
    cores.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    aviso->setPalette(cores);
    aviso->setVisible(false);
    lblAvisoSeparador[static_cast<int>(separador)] = aviso;
    return aviso;
}

void FrmConversor::DefineAvisoSeparador(Separador separador, const QString &texto)
{
    QLabel *aviso = lblAvisoSeparador[static_cast<int>(separador)];
    aviso->setText(texto);
    aviso->setVisible(!texto.isEmpty());
}

QString FrmConversor::AvisoSeparador(Separador separador) const
{
    return lblAvisoSeparador[static_cast<int>(separador)]->text();
}

void FrmConversor::LigaLeituraAvisos()
{
    // A field is done with when the user leaves it or presses Enter; a tab
    // with a notice shown after fields set otherwise reads them too.
    for (QLineEdit *campo : {txtDestinoServidor, txtDestinoBD, txtDestinoLogin, txtDestinoPassword})
        connect(campo, &QLineEdit::editingFinished, this, [this] { LeAvisosSeparadores(); });
    connect(tabPagina, &QTabWidget::currentChanged, this, [this](int indice) {
        if (indice >= SeparadorPasso5)
            LeAvisosSeparadores();
    });
}

void FrmConversor::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    LeAvisosSeparadores();
}

void FrmConversor::LeAvisosSeparadores()
{
    // A running command works on the fields as they stood and says its own.
    if (ComandoEmCurso() || !JanelaDefinida(this))
        return;
    const QString servidor = txtDestinoServidor->text(), base = txtDestinoBD->text();
    const QString login = txtDestinoLogin->text(), password = txtDestinoPassword->text();
    const QString alvo = servidor + QLatin1Char('\n') + base + QLatin1Char('\n') + login + QLatin1Char('\n')
                         + QString::number(qHash(password));
    if (alvo == avisosLidosDe_)
        return;
    avisosLidosDe_ = alvo;
    // Read as a command, so that none starts meanwhile; quietly: a target
    // that does not open, or holds no such table, has nothing to say here.
    ExecutaComando([&] {
        std::vector<TrabalhoPorRefazer> trabalhos;
        const AvisoEsperaBloqueio aviso = DefineAvisoEsperaBloqueio(AvisoEsperaBloqueio());
        try {
            Ligacao ligacao;
            if (AbreLigacaoSQL(ligacao, servidor, base, login, password, QStringLiteral("SQL"), TempoLeitura,
                               TempoLeitura, true)) {
                trabalhos = LeTrabalhosPorRefazer(ligacao);
                ligacao.Fecha();
            }
        } catch (const std::exception &) {
            trabalhos.clear();
        }
        DefineAvisoEsperaBloqueio(aviso);
        MostraTrabalhosPorRefazer(trabalhos);
    });
}
