#include "movements/SeccoesMovimentos.h"

#include "common/CamposOrigem.h"
#include "common/Definicoes.h"
#include "common/Relatorio.h"
#include "db/Registos.h"
#include "movements/PassosComuns.h"
#include "movements/SeccaoMovimentos.h"
#include "posting/LancaAtribuicao.h"

namespace {

// What differs between the three allocation passes.
struct PassagemAtribuicoes {
    QString tabela;
    QString cliFor; // the kind handed to LancaAtribuicao
    QString textoEliminacao;
    int16_t *tamanho; // the code-length setting itself, which a longer code raises
    QString prefixo;  // of the party code, before the filling zeros
    QString (*estado)(Registos &origem);
};

QString Campo(Registos &origem, const char *coluna)
{
    return TextoOrigem(origem, QLatin1String(coluna));
}

QString EstadoClientes(Registos &o)
{
    return QStringLiteral("Atribuições de Clientes -> ") + Campo(o, "Data") + QStringLiteral(" (") + Campo(o, "Num1D")
           + QStringLiteral(" - ") + Campo(o, "Num1C") + QStringLiteral(")  //    [") + Campo(o, "DescD")
           + QStringLiteral(" <-> ") + Campo(o, "DescC") + QStringLiteral("]  ");
}

QString EstadoFornecedores(Registos &o)
{
    return QStringLiteral("Atribuições de Fornecedores -> ") + Campo(o, "Data") + QStringLiteral(" //    [")
           + Campo(o, "DescD") + QStringLiteral("]  ");
}

QString EstadoOutrosCredores(Registos &o)
{
    return QStringLiteral("Atribuições de Fornecedores OC -> ") + Campo(o, "Data") + QStringLiteral(" //    [")
           + Campo(o, "DescD") + QStringLiteral("]  ");
}

// Each pass removes, with the delete option, exactly the allocations it
// wrote: the suppliers' pass leaves the other creditors' (both carry CliFor
// "F"), and the other creditors' pass does remove its own, so that running
// the three again leaves every allocation once.
void ConverteAtribuicoes(ContextoMovimentos &ctx, const PassagemAtribuicoes &p)
{
    SeccaoMovimentos s;
    s.textoEliminacao = p.textoEliminacao;
    s.passagens.push_back(
        {p.tabela, QStringLiteral(" Where Convertido='N' "), QStringLiteral("Convertido='N' And Valo>0"), {},
         [&p](ContextoMovimentos &c, Registos &origem) {
             const int32_t numRegisto = origem.Valor(QStringLiteral("NumRegisto")).toInt();
             const QString onde = LinhaStaging(p.tabela, numRegisto);
             // Without a date the allocation finds no document and has none to
             // write: it waits, named, for its date to be mended.
             if (Campo(origem, "Data").trimmed().isEmpty()) {
                 EscreveRelatorio(QStringLiteral("Atribuição sem Data-> ") + Campo(origem, "DescD") + QStringLiteral(" nº ")
                                  + Campo(origem, "Num1D").trimmed() + QStringLiteral(" / ") + Campo(origem, "DescC")
                                  + QStringLiteral(" nº ") + Campo(origem, "Num1C").trimmed() + QStringLiteral(" (")
                                  + onde + QLatin1Char(')'));
                 return Seguimento::Continua;
             }
             const std::optional<QString> codigo =
                 CodigoTerceiroColuna(c.destino, QStringLiteral("Atribui"), QStringLiteral("Terceiro"),
                                      Campo(origem, "Codi"), *p.tamanho, onde, p.prefixo);
             if (!codigo)
                 return Seguimento::Continua;
             MostraEstado(p.estado(origem));
             LancaAtribuicao(c.staging, c.destino, p.cliFor, *codigo, numRegisto);
             return Seguimento::Continua;
         }});
    ExecutaSeccaoMovimentos(ctx, s);
}

} // namespace

void ConverteAtribuicoesClientes(ContextoMovimentos &ctx)
{
    ConverteAtribuicoes(ctx, {QStringLiteral("ZdCl04"), QStringLiteral("C"),
                              QStringLiteral("Eliminando Registos na Tabela de Atribuições de Clientes..."),
                              &TamCodCliente, QString(), EstadoClientes});
}

void ConverteAtribuicoesFornecedores(ContextoMovimentos &ctx)
{
    ConverteAtribuicoes(ctx, {QStringLiteral("ZdFr04"), QStringLiteral("F"),
                              QStringLiteral("Eliminando Registos na Tabela de Atribuições de Fornecedores..."),
                              &TamCodFornece, QString(), EstadoFornecedores});
}

void ConverteAtribuicoesOutrosCredores(ContextoMovimentos &ctx)
{
    ConverteAtribuicoes(ctx, {QStringLiteral("ZdOc04"), QStringLiteral("O"),
                              QStringLiteral("Eliminando Registos na Tabela de Atribuições de Fornecedores OC ..."),
                              &TamCodFornece, QStringLiteral("OC"), EstadoOutrosCredores});
}
