#include "master/ConverteTabela.h"

#include "master/Seccoes.h"

namespace {

struct Entrada {
    const char *chave;
    void (*seccao)(ContextoMestre &);
};

// Compared in this order; the first equal key runs its section.
const Entrada Despacho[] = {
    {"TABDESCONTOSTABELADOS", ConverteDescontosTabelados},
    {"TABVENDEDOR", ConverteVendedores},
    {"TABFAMCLI", ConverteFamiliasClientes},
    {"TABGRUPOPRO", ConverteGruposProdutos},
    {"TABFAMPRO", ConverteFamiliasProdutos},
    {"CLIENTES", ConverteClientes},
    {"FORNECE", ConverteFornecedores},
    {"FORNECEOC", ConverteOutrosCredores},
    {"PRODUTOS", ConverteProdutos},
    {"TABUNIDADES", ConverteUnidades},
    {"TABTIPOMOV", ConverteTiposMovimento},
};

} // namespace

void ConverteTabela(QString &Tabela, int16_t &Eliminar)
{
    ExecutaFrameMestre(Tabela, Eliminar, [](ContextoMestre &ctx) {
        for (const Entrada &e : Despacho) {
            if (ctx.Tabela == QLatin1String(e.chave)) {
                ExecutaLinhaMestre(ctx, e.seccao);
                return;
            }
        }
    });
}
