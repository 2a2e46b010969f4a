#include "movements/SeccaoMovimentos.h"

#include "common/AcessoDados.h"
#include "common/ErroLinha.h"
#include "common/JanelaConversor.h"
#include "common/Relatorio.h"
#include "db/Dialecto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/MemoriaExecucao.h"
#include "exactlyonce/RegistosConvertidos.h"

#include <optional>

QString ConsultaOrigem(const Ligacao &staging, const PassagemMovimentos &p, const QString &colunas)
{
    const Dialecto &d = staging.dialecto();
    QString sql = QStringLiteral("Select ") + colunas + QStringLiteral(" from ") + p.tabela + QStringLiteral(" where ") + p.filtro
                  + QStringLiteral(" order by ")
                  + d.Concatena({QStringLiteral("SubString(Data,7,4)"), QStringLiteral("SubString(Data,4,2)"),
                                 QStringLiteral("SubString(Data,1,2)")});
    for (const QString &coluna : p.ordem)
        sql += QLatin1Char(',') + coluna;
    // Rows equal in all of these come in the copy's order on either engine.
    return sql + QStringLiteral(",NumRegisto");
}

void ExecutaSeccaoMovimentos(ContextoMovimentos &ctx, const SeccaoMovimentos &s)
{
    QStringList tabelas = s.tabelasLinhas;
    for (const PassagemMovimentos &p : s.passagens)
        tabelas << p.tabela;
    // Exactly what this section converted: the rows other rows of the table
    // list wrote into the same tables stay.
    const bool podeConverter = IniciaSeccao(ctx.Eliminar == 1, tabelas, [&] {
        MostraEstado(s.textoEliminacao.isEmpty()
                         ? QStringLiteral("Eliminando Registos na Tabela ") + ctx.Tabela + QStringLiteral("...")
                         : s.textoEliminacao);
    });
    if (!podeConverter)
        return;
    // A section run alone is a run of its own: a question asked outside a
    // row's unit must leave its answer for the row to find when it converts again.
    std::optional<MemoriaExecucao> memoria;
    if (!MemoriaExecucao::Actual())
        memoria.emplace();

    int32_t total = 0;
    for (const PassagemMovimentos &p : s.passagens)
        total += ContaRegistos(ctx.staging, p.tabela, p.condicaoContagem);
    ctx.janela.DefineMaximoBarra(total + 1);
    ctx.janela.DefineValorBarra(0);

    for (const PassagemMovimentos &p : s.passagens) {
        // The rows of the source, in order, as they stand now; each is then read
        // by its key when its turn comes. A read left open for the whole pass
        // would keep the staging log from being reset while the section writes,
        // and each commit would cost more than the one before.
        std::vector<int32_t> numeros;
        {
            Registos ordem;
            ordem.Abre(ctx.staging, ConsultaOrigem(ctx.staging, p, QStringLiteral("NumRegisto")));
            for (; !ordem.Fim(); ordem.MoveSeguinte())
                numeros.push_back(ordem.Valor(0).toInt());
        }
        const QString linha = QStringLiteral("Select * from ") + p.tabela + QStringLiteral(" where NumRegisto=?");
        for (int32_t n : numeros) {
            ctx.janela.AvancaBarra();
            ctx.janela.ProcessaEventos();
            Registos origem;
            // The read is the row's too: a transaction the server loses there names it.
            NomeiaLinha(p.tabela, n, [&] { origem.Abre(ctx.staging, linha, Registos::Modo::LeituraCompleta, {n}); });
            if (origem.Fim())
                continue;
            Seguimento seguimento = Seguimento::Continua;
            // Its unit rolled back, a row with a value out of range waits, named,
            // for a mend; one that needs a question is converted again once it is answered.
            ConverteLinhaOuRelata(p.tabela, n, [&] { seguimento = p.converte(ctx, origem); });
            LinhaPercorrida(p.tabela, n);
            // Stopped by its own rule, which said why: the section ends there, finished.
            if (seguimento == Seguimento::Termina) {
                SeccaoConcluida();
                return;
            }
        }
    }
    SeccaoConcluida();
}
