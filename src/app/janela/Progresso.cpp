// The progress bar, the status captions and the yields of FrmConversor. A
// conversion sets the bar and yields once per row, and a caption as often:
// while a command runs they reach the screen with the message loop's passes,
// some twenty a second, and a yield between two passes costs a clock read.

#include "app/janela/Progresso.h"

#include "app/janela/Controlos.h"
#include "app/janela/FrmConversor.h"
#include "common/GuardaComando.h"
#include "db/EsperaBloqueio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

#include <utility>

namespace {

// The message loop's turn while a command yields: often enough for the
// user's clicks and keys, seldom enough that painting costs the conversion
// a few hundredths of its time.
constexpr qint64 FatiaEventosMs = 50;

// The caption as the label shows it ("\r\n" and "\r" as line breaks), cut
// where nothing more could show in a box of that many lines and pixels: no
// character is narrower than a pixel. What lies past the cut is never laid
// out, however long the caption grows.
QString TextoVisivel(const QString &texto, int linhas, int largura, bool &cortado)
{
    const qsizetype limite = qMin<qsizetype>(texto.size(), qsizetype(linhas) * qMax(1, largura));
    cortado = limite < texto.size();
    QString r;
    r.reserve(limite);
    int quebras = 0;
    for (qsizetype i = 0; i < limite; ++i) {
        QChar c = texto.at(i);
        if (c == u'\r') {
            if (i + 1 < texto.size() && texto.at(i + 1) == u'\n')
                ++i;
            c = u'\n';
        }
        if (c == u'\n' && ++quebras >= linhas) {
            cortado = true;
            break;
        }
        r.append(c);
    }
    return r;
}

} // namespace

CaixaIsolada::CaixaIsolada(QWidget *conteudo, QWidget *pai)
    : QWidget(pai), conteudo_(conteudo)
{
    conteudo_->setParent(this);
}

void CaixaIsolada::resizeEvent(QResizeEvent *evento)
{
    conteudo_->setGeometry(rect());
    QWidget::resizeEvent(evento);
}

int BarraProgresso::Comprimento(int valor) const
{
    const qint64 total = qint64(maximum()) - minimum();
    if (total <= 0)
        return 0;
    const qint64 feito = qBound(qint64(0), qint64(valor) - minimum(), total);
    return static_cast<int>(feito * qMax(0, width() - 2) / total);
}

void BarraProgresso::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect caixa = rect();
    const QPalette &cores = palette();
    p.fillRect(caixa, cores.base());
    const QRect dentro = caixa.adjusted(1, 1, -1, -1);
    if (maximum() == minimum()) {
        // Busy: a block that crosses the bar, placed by the clock, so that
        // each repaint moves it.
        static QElapsedTimer relogio;
        if (!relogio.isValid())
            relogio.start();
        const int bloco = qMax(1, dentro.width() / 5);
        const int desvio = static_cast<int>((relogio.elapsed() / 8) % (dentro.width() + bloco)) - bloco;
        p.fillRect(QRect(dentro.left() + desvio, dentro.top(), bloco, dentro.height()).intersected(dentro),
                   cores.highlight());
    } else if (const int largura = Comprimento(value()); largura > 0) {
        const QRect cheia(dentro.left(), dentro.top(), largura, dentro.height());
        p.fillRect(cheia, cores.highlight());
        p.fillRect(QRect(cheia.left(), cheia.top(), cheia.width(), 1), cores.highlight().color().lighter(125));
    }
    p.setPen(cores.color(QPalette::Mid));
    p.drawRect(caixa.adjusted(0, 0, -1, -1));
}

void FrmConversor::DefineMaximoBarra(int maximo)
{
    FimDaEspera();
    maximoBarra_ = maximo;
    barraUsada_ = true;
    barraCompleta_ = false;
    // setRange and setValue would repaint at once: the bar is painted with the
    // next pass of the loop instead. A bar whose maximum is its minimum would
    // show as busy.
    prgBarra->setUpdatesEnabled(false);
    prgBarra->setRange(0, qMax(1, maximo));
    prgBarra->setValue(qBound(0, valorBarra_, qMax(1, maximo)));
    prgBarra->setUpdatesEnabled(true);
}

int FrmConversor::MaximoBarra() const { return maximoBarra_; }

// The command has done its work: its last row is done, whatever one short of
// the maximum the bar stands at (a command's maximum is its rows + 1). A
// command that ends before it set the bar (a database that does not open)
// ends all the same: the bar stands full under its message too.
void FrmConversor::CompletaBarra()
{
    barraCompleta_ = true;
}

void FrmConversor::DefineValorBarra(int valor)
{
    FimDaEspera();
    valorBarra_ = valor;
    barraUsada_ = true;
    barraCompleta_ = false;
    if (!ComandoEmCurso())
        MostraBarra(true);
}

int FrmConversor::ValorBarra() const { return valorBarra_; }

// The bar is repainted when its drawn length changes, with the next pass of the loop.
void FrmConversor::RepintaBarra() {}

void FrmConversor::MostraBarra(bool exacto)
{
    // A wait shows the bar busy until it is over.
    if (emEspera_)
        return;
    const int valor = barraCompleta_ ? prgBarra->maximum() : qBound(0, valorBarra_, prgBarra->maximum());
    const int mostrado = prgBarra->value();
    const auto *barra = static_cast<const BarraProgresso *>(prgBarra);
    if (valor == mostrado || (!exacto && barra->Comprimento(valor) == barra->Comprimento(mostrado)))
        return;
    // setValue would repaint at once.
    prgBarra->setUpdatesEnabled(false);
    prgBarra->setValue(valor);
    prgBarra->setUpdatesEnabled(true);
}

void FrmConversor::DefineEstado(const QString &texto)
{
    FimDaEspera();
    estadoUsado_ = true;
    estado_.Define(texto);
    estadoPendente_ = true;
    // While a command runs the label takes the caption with the loop's next
    // pass: a caption set twice in a row is laid out once.
    if (!ComandoEmCurso())
        MostraEstadoActual();
}

void FrmConversor::AcrescentaEstado(const QString &texto)
{
    FimDaEspera();
    estadoUsado_ = true;
    estado_.Acrescenta(texto);
    estadoPendente_ = true;
    if (!ComandoEmCurso())
        MostraEstadoActual();
}

QString FrmConversor::Estado() const
{
    return (emEspera_ && esperaNoEstado_ && !EmEsperaBloqueio() ? estadoAntesDaEspera_ : estado_).Texto();
}

void FrmConversor::MostraEspera(const QString &texto)
{
    if (!emEspera_) {
        emEspera_ = true;
        // The count goes on the status line of the command's tab, where the
        // user looks (that of "Passo 5" for its procedures, that of "Passo 3"
        // for its rows and for a command of no tab), and on that of "Passo 3"
        // too when the command writes it.
        esperaNoEstadoFinal_ = paginaComando_ == SeparadorPasso5;
        esperaNoSeparador_ = EstadoDoSeparador(paginaComando_);
        esperaNoEstado_ = (!esperaNoEstadoFinal_ && !esperaNoSeparador_) || estadoUsado_;
        estadoAntesDaEspera_ = estado_;
        estadoFinalAntesDaEspera_ = estadoFinal_;
        estadoFinalVisivelAntesDaEspera_ = !lblStatusFinal->isHidden();
        if (esperaNoSeparador_) {
            separadorAntesDaEspera_ = esperaNoSeparador_->text();
            separadorVisivelAntesDaEspera_ = !esperaNoSeparador_->isHidden();
        }
        // How far the command is says nothing while it waits: the bar shows
        // that it waits.
        prgBarra->setUpdatesEnabled(false);
        prgBarra->setRange(0, 0);
        prgBarra->setUpdatesEnabled(true);
    }
    if (esperaNoEstado_) {
        const QString estado = QStringLiteral("\r\n") + texto;
        if (estado != estado_.Texto()) {
            estado_.Define(estado);
            estadoPendente_ = true;
        }
    }
    if (esperaNoEstadoFinal_) {
        if (texto != estadoFinal_) {
            estadoFinal_ = texto;
            estadoFinalPendente_ = true;
        }
        lblStatusFinal->setVisible(true);
    }
    // Once a second: painted with the loop's next pass.
    if (esperaNoSeparador_) {
        if (esperaNoSeparador_->text() != texto)
            esperaNoSeparador_->setText(texto);
        esperaNoSeparador_->setVisible(true);
    }
    // The busy bar moves with the loop's next pass.
    prgBarra->update();
    if (!ComandoEmCurso()) {
        if (estadoPendente_)
            MostraEstadoActual();
        if (estadoFinalPendente_)
            MostraEstadoFinalActual();
    }
}

void FrmConversor::FimDaEspera()
{
    if (!emEspera_ || EmEsperaBloqueio())
        return;
    emEspera_ = false;
    if (esperaNoEstado_) {
        estado_ = std::exchange(estadoAntesDaEspera_, TextoEstado());
        estadoPendente_ = true;
    }
    if (esperaNoEstadoFinal_) {
        estadoFinal_ = std::exchange(estadoFinalAntesDaEspera_, QString());
        estadoFinalPendente_ = true;
        lblStatusFinal->setVisible(estadoFinalVisivelAntesDaEspera_);
    }
    if (esperaNoSeparador_) {
        esperaNoSeparador_->setText(std::exchange(separadorAntesDaEspera_, QString()));
        esperaNoSeparador_->setVisible(separadorVisivelAntesDaEspera_);
        esperaNoSeparador_ = nullptr;
    }
    esperaNoEstado_ = esperaNoEstadoFinal_ = false;
    // The bar as the command left it.
    const int maximo = qMax(1, maximoBarra_);
    prgBarra->setUpdatesEnabled(false);
    prgBarra->setRange(0, maximo);
    prgBarra->setValue(barraCompleta_ ? maximo : qBound(0, valorBarra_, maximo));
    prgBarra->setUpdatesEnabled(true);
    if (!ComandoEmCurso()) {
        MostraEstadoActual();
        MostraEstadoFinalActual();
    }
}

void FrmConversor::MostraEstadoActual()
{
    estadoPendente_ = false;
    const QRect caixa = lblStatus->contentsRect();
    const QFontMetrics medida = lblStatus->fontMetrics();
    const int linhas = caixa.height() / qMax(1, medida.lineSpacing()) + 2;
    // The newest of the texts added under the caption (the line a document
    // posts now) shows whole: the older ones give way, from the oldest, to
    // what the box holds.
    const QStringList &cauda = estado_.Cauda();
    QString visivel;
    for (qsizetype desde = 0;; ++desde) {
        visivel = TextoVisivel(estado_.Base() + cauda.mid(desde).join(QString()), linhas, caixa.width(), estadoCortado_);
        if (desde + 1 >= cauda.size()
            || medida.boundingRect(caixa, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, visivel).height()
                   <= caixa.height()) {
            estadoCortado_ = estadoCortado_ || desde > 0;
            break;
        }
    }
    if (visivel != lblStatus->text())
        lblStatus->setText(visivel);
}

void FrmConversor::CursorEspera(bool activo)
{
    cursorPedido_ = activo;
    // The hourglass shows at once. While a command runs it goes with the next
    // pass of the loop, so a command that puts it back for every file keeps it.
    if (activo || !ComandoEmCurso())
        AplicaCursor();
}

void FrmConversor::AplicaCursor()
{
    if (cursorPedido_ == cursorEspera_)
        return;
    cursorEspera_ = cursorPedido_;
    if (cursorEspera_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void FrmConversor::MostraPendentes()
{
    if (estadoPendente_)
        MostraEstadoActual();
    if (estadoFinalPendente_)
        MostraEstadoFinalActual();
    MostraBarra(true);
    AplicaCursor();
}

void FrmConversor::ProcessaEventos()
{
    // A yield of the command itself: any wait for a lock is over.
    FimDaEspera();
    if (passagem_.isValid() && !passagem_.hasExpired(FatiaEventosMs))
        return;
    if (estadoPendente_)
        MostraEstadoActual();
    if (estadoFinalPendente_)
        MostraEstadoFinalActual();
    MostraBarra(false);
    AplicaCursor();
    QCoreApplication::processEvents();
    passagem_.start();
}

QLabel *FrmConversor::CriaEstadoSeparador(const QString &nome, int linhas)
{
    QLabel *estado = Rotulo(QStringLiteral("..."), true);
    estado->setObjectName(nome);
    estado->setFrameShape(QFrame::Box);
    estado->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    estado->setMinimumHeight(linhas * estado->fontMetrics().lineSpacing() + 6);
    // Its place stays kept while it is hidden, so that showing it moves nothing.
    QSizePolicy politica = estado->sizePolicy();
    politica.setRetainSizeWhenHidden(true);
    estado->setSizePolicy(politica);
    estado->setVisible(false);
    return estado;
}

QLabel *FrmConversor::EstadoDoSeparador(int pagina) const
{
    switch (pagina) {
    case 1: return lblStatusDBF;
    case 3: return lblStatusTiposMov;
    case 5: return lblStatusAtrib;
    case 6: return lblStatusAtribui;
    case 7: return lblStatusAtribuiFOR;
    default: return nullptr;
    }
}
