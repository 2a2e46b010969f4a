#include "common/SessaoConversor.h"

#include "common/Janela.h"
#include "common/MensagemErro.h"
#include "db/ErroBD.h"

#include <optional>

namespace {

void Abre(JanelaConversor &janela, Ligacao &ligacao, const QString &baseDados, int tempoComando)
{
    // Nothing to say of an empty server field: the run has said it.
    if (janela.Servidor().trimmed().isEmpty())
        throw LigacoesNaoAbertas{};
    try {
        ligacao.Abre(janela.Servidor(), baseDados, janela.Login(), janela.Password(), tempoComando, 60);
    } catch (const ErroBD &e) {
        ligacao.Fecha();
        const QString texto = TextoFalhaLigacao(janela.Servidor(), baseDados, e);
        // Inside a row the text goes into the exception with dito false; outside one it is shown
        // first, then thrown with dito true.
        if (!LinhaEmCurso::Actual().isEmpty())
            throw LigacoesNaoAbertas{texto, false, baseDados};
        janela.MensagemFinal(texto, JanelaConversor::Icone::Erro);
        throw LigacoesNaoAbertas{texto, true, baseDados};
    }
}

} // namespace

SessaoConversor::SessaoConversor(int tempoComandoStaging, int tempoComandoDestino) : janela(frmConversor())
{
    // Staging is opened first; if it throws, the target is never tried, and the hourglass is never
    // turned on.
    Abre(janela, staging, QStringLiteral("ZD_") + janela.BaseDados(), tempoComandoStaging);
    // Opens the staging database and the target from the window's fields for a converter. Abre
    // reports a failure according to whether a run's row is in progress, then throws. Fecha closes
    // both connections even when one fails and rethrows the first error. The destructor repeats
    // it, swallowing only ErroBD.
    Abre(janela, destino, janela.BaseDados(), tempoComandoDestino);
    janela.CursorEspera(true);
}

SessaoConversor::~SessaoConversor()
{
    try {
        Fecha();
    } catch (const ErroBD &) {
    }
}

void SessaoConversor::Fecha()
{
    janela.CursorEspera(false);
    std::optional<ErroBD> erro;
    // Both connections are closed even when the first fails; only the first error is kept and
    // thrown afterwards.
    for (Ligacao *l : {&staging, &destino}) {
        try {
            l->Fecha();
        } catch (const ErroBD &e) {
            if (!erro)
                erro = e;
        }
    }
    if (erro)
        throw *erro;
}

void SessaoConversor::ExigeLigacoes() const
{
    if (!staging.EstaAberta() || !destino.EstaAberta())
        throw LigacoesNaoAbertas{};
}
