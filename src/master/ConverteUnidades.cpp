#include "master/Seccoes.h"

#include "db/Registos.h"

// The units come from the target's own products, sale units first, so that a
// unit used on both sides is created by the sale pass. The database's collation
// decides which unit texts are one unit. No count, no progress, no yielding.
void ConverteUnidades(ContextoMestre &ctx)
{
    EliminaRegistosDestino(ctx, ctx.Tabela);

    const QString colunas[] = {QStringLiteral("UnidadeVenda"), QStringLiteral("UnidadeCompra")};
    for (const QString &coluna : colunas) {
        ctx.origem.Fecha();
        ctx.origem.Abre(ctx.destino, QStringLiteral("Select Distinct ") + coluna + QStringLiteral(" from Produtos where ")
                                         + coluna + QStringLiteral("<>''"));
        while (!ctx.origem.Fim()) {
            const QString codigo = CodigoOrigem(ctx.origem, coluna);
            InsereSeInexistente(ctx, QStringLiteral("TabUnidades"), codigo, [&codigo](Registos &novo) {
                novo.DefineValor(QStringLiteral("Descricao"), codigo);
                novo.DefineValor(QStringLiteral("Quantidade"), 0);
            });
            ctx.origem.MoveSeguinte();
        }
    }
}
