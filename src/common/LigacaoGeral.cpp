#include "common/LigacaoGeral.h"

#include "common/AcessoDados.h"
#include "common/Janela.h"
#include "db/Ligacao.h"

Ligacao &LigacaoGeral()
{
    static Ligacao ligacao;
    return ligacao;
}

Ligacao &LigacaoGeralAberta()
{
    Ligacao &ligacao = LigacaoGeral();
    JanelaConversor &janela = frmConversor();
    if (ligacao.EstaAberta() && ligacao.Servidor() == janela.Servidor() && ligacao.BaseDados() == janela.BaseDados())
        return ligacao;
    // Never left open on a database the fields no longer name.
    ligacao.Fecha();
    AbreLigacaoSQL(ligacao, janela.Servidor(), janela.BaseDados(), janela.Login(), janela.Password(),
                   QStringLiteral("SQL"), 300, 60, false);
    return ligacao;
}
