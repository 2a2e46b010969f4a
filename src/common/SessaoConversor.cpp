#include "common/SessaoConversor.h"

#include "common/AcessoDados.h"
#include "common/Janela.h"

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
    janela.CursorEspera(false);
    staging.Fecha();
    destino.Fecha();
}

void SessaoConversor::ExigeLigacoes() const
{
    if (!staging.EstaAberta() || !destino.EstaAberta())
        throw LigacoesNaoAbertas{};
}
