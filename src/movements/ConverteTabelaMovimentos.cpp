#include "movements/ConverteTabelaMovimentos.h"

#include "common/Janela.h"
#include "common/SessaoConversor.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "movements/ConvertePontos.h"
#include "movements/SeccaoMovimentos.h"
#include "movements/SeccoesMovimentos.h"

namespace {

bool ExisteProduto(Ligacao &destino, const QString &codigo)
{
    if (codigo.trimmed().isEmpty())
        return false;
    Registos r;
    r.Abre(destino, QStringLiteral("Select Codigo from Produtos where Codigo = ?"), Registos::Modo::Leitura,
           {QVariant(codigo)});
    return !r.Fim();
}

void PontosCartoes(ContextoMovimentos &ctx)
{
    ConvertePontosCartoes(ctx.staging, ctx.destino);
}

void PontosCreditos(ContextoMovimentos &ctx)
{
    ConvertePontosCreditos(ctx.staging, ctx.destino);
}

struct EntradaSeccao {
    const char *chave;
    void (*seccao)(ContextoMovimentos &);
};

// In the order the keys are compared; the first equal one runs, and no other.
const EntradaSeccao Seccoes[] = {
    {"MovCliente", ConverteMovClientes},
    {"MovFornece", ConverteMovFornecedores},
    {"MovFornece_OC", ConverteMovOutrosCredores},
    {"MovProduto", ConverteMovProdutosDirectos},
    {"MovBanco", ConverteMovBancos},
    {"MovCaixa", ConverteMovCaixa},
    {"MovCliente_Atribui", ConverteAtribuicoesClientes},
    {"MovFornece_Atribui", ConverteAtribuicoesFornecedores},
    {"MovForneceOC_Atribui", ConverteAtribuicoesOutrosCredores},
    {"MovProduto_Guias", ConverteGuiasRemessa},
    {"EncomendasFor", ConverteEncomendasFornecedores},
    {"MovProduto_Inconsistencia", ConverteMovProdutosInconsistentes},
    {"Pontos", PontosCartoes},
    {"PontosCreditos", PontosCreditos},
};

} // namespace

void ConverteTabelaMovimentos(QString &Tabela, int16_t &Eliminar)
{
    Tabela = Tabela.toUpper();
    SessaoConversor sessao(120, 300);
    // Without both connections a section would delete and then fail half way.
    sessao.ExigeLigacoes();
    JanelaConversor &janela = sessao.janela;

    // Lines of missing products are posted under this code: it must exist.
    const QString produto = janela.CodigoProdutoSubstituto();
    if (!ExisteProduto(sessao.destino, produto)) {
        janela.Mensagem(QStringLiteral("Produto inexistente ") + produto, JanelaConversor::Icone::Exclamacao);
        sessao.Fecha();
        return;
    }

    for (const EntradaSeccao &e : Seccoes) {
        if (Tabela != QString::fromLatin1(e.chave).toUpper())
            continue;
        // Nothing is read of a copy that stopped half way.
        if (!ExigeCopiaCompleta(sessao.staging, Tabela))
            break;
        {
            // What the section posts is recorded under its key, for its delete option.
            SeccaoConversao registos(sessao.destino, sessao.staging, Tabela);
            ContextoMovimentos ctx{Tabela, Eliminar, sessao.staging, sessao.destino, janela};
            e.seccao(ctx);
        }
        break;
    }
    sessao.Fecha();
}
