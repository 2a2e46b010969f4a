#include "movements/SeccaoMovimentos.h"

#include "common/AcessoDados.h"
#include "common/JanelaConversor.h"
#include "common/Relatorio.h"
#include "db/Dialecto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "posting/RegistosConvertidos.h"

namespace {

void EliminaPrimeiro(ContextoMovimentos &ctx, const SeccaoMovimentos &s)
{
    if (!s.eliminaPrimeiro || ctx.Eliminar != 1)
        return;
    MostraEstado(s.textoEliminacao.isEmpty()
                     ? QStringLiteral("Eliminando Registos na Tabela ") + ctx.Tabela + QStringLiteral("...")
                     : s.textoEliminacao);
    // Exactly what this section converted: the rows other rows of the table
    // list wrote into the same tables stay.
    EliminaConvertidos(ctx.destino, ctx.staging, ctx.Tabela);
    if (s.eliminaSemRegisto)
        s.eliminaSemRegisto(ctx);
}

} // namespace

QString ConsultaOrigem(const Ligacao &staging, const PassagemMovimentos &p)
{
    const Dialecto &d = staging.dialecto();
    QString sql = QStringLiteral("Select * from ") + p.tabela + d.NoLock() + QStringLiteral(" where ") + p.filtro
                  + QStringLiteral(" order by ")
                  + d.Concatena({QStringLiteral("SubString(Data,7,4)"), QStringLiteral("SubString(Data,4,2)"),
                                 QStringLiteral("SubString(Data,1,2)")});
    for (const QString &coluna : p.ordem)
        sql += QLatin1Char(',') + coluna;
    return sql;
}

void ExecutaSeccaoMovimentos(ContextoMovimentos &ctx, const SeccaoMovimentos &s)
{
    EliminaPrimeiro(ctx, s);

    int32_t total = 0;
    for (const PassagemMovimentos &p : s.passagens)
        total += ContaRegistos(ctx.staging, p.tabela, p.condicaoContagem);
    ctx.janela.DefineMaximoBarra(total + 1);
    ctx.janela.DefineValorBarra(0);

    for (const PassagemMovimentos &p : s.passagens) {
        Registos origem;
        origem.Abre(ctx.staging, ConsultaOrigem(ctx.staging, p));
        while (!origem.Fim()) {
            ctx.janela.AvancaBarra();
            ctx.janela.ProcessaEventos();
            if (p.converte(ctx, origem) == Seguimento::Termina)
                return;
            origem.MoveSeguinte();
        }
    }
}
