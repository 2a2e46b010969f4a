#include "common/SessaoConversor.h"

#include "common/AcessoDados.h"
#include "common/Janela.h"
#include "db/ErroBD.h"

#include <optional>

SessaoConversor::SessaoConversor(int tempoComandoStaging, int tempoComandoDestino) : janela(frmConversor())
{
    AbreLigacaoSQL(staging, janela.Servidor(), QStringLiteral("ZD_") + janela.BaseDados(), janela.Login(),
                   janela.Password(), QStringLiteral("SQL"), tempoComandoStaging, 60, false);
    AbreLigacaoSQL(destino, janela.Servidor(), janela.BaseDados(), janela.Login(), janela.Password(),
                   QStringLiteral("SQL"), tempoComandoDestino, 60, false);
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
