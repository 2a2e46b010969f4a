#include "balances/SeccaoSaldos.h"

#include "common/CamposOrigem.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "posting/AvancaSerie.h"
#include "posting/LancaMovCaixaBanco.h"

namespace {

const QString SaldoInicial = QStringLiteral("Saldo Inicial");
const QString PagaComo = QStringLiteral("D");

// The box, or the bank, is the code's last two characters, as the master
// conversion stored it.
QString UltimosDois(const QVariant &codi)
{
    return CodigoCaixaBanco(codi.toString());
}

} // namespace

void SaldosCaixas(ContextoSaldos &ctx)
{
    SeccaoSaldos s;
    s.tabelaMestre = QStringLiteral("ZdCx01");
    s.tabelaSaldos = QStringLiteral("ZdCx02");
    s.textoElimina = QStringLiteral("Eliminando Registos na Tabela Mov. de Caixa...");
    s.textoEstado = QStringLiteral("Saldo Inicial de Caixa -> ");
    s.tipoDebito = QStringLiteral("TipoSICaiD");
    s.tipoCredito = QStringLiteral("TipoSICaiC");
    s.tabelaDocumentos = QStringLiteral("MovCaixa");
    s.localiza = [](ContextoSaldos &ctx, Registos &mestre) {
        const QString caixa = UltimosDois(mestre.Valor(QStringLiteral("Codi")));
        return EntidadeSaldo{caixa, QString(), ExisteCodigo(ctx.destino, QStringLiteral("Caixas"), caixa),
                             QStringLiteral("Caixa ") + caixa};
    };
    s.lanca = [](ContextoSaldos &ctx, const EntidadeSaldo &e, const TipoAbertura &t, const Montante &valor) {
        const Montante z;
        const QString v;
        if (!LancaMovCaixa(ctx.destino, e.codigo, ctx.data, t.afectaCaixa, t.codigo, t.numero, PagaComo, z, z, z, z,
                           z, z, z, z, z, z, z, z, v, v, v, v, z, z, z, z, valor, SaldoInicial, v, v)) {
            // An opening balance that is not written must not vanish unseen.
            const QString motivo = t.afectaCaixa.trimmed().toUpper() == QLatin1String("NA")
                                       ? QStringLiteral(" não afecta a Caixa")
                                       : QStringLiteral(" nº ") + t.numero + QStringLiteral(" já existe");
            EscreveRelatorio(QStringLiteral("Saldo Inicial de Caixa não Lançado-> Caixa ") + e.codigo
                             + QStringLiteral(" Tipo ") + t.codigo + motivo);
        }
        // Cash movements leave the series to their caller.
        AvancaSerie(ctx.destino, t.codigo, t.numero, ctx.data);
    };
    ExecutaSeccaoSaldos(ctx, s);
}

void SaldosBancos(ContextoSaldos &ctx)
{
    SeccaoSaldos s;
    s.tabelaMestre = QStringLiteral("ZdBc01");
    s.tabelaSaldos = QStringLiteral("ZdBc02");
    s.textoElimina = QStringLiteral("Eliminando Registos na Tabela Mov. de Bancos...");
    s.textoEstado = QStringLiteral("Saldo Inicial de Bancos -> ");
    s.tipoDebito = QStringLiteral("TipoSIBanD");
    s.tipoCredito = QStringLiteral("TipoSIBanC");
    s.tabelaDocumentos = QStringLiteral("MovBanco");
    // The account as the bank master stored it.
    s.localiza = [](ContextoSaldos &ctx, Registos &mestre) {
        const QVariant codi = mestre.Valor(QStringLiteral("Codi"));
        EntidadeSaldo conta{UltimosDois(codi), ContaBancaria(codi.toString()), false, QString()};
        conta.nome = QStringLiteral("Conta ") + conta.conta + QStringLiteral(" do Banco ") + conta.codigo;
        Registos r;
        r.Abre(ctx.destino, QStringLiteral("Select Banco from ContaBan where Banco=? and Conta=?"),
               Registos::Modo::Leitura, {conta.codigo, conta.conta});
        conta.existe = !r.Fim();
        return conta;
    };
    s.lanca = [](ContextoSaldos &ctx, const EntidadeSaldo &e, const TipoAbertura &t, const Montante &valor) {
        const QString v;
        // A failed posting is reported by the routine itself.
        LancaMovBanco(ctx.destino, e.codigo, e.conta, ctx.data, t.afectaBan, t.codigo, t.numero, PagaComo, valor, v, v,
                      SaldoInicial, v, QStringLiteral("001"));
        AvancaSerie(ctx.destino, t.codigo, t.numero, ctx.data);
    };
    ExecutaSeccaoSaldos(ctx, s);
}
