#include "balances/ConverteSaldosIniciais.h"

#include "balances/SeccaoSaldos.h"
#include "common/SessaoConversor.h"
#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/RegistosConvertidos.h"

namespace {

struct Entrada {
    const char *chave;
    void (*seccao)(ContextoSaldos &);
};

// Compared in this order; the first equal key runs its section.
const Entrada Seccoes[] = {
    {"ZDCL02", SaldosClientes},
    {"ZDFR02", SaldosFornecedores},
    {"ZDOC02", SaldosOutrosCredores},
    {"ZDPR02", SaldosProdutos},
    {"ZDCX02", SaldosCaixas},
    {"ZDBC02", SaldosBancos},
};

} // namespace

void ConverteSaldosIniciais(QString &Tabela, int16_t &Eliminar)
{
    Tabela = Tabela.toUpper();
    SessaoConversor sessao(120, 300);

    for (const Entrada &e : Seccoes) {
        if (Tabela != QLatin1String(e.chave))
            continue;
        // Nothing is deleted or posted on a connection that did not open.
        sessao.ExigeLigacoes();
        // Nothing is read of a copy that stopped half way.
        if (ExigeCopiaCompleta(sessao.staging, Tabela)) {
            // What the section posts is recorded under its key, for its delete option.
            SeccaoConversao registo(sessao.destino, sessao.staging, Tabela);
            ContextoSaldos ctx{Tabela, Eliminar, sessao.staging, sessao.destino, {}, {}, {}, {}, {}};
            e.seccao(ctx);
        }
        sessao.Fecha();
        return;
    }
    sessao.Fecha();
}
