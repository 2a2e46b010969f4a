#pragma once

#include "AplicacaoTeste.h"

#include "db/EsperaBloqueio.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

// The real window whose boxes are the program's own, each answered by the
// test as soon as it stands on the screen; what the screen showed with it is
// kept: the bar under it, the other boxes standing, the box's size and where
// its button is. The status lines the command's yields painted are kept too.
class JanelaComCaixas : public FrmConversor {
public:
    struct Caixa {
        QString texto, titulo;
        Icone icone = Icone::Nenhum;
        int valor = 0, maximo = 0; // the bar under it
        QStringList outras;        // the texts of the other boxes standing with it
        QSize tamanho;             // the box's, its frame aside
        QRect botao;               // its first button, in the box's coordinates
        bool botaoVisivel = false;
        QString textoDeslizante; // the text of its scrolled area, if it has one
        bool desliza = false;    // that area has text below its fold
        int largura = 0;           // an input box's
        bool rotuloInteiro = true; // an input box's label shown whole
        QString estado, estadoFinal; // the status lines of "Passo 3" and "Passo 5" under it ("Passo 5"'s when shown)
        QString separador;           // that of the tab shown, another tab's, when shown
        QPixmap imagem;
    };
    std::vector<Caixa> caixas;
    std::deque<bool> respostas;         // Yes / No, in order; No once they run out
    std::deque<QString> respostasTexto; // input boxes, in order; cancelled once they run out
    std::function<void()> aoCeder;      // what the user does at a yield of the command
    QStringList estados;                // the status label at each yield, when it changed
    // What the screen showed at each yield inside a wait for a locked
    // database: the status lines of "Passo 3" and "Passo 5" ("Passo 5"'s
    // when shown), and whether the bar showed that it waits (busy).
    struct Espera {
        QString estado, estadoFinal, separador;
        bool ocupada = false;
    };
    std::vector<Espera> esperas;
    QPixmap imagemEspera; // the window at the first yield inside a wait

    JanelaComCaixas()
    {
        auto *vigia = new QTimer(this);
        vigia->setInterval(1);
        connect(vigia, &QTimer::timeout, this, [this] { Responde(); });
        vigia->start();
    }

    void ProcessaEventos() override
    {
        if (aoCeder)
            aoCeder();
        FrmConversor::ProcessaEventos();
        if (estados.isEmpty() || estados.last() != lblStatus->text())
            estados << lblStatus->text();
        if (EmEsperaBloqueio()) {
            esperas.push_back({lblStatus->text(), EstadoFinalVisto(), EstadoDoSeparadorVisto(),
                               prgBarra->minimum() == 0 && prgBarra->maximum() == 0});
            if (imagemEspera.isNull())
                imagemEspera = grab();
        }
    }

    QString EstadoFinalVisto() const { return lblStatusFinal->isHidden() ? QString() : lblStatusFinal->text(); }

    // The status line of the tab shown, when it is neither that of "Passo 3"
    // nor that of "Passo 5", and shown.
    QString EstadoDoSeparadorVisto() const
    {
        for (const QLabel *r : tabPagina->currentWidget()->findChildren<QLabel *>())
            if (r != lblStatus && r != lblStatusFinal && r->objectName().startsWith(QStringLiteral("lblStatus"))
                && !r->isHidden())
                return r->text();
        return QString();
    }

    QStringList Textos() const
    {
        QStringList r;
        for (const Caixa &c : caixas)
            r << c.texto;
        return r;
    }

    // The message and input boxes standing on the screen, but `excepto`.
    static QList<QWidget *> CaixasVisiveis(QWidget *excepto = nullptr)
    {
        QList<QWidget *> r;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != excepto && w->isVisible() && (qobject_cast<QMessageBox *>(w) || qobject_cast<QInputDialog *>(w)))
                r << w;
        return r;
    }

    static QString TextoCaixa(QWidget *w)
    {
        if (auto *m = qobject_cast<QMessageBox *>(w))
            return m->text();
        if (auto *d = qobject_cast<QInputDialog *>(w))
            return d->labelText();
        return QString();
    }

private:
    void Responde()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        Caixa c;
        c.texto = TextoCaixa(modal);
        c.titulo = modal->windowTitle();
        c.valor = prgBarra->value();
        c.maximo = prgBarra->maximum();
        c.tamanho = modal->size();
        c.estado = lblStatus->text();
        c.estadoFinal = EstadoFinalVisto();
        c.separador = EstadoDoSeparadorVisto();
        for (QWidget *w : CaixasVisiveis(modal))
            c.outras << TextoCaixa(w);
        if (auto *m = qobject_cast<QMessageBox *>(modal)) {
            switch (m->icon()) {
            case QMessageBox::Information: c.icone = Icone::Informacao; break;
            case QMessageBox::Warning: c.icone = Icone::Exclamacao; break;
            case QMessageBox::Critical: c.icone = Icone::Erro; break;
            case QMessageBox::Question: c.icone = Icone::Pergunta; break;
            default: break;
            }
            QAbstractButton *botao = m->buttons().value(0);
            if (botao) {
                c.botao = QRect(botao->mapTo(m, QPoint(0, 0)), botao->size());
                c.botaoVisivel = botao->isVisible();
            }
            if (auto *area = m->findChild<QPlainTextEdit *>(QStringLiteral("areaTextoCaixa")); area && area->isVisible()) {
                c.textoDeslizante = area->toPlainText();
                c.desliza = area->verticalScrollBar()->maximum() > 0;
            }
            c.imagem = m->grab();
            caixas.push_back(c);
            if (m->button(QMessageBox::Yes)) {
                const bool sim = !respostas.empty() && respostas.front();
                if (!respostas.empty())
                    respostas.pop_front();
                m->button(sim ? QMessageBox::Yes : QMessageBox::No)->click();
            } else {
                m->button(QMessageBox::Ok)->click();
            }
        } else if (auto *d = qobject_cast<QInputDialog *>(modal)) {
            c.largura = d->width();
            for (QLabel *r : d->findChildren<QLabel *>())
                if (r->text() == d->labelText())
                    c.rotuloInteiro = r->width() >= r->sizeHint().width();
            caixas.push_back(c);
            if (respostasTexto.empty()) {
                d->reject();
            } else {
                d->setTextValue(respostasTexto.front());
                respostasTexto.pop_front();
                d->accept();
            }
        }
    }
};
