#include "balances/SeccaoSaldos.h"

#include "common/AcessoDados.h"
#include "common/CodigoDestino.h"
#include "common/DefinicaoGeral.h"
#include "common/ErroLinha.h"
#include "common/Janela.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "common/TextosErro.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "posting/LeTipoMovimento.h"
#include "posting/SerieNumera.h"

#include <QStringList>

namespace {

// DEBI0 to DEBI12, or CRED0 to CRED12.
QStringList Periodos(const char *lado)
{
    QStringList l;
    for (int i = 0; i <= 12; ++i)
        l << QLatin1String(lado) + QString::number(i);
    return l;
}

} // namespace

bool LeAnoCalculo(ContextoSaldos &ctx)
{
    const QVariant ano = LeValorSQL(ctx.destino, QStringLiteral("Select AnoCalculo from ParamGeral"),
                                    QStringLiteral("AnoCalculo"), false);
    if (ano.isNull() || ano.toString().trimmed().isEmpty()) {
        frmConversor().Mensagem(QStringLiteral("Sem ano de Calculo definido!"), JanelaConversor::Icone::Exclamacao);
        return false;
    }
    ctx.ano = ano.toString();
    ctx.data = ctx.ano + QStringLiteral("-01-01");
    return true;
}

bool IniciaSaldos(ContextoSaldos &ctx, const QString &textoEstado, const QString &tabelaSaldos)
{
    // Only what this section wrote: the movement history and the other
    // sections' documents in the same tables stay. The balance rows carry no
    // marks: what is posted is known from the record alone.
    if (!IniciaSeccao(ctx.Eliminar == 1, {}, [&] { MostraEstado(textoEstado); }))
        return false;
    ctx.lancados = OrigensRegistadas(tabelaSaldos);
    return true;
}

void PreparaBarra(ContextoSaldos &ctx, const QString &tabelaMestre)
{
    JanelaConversor &janela = frmConversor();
    janela.DefineMaximoBarra(ContaRegistos(ctx.staging, tabelaMestre, QString()) + 1);
    janela.DefineValorBarra(0);
}

void AbreMestre(ContextoSaldos &ctx, Registos &mestre, const QString &tabelaMestre)
{
    mestre.Abre(ctx.staging, QStringLiteral("Select * from ") + tabelaMestre + QStringLiteral(" order by Codi, NumRegisto"));
}

void AvancaEntidade()
{
    JanelaConversor &janela = frmConversor();
    janela.AvancaBarra();
    janela.ProcessaEventos();
}

namespace {

QString CodigoOrigem(const QString &prefixo, const QVariant &codi)
{
    return prefixo + SubstituiCaracter(codi.toString().trimmed(), QStringLiteral("'"), QStringLiteral("´"));
}

} // namespace

std::optional<QString> CodigoMestre(const QString &prefixo, const QVariant &codi, int16_t &largura,
                                    int tamanhoColuna, const PaginaServidor &pagina)
{
    return PreencheCodigo(CodigoOrigem(prefixo, codi), largura, tamanhoColuna, pagina);
}

QString NomeCodigoLongo(const QString &nome, const QString &prefixo, const QVariant &codi, int tamanhoColuna)
{
    return nome + CodigoOrigem(prefixo, codi) + QStringLiteral(" (código com mais de %1 caracteres)").arg(tamanhoColuna);
}

void RelataEntidadeEmFalta(const QString &nome, const QString &tabelaSaldos, int32_t numRegisto)
{
    EscreveRelatorio(QStringLiteral("Saldo Inicial não Lançado-> ") + nome + QStringLiteral(" inexistente (")
                     + tabelaSaldos + QStringLiteral(" NumRegisto ") + QString::number(numRegisto) + QLatin1Char(')'));
}

bool ExisteCodigo(Ligacao &destino, const QString &tabela, const QString &codigo)
{
    Registos r;
    r.Abre(destino, QStringLiteral("Select Codigo from ") + tabela + QStringLiteral(" where Codigo=?"),
           Registos::Modo::Leitura, {codigo});
    return !r.Fim();
}

std::optional<SaldoAnual> LeSaldoAnual(ContextoSaldos &ctx, const QString &tabelaSaldos, const QVariant &codi,
                                       const QVariant &depa)
{
    const Dialecto &d = ctx.staging.dialecto();
    QString sql = QStringLiteral("Select ") + d.Top(1) + QStringLiteral("* from ") + tabelaSaldos
                  + QStringLiteral(" where Codi=?");
    QVariantList parametros{codi};
    if (depa.isValid()) {
        sql += QStringLiteral(" and Depa=?");
        parametros << depa;
    }
    // Of two rows of one year, the later in the copy.
    sql += QStringLiteral(" Order by Ano DESC, NumRegisto DESC") + d.Limite(1);

    Registos r;
    r.Abre(ctx.staging, sql, Registos::Modo::Leitura, parametros);
    if (r.Fim())
        return std::nullopt;
    SaldoAnual s;
    s.numRegisto = r.Valor(QStringLiteral("NumRegisto")).toInt();
    static const QStringList debitos = Periodos("DEBI"), creditos = Periodos("CRED");
    for (const QString &c : debitos)
        s.saldo += Montante::DeVariant(r.Valor(c));
    for (const QString &c : creditos)
        s.saldo -= Montante::DeVariant(r.Valor(c));
    return s;
}

QString LeDefinicaoTipo(ContextoSaldos &ctx, const QString &coluna)
{
    auto definicao = ctx.definicoes.constFind(coluna);
    if (definicao == ctx.definicoes.cend()) {
        const QVariant v = LeValorSQL(ctx.destino, QStringLiteral("Select ") + coluna + QStringLiteral(" from ParamGeral"),
                                      coluna, false);
        if (v.isNull())
            DefinicaoInvalida(94, TextoNuloInvalido(), v, coluna,
                              QStringLiteral("o código do tipo de movimento destes saldos iniciais (vazio: não os lança)"));
        definicao = ctx.definicoes.insert(coluna, v.toString());
    }
    return *definicao;
}

std::optional<TipoAbertura> LeTipoAbertura(ContextoSaldos &ctx, const QString &coluna)
{
    const QString definicao = LeDefinicaoTipo(ctx, coluna);
    if (definicao.trimmed().isEmpty())
        return std::nullopt;

    TipoAbertura tipo;
    tipo.codigo = definicao;
    LeTipoMovimento(ctx.destino, QString(), tipo.codigo, tipo.afectaCli, tipo.afectaFor, tipo.afectaStk,
                    tipo.afectaBan, tipo.afectaCaixa, tipo.modulo, tipo.afectaIva, tipo.numero);
    // A type found always gives a number; none found leaves it empty. Posting
    // then would write documents without a number under another type's effects.
    if (tipo.numero.isEmpty()) {
        if (!ctx.tiposEmFalta.contains(coluna)) {
            ctx.tiposEmFalta.insert(coluna);
            EscreveRelatorio(QStringLiteral("Tipo de Movimento não Encontrado-> ") + definicao
                             + QStringLiteral(" (ParamGeral.") + coluna
                             + QStringLiteral("): Saldos Iniciais não lançados"));
        }
        return std::nullopt;
    }
    return tipo;
}

void NumeraAbertura(ContextoSaldos &ctx, TipoAbertura &tipo, const QString &tabelaDocumentos,
                    const QString &tabelaSaldos, const QStringList &origem, const QStringList &entidade)
{
    const QString tabela = tabelaSaldos.toUpper();
    tipo.numeroChave = NumeroDaChave(ctx.destino, tipo.codigo, QStringList{tabela} << origem << ctx.data,
                                     QStringList{tabela} << entidade << ctx.data, tipo.numero, tabelaDocumentos);
    tipo.numero = tipo.numeroChave.numero;
}

bool SerieNumeraSaldo(ContextoSaldos &ctx, const TipoAbertura &tipo, const QString &tabelaDocumentos,
                      const QString &tabelaSaldos, int32_t numRegisto)
{
    return SerieNumera(ctx.destino, tipo.codigo, tipo.numero, ctx.data, tabelaDocumentos,
                       tabelaSaldos + QStringLiteral(", NumRegisto ") + QString::number(numRegisto));
}

void LancaUnidade(ContextoSaldos &ctx, const QString &tabelaSaldos, int32_t numRegisto, const TipoAbertura &tipo,
                  const std::function<void()> &lanca)
{
    if (ctx.lancados.contains(numRegisto))
        return;
    try {
        UnidadeConversao unidade(ctx.destino);
        OrigemConversao origem(tabelaSaldos, numRegisto);
        RegistaNumeroChave(ctx.destino, tipo.codigo, tipo.numeroChave);
        lanca();
        unidade.Confirma();
        // Two source entities of one code find the same balance row: it opens once.
        ctx.lancados.insert(numRegisto);
    } catch (const ErroBD &e) {
        // Said with its row, so that the consultant can find it.
        throw e.Acrescenta(QStringLiteral(" (") + tabelaSaldos + QStringLiteral(", NumRegisto ")
                           + QString::number(numRegisto) + QLatin1Char(')'));
    }
}

void ExecutaSeccaoSaldos(ContextoSaldos &ctx, const SeccaoSaldos &s)
{
    if (!LeAnoCalculo(ctx))
        return;
    if (!IniciaSaldos(ctx, s.textoElimina, s.tabelaSaldos))
        return;
    PreparaBarra(ctx, s.tabelaMestre);

    Registos mestre;
    AbreMestre(ctx, mestre, s.tabelaMestre);
    for (; !mestre.Fim(); mestre.MoveSeguinte()) {
        AvancaEntidade();
        // A balance out of the money range leaves its entity named, not the run ended.
        ConverteLinhaOuRelata(s.tabelaMestre, mestre.Valor(QStringLiteral("NumRegisto")).toLongLong(), [&] {
            const EntidadeSaldo entidade = s.localiza(ctx, mestre);
            const QVariant codi = mestre.Valor(QStringLiteral("Codi"));
            const std::optional<SaldoAnual> saldo = LeSaldoAnual(ctx, s.tabelaSaldos, codi);
            if (!saldo || saldo->saldo.EhZero())
                return;
            if (!entidade.existe) {
                RelataEntidadeEmFalta(entidade.nome, s.tabelaSaldos, saldo->numRegisto);
                return;
            }
            const bool debito = saldo->saldo > Montante();
            std::optional<TipoAbertura> tipo = LeTipoAbertura(ctx, debito ? s.tipoDebito : s.tipoCredito);
            if (!tipo)
                return;
            NumeraAbertura(ctx, *tipo, s.tabelaDocumentos, s.tabelaSaldos, {codi.toString()},
                           {entidade.codigo, entidade.conta});
            if (!SerieNumeraSaldo(ctx, *tipo, s.tabelaDocumentos, s.tabelaSaldos, saldo->numRegisto))
                return;
            const Montante valor = debito ? saldo->saldo : -saldo->saldo;

            MostraEstado(s.textoEstado + codi.toString());
            LancaUnidade(ctx, s.tabelaSaldos, saldo->numRegisto, *tipo, [&] { s.lanca(ctx, entidade, *tipo, valor); });
        }, false);
    }
    SeccaoConcluida();
}
