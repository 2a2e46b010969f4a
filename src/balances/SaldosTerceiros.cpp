#include "balances/SeccaoSaldos.h"

#include "common/Definicoes.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "posting/LancaMovTerceiro.h"

namespace {

const QString SaldoInicial = QStringLiteral("Saldo Inicial");

// The party by its code in the target; a code too long for the table is no
// party of it.
EntidadeSaldo Localiza(Ligacao &destino, const QString &tabela, const QString &prefixo, const QVariant &codi,
                       int16_t &largura, const QString &nome)
{
    const int tamanho = destino.TamanhoTexto(tabela, QStringLiteral("Codigo"));
    const std::optional<QString> codigo = CodigoMestre(prefixo, codi, largura, tamanho, destino.Pagina());
    if (!codigo)
        return EntidadeSaldo{QString(), QString(), false, NomeCodigoLongo(nome, prefixo, codi, tamanho)};
    return EntidadeSaldo{*codigo, QString(), ExisteCodigo(destino, tabela, *codigo), nome + *codigo};
}

// Suppliers and other creditors: one table, one pair of types, one series.
SeccaoSaldos SeccaoFornece(const QString &prefixo)
{
    SeccaoSaldos s;
    s.tipoDebito = QStringLiteral("TipoSIForD");
    s.tipoCredito = QStringLiteral("TipoSIForC");
    s.tabelaDocumentos = QStringLiteral("MovFornece");
    s.localiza = [prefixo](ContextoSaldos &ctx, Registos &mestre) {
        return Localiza(ctx.destino, QStringLiteral("Fornece"), prefixo, mestre.Valor(QStringLiteral("Codi")),
                        TamCodFornece, prefixo.isEmpty() ? QStringLiteral("Fornecedor ") : QStringLiteral("Outro Credor "));
    };
    s.lanca = [](ContextoSaldos &ctx, const EntidadeSaldo &e, const TipoAbertura &t, const Montante &valor) {
        const Montante z;
        const QString vazio;
        // Blank tax number and payment form: the party's own.
        LancaMovFornece(ctx.destino, e.codigo, t.numero, ctx.data, ctx.ano, ctx.data, vazio, t.codigo, 0, t.modulo,
                        t.afectaFor, vazio, SaldoInicial, vazio, z, z, z, z, z, z, z, z, valor, valor, true);
    };
    return s;
}

} // namespace

void SaldosClientes(ContextoSaldos &ctx)
{
    SeccaoSaldos s;
    s.tabelaMestre = QStringLiteral("ZdCl01");
    s.tabelaSaldos = QStringLiteral("ZdCl02");
    s.textoElimina = QStringLiteral("Eliminando Registos na Tabela Mov. de Clientes...");
    s.textoEstado = QStringLiteral("Saldo Inicial de Clientes -> ");
    s.tipoDebito = QStringLiteral("TipoSICliD");
    s.tipoCredito = QStringLiteral("TipoSICliC");
    s.tabelaDocumentos = QStringLiteral("MovCliente");
    s.localiza = [](ContextoSaldos &ctx, Registos &mestre) {
        return Localiza(ctx.destino, QStringLiteral("Clientes"), QString(), mestre.Valor(QStringLiteral("Codi")),
                        TamCodCliente, QStringLiteral("Cliente "));
    };
    s.lanca = [](ContextoSaldos &ctx, const EntidadeSaldo &e, const TipoAbertura &t, const Montante &valor) {
        const Montante z;
        const QString vazio;
        QString contribuinte; // blank: the client's own
        LancaMovCliente(ctx.destino, e.codigo, t.numero, ctx.data, ctx.ano, ctx.data, contribuinte, t.codigo, 0,
                        t.modulo, t.afectaCli, vazio, SaldoInicial, vazio, z, z, z, z, z, z, z, z, valor, valor, true);
    };
    ExecutaSeccaoSaldos(ctx, s);
}

void SaldosFornecedores(ContextoSaldos &ctx)
{
    SeccaoSaldos s = SeccaoFornece(QString());
    s.tabelaMestre = QStringLiteral("ZdFr01");
    s.tabelaSaldos = QStringLiteral("ZdFr02");
    s.textoElimina = QStringLiteral("Eliminando Registos na Tabela Mov. de Fornecedores...");
    s.textoEstado = QStringLiteral("Saldo Inicial de Fornecedores -> ");
    ExecutaSeccaoSaldos(ctx, s);
}

// Under the "OC" codes that the master conversion gave them in Fornece.
void SaldosOutrosCredores(ContextoSaldos &ctx)
{
    SeccaoSaldos s = SeccaoFornece(QStringLiteral("OC"));
    s.tabelaMestre = QStringLiteral("ZdOc01");
    s.tabelaSaldos = QStringLiteral("ZdOc02");
    s.textoElimina = QStringLiteral("Eliminando Registos na Tabela Mov. de Fornecedores (Outros Credores)...");
    s.textoEstado = QStringLiteral("Saldo Inicial de Fornecedores (Outros Credores) -> ");
    ExecutaSeccaoSaldos(ctx, s);
}
