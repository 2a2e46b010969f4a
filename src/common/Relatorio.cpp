/*
 * Routes report lines either to the conversor window and the report file or, while a
 * RetemRelatorio is alive, into that holder's list. Holders form a stack through a single static
 * pointer and each one's anterior_, so releasing one replays its lines to whichever was current
 * before it. RelataErroFinal and TerminaAntesDoInicio build the "Execução Terminada com Erro"
 * line, collapsing the error text with NumaLinha before writing it.
 */
#include "common/Relatorio.h"

#include "common/FicheiroRelatorio.h"
#include "common/Janela.h"
#include "common/MensagemErro.h"
#include "db/ErroBD.h"

namespace {

RetemRelatorio *&Retencao()
{
    static RetemRelatorio *actual = nullptr;
    return actual;
}

} // namespace

void EscreveRelatorio(const QString &texto)
{
    // The held lines are written only when the holder is released, so nothing reaches the window
    // or the file while it is active.
    if (RetemRelatorio *r = Retencao()) {
        r->linhas_ << texto;
        return;
    }
    JanelaConversor &j = frmConversor();
    j.AntepoeLinhaRelatorio(texto);
    EscreveFicheiroRelatorio(texto);
    j.ProcessaEventos();
}

void MostraEstado(const QString &texto)
{
    JanelaConversor &j = frmConversor();
    j.DefineEstado(QString());
    j.DefineEstado(QStringLiteral("\r\n") + texto);
    j.ProcessaEventos();
}

void RelataErroFinal(const QString &onde, const std::exception &erro)
{
    // Any exception that is not an ErroBD is reported under the generic number with its what()
    // text.
    long numero = ErrosBD::Generico;
    QString descricao;
    if (const auto *e = dynamic_cast<const ErroBD *>(&erro)) {
        numero = e->Numero();
        descricao = e->Descricao();
        if (const QString causa = CausaErro(*e); !causa.isEmpty())
            descricao += QStringLiteral(": ") + causa + QLatin1Char('.');
    } else {
        descricao = QString::fromUtf8(erro.what());
    }
    // One line of the report, whatever line breaks the error's text holds.
    descricao = NumaLinha(descricao);
    // A run's row: the rows ticked that the run leaves unconverted follow.
    if (const QStringList outras = onde.isEmpty() ? QStringList() : LinhaEmCurso::OutrasNaoConvertidas();
        !outras.isEmpty()) {
        QString efeito = TextoLinhasNaoConvertidas(outras);
        efeito[0] = efeito.at(0).toUpper();
        // Avoids a double full stop: "Falhou." gets " " before the effect, "Falhou" gets ". ".
        descricao += (descricao.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ")) + efeito
                     + QLatin1Char('.');
    }
    QString linha = QStringLiteral("Execução Terminada com Erro-> ");
    if (!onde.trimmed().isEmpty())
        linha += onde.trimmed() + QStringLiteral(" -> ");
    EscreveRelatorio(linha + QStringLiteral("Erro ") + QString::number(numero) + QStringLiteral(": ") + descricao);
}

void TerminaAntesDoInicio(const QString &texto, JanelaConversor::Icone icone, const QString &onde)
{
    QString linha = QStringLiteral("Execução Terminada com Erro-> ");
    if (!onde.trimmed().isEmpty())
        linha += onde.trimmed() + QStringLiteral(" -> ");
    EscreveRelatorio(linha + NumaLinha(texto));
    frmConversor().MensagemFinal(texto, icone);
}

QString NumaLinha(const QString &texto)
{
    QString r = texto;
    r.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Example: "a\r\n\r\nb\rc" becomes "a\n\nb\nc", and splitting while skipping empty parts gives
    // "a b c".
    return r.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

RetemRelatorio::RetemRelatorio() : anterior_(Retencao())
{
    // Becomes the current holder; the one it replaces is restored when this one is released, so
    // nested holders must end in reverse order of construction.
    Retencao() = this;
}

RetemRelatorio::~RetemRelatorio()
{
    try {
        Liberta();
    } catch (...) {
    }
}

void RetemRelatorio::Liberta()
{
    if (!activa_)
        return;
    // Cleared first so a second Liberta, or the destructor after Descarta, does nothing.
    activa_ = false;
    // The pointer is restored before replaying, otherwise EscreveRelatorio would append the lines
    // back into this holder's own list.
    Retencao() = anterior_;
    for (const QString &l : std::as_const(linhas_))
        EscreveRelatorio(l);
    linhas_.clear();
}

void RetemRelatorio::Descarta()
{
    linhas_.clear();
    Liberta();
}
