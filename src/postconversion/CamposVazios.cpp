// "1ª   Execução": fixed defaults in the empty columns of six target tables.
#include "postconversion/ComandosPosConversao.h"

#include "common/Janela.h"
#include "common/RelatorioComando.h"
#include "db/Ligacao.h"
#include "exactlyonce/LinhasPorConcluir.h"
#include "exactlyonce/TrabalhosForaConversao.h"
#include "postconversion/PosConversao.h"

#include <exception>

// PreencheCamposVazios writes fixed defaults into the empty columns of six target tables, after
// checking that the CAMPOSVAZIOS row of the table list is finished.
void PreencheCamposVazios()
{
    const QString comando = QStringLiteral("Passo 5, 1ª Execução");
    const RelatorioComando relatorio(comando);
    JanelaConversor &j = frmConversor();
    Ligacao ligacao;
    if (!AbreDestino(ligacao, 120, 60))
        return;
    try {
        // This early return skips the closing further down, so the connection is closed here. The
        // check changes nothing while a row under CAMPOSVAZIOS is unfinished.
        if (!ExigeLinhasConcluidas(ligacao, comando, QStringLiteral("CAMPOSVAZIOS"))) {
            ligacao.Fecha();
            return;
        }
        // The wait cursor goes on only after the check, so a refusal never leaves it set. Every
        // later path turns it off again.
        j.CursorEspera(true);
        const Dialecto &d = ligacao.dialecto();
        // "Empty" is the empty text, which a Null is not; the Null costs of
        // the movement lines are the exception.
        const QString semNumero = d.Concatena(QStringLiteral("'S/N'"), QStringLiteral("Ano"));
        // Each statement changes only the empty text, or the Null cost, of its own column, so a
        // second run finds nothing left to change. The movement numbers become 'S/N' joined to Ano
        // by the dialect's concatenation. NumeroFor copies Numero only after Numero has been
        // filled, so this order matters. MovProduto's Vendedor default applies only to lines with
        // Aplic 'FC'.
        const QString instrucoes[] = {
            QStringLiteral("Update Clientes set Grupo='000' where Grupo=''"),
            QStringLiteral("Update Clientes set Familia='000' where Familia=''"),
            QStringLiteral("Update Clientes set Subfamilia='000' where Subfamilia=''"),
            QStringLiteral("Update Clientes set CodPost='0000000000' where CodPost=''"),
            QStringLiteral("Update Clientes set Vendedor='01' where Vendedor=''"),
            QStringLiteral("Update Fornece set Grupo='000' where Grupo=''"),
            QStringLiteral("Update Fornece set Familia='000' where Familia=''"),
            QStringLiteral("Update Fornece set Subfamilia='000' where Subfamilia=''"),
            QStringLiteral("Update Fornece set CodPost='0000000000' where CodPost=''"),
            QStringLiteral("Update Produtos set Grupo='000' where Grupo=''"),
            QStringLiteral("Update Produtos set Familia='000' where Familia=''"),
            QStringLiteral("Update Produtos set Subfamilia='000' where Subfamilia=''"),
            QStringLiteral("Update Produtos set UnidadeCompra='Uni' where UnidadeCompra=''"),
            QStringLiteral("Update Produtos set UnidadeVenda='Uni' where UnidadeVenda=''"),
            QStringLiteral("Update MovCliente set Vendedor='01' where Vendedor=''"),
            QStringLiteral("Update MovCliente set Numero=") + semNumero + QStringLiteral(" where Numero=''"),
            QStringLiteral("Update MovFornece set Numero=") + semNumero + QStringLiteral(" where Numero=''"),
            QStringLiteral("Update MovFornece set NumeroFor=Numero where NumeroFor=''"),
            QStringLiteral("Update MovProduto set PMCusto=0 where PMCusto is Null"),
            QStringLiteral("Update MovProduto set UPCompra=0 where UPCompra is Null"),
            QStringLiteral("Update MovProduto set UPCusto=0 where UPCusto is Null"),
            QStringLiteral("Update MovProduto set Vendedor='01' where Vendedor='' and Aplic='FC'"),
            QStringLiteral("Update MovProduto set Unidade='Uni' where Unidade=''"),
        };
        // The statements run one by one in this order. An exception from any of them goes straight
        // to the handler, and the later statements never run.
        for (const QString &sql : instrucoes)
            ligacao.Executa(sql);
        // The CamposVazios job is recorded only after every statement has succeeded, so a run that
        // failed part way is never marked finished.
        TrabalhoConcluido(ligacao, TrabalhoFora::CamposVazios);
        j.CursorEspera(false);
        ligacao.Fecha();
        j.MensagemFinal(QStringLiteral("Verificação terminada."), JanelaConversor::Icone::Informacao);
    } catch (const std::exception &e) {
        // The statements run before the error stay.
        j.CursorEspera(false);
        ligacao.Fecha();
        // TerminaComErro gets the caught exception only after the cursor is reset and the
        // connection closed. Nothing is recorded as done on this path.
        TerminaComErro(e);
    }
}
