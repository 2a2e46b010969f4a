// A query's rows read in full on the writing connection: the reads of a
// command that writes meanwhile, and its per-row look-ups (Registos read at
// once, ComandoPreparado::Consulta). Without row versioning SQL Server may
// meet a lock another session holds while it sends the rows: the fetch then
// fails with the lock time-out (1222) after some rows came. Nothing of the
// read is kept, so the rows read so far are dropped and the query runs
// again, for as long as a statement refused at execute is sent again (the
// same wait, said on the status line past its first second), and as it,
// inside a group only while the server still holds the transaction.

#include "db/Ligacao.h"

#include "db/CapturaSql.h"
#include "db/ErroBD.h"
#include "db/EsperaBloqueio.h"
#include "db/LinhasLidas.h"
#include "db/ValorBD.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <algorithm>
#include <optional>
#include <vector>

Ligacao::Lidas Ligacao::LeTudo(QSqlQuery &q, const CapturaSql::Texto &texto, const QVariantList &parametros)
{
    EsperaServidor espera(baseDados_, std::max(1, tempoLigacao_) * 1000);
    for (;;) {
        if (const auto erro = EnviaPreparada(q, texto, parametros, 0, &espera)) {
            // What the failed statement left pending goes before the error
            // asks the server anything.
            Descarta(q);
            LancaErro(*erro);
        }
        Lidas lidas;
        lidas.campos = q.record();
        const auto colunas = static_cast<std::size_t>(lidas.campos.count());
        std::vector<LeituraColuna> leituras(colunas, LeituraColuna::Valor);
        if (!embebida_)
            for (std::size_t c = 0; c < colunas; ++c)
                leituras[c] = LeituraDe(lidas.campos.field(static_cast<int>(c)));
        std::optional<ErroBD> erro;
        bool perdida = false; // the tests' model of SQL Server rolled the transaction back with it
        for (;;) {
            if (auto recusa = CapturaSql::Busca(sessao_, static_cast<long>(lidas.linhas.size()))) {
                perdida = recusa->transaccaoPerdida;
                erro = ErroDoServidor(recusa->erro.Numero(), recusa->erro.Descricao());
                break;
            }
            if (!q.next())
                break;
            std::vector<QVariant> linha(colunas);
            for (std::size_t c = 0; c < colunas; ++c)
                linha[c] = ValorDaBD(q.value(static_cast<int>(c)), leituras[c]);
            lidas.linhas.push_back(std::move(linha));
            LinhasLidas::Conta();
        }
        // A fetch that failed half way (a time-out, a lock) is an error, not fewer rows.
        if (!erro && q.lastError().isValid())
            erro = ErroDaConsulta(q);
        if (!erro) {
            // No cursor stays open on the connection (SQL Server without MARS).
            q.finish();
            ResultadosFechados();
            return lidas;
        }
        FalhaNaBusca(erro->Numero());
        Descarta(q);
        if (perdida)
            PerdeTransaccaoNoMotor();
        if (embebida_ || erro->TipoErro() != ErroBD::Tipo::Bloqueio || !OutraVezAposBloqueio(*erro, espera, 0))
            LancaErro(*erro);
    }
}
