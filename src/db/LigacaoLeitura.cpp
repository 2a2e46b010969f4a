// A query's rows read in full on the writing connection: the reads of a
// command that writes meanwhile, and its per-row look-ups (Registos read at
// once, ComandoPreparado::Consulta). Without row versioning SQL Server may
// meet a lock another session holds while it sends the rows: the fetch then
// fails with the lock time-out (1222) after some rows came. Nothing of the
// read is kept, so the rows read so far are dropped and the query runs
// again, for as long as a statement refused at execute is sent again (the
// same wait, said on the status line past its first second).

#include "db/Ligacao.h"

#include "db/CapturaSql.h"
#include "db/ErroBD.h"
#include "db/EsperaBloqueio.h"
#include "db/LinhasLidas.h"
#include "db/ValorBD.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

Ligacao::Lidas Ligacao::LeTudo(QSqlQuery &q, const CapturaSql::Texto &texto, const QVariantList &parametros)
{
    EsperaServidor espera(baseDados_, std::max(1, tempoLigacao_) * 1000);
    for (;;) {
        AntesDeEnviar(texto, true);
        const bool corre = ExecutaPreparada(q, parametros, &espera);
        DepoisDeEnviar(texto, true, corre ? 0 : NumeroErro(q.lastError()));
        if (!corre) {
            // What the failed statement left pending goes before the error
            // asks the server anything.
            const QSqlError e = q.lastError();
            Descarta(q);
            LancaErro(e, texto.actual);
        }
        Lidas lidas;
        lidas.campos = q.record();
        const auto colunas = static_cast<std::size_t>(lidas.campos.count());
        std::optional<ErroBD> erro;
        for (;;) {
            if (auto recusa = CapturaSql::Busca(sessao_, static_cast<long>(lidas.linhas.size()))) {
                erro = ErroDoServidor(recusa->Numero(), recusa->Descricao());
                break;
            }
            if (!q.next())
                break;
            std::vector<QVariant> linha(colunas);
            for (std::size_t c = 0; c < colunas; ++c)
                linha[c] = ValorDaBD(q.value(static_cast<int>(c)));
            lidas.linhas.push_back(std::move(linha));
            LinhasLidas::Conta();
        }
        // A fetch that failed half way (a time-out, a lock) is an error, not fewer rows.
        if (!erro && q.lastError().isValid())
            erro = Erro(q.lastError());
        if (!erro) {
            // No cursor stays open on the connection (SQL Server without MARS).
            q.finish();
            ResultadosFechados();
            return lidas;
        }
        Descarta(q);
        if (embebida_ || erro->TipoErro() != ErroBD::Tipo::Bloqueio || !espera.OutraVez())
            LancaErro(*erro);
    }
}
